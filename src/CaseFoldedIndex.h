#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QAbstractItemModel;
class QListWidget;
class QListWidgetItem;

// Answers "is this text already in the list?" ignoring letter case, without scanning the
// list. It follows the list's model, so items added, removed or cleared by any means are seen.
class CaseFoldedIndex : public QObject
{
    Q_OBJECT

public:
    explicit CaseFoldedIndex(QListWidget *list);

    // Appends, in order, each text of which no case variant is listed yet (nor earlier in
    // `texts`), in one insertion.
    void AppendNew(const QStringList &texts);

    // The same, each new item made by `make` from its index in `texts`: an item that shows
    // exactly that text and already holds whatever else it keeps, so that the list and those
    // who follow it find it complete from the moment it is listed.
    using ItemMaker = std::function<QListWidgetItem *(qsizetype index)>;
    void AppendNew(const QStringList &texts, const ItemMaker &make);

private:
    void AddRows(int first, int last);
    void RemoveRows(int first, int last);
    // The indexes of the texts in `texts` that are new, counted as listed from now on.
    QList<qsizetype> CountNew(const QStringList &texts);
    void Rebuild();
    QString TextAt(int row) const;

    QListWidget *m_list;
    QAbstractItemModel *m_model;
    QHash<QString, int> m_counts; // case-folded text -> how many items have it
    bool m_appending = false;     // AppendNew counts its own items
};
