/*
 * Wraps a browser that its factory makes later. Navigate, ReadLinks, ReadFacts and CheckShare
 * first make the real browser through Create. The other queries and history calls answer as an
 * empty browser until it exists. Create passes the real browser's signals on as this one's and
 * hands it the load limit set before it existed.
 */
#include "DeferredBrowser.h"

#include "AppError.h"
#include "ErrorBox.h"
#include "FirstFrame.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

DeferredBrowser::DeferredBrowser(Factory factory, QObject *parent)
    : Browser(parent), m_factory(std::move(factory))
{
}

DeferredBrowser::~DeferredBrowser() = default;

void DeferredBrowser::CreateAfterFirstPaint(QWidget *window)
{
    // Once the event loop comes round again after the first frame has gone out, not inside
    // the window's own handling of it.
    FirstFrame::Then(window, [this, window = QPointer<QWidget>(window)] {
        // The zero timer runs after the current event handling returns. The QPointer skips a
        // window destroyed by then, and IsCreated skips a browser that an earlier call already
        // made.
        QTimer::singleShot(0, this, [this, window] {
            if (window && !IsCreated())
                RunGuarded(window, [this] { Create(); });
        });
    });
}

void DeferredBrowser::Create()
{
    // Repeat calls do nothing, so every forwarding method can call Create first.
    if (m_browser)
        return;
    Browser *browser = m_factory();
    // A factory that returns null gets the same AppError as one that throws.
    if (!browser)
        throw AppError(QStringLiteral("The web browser could not be started"));
    m_browser = browser;
    // Owned by this wrapper, so it is deleted with it.
    m_browser->setParent(this);
    connect(m_browser, &Browser::DownloadBegin, this, &Browser::DownloadBegin);
    connect(m_browser, &Browser::DownloadComplete, this, &Browser::DownloadComplete);
    connect(m_browser, &Browser::NewWindow, this, &Browser::NewWindow);
    connect(m_browser, &Browser::DocumentParsed, this, &Browser::DocumentParsed);
    connect(m_browser, &Browser::HistoryChanged, this, &Browser::HistoryChanged);
    // Applies a setting made before the real browser existed.
    m_browser->SetLoadLimitEnabled(m_loadLimitEnabled);
}

void DeferredBrowser::Navigate(const QString &address)
{
    Create();
    m_browser->Navigate(address);
}

void DeferredBrowser::ReadLinks(LinksCallback callback)
{
    Create();
    m_browser->ReadLinks(std::move(callback));
}

void DeferredBrowser::ReadFacts(LinksCallback callback)
{
    Create();
    m_browser->ReadFacts(std::move(callback));
}

bool DeferredBrowser::Busy() const
{
    // A browser not yet made has nothing loading.
    return m_browser && m_browser->Busy();
}

void DeferredBrowser::CheckShare(const QString &address, ShareCheckCallback callback)
{
    Create();
    m_browser->CheckShare(address, std::move(callback));
}

void DeferredBrowser::DropShareChecks()
{
    // Nothing to drop in a browser not made yet, and no reason to make it.
    if (m_browser)
        m_browser->DropShareChecks();
}

QWidget *DeferredBrowser::View()
{
    return m_browser ? m_browser->View() : nullptr;
}

void DeferredBrowser::SetLoadLimitEnabled(bool enabled)
{
    m_loadLimitEnabled = enabled;
    if (m_browser)
        m_browser->SetLoadLimitEnabled(enabled);
}

void DeferredBrowser::GoBack()
{
    if (m_browser)
        m_browser->GoBack();
}

bool DeferredBrowser::CanGoBack() const
{
    return m_browser && m_browser->CanGoBack();
}

void DeferredBrowser::ClearHistory()
{
    if (m_browser)
        m_browser->ClearHistory();
}
