#include "ShareCodes.h"

#include "SiteFacts.h"
#include "WebAddress.h"

#include <QStringList>
#include <QStringMatcher>
#include <QUrl>
#include <QUrlQuery>
#include <QVarLengthArray>

namespace {

// Labels that come before a share's code. "密码" (a password) only counts standing alone or as
// "提取密码": "解压密码", "登录密码" and the like are other passwords. "code" only counts right after
// a link or "提取": "error code: 2023" is no share's.
constexpr QStringView CodeLabels[] = {u"提取码", u"访问码"};
constexpr QStringView PasswordLabel = u"密码";
constexpr QStringView ExtractWord = u"提取";
constexpr QStringView PwdLabel = u"pwd";
constexpr QStringView CodeWord = u"code";
// Words that, right before a label, make it an archive's password ("rar 密码", "压缩包 pwd").
// "解压缩" ends in "压缩", "7zip" and "winrar" in "zip" and "rar".
constexpr QStringView ArchiveWords[] = {u"解压", u"压缩", u"压缩包", u"压缩文件", u"rar", u"zip", u"7z"};

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000';
}

QStringView WithoutTrailingBlanks(QStringView text)
{
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// True when the text ends in a word of Latin letters of its own: "passcode" or "xpwd" is no label.
bool EndsInLatinWord(QStringView text, QStringView word)
{
    if (!text.endsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype at = text.size() - word.size();
    return at == 0 || !IsAsciiLetter(text.at(at - 1));
}

// True when the text before a label names an archive.
bool NamesAnArchive(QStringView before)
{
    before = WithoutTrailingBlanks(before);
    for (const QStringView word : ArchiveWords) {
        if (before.endsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// True when the text before "code" ends in a link (an address's last word) or in "提取".
bool FollowsLinkOrExtract(QStringView before)
{
    while (!before.isEmpty() && (IsBlank(before.back()) || before.back() == u',' || before.back() == u'，'
                                 || before.back() == u';' || before.back() == u'；'))
        before.chop(1);
    if (before.endsWith(ExtractWord))
        return true;
    qsizetype wordStart = before.size();
    while (wordStart > 0 && !IsBlank(before.at(wordStart - 1)))
        --wordStart;
    return HasWebScheme(before.sliced(wordStart));
}

// True when `before` (the text up to a separator, blanks dropped) ends in a share-code label.
bool EndsInCodeLabel(QStringView before)
{
    for (const QStringView label : CodeLabels) {
        if (before.endsWith(label))
            return !NamesAnArchive(before.chopped(label.size()));
    }
    if (before.endsWith(PasswordLabel)) {
        const QStringView head = before.chopped(PasswordLabel.size());
        if (head.endsWith(ExtractWord))
            return true;
        // Standing alone: no word of any script right before it.
        return (head.isEmpty() || !head.back().isLetterOrNumber()) && !NamesAnArchive(head);
    }
    if (EndsInLatinWord(before, PwdLabel))
        return !NamesAnArchive(before.chopped(PwdLabel.size()));
    if (EndsInLatinWord(before, CodeWord))
        return FollowsLinkOrExtract(before.chopped(CodeWord.size()));
    return false;
}

// Adds the code the text gives after the separator at `at`, if a code label comes before it.
void CollectCodeAt(QStringView text, qsizetype at, QStringList *codes)
{
    if (!EndsInCodeLabel(WithoutTrailingBlanks(text.first(at))))
        return;
    const qsizetype size = text.size();
    qsizetype start = at + 1;
    while (start < size && IsBlank(text.at(start)))
        ++start;
    qsizetype end = start;
    while (end < size && end - start <= 4 && IsAsciiLetterOrDigit(text.at(end)))
        ++end;
    // Exactly four: a longer run is no code, not even its first four.
    if (end - start == 4) {
        const QString code = text.sliced(start, 4).toString();
        if (!codes->contains(code))
            codes->append(code);
    }
}

// The separators (":", "：", "=") right after a character that ends a code label ("码", "d",
// "e"), blanks between them aside: the only places a code can follow. Thousands of results are
// read in one harvest, nearly all of them giving no code: one pass over each, character by
// character, rules most of them out without any label being looked for.
QVarLengthArray<qsizetype, 4> CodeSeparators(QStringView text)
{
    QVarLengthArray<qsizetype, 4> separators;
    char16_t last = 0; // the last character that is not a blank
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c == u':' || c == u'：' || c == u'=')
            && (last == u'码' || last == u'd' || last == u'D' || last == u'e' || last == u'E'))
            separators.append(i);
        if (!IsBlank(QChar(c)))
            last = c;
    }
    return separators;
}

void CollectCodes(QStringView text, QStringList *codes)
{
    for (const qsizetype at : CodeSeparators(text))
        CollectCodeAt(text, at, codes);
}

// The codes in a netdisk address's "pwd" query items.
void CollectAddressCodes(const QString &address, QStringList *codes)
{
    // Most addresses carry no code: they are not parsed.
    static const QStringMatcher codeItem(SiteFacts::CodeKey + QLatin1Char('='));
    if (codeItem.indexIn(address) < 0)
        return;
    const QUrlQuery query{QUrl(address)};
    for (const QString &value : query.allQueryItemValues(SiteFacts::CodeKey, QUrl::FullyDecoded)) {
        if (IsShareCode(value) && !codes->contains(value))
            codes->append(value);
    }
}

} // namespace

bool IsShareCode(QStringView code)
{
    if (code.size() != 4)
        return false;
    for (const QChar c : code) {
        if (!IsAsciiLetterOrDigit(c))
            return false;
    }
    return true;
}

QString CodeInText(QStringView text)
{
    QStringList codes;
    CollectCodes(text, &codes);
    return codes.size() == 1 ? codes.first() : QString();
}

ShareClue ClueFromResult(const QString &address, QStringView title, QStringView resultText)
{
    using namespace SiteFacts;
    ShareClue clue;
    // What the engine says of an address elsewhere is not the netdisk's word on any share.
    if (!IsShareHostAddress(address))
        return clue;
    QStringList codes;
    CollectAddressCodes(address, &codes);
    CollectCodes(title, &codes);
    CollectCodes(resultText, &codes);
    if (codes.size() == 1)
        clue.code = codes.first();

    // The live title first: the item's name in it (which the result's text repeats) may say
    // anything.
    if (IsQuotedLiveShareTitle(title))
        clue.status = ShareStatus::Open;
    else if (SaysShareIsGone(title) || SaysShareIsGone(resultText))
        clue.status = ShareStatus::Gone;
    else if (!clue.code.isEmpty())
        clue.status = ShareStatus::HasCode;
    else if (AsksForCode(title) || AsksForCode(resultText))
        clue.status = ShareStatus::NeedsCode;
    return clue;
}

QStringView SharedItemName(QStringView title)
{
    const qsizetype end = SiteFacts::LiveTitleEndAt(title);
    return (end < 0 ? title : title.first(end)).trimmed();
}

QString AddressWithCode(const QString &address, const QString &code)
{
    if (!IsShareCode(code) || !SiteFacts::IsShareHostAddress(address))
        return address;
    // Cut by hand rather than rebuilt by QUrl, so that everything but the code stays exactly as
    // it was stored.
    const qsizetype hash = address.indexOf(u'#');
    const QString fragment = hash < 0 ? QString() : address.sliced(hash);
    const QString beforeFragment = hash < 0 ? address : address.first(hash);
    const qsizetype mark = beforeFragment.indexOf(u'?');
    const QString path = mark < 0 ? beforeFragment : beforeFragment.first(mark);
    const QString query = mark < 0 ? QString() : beforeFragment.sliced(mark + 1);

    const QString &key = SiteFacts::CodeKey;
    QStringList items;
    if (!query.isEmpty()) {
        for (const QString &item : query.split(u'&')) {
            if (item != key && !item.startsWith(key + QLatin1Char('=')))
                items.append(item);
        }
    }
    items.append(key + QLatin1Char('=') + code);
    return path + QLatin1Char('?') + items.join(u'&') + fragment;
}
