#include "CaseFoldedIndex.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QSet>

CaseFoldedIndex::CaseFoldedIndex(QListWidget *list) : QObject(list), m_list(list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { AddRows(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { RemoveRows(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &CaseFoldedIndex::Rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CaseFoldedIndex::Rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this, &CaseFoldedIndex::Rebuild);
    Rebuild();
}

bool CaseFoldedIndex::Contains(const QString &text) const
{
    return m_counts.contains(text.toCaseFolded());
}

void CaseFoldedIndex::AppendNew(const QStringList &texts)
{
    QStringList fresh;
    QSet<QString> seen;
    for (const QString &text : texts) {
        const QString folded = text.toCaseFolded();
        if (!m_counts.contains(folded) && !seen.contains(folded)) {
            seen.insert(folded);
            fresh.append(text);
        }
    }
    if (!fresh.isEmpty())
        m_list->addItems(fresh);
}

void CaseFoldedIndex::AddRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        ++m_counts[m_list->item(row)->text().toCaseFolded()];
}

void CaseFoldedIndex::RemoveRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const auto it = m_counts.find(m_list->item(row)->text().toCaseFolded());
        if (it != m_counts.end() && --*it == 0)
            m_counts.erase(it);
    }
}

void CaseFoldedIndex::Rebuild()
{
    m_counts.clear();
    const int rows = m_list->count();
    if (rows > 0)
        AddRows(0, rows - 1);
}
