#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <Qt>

#include "ShareStatus.h"

class QAbstractItemModel;
class QListWidget;

// Answers "is this text already in the list?" ignoring letter case, without scanning the
// list. It follows the list's model, so items added, removed or cleared by any means are seen.
class CaseFoldedIndex : public QObject
{
    Q_OBJECT

public:
    // Where an item keeps the address it stands for.
    static constexpr int AddressRole = RecordRoles::Address;

    explicit CaseFoldedIndex(QListWidget *list);

    // Appends, in order, each text of which no case variant is listed yet (nor earlier in
    // `texts`), in one insertion. With addresses (one for each text), each new item keeps its
    // own under AddressRole.
    void AppendNew(const QStringList &texts, const QStringList &addresses = {});

private:
    void AddRows(int first, int last);
    void RemoveRows(int first, int last);
    void Rebuild();
    QString TextAt(int row) const;

    QListWidget *m_list;
    QAbstractItemModel *m_model;
    QHash<QString, int> m_counts; // case-folded text -> how many items have it
    bool m_appending = false;     // AppendNew counts its own items
};
