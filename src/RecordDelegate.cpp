/*
 * Paints each record row in three layers: a status mark in a strip at the left, the item's own
 * text moved right past that strip, and a summary of the share's details pinned to the right edge
 * of the visible viewport rather than of the row. Because that summary is anchored to the
 * viewport, the constructor repaints the whole viewport on each sideways scroll. ShareMarkColor
 * and DrawShareMark choose and draw the mark for a status, and sizeHint widens every row by the
 * strip and gives it a fixed height.
 */
#include "RecordDelegate.h"

#include "RecordItem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

namespace {

// Local copies of the delegate's constants, so that the drawing code below can read them
// unqualified.
constexpr int MarkSize = RecordDelegate::MarkSize;
constexpr int MarkMargin = RecordDelegate::MarkMargin;
// The summary's distance from the visible edge, and the row's background it takes to its left
// so that the end of a long row's text does not run into it.
constexpr int SummaryMargin = 6;
constexpr int SummaryGap = 12;

// Mixes two colours channel by channel: ofA 1 gives a and 0 gives b. Alpha is not carried over, so
// the result is opaque.
QColor Blend(const QColor &a, const QColor &b, double ofA)
{
    return QColor::fromRgbF(float(a.redF() * ofA + b.redF() * (1 - ofA)),
                            float(a.greenF() * ofA + b.greenF() * (1 - ofA)),
                            float(a.blueF() * ofA + b.blueF() * (1 - ofA)));
}

} // namespace

RecordDelegate::RecordDelegate(QAbstractItemView *view) : QStyledItemDelegate(view)
{
    // Scrolling sideways moves what is drawn by copying it; the summary stays where it is, so
    // the whole of what shows is drawn again.
    if (view) {
        QWidget *viewport = view->viewport();
        // The viewport is the connection's context, so the connection ends when the viewport is
        // destroyed.
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, viewport,
                [viewport] { viewport->update(); });
    }
}

// Unknown, and any value the switch does not list, falls through to the mid grey after it.
QColor ShareMarkColor(ShareStatus status)
{
    switch (status) {
    case ShareStatus::Open:
        return QColor(0x2e, 0x7d, 0x32); // green
    case ShareStatus::NeedsCode:
        return QColor(0xc6, 0x5a, 0x00); // orange
    case ShareStatus::HasCode:
        return QColor(0x15, 0x65, 0xc0); // blue
    case ShareStatus::Gone:
        return QColor(0x9e, 0x9e, 0x9e); // grey, as the rest of a dead row
    case ShareStatus::Undetermined:
        return QColor(0x8e, 0x24, 0xaa); // purple
    case ShareStatus::Unknown:
        break;
    }
    return QColor(0x75, 0x75, 0x75);
}

// Shapes are given in the coordinates of the mark's square. Saving and restoring the painter keeps
// the caller's pen, brush and transform.
void DrawShareMark(QPainter *painter, const QRectF &box, ShareStatus status, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Drawn in a 16 x 16 square whatever the box's size, so that line widths keep their ratio.
    painter->translate(box.topLeft());
    // A 24 by 24 box scales by 1.5, so the 1.6 pen is drawn 2.4 pixels wide.
    painter->scale(box.width() / MarkSize, box.height() / MarkSize);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);

    switch (status) {
    case ShareStatus::Unknown:
        painter->drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case ShareStatus::Open: {
        QPainterPath tick;
        tick.moveTo(2.5, 8.5);
        tick.lineTo(6.5, 12.5);
        tick.lineTo(13.5, 3.5);
        // The tick and the cross use a heavier stroke than the outlined shapes.
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawPath(tick);
        break;
    }
    case ShareStatus::NeedsCode: {
        QPainterPath shackle;
        shackle.moveTo(5, 7.5);
        shackle.lineTo(5, 5);
        // From the left end at (5, 5) the arc sweeps clockwise over the top, peaking at y 2, and
        // ends at (11, 5): the shackle's arch.
        shackle.arcTo(QRectF(5, 2, 6, 6), 180, -180);
        shackle.lineTo(11, 7.5);
        painter->drawPath(shackle);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        // The body is filled with no pen, so its edge stays on its 10 by 7.5 rectangle.
        painter->drawRoundedRect(QRectF(3, 7, 10, 7.5), 1.2, 1.2);
        break;
    }
    case ShareStatus::HasCode: {
        painter->drawEllipse(QPointF(4.8, 8), 2.8, 2.8);
        QPainterPath shaft;
        // The shaft starts at x 7.6, the ring's right edge (4.8 + 2.8), so the two meet without
        // overlapping.
        shaft.moveTo(7.6, 8);
        shaft.lineTo(14.5, 8);
        shaft.moveTo(11.5, 8);
        shaft.lineTo(11.5, 11);
        shaft.moveTo(14, 8);
        shaft.lineTo(14, 10.5);
        painter->drawPath(shaft);
        break;
    }
    case ShareStatus::Gone: {
        QPainterPath cross;
        cross.moveTo(3.5, 3.5);
        cross.lineTo(12.5, 12.5);
        cross.moveTo(12.5, 3.5);
        cross.lineTo(3.5, 12.5);
        pen.setWidthF(2.2);
        painter->setPen(pen);
        painter->drawPath(cross);
        break;
    }
    case ShareStatus::Undetermined: {
        QPainterPath triangle;
        triangle.moveTo(8, 1.8);
        triangle.lineTo(14.8, 14);
        triangle.lineTo(1.2, 14);
        triangle.closeSubpath();
        painter->drawPath(triangle);
        painter->drawLine(QPointF(8, 6.2), QPointF(8, 9.6));
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(QPointF(8, 12), 1, 1);
        break;
    }
    }
    painter->restore();
}

void RecordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    const ShareStatus status = RecordStatus(index.data(RecordRoles::Status));
    QStyleOptionViewItem row(option);
    // The copy takes the index's state, text and palette, so that the background drawn next
    // matches what the style expects.
    initStyleOption(&row, index);
    const QWidget *widget = row.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The row's background and selection span its whole width, the mark's place included.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, widget);

    const bool selected = row.state & QStyle::State_Selected;
    // On whole pixels, so that the mark is drawn alike on every row.
    const QRectF box(row.rect.left() + MarkMargin,
                     row.rect.top() + (row.rect.height() - MarkSize) / 2, MarkSize, MarkSize);
    DrawShareMark(painter, box, status,
                  selected ? row.palette.color(QPalette::HighlightedText) : ShareMarkColor(status));

    // The text pass starts from the untouched option, because the base paint fills in the index's
    // data itself; only its left edge moves past the mark strip.
    QStyleOptionViewItem text(option);
    text.rect.setLeft(option.rect.left() + MarkWidth);
    // A dead share's text turns grey unless the row is selected, where the highlight colours win.
    if (status == ShareStatus::Gone && !selected)
        text.palette.setColor(QPalette::Text, ShareMarkColor(ShareStatus::Gone));
    QStyledItemDelegate::paint(painter, text, index);
    // Drawn last, over the text, so that its cover hides whatever text runs underneath.
    DrawSummary(painter, row, index);
}

void RecordDelegate::DrawSummary(QPainter *painter, const QStyleOptionViewItem &row,
                                 const QModelIndex &index) const
{
    const QVariant details = index.data(RecordRoles::Details);
    // A row with no ShareDetails in the Details role gets no summary.
    if (details.metaType() != QMetaType::fromType<ShareDetails>())
        return;
    // Most rows are wider than the list: the summary goes at the right edge of what shows.
    QRect visible = row.rect;
    if (const auto *view = qobject_cast<const QAbstractItemView *>(row.widget))
        visible &= view->viewport()->rect();
    // With 18 pixels or fewer (margin plus gap), no text would fit, so nothing is drawn.
    if (visible.width() <= SummaryMargin + SummaryGap)
        return;
    const QFontMetrics metrics(row.font);
    const QString summary = metrics.elidedText(ShareSummary(details.value<ShareDetails>()),
                                               Qt::ElideRight, visible.width() / 2);
    const int width = metrics.horizontalAdvance(summary);
    // With visible.right() at 599 and a 100-pixel summary, the text spans x 494 to 593, six pixels
    // in from the edge.
    const QRect text(visible.right() - SummaryMargin - width + 1, row.rect.top(), width,
                     row.rect.height());
    // The cover starts 12 pixels before the text (482 in that example) but never left of the
    // visible area, and runs to the visible right edge.
    const QRect cover(QPoint(qMax(visible.left(), text.left() - SummaryGap), row.rect.top()),
                      QPoint(visible.right(), row.rect.bottom()));

    const QWidget *widget = row.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The colour group follows the row's state, so a disabled or unfocused list gets matching
    // colours for the cover and the text.
    const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (row.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
    const bool selected = row.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(cover);
    // The row's own background, as the view and the style draw it, over the end of its text.
    painter->fillRect(cover, row.palette.brush(group, QPalette::Base));
    QStyleOptionViewItem background(row);
    // Focus is taken out, so the cover adds no focus marking of its own.
    background.state &= ~QStyle::State_HasFocus;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    const QColor ink = row.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor paper = row.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    // The summary's colour is 62% text colour and 38% background, a muted shade that follows both
    // the palette and the selection.
    painter->setPen(Blend(ink, paper, 0.62));
    painter->setFont(row.font);
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, summary);
    painter->restore();
}

QSize RecordDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width grows by the mark strip; every row gets the same fixed height, whatever its font.
    return {QStyledItemDelegate::sizeHint(option, index).width() + MarkWidth, RowHeight};
}
