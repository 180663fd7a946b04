/*
 * Counts each case-folded text in a list widget's rows, so AppendNew can skip texts already listed
 * without scanning the list. The counts follow the model's signals: inserts add counts, removals
 * subtract them, and resets, layout changes or text changes rebuild them from scratch. AppendNew
 * counts its own items up front in CountNew and sets m_appending, so the rowsInserted handler does
 * not count them a second time.
 */
#include "CaseFoldedIndex.h"

#include <QAbstractItemModel>
#include <QListWidget>

// Parented to the list, so the index goes when the list does.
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
    // An empty roles list means every role may have changed, so that case rebuilds too.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // Only the text counts; an item's address does not.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    Rebuild();
            });
    // Counts items listed before the index existed.
    Rebuild();
}

// For example, with "x" already listed and texts {"Abc", "abc", "X"}, only index 0 is new. "abc"
// then folds to a key that is already at 1, and "X" folds to "x".
QList<qsizetype> CaseFoldedIndex::CountNew(const QStringList &texts)
{
    QList<qsizetype> fresh;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Counted here already, so that repeats within `texts` are caught too.
        int &count = m_counts[texts.at(i).toCaseFolded()];
        if (count == 0) {
            count = 1;
            fresh.append(i);
        }
    }
    return fresh;
}

void CaseFoldedIndex::AppendNew(const QStringList &texts)
{
    const QList<qsizetype> fresh = CountNew(texts);
    if (fresh.isEmpty())
        return;
    QStringList freshTexts;
    freshTexts.reserve(fresh.size());
    for (const qsizetype i : fresh)
        freshTexts.append(texts.at(i));
    // Without this flag, AddRows would count each fresh text a second time, leaving it at 2. One
    // removal would then not clear it.
    m_appending = true;
    m_list->addItems(freshTexts);
    m_appending = false;
}

void CaseFoldedIndex::AppendNew(const QStringList &texts, const ItemMaker &make)
{
    const QList<qsizetype> fresh = CountNew(texts);
    m_appending = true;
    for (const qsizetype i : fresh) {
        QListWidgetItem *item = make(i);
        // The count was keyed on texts.at(i), so an item showing other text would put the counts
        // out of step with the list.
        Q_ASSERT(item->text() == texts.at(i));
        m_list->addItem(item);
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

// Runs before the rows go, while their text can still be read. A key that reaches zero is erased
// rather than kept at 0. A key that is not found is ignored.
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
