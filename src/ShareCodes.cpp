#include "ShareCodes.h"

#include "WebAddress.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVarLengthArray>

namespace {

const QString CodeKey = QStringLiteral("pwd");

// What a share page says when the share is gone, as the engine quotes it in a result's title or
// snippet. "已失效" is not among them: live pages carry it in the sharer's corner. Each comes
// with a character of its own that is rare in other texts: nearly every result is passed over
// by a character search, without looking for the phrases themselves.
struct GoneSign
{
    QChar rare;
    QStringView phrase;
};
constexpr GoneSign GoneSigns[] = {
    {u'存', u"链接不存在"},
    {u'存', u"页面不存在"}, // the page a share that never existed is sent to
    {u'删', u"分享的文件已经被删除了"},
    {u'消', u"分享的文件已经被取消了"},
    {u'侵', u"此链接分享内容可能因为涉及侵权"},
    {u'没', u"链接错误没找到文件"},
    {u'期', u"该分享文件已过期"},
};

// The title of the page that asks for a code, "百度网盘 请输入提取码", and the page's own prompt.
constexpr QStringView AsksForCode = u"请输入提取码";
// A live share's title ends in "_免费高速下载|百度网盘-分享无限制"; the engine may cut a long title
// short after its first words.
constexpr QStringView OpenShareTitle = u"免费高速下载|百度网盘";

// Labels that come before a code, and the one that comes before an archive's password.
constexpr QStringView CodeLabels[] = {u"提取码", u"访问码", u"密码"};
constexpr QStringView LatinCodeLabels[] = {u"code", u"pwd"};
constexpr QStringView ArchivePasswordLabel = u"解压密码";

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

// True when `before` (the text up to a separator, blanks dropped) ends in a code label.
bool EndsInCodeLabel(QStringView before)
{
    for (const QStringView label : CodeLabels) {
        if (before.endsWith(label))
            return !before.endsWith(ArchivePasswordLabel);
    }
    for (const QStringView label : LatinCodeLabels) {
        if (before.endsWith(label, Qt::CaseInsensitive)) {
            // A word of its own: "passcode" or "xpwd" is no label.
            const qsizetype at = before.size() - label.size();
            return at == 0 || !IsAsciiLetter(before.at(at - 1));
        }
    }
    return false;
}

// Adds the code the text gives after the separator at `at`, if a code label comes before it.
void CollectCodeAt(QStringView text, qsizetype at, QStringList *codes)
{
    qsizetype labelEnd = at;
    while (labelEnd > 0 && IsBlank(text.at(labelEnd - 1)))
        --labelEnd;
    if (!EndsInCodeLabel(text.first(labelEnd)))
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

// What one pass over a text finds worth a closer look. Thousands of results are read in one
// harvest, nearly all of them saying nothing: a single pass over each, character by character,
// rules most of them out without any phrase being looked for.
struct Sights
{
    bool rareOfGone = false; // a rare character of one of the gone phrases
    bool codeSign = false;   // "码", as in "请输入提取码"
    bool bar = false;        // "|", as in a live share's title
    // Separators (":", "：", "=") right after a character that ends a code label ("码", "d",
    // "e"), blanks between them aside.
    QVarLengthArray<qsizetype, 4> codeSeparators;
};

Sights LookOver(QStringView text)
{
    Sights sights;
    char16_t last = 0; // the last character that is not a blank
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u':':
        case u'：':
        case u'=':
            if (last == u'码' || last == u'd' || last == u'D' || last == u'e' || last == u'E')
                sights.codeSeparators.append(i);
            break;
        case u'存':
        case u'删':
        case u'消':
        case u'侵':
        case u'没':
        case u'期':
            sights.rareOfGone = true;
            break;
        case u'码':
            sights.codeSign = true;
            break;
        case u'|':
            sights.bar = true;
            break;
        default:
            break;
        }
        if (!IsBlank(QChar(c)))
            last = c;
    }
    return sights;
}

void CollectCodes(QStringView text, const Sights &sights, QStringList *codes)
{
    for (const qsizetype at : sights.codeSeparators)
        CollectCodeAt(text, at, codes);
}

