#pragma once

#include "Browser.h"

#include <QPointer>

#include <functional>

// Stands in for a browser that is costly to start (the web engine): the window can be shown and
// painted first, and the real browser is made right after that first paint, or at once when the
// window needs it earlier. Calls are handed on to the real browser and its notifications come
// through as this browser's own.
class DeferredBrowser : public Browser
{
    Q_OBJECT

public:
    // Makes the real browser; throws AppError when it cannot.
    using Factory = std::function<Browser *()>;

    explicit DeferredBrowser(Factory factory, QObject *parent = nullptr);
    ~DeferredBrowser() override;

    // Makes the real browser right after `window` has been painted for the first time; an
    // error in making it is shown in the error box over the window.
    void CreateAfterFirstPaint(QWidget *window);

    // Makes the real browser now, unless it exists; throws AppError when it cannot be made.
    void Create();
    bool IsCreated() const { return m_browser != nullptr; }

    void Navigate(const QString &address) override;
    void ReadLinks(LinksCallback callback) override;
    void ReadFacts(LinksCallback callback) override;
    bool Busy() const override;
    void CheckShare(const QString &address, ShareCheckCallback callback) override;
    void DropShareChecks() override;
    // The real browser's view once it exists, else none. (The window's design holds a place
    // for the view, but a web view put into a window that is already on screen makes Qt
    // create that window anew for OpenGL: the window would blink.)
    QWidget *View() override;
    void SetLoadLimitEnabled(bool enabled) override;
    void GoBack() override;
    bool CanGoBack() const override;
    void ClearHistory() override;

private:
    Factory m_factory;
    Browser *m_browser = nullptr;
    bool m_loadLimitEnabled = true;
};
