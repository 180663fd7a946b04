#include "FirstFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *window, std::function<void()> step)
        : QObject(window), m_window(window), m_steps{std::move(step)}
    {
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
        else
            m_window->installEventFilter(this);
    }

    // A window has one watch: it takes the frame's event, so a second would never see it.
    void Add(std::function<void()> step) { m_steps.push_back(std::move(step)); }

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
            const std::vector<std::function<void()>> steps = std::move(m_steps);
            setParent(nullptr); // a later step gets a watch of its own
            deleteLater();
            for (const std::function<void()> &step : steps)
                step();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
    std::vector<std::function<void()>> m_steps;
};

} // namespace

void FirstFrame::Then(QWidget *window, std::function<void()> step)
{
    for (QObject *child : window->children()) {
        if (auto *watch = dynamic_cast<FirstFrameWatch *>(child)) {
            watch->Add(std::move(step));
            return;
        }
    }
    new FirstFrameWatch(window, std::move(step));
}
