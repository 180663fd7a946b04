/*
 * Every 5 ms, looks for a visible modal QMessageBox, records its title, text, icon and button
 * count, runs the callback while it is open and then closes it.
 */
#include "MessageBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxWatcher::MessageBoxWatcher(std::function<void(const Box &)> onShown)
    : m_onShown(std::move(onShown))
{
    connect(&m_poll, &QTimer::timeout, this, &MessageBoxWatcher::Poll);
    m_poll.start(5);
}

void MessageBoxWatcher::Poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    const Box seen{box->windowTitle(), box->text(), box->icon(),
                   static_cast<int>(box->buttons().size())};
    m_boxes.append(seen);
    if (m_onShown)
        m_onShown(seen);
    // Ok when the box has one, otherwise reject, as Escape would.
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
