#include "GetLinks.h"

#include "AppError.h"
#include "FixedValues.h"

QStringList SplitByDelimiter(const QString &text, const QString &delimiter)
{
    QStringList pieces;
    if (text.isEmpty())
        return pieces;

    QStringView rest(text);
    for (qsizetype at = rest.indexOf(delimiter); at >= 0 && !delimiter.isEmpty();
         at = rest.indexOf(delimiter)) {
        pieces.append(rest.first(at).toString());
        rest = rest.sliced(at + 1);
    }
    pieces.append(rest.toString());
    return pieces;
}

QString RecordAddress(const QString &record)
{
    const QString &separator = FixedValues::RecordSeparator;
    const QStringList pieces = SplitByDelimiter(record, separator);
    if (pieces.size() < 2)
        throw ListIndexError(1);
    // The link text may itself hold separators, so only the last one marks where the address
    // begins. The last piece starts with the separator's tail; stray "|>" go as well.
    QString address = pieces.back().sliced(separator.size() - 1);
    address.remove(separator.sliced(1));
    return address;
}
