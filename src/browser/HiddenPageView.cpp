#include "HiddenPageView.h"

#include <QChildEvent>
#include <QDialog>
#include <QTimer>

HiddenPageView::HiddenPageView(QWidget *parent)
    : QWebEngineView(parent)
{
}

void HiddenPageView::childEvent(QChildEvent *event)
{
    // A widget is announced while it is still being built, as a plain widget that already
    // knows it will be a dialog. Kept off the screen from here, it cannot become a native
    // dialog of the desktop either (those are chosen while the dialog is built).
    if (event->type() == QEvent::ChildAdded && event->child()->isWidgetType()) {
        auto *child = static_cast<QWidget *>(event->child());
        if (child->windowType() == Qt::Dialog) {
            child->setAttribute(Qt::WA_DontShowOnScreen);
            child->installEventFilter(this);
        }
    }
    QWebEngineView::childEvent(event);
}

bool HiddenPageView::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog)
        return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WinIdChange:
    case QEvent::Polish:
        // Again, as the dialog is being shown (its window made, its style applied): some dialogs
        // (the colour dialog) clear it as they start to show, and these come after that and
        // before the window would be put on the screen. Not modal either: a window that is never
        // shown must not hold the page's window up, not even for a moment.
        if (!dialog->testAttribute(Qt::WA_WState_Visible)) {
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            dialog->setWindowModality(Qt::NonModal);
        }
        break;
    case QEvent::Show:
        // Closed once the opening is done: the engine hears "nothing chosen", and a dialog
        // opened modally returns at once.
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
