/*
 * Builds the result list's record items and reads back what they hold. The constructor stores the
 * address, status and code under RecordRoles before the item is listed. `data()` answers the
 * tooltip and screen-reader roles by building them from those roles each time they are asked for,
 * and passes every other role to QListWidgetItem. The free helpers read a status, the details, the
 * address to open and the title from any list item, so other code uses them without holding a
 * RecordItem.
 */
#include "RecordItem.h"

#include "FixedValues.h"
#include "GetLinks.h"
#include "ResultLinks.h"

namespace {

// An absent role gives an invalid QVariant, which reads as an empty string here.
QString StringRole(const QListWidgetItem *item, int role)
{
    return item->data(role).toString();
}

} // namespace

RecordItem::RecordItem(const QString &text, const QString &address, const ShareClue &clue)
    : QListWidgetItem(text, nullptr, Type)
{
    // Set before the item is listed: no change notifications, and the list finds its roles
    // complete from the moment it holds it.
    setData(RecordRoles::Address, address);
    // Kept as a plain int; RecordStatus turns it back and reads anything out of range as unknown.
    setData(RecordRoles::Status, int(clue.status));
    // With no code, the role stays unset and reads as an empty string, the same as an empty code.
    if (!clue.code.isEmpty())
        setData(RecordRoles::Code, clue.code);
}

QVariant RecordItem::data(int role) const
{
    switch (role) {
    case Qt::AccessibleDescriptionRole: {
        // The status word, then the summary's parts joined by blanks, as in "可打开 12 个文件 3.2 GB".
        QString description = RecordDescription(RecordStatus(QListWidgetItem::data(RecordRoles::Status)),
                                                 StringRole(this, RecordRoles::Code));
        if (const std::optional<ShareDetails> details = RecordDetails(this))
            description += QLatin1Char(' ') + SummaryParts(*details).join(QLatin1Char(' '));
        return description;
    }
    case Qt::ToolTipRole: {
        QString tip = RecordToolTip(RecordStatus(QListWidgetItem::data(RecordRoles::Status)),
                                    StringRole(this, RecordRoles::Code),
                                    QListWidgetItem::data(RecordRoles::Checked).toBool(),
                                    StringRole(this, RecordRoles::Reason), RecordOpenAddress(this));
        if (const std::optional<ShareDetails> details = RecordDetails(this))
            tip += QLatin1Char('\n') + DetailsToolTip(*details);
        return tip;
    }
    default:
        return QListWidgetItem::data(role);
    }
}

// QListWidgetItem's copy keeps every role, and a RecordItem copy keeps working its tooltip and
// description out from them.
QListWidgetItem *RecordItem::clone() const
{
    return new RecordItem(*this);
}

RecordItem *NewRecordItem(const ResultRecord &record)
{
    return new RecordItem(record.ListedText(), record.address,
                          ClueFromResult(record.address, record.text, record.resultText));
}

ShareStatus RecordStatus(const QVariant &status)
{
    bool isNumber = false;
    const int value = status.toInt(&isNumber);
    // Anything that is not a number, or lies outside Unknown to Undetermined (99, say), is taken
    // as Unknown, not cast to a status that does not exist.
    if (!isNumber || value < int(ShareStatus::Unknown) || value > int(ShareStatus::Undetermined))
        return ShareStatus::Unknown;
    return ShareStatus(value);
}

QString RecordDescription(ShareStatus status, const QString &code)
{
    // A code kept for any other status is not read out.
    if (status == ShareStatus::HasCode && !code.isEmpty())
        return ShareStatusWord(status) + QLatin1Char(' ') + code;
    return ShareStatusWord(status);
}

QString RecordToolTip(ShareStatus status, const QString &code, bool checked,
                      const QString &reason, const QString &opens)
{
    QString tip = ShareStatusWord(status);
    // The note marks a status that came from the search result and not from a visit; Unknown and
    // Undetermined claim nothing, so they never get it.
    if (!checked && status != ShareStatus::Unknown && status != ShareStatus::Undetermined)
        tip += QStringLiteral("（据搜索结果）");
    if (!reason.isEmpty())
        tip += QLatin1Char('\n') + reason;
    if (!code.isEmpty())
        tip += QStringLiteral("\n提取码：") + code;
    tip += QStringLiteral("\n双击打开：") + opens;
    return tip;
}

std::optional<ShareDetails> RecordDetails(const QListWidgetItem *item)
{
    const QVariant details = item->data(RecordRoles::Details);
    // A missing role, or a value of any other type, gives no details rather than an empty
    // ShareDetails.
    if (details.metaType() != QMetaType::fromType<ShareDetails>())
        return std::nullopt;
    return details.value<ShareDetails>();
}

QString DetailsToolTip(const ShareDetails &details)
{
    constexpr int ListedEntries = 10;
    QStringList lines = {ShareSummary(details)};
    QStringList when;
    for (const QString &text : {SharedOnText(details), ExpiryText(details)}) {
        if (!text.isEmpty())
            when.append(text);
    }
    if (!when.isEmpty())
        lines.append(when.join(QStringLiteral(" · ")));
    // `first()` needs a count no larger than the list, hence the qMin. With 3 entries, 3 lines are
    // added; with 25, the first 10.
    for (const ShareEntry &entry : details.entries.first(qMin<qsizetype>(details.entries.size(), ListedEntries)))
        lines.append(entry.name + QStringLiteral(" — ")
                     + (entry.isFolder ? QStringLiteral("文件夹") : SizeText(entry.size)));
    // Compares the share's entryCount, not the entries read. An entryCount of 25 adds "……共 25 项",
    // even when fewer entries were read.
    if (details.entryCount > ListedEntries)
        lines.append(QStringLiteral("……共 %1 项").arg(details.entryCount));
    return lines.join(QLatin1Char('\n'));
}

QString RecordOpenAddress(const QListWidgetItem *item)
{
    return AddressWithCode(StringRole(item, RecordRoles::Address), StringRole(item, RecordRoles::Code));
}

QString RecordTitle(const QListWidgetItem *item)
{
    using FixedValues::RecordSeparator;
    const QString text = item->text();
    const QString address = StringRole(item, RecordRoles::Address);
    // A text that does not end with the separator and this address is returned whole.
    if (address.isEmpty() || !text.endsWith(RecordSeparator + address))
        return text;
    // Split where the harvest joined the record: the address's pieces (one, unless the address
    // holds a separator) are dropped, and a separator in the title is joined back as it was
    // (a split drops only the separator's first character).
    QStringList pieces = SplitByDelimiter(text, RecordSeparator);
    pieces.resize(pieces.size() - SplitByDelimiter(address, RecordSeparator).size());
    return pieces.join(RecordSeparator.first(1));
}
