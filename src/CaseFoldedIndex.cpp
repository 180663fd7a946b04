#include "CaseFoldedIndex.h"

#include <QAbstractItemModel>
#include <QListWidget>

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
    connect(model, &QAbstractItemModel::dataChanged, this, &CaseFoldedIndex::Rebuild);
    Rebuild();
}

void CaseFoldedIndex::AppendNew(const QStringList &texts)
{
    QStringList fresh;
    for (const QString &text : texts) {
        // Counted here already, so that repeats within `texts` are caught too.
        int &count = m_counts[text.toCaseFolded()];
        if (count == 0) {
            count = 1;
            fresh.append(text);
        }
    }
    if (fresh.isEmpty())
        return;
    m_appending = true;
    m_list->addItems(fresh);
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
