#include "RecordFilter.h"

#include "ShareCodes.h"

namespace {

// The kana voicing marks that a half-width ﾞ or ﾟ becomes: composed with the kana before them
// afterwards, so that ｶﾞ and ガ are one.
bool IsVoicingMark(char32_t code)
{
    return code == 0x3099 || code == 0x309A;
}

// Han ideographs and Hangul syllables, most of a Chinese title: no case, no other width.
bool IsPlainIdeograph(char16_t unit)
{
    return (unit >= 0x3400 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3);
}

// Writes the code point, case folded, at `out`; returns where the next one goes.
char16_t *PutCaseFolded(char16_t *out, char32_t code)
{
    const char32_t folded = QChar::toCaseFolded(code);
    if (QChar::requiresSurrogates(folded)) {
        *out++ = QChar::highSurrogate(folded);
        *out++ = QChar::lowSurrogate(folded);
    } else {
        *out++ = char16_t(folded);
    }
    return out;
}

// Folds `text` into `out`, which has room for twice its length (no code unit gives more than
// two); returns where the next one goes. `voicing` is set when a voicing mark was written.
char16_t *FoldInto(char16_t *out, QStringView text, bool *voicing)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            *out++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
            continue;
        }
        if (IsPlainIdeograph(unit)) {
            *out++ = unit;
            continue;
        }
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(unit, text.at(++i).unicode());
        // Unicode files every full-width and half-width form as a <wide> or <narrow> variant of
        // one ordinary character of the basic plane.
        const QChar::Decomposition tag = QChar::decompositionTag(code);
        if (tag == QChar::Wide || tag == QChar::Narrow)
            code = QChar::decomposition(code).at(0).unicode();
        *voicing |= IsVoicingMark(code);
        out = PutCaseFolded(out, code);
    }
    return out;
}

// Folds the texts one a line, written in place: a key stroke may fold every record's text and
// its entries' names.
QString FoldLines(QStringView first, const QList<ShareEntry> &entries = {})
{
    qsizetype size = first.size();
    for (const ShareEntry &entry : entries)
        size += 1 + entry.name.size();
    QString folded(size * 2, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(folded.data());
    bool voicing = false;
    char16_t *out = FoldInto(begin, first, &voicing);
    for (const ShareEntry &entry : entries) {
        *out++ = u'\n';
        out = FoldInto(out, entry.name, &voicing);
    }
    folded.resize(out - begin);
    folded.squeeze();
    return voicing ? folded.normalized(QString::NormalizationForm_C) : folded;
}

} // namespace

QString FoldForFilter(QStringView text)
{
    return FoldLines(text);
}

FilterFacts FilterFactsOf(QStringView text, QStringView title, const ShareDetails *details)
{
    FilterFacts facts;
    if (!details || details->entries.isEmpty()) {
        facts.folded = FoldLines(text);
        facts.kinds = KindBit(KindFromName(SharedItemName(title)));
        return facts;
    }
    facts.folded = FoldLines(text, details->entries);
    for (const ShareEntry &entry : details->entries)
        facts.kinds |= KindBit(entry.kind);
    return facts;
}

RecordFilter MakeRecordFilter(QStringView typed, KindSet kinds, bool openOnly)
{
    RecordFilter filter;
    filter.kinds = kinds;
    filter.openOnly = openOnly;
    const QString folded = FoldForFilter(typed);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool blank = i == folded.size() || folded.at(i).isSpace();
        if (blank && start >= 0) {
            filter.words.append(folded.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return filter;
}

bool FactsPass(const RecordFilter &filter, const FilterFacts &facts)
{
    if (filter.kinds != 0 && (facts.kinds & filter.kinds) == 0)
        return false;
    for (const QString &word : filter.words) {
        if (!facts.folded.contains(word))
            return false;
    }
    return true;
}
