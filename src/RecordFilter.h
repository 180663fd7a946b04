#pragma once

// The result filter's rules: which records the typed words, the kinds and 只看可打开 let through.

#include "ShareDetails.h"
#include "ShareStatus.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// A set of file kinds, one bit for each FileKind.
using KindSet = quint32;

constexpr KindSet KindBit(FileKind kind)
{
    return KindSet(1) << unsigned(kind);
}

// Text as the filter compares it: full-width and half-width forms made one (Ｍ is M, ４ is 4,
// the ideographic space a blank, ｶﾞ is ガ), then letter case folded.
QString FoldForFilter(QStringView text);

// What the filter reads of a record beyond its status, worked out once for its text and entries.
struct FilterFacts
{
    // The record's text and the name of each of its share's entries, folded, one a line: a word
    // (which holds no blank) is found in one of them or not at all.
    QString folded;
    // The kinds of the share's entries; while none are known, the kind its title's extension
    // gives.
    KindSet kinds = 0;
};

// The facts of a record from its text (as listed), its title (the text before the address) and
// what a visit read of its share (nullptr while nothing is known).
FilterFacts FilterFactsOf(QStringView text, QStringView title, const ShareDetails *details);

struct RecordFilter
{
    QStringList words;     // folded; a record must hold every one of them
    KindSet kinds = 0;     // a record must be of one of them; none chosen: any kind
    bool openOnly = false; // 只看可打开: 可打开 and 有提取码 only

    // True when the filter leaves anything out.
    bool IsOn() const { return !words.isEmpty() || kinds != 0 || openOnly; }
    // True when the words or kinds need a record's facts; the status alone does not.
    bool ReadsFacts() const { return !words.isEmpty() || kinds != 0; }
};

// The filter for what the user typed (words apart at blanks), the kinds pressed and 只看可打开.
RecordFilter MakeRecordFilter(QStringView typed, KindSet kinds, bool openOnly);

// True when a record's facts hold every word and one of the kinds asked for.
bool FactsPass(const RecordFilter &filter, const FilterFacts &facts);

// Whether a record's row is shown, by both rules that hide rows: 隐藏已失效的资源 (`hideGone`)
// and the filter. `factsOf()` gives the record's FilterFacts; it is asked only when the
// filter's words or kinds need them.
template <typename FactsOf>
bool RecordShown(ShareStatus status, bool hideGone, const RecordFilter &filter, FactsOf &&factsOf)
{
    if (hideGone && status == ShareStatus::Gone)
        return false;
    if (filter.openOnly && status != ShareStatus::Open && status != ShareStatus::HasCode)
        return false;
    return !filter.ReadsFacts() || FactsPass(filter, factsOf());
}
