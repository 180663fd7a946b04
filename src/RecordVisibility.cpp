/*
 * Hides and shows the result list's rows by two rules, 隐藏已失效的资源 and the filter, following the list
 * model's signals. `m_hidden` counts the hidden rows, so Shown() needs no scan. Each item's
 * FilterFacts are kept under the item's pointer until its text or details change, its row is
 * removed or the model is reset. CountChanged is sent only when the shown or total count has
 * moved.
 */
#include "RecordVisibility.h"

#include "RecordItem.h"

#include <QAbstractItemModel>
#include <QListWidget>

RecordVisibility::RecordVisibility(QListWidget *list) : QObject(list), m_list(list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                Apply(first, last);
                TellCount();
            });
    // Run before removal, while the leaving rows and their hidden state can still be read.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { Forget(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordVisibility::TellCount);
    // Dropped before the reset, so no facts stay keyed to items the reset takes away.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_facts.clear(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The view shows every row again after a reset.
        m_hidden = 0;
        Apply(0, m_list->count() - 1);
        TellCount();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // An empty role list means any role may have changed. A change of status alone
                // keeps the facts, since they do not depend on it.
                const bool textOrDetails = roles.isEmpty() || roles.contains(Qt::DisplayRole)
                                           || roles.contains(RecordRoles::Details);
                if (!textOrDetails && !roles.contains(RecordRoles::Status))
                    return;
                if (textOrDetails) {
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        m_facts.remove(m_list->item(row));
                }
                Apply(topLeft.row(), bottomRight.row());
                TellCount();
            });
}

void RecordVisibility::SetHideGone(bool hide)
{
    if (m_hideGone == hide)
        return;
    m_hideGone = hide;
    Apply(0, m_list->count() - 1);
    TellCount();
}

void RecordVisibility::SetFilter(const RecordFilter &filter)
{
    const bool wasOn = FilterOn();
    m_filter = filter;
    Apply(0, m_list->count() - 1);
    TellCount();
    // Sent only when the filter turns on or off; changing the words of a filter that stays on
    // sends nothing.
    if (FilterOn() != wasOn)
        Q_EMIT FilterOnChanged(FilterOn());
}

int RecordVisibility::Shown() const
{
    return Total() - m_hidden;
}

int RecordVisibility::Total() const
{
    return m_list->count();
}

void RecordVisibility::Apply(int first, int last)
{
    // Nothing hidden and nothing to hide: a record that arrives is shown as it is.
    if (m_hidden == 0 && !m_hideGone && !FilterOn())
        return;
    for (int row = qMax(first, 0); row <= last && row < m_list->count(); ++row) {
        const bool show = Shows(row);
        // The row is already as it should be.
        if (m_list->isRowHidden(row) != show)
            continue;
        m_list->setRowHidden(row, !show);
        m_hidden += show ? -1 : 1;
        // Clears the selection on a row that is being hidden, so no hidden row stays selected.
        if (QListWidgetItem *item = m_list->item(row); !show && item->isSelected())
            item->setSelected(false);
    }
}

bool RecordVisibility::Shows(int row)
{
    const QListWidgetItem *item = m_list->item(row);
    // The facts are worked out only when the filter's words or kinds need them, so a status-only
    // rule never folds any text.
    return RecordShown(RecordStatus(item->data(RecordRoles::Status)), m_hideGone, m_filter,
                       [this, item]() -> const FilterFacts & { return FactsOf(item); });
}

const FilterFacts &RecordVisibility::FactsOf(const QListWidgetItem *item)
{
    auto known = m_facts.find(item);
    if (known != m_facts.end())
        return *known;
    const QVariant details = item->data(RecordRoles::Details);
    // Points into `details`, which outlives the FilterFactsOf call that reads it.
    const auto *read = details.metaType() == QMetaType::fromType<ShareDetails>()
                           ? static_cast<const ShareDetails *>(details.constData())
                           : nullptr;
    return *m_facts.insert(item, FilterFactsOf(item->text(), RecordTitle(item), read));
}

void RecordVisibility::Forget(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Keeps `m_hidden` counting only the rows that remain.
        if (m_list->isRowHidden(row))
            --m_hidden;
        m_facts.remove(m_list->item(row));
    }
}

void RecordVisibility::TellCount()
{
    const int shown = Shown();
    const int total = Total();
    if (shown == m_toldShown && total == m_toldTotal)
        return;
    m_toldShown = shown;
    m_toldTotal = total;
    Q_EMIT CountChanged(shown, total);
}
