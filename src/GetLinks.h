#pragma once

#include <QString>
#include <QStringList>

// Splits `text` at each occurrence of `delimiter`. Only the first character of each delimiter
// is dropped: the rest of it stays at the front of the following piece ("T<|>A" on "<|>"
// gives "T" and "|>A"). An empty text gives an empty list.
QStringList SplitByDelimiter(const QString &text, const QString &delimiter);
