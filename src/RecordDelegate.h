#pragma once

#include "ShareStatus.h"

#include <QColor>
#include <QRectF>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPainter;

// Draws a result list's rows: a small mark at the start of each row that tells the record's
// status by its shape (a ring for 未知, a tick for 可打开, a padlock for 需提取码, a key for
// 有提取码, a cross for 已失效, a triangle with "!" for 无法确定), then the record's text as the
// list would show it; dead records are greyed out. What a live share holds ("12 个文件 · 3.2 GB")
// is drawn in a muted colour at the right edge of what the list shows, over the end of a long
// row, on the row's own background, so that it is seen without scrolling. The status and the
// summary are read from the row whenever it is painted, so a later change shows with the next
// paint.
class RecordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The delegate of `view`'s rows, owned by the view.
    explicit RecordDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The mark's square, its distance from the row's start, and the width it takes there with
    // its margins, in logical pixels; the mark is centred in the row's height.
    static constexpr int MarkSize = 16;
    // Every row's height, as the design has it, in logical pixels.
    static constexpr int RowHeight = 25;
    static constexpr int MarkMargin = 4;
    static constexpr int MarkWidth = 24;

private:
    void DrawSummary(QPainter *painter, const QStyleOptionViewItem &row, const QModelIndex &index) const;
};

// The colour of a status's mark on an unselected row (dead rows take it for their text too).
QColor ShareMarkColor(ShareStatus status);

// Draws the mark of the status into `box` (a square), in `color`, with vector paths: sharp on
// any screen density.
void DrawShareMark(QPainter *painter, const QRectF &box, ShareStatus status, const QColor &color);
