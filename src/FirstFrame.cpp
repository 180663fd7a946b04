#include "FirstFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *window, std::function<void()> step)
        : QObject(window), m_window(window), m_step(std::move(step))
    {
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
        else
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window system's window exists from the widget's first show on.
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            if (QWindow *handle = m_window->windowHandle())
                handle->installEventFilter(this);
            return false;
        }
        if (watched != m_window && event->type() == QEvent::Expose) {
            // The window paints and flushes its frame as it takes this event: it is handed the
            // event first, and the step follows once the frame is out.
            watched->event(event);
            if (!static_cast<QWindow *>(watched)->isExposed())
                return true;
            watched->removeEventFilter(this);
            const std::function<void()> step = std::move(m_step);
            deleteLater();
            step();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_step;
};

} // namespace

void FirstFrame::Then(QWidget *window, std::function<void()> step)
{
    new FirstFrameWatch(window, std::move(step));
}
