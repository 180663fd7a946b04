/*
 * Reads a list's selection through one rule, SelectedRow, so that the item lookup and the throwing
 * variant agree on what counts as selected.
 */
#include "ListSelection.h"

#include "AppError.h"

#include <QListWidget>

int SelectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // Only the first selected item counts: if it is hidden, the answer is -1 even when other rows
    // are selected.
    return selected.isEmpty() || selected.first()->isHidden() ? -1 : list->row(selected.first());
}

QListWidgetItem *SelectedListItem(const QListWidget *list)
{
    const int row = SelectedRow(list);
    return row < 0 ? nullptr : list->item(row);
}

const QListWidgetItem &SelectedListItemOrError(const QListWidget *list)
{
    const int row = SelectedRow(list);
    if (row < 0)
        throw ListIndexError(row);
    return *list->item(row);
}
