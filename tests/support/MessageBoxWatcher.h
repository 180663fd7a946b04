#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

// Watches for the program's modal message boxes while it lives: records each one and closes
// it with its default button, so that a test can run code that shows a box and blocks on it.
class MessageBoxWatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
    };

    // `onShown` runs while each box is still open, before it is closed.
    explicit MessageBoxWatcher(std::function<void(const Box &)> onShown = {});

    const QList<Box> &boxes() const { return m_boxes; }

private:
    void Poll();

    QTimer m_poll;
    QList<Box> m_boxes;
    std::function<void(const Box &)> m_onShown;
};
