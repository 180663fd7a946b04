#include "WindowInputFilter.h"

#include "ErrorBox.h"
#include "ListSelection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

WindowInputFilter::WindowInputFilter(const Controls &controls, Handlers handlers)
    : QObject(controls.window), m_controls(controls), m_handlers(std::move(handlers))
{
    qApp->installEventFilter(this);
}

WindowInputFilter::~WindowInputFilter()
{
    qApp->removeEventFilter(this);
}

void WindowInputFilter::Guarded(const std::function<void()> &action) const
{
    RunGuarded(m_controls.window, action);
}

bool WindowInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (QPushButton *button = FocusedButtonTakingEnter(watched, event)) {
            Guarded([button] { button->click(); });
            return true;
        }
        if (OpensSelectedRecord(watched, event)) {
            Guarded(m_handlers.openSelectedRecord);
            return true;
        }
        if (RunsDefaultButton(watched, event)) {
            Guarded([this] { m_controls.searchButton->click(); });
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_controls.searchBox || watched == m_controls.searchBox->lineEdit())
            Guarded(m_handlers.searchBoxEntered);
        break;
    case QEvent::MouseButtonDblClick:
        // Only the left button opens or clears; other buttons' double-clicks go their own way.
        if (static_cast<const QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        if (watched == m_controls.searchBox->lineEdit()) {
            Guarded(m_handlers.searchBoxDoubleClicked);
            return true;
        }
        if (watched == m_controls.records->viewport())
            Guarded(m_handlers.openSelectedRecord);
        else if (watched == m_controls.pageLinks->viewport())
            Guarded(m_handlers.pageLinkDoubleClicked);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Enter without Shift, Ctrl or Alt that reaches a widget of the window when it has the focus.
bool WindowInputFilter::IsPlainEnterForFocus(QObject *receiver, const QEvent *event) const
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget->window() != m_controls.window || !m_controls.window->isActiveWindow())
        return false;
    // The event is seen once, by the widget that has the focus.
    return widget == QApplication::focusWidget();
}

// A focused push button takes Enter as it takes Space: it is pressed.
QPushButton *WindowInputFilter::FocusedButtonTakingEnter(QObject *receiver, const QEvent *event) const
{
    auto *button = qobject_cast<QPushButton *>(receiver);
    if (!button || !IsPlainEnterForFocus(receiver, event))
        return nullptr;
    return button->isEnabled() && button->isVisible() ? button : nullptr;
}

// Enter in the result list with a record selected opens that record, as a double-click does;
// it neither searches nor clears the list.
bool WindowInputFilter::OpensSelectedRecord(QObject *receiver, const QEvent *event) const
{
    if (receiver != m_controls.records || !IsPlainEnterForFocus(receiver, event))
        return false;
    return SelectedRow(m_controls.records) >= 0;
}

// Once the search box has had the focus, the search button is the window's default button:
// Enter without Shift, Ctrl or Alt presses it, unless the focus is on a control that acts on
// Enter itself (a button, a link, the filter bar).
bool WindowInputFilter::RunsDefaultButton(QObject *receiver, const QEvent *event) const
{
    if (!m_handlers.searchIsDefault() || !IsPlainEnterForFocus(receiver, event))
        return false;
    if (qobject_cast<QAbstractButton *>(receiver) || qobject_cast<QLabel *>(receiver)
        || m_controls.filterBar->isAncestorOf(static_cast<QWidget *>(receiver)))
        return false;
    return m_controls.searchButton->isEnabled() && m_controls.searchButton->isVisible();
}
