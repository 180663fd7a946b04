/*
 * Cuts a text at each occurrence of a delimiter, walking a view over it so that only the finished
 * pieces are copied into strings.
 */
#include "GetLinks.h"

QStringList SplitByDelimiter(const QString &text, const QString &delimiter)
{
    QStringList pieces;
    if (text.isEmpty())
        return pieces;

    QStringView rest(text);
    // An empty delimiter ends the loop at once, so the whole text comes back as a single piece.
    for (qsizetype at = rest.indexOf(delimiter); at >= 0 && !delimiter.isEmpty();
         at = rest.indexOf(delimiter)) {
        pieces.append(rest.first(at).toString());
        rest = rest.sliced(at + 1);
    }
    pieces.append(rest.toString());
    return pieces;
}
