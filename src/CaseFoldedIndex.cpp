#include "CaseFoldedIndex.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QSignalBlocker>

CaseFoldedIndex::CaseFoldedIndex(QListWidget *list)
    : QObject(list), m_list(list), m_model(list->model())
{
    // The model outlives the list widget's own destructor and still reports its clearing then,
    // so everything below reads the model, never the widget.
    QAbstractItemModel *model = m_model;
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { AddRows(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { RemoveRows(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &CaseFoldedIndex::Rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CaseFoldedIndex::Rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // Only the text counts; an item's address does not.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    Rebuild();
            });
    Rebuild();
}

void CaseFoldedIndex::AppendNew(const QStringList &texts, const QStringList &addresses)
{
    Q_ASSERT(addresses.isEmpty() || addresses.size() == texts.size());
    QStringList fresh;
    QStringList freshAddresses;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Counted here already, so that repeats within `texts` are caught too.
        int &count = m_counts[texts.at(i).toCaseFolded()];
        if (count == 0) {
            count = 1;
            fresh.append(texts.at(i));
            if (!addresses.isEmpty())
                freshAddresses.append(addresses.at(i));
        }
    }
    if (fresh.isEmpty())
        return;
    m_appending = true;
    const int first = m_list->count();
    m_list->addItems(fresh);
    if (!freshAddresses.isEmpty()) {
        // The addresses are not shown: nobody needs to hear of them, and thousands of change
        // notifications would slow a large page's harvest.
        const QSignalBlocker quiet(m_model);
        for (qsizetype i = 0; i < freshAddresses.size(); ++i)
            m_list->item(first + int(i))->setData(AddressRole, freshAddresses.at(i));
    }
    m_appending = false;
}

void CaseFoldedIndex::AddRows(int first, int last)
{
    if (m_appending)
        return;
    for (int row = first; row <= last; ++row)
        ++m_counts[TextAt(row).toCaseFolded()];
}

void CaseFoldedIndex::RemoveRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const auto it = m_counts.find(TextAt(row).toCaseFolded());
        if (it != m_counts.end() && --*it == 0)
            m_counts.erase(it);
    }
}

void CaseFoldedIndex::Rebuild()
{
    m_counts.clear();
    const int rows = m_model->rowCount();
    if (rows > 0)
        AddRows(0, rows - 1);
}

QString CaseFoldedIndex::TextAt(int row) const
{
    return m_model->index(row, 0).data(Qt::DisplayRole).toString();
}
