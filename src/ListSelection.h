#pragma once

// What a single-selection list has selected, for those who act on the selection.

class QListWidget;
class QListWidgetItem;

// The row selected, or -1; a hidden row is never acted on.
int SelectedRow(const QListWidget *list);

// The item selected, or nullptr; a hidden item is never acted on.
QListWidgetItem *SelectedListItem(const QListWidget *list);

// The item selected; none is an error of reading the list (see ListIndexError).
const QListWidgetItem &SelectedListItemOrError(const QListWidget *list);
