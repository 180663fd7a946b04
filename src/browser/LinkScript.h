#pragma once

#include "Browser.h"

#include <QString>
#include <QVariant>

// The script that reads a loaded document for the hidden browser (LinkScript.js, compiled in),
// and the reading of its answer, a stranger's page's word: every part of it is checked.
namespace LinkScript {

// The script that reads the document's links, its address and its facts; and the same without
// the links, cheap on a page of any size.
const QString &ReadLinks();
const QString &ReadFacts();

// Turns what the script returned into a snapshot; an answer that is not the script's gives an
// incomplete one.
LinkSnapshot SnapshotFromResult(const QVariant &result);
DocumentFacts FactsFromResult(const QVariant &result);
// Whether the document the script read began loading before the given moment (milliseconds
// since the epoch); false when the answer does not say.
bool BeganBefore(const QVariant &result, qint64 msSinceEpoch);

} // namespace LinkScript