// The codes in a netdisk address's "pwd" query items.
void CollectAddressCodes(const QString &address, QStringList *codes)
{
    // Most addresses carry no code: they are not parsed.
    if (!address.contains(u"pwd=") || !IsNetdiskAddress(address))
        return;
    const QUrlQuery query{QUrl(address)};
    for (const QString &value : query.allQueryItemValues(CodeKey, QUrl::FullyDecoded)) {
        if (IsShareCode(value) && !codes->contains(value))
            codes->append(value);
    }
}

bool SaysGone(QStringView text, const Sights &sights)
{
    if (!sights.rareOfGone)
        return false;
    for (const GoneSign &sign : GoneSigns) {
        // Each place of the rare character is where the phrase would have to be.
        const qsizetype offset = sign.phrase.indexOf(sign.rare);
        for (qsizetype at = text.indexOf(sign.rare); at >= 0; at = text.indexOf(sign.rare, at + 1)) {
            const qsizetype start = at - offset;
            if (start >= 0 && start + sign.phrase.size() <= text.size()
                && text.sliced(start, sign.phrase.size()) == sign.phrase)
                return true;
        }
    }
    return false;
}

bool SaysItAsksForCode(QStringView text, const Sights &sights)
{
    return sights.codeSign && text.contains(AsksForCode);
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

bool IsNetdiskAddress(const QString &address)
{
    const QUrl url(address);
    if (!IsWebAddress(url))
        return false;
    const QString host = url.host();
    return host == u"pan.baidu.com" || host == u"yun.baidu.com";
}

QString CodeInText(QStringView text)
{
    QStringList codes;
    CollectCodes(text, LookOver(text), &codes);
    return codes.size() == 1 ? codes.first() : QString();
}

ShareClue ClueFromResult(const QString &address, QStringView title, QStringView resultText)
{
    const Sights inTitle = LookOver(title);
    const Sights inResult = LookOver(resultText);
    ShareClue clue;
    QStringList codes;
    CollectAddressCodes(address, &codes);
    CollectCodes(title, inTitle, &codes);
    CollectCodes(resultText, inResult, &codes);
    if (codes.size() == 1)
        clue.code = codes.first();

    if (SaysGone(title, inTitle) || SaysGone(resultText, inResult))
        clue.status = ShareStatus::Gone;
    else if (!clue.code.isEmpty())
        clue.status = ShareStatus::HasCode;
    else if (SaysItAsksForCode(title, inTitle) || SaysItAsksForCode(resultText, inResult))
        clue.status = ShareStatus::NeedsCode;
    else if (inTitle.bar && title.contains(OpenShareTitle))
        clue.status = ShareStatus::Open;
    return clue;
}

QStringView SharedItemName(QStringView title)
{
    const qsizetype end = title.lastIndexOf(OpenShareTitle);
    if (end < 0)
        return title.trimmed();
    QStringView name = title.first(end);
    if (name.endsWith(u'_'))
        name.chop(1);
    return name.trimmed();
}

QString AddressWithCode(const QString &address, const QString &code)
{
    if (!IsShareCode(code) || !IsNetdiskAddress(address))
        return address;
    // Cut by hand rather than rebuilt by QUrl, so that everything but the code stays exactly as
    // it was stored.
    const qsizetype hash = address.indexOf(u'#');
    const QString fragment = hash < 0 ? QString() : address.sliced(hash);
    const QString beforeFragment = hash < 0 ? address : address.first(hash);
    const qsizetype mark = beforeFragment.indexOf(u'?');
    const QString path = mark < 0 ? beforeFragment : beforeFragment.first(mark);
    const QString query = mark < 0 ? QString() : beforeFragment.sliced(mark + 1);

    QStringList items;
    if (!query.isEmpty()) {
        for (const QString &item : query.split(u'&')) {
            if (item != CodeKey && !item.startsWith(CodeKey + QLatin1Char('=')))
                items.append(item);
        }
    }
    items.append(CodeKey + QLatin1Char('=') + code);
    return path + QLatin1Char('?') + items.join(u'&') + fragment;
}
