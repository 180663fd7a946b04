#pragma once

#include "ShareCodes.h"
#include "ShareDetails.h"

#include <QListWidgetItem>
#include <QString>
#include <QVariant>

struct ResultRecord;

// A record in the result list. Its text is the record as harvested and never changes; its
// address, status, code, whether a visit checked it, and why a visit could not tell are kept under
// RecordRoles, and all but the address may change later. What the record tells of itself (its
// tooltip, its description for screen readers) is worked out from those roles whenever it is
// asked for, so that a change of status shows at once.
class RecordItem : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 15;

    RecordItem(const QString &text, const QString &address, const ShareClue &clue);

    QVariant data(int role) const override;
    QListWidgetItem *clone() const override;
};

// The item for a share found on a result page, with what its result says of it.
RecordItem *NewRecordItem(const ResultRecord &record);

// A record's status as kept under RecordRoles::Status; anything else reads as unknown.
ShareStatus RecordStatus(const QVariant &status);

// What a screen reader reads after the record: the status word, and for 有提取码 the word, a
// blank and the code ("有提取码 x1y2"); RecordItem adds what the share holds when it is known
// ("可打开 12 个文件 3.2 GB").
QString RecordDescription(ShareStatus status, const QString &code);

// The tooltip: the status in words (and whether it is the engine's), why a visit could not tell
// or did not happen, the code, and the address a double-click opens.
QString RecordToolTip(ShareStatus status, const QString &code, bool checked,
                      const QString &reason, const QString &opens);

// What a visit read of the record's share, if anything (RecordRoles::Details).
std::optional<ShareDetails> RecordDetails(const QListWidgetItem *item);

// The lines the tooltip adds for what a share holds: its summary, its date and expiry, and its
// first ten entries with their sizes. Page text stays plain: the tooltip's first line is always
// the status word, so the tooltip is never taken for rich text, whatever a name holds.
QString DetailsToolTip(const ShareDetails &details);

// The address a record opens and copies: its own, with its code where the netdisk takes one.
QString RecordOpenAddress(const QListWidgetItem *item);

// The record's title: its text without the separator and address that the harvest added.
QString RecordTitle(const QListWidgetItem *item);
