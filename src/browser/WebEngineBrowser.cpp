#include "WebEngineBrowser.h"

#include "AppError.h"
#include "HiddenPage.h"
#include "HiddenPageView.h"
#include "LinkScript.h"
#include "PageClock.h"
#include "ParsePoll.h"
#include "ShareCheckPage.h"
#include "SiteFacts.h"

#include <QAction>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// A replaced load normally ends a few milliseconds after it is stopped, and one asked for begins
// a few milliseconds after; a page whose process is stuck in a script may not say so, and the new
// load must not wait for it for ever.
constexpr int ReplacementWaitMs = 2000;

// The hidden page's window: a desktop browser's. A page without a window of its own is laid out
// in one next to no width, and a long line of text then takes the engine many seconds to break
// into lines.
constexpr QSize HiddenViewSize(1280, 800);

// A check page nobody has used for this long is let go (checks come a second or so apart).
constexpr int CheckPageIdleMs = 10000;

bool IsSilentAddress(const QUrl &url)
{
    return url.isEmpty() || url == QUrl(QStringLiteral("about:blank"));
}

// The engine lowers the priority of the process of a page nobody sees, as of a tab in the
// background. The hidden page does the user's search: on a busy machine it would take many times
// longer than a page on screen to lay out and read a large result page.
const QByteArray NoBackgroundPriority = "--disable-renderer-backgrounding";

// A profile without a storage name is off the record: no cookies, cache or history on disk. The
// first profile starts the engine, which reads its switches then.
QWebEngineProfile *NewProfile(QObject *parent)
{
    QByteArray switches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!switches.split(' ').contains(NoBackgroundPriority)) {
        switches += (switches.isEmpty() ? "" : " ") + NoBackgroundPriority;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", switches);
    }
    return new QWebEngineProfile(parent);
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QObject *parent)
    : Browser(parent),
      m_profile(NewProfile(this)),
      m_page(new HiddenPage(m_profile, m_profile)),
      m_parsePoll(new ParsePoll(m_page, [this] { return m_busy; }, this))
{
    m_replacementWait.setSingleShot(true);
    m_replacementWait.setInterval(ReplacementWaitMs);
    connect(&m_replacementWait, &QTimer::timeout, this, [this] {
        m_stopping = false;
        LoadReplacement();
    });
    connect(m_parsePoll, &ParsePoll::Parsed, this, &Browser::DocumentParsed);
    m_loadLimit.setSingleShot(true);
    m_loadLimit.setInterval(LoadLimitMs);
    // A page still loading (a frame whose source never answers, a script that keeps adding
    // parts) is stopped; the engine then reports it ended, and what it holds is read.
    connect(&m_loadLimit, &QTimer::timeout, this, [this] {
        if (m_busy && !m_stopping)
            m_page->triggerAction(QWebEnginePage::Stop);
    });

    m_checkPageIdle.setSingleShot(true);
    m_checkPageIdle.setInterval(CheckPageIdleMs);
    connect(&m_checkPageIdle, &QTimer::timeout, this, &WebEngineBrowser::DropShareChecks);

    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setHttpUserAgent(UserAgentWithoutEngineName(m_profile->httpUserAgent()));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    m_page->SetDestinationRule(&WebEngineBrowser::IsAllowedDestination);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            &WebEngineBrowser::OnRenderProcessTerminated);
    connect(m_page, &HiddenPage::NewWindowRequested, this, [this] {
        bool cancel = false;
        Q_EMIT NewWindow(&cancel);
    });
    connect(m_page->action(QWebEnginePage::Back), &QAction::changed, this,
            &Browser::HistoryChanged);
    // Made now, and never shown unless someone shows it: it gives the page its size.
    View();
}

WebEngineBrowser::~WebEngineBrowser()
{
    // Unanswered link reads stay unanswered: their callers may be going away too.
    for (const Read &read : std::as_const(m_pendingReads))
        read->callback = nullptr;
    // The view and the pages must go before the profile they use.
    delete m_checkPage;
    for (const QPointer<ShareCheckPage> &page : std::as_const(m_leavingCheckPages))
        delete page;
    delete m_view;
    delete m_page;
    delete m_profile;
}

QWidget *WebEngineBrowser::View()
{
    if (!m_view) {
        m_view = new HiddenPageView;
        m_view->setPage(m_page);
        m_view->resize(HiddenViewSize);
    }
    return m_view;
}

void WebEngineBrowser::CheckShare(const QString &address, ShareCheckCallback callback)
{
    const QUrl url(address);
    if (!SiteFacts::IsShareHostAddress(url)) {
        ShareVisit refused;
        refused.outcome = ShareVisit::Outcome::Refused;
        refused.address = address;
        callback(refused);
        return;
    }
    m_checkPageIdle.stop();
    // A page still busy with a load it was told to leave could report that load's end as the
    // new one's: a fresh page is cheaper than telling the two apart.
    if (m_checkPage && m_checkPage->Busy())
        DropShareChecks();
    if (!m_checkPage)
        m_checkPage = new ShareCheckPage(m_profile, m_profile);
    m_checkPage->Check(url, [this, callback = std::move(callback)](const ShareVisit &visit) {
        m_checkPageIdle.start();
        callback(visit);
    });
}

void WebEngineBrowser::DropShareChecks()
{
    m_checkPageIdle.stop();
    if (!m_checkPage)
        return;
    m_checkPage->Drop();
    // Later: this may run from inside the page's own notification. Until then it answers
    // nothing, and the browser's destructor deletes it should it go first.
    m_checkPage->deleteLater();
    m_leavingCheckPages.removeAll(nullptr);
    m_leavingCheckPages.append(std::exchange(m_checkPage, nullptr));
}

void WebEngineBrowser::Navigate(const QString &address)
{
    // The hidden browser only visits the search engine's pages (and rests on the blank page).
    const QUrl url(address);
    if (!IsAllowedDestination(url))
        throw AppError(QStringLiteral("Cannot open the address %1").arg(address));
    // Whatever the current document answers from now on is no longer wanted.
    m_parsePoll->DocumentChanged();
    if (!m_busy && !m_replacement && !m_loadAsked) {
        Load(url);
        return;
    }
    // The engine reports a load that replaces one under way as part of the old one: it may end
    // the pair with the old load's end and never report the new one's. So the old load is
    // stopped first, its end passes unreported, and only then does the new one start. A load
    // asked for a moment ago that the engine has not begun yet is stopped as it begins.
    m_replacement = url;
    if (!m_stopping) {
        if (m_busy) {
            m_stopping = true;
            m_page->triggerAction(QWebEnginePage::Stop);
        }
        m_replacementWait.start();
    }
}

bool WebEngineBrowser::IsAllowedDestination(const QUrl &url)
{
    return IsSilentAddress(url) || SiteFacts::IsEngineAddress(url);
}

void WebEngineBrowser::SetLoadLimitEnabled(bool enabled)
{
    if (enabled == m_loadLimitEnabled)
        return;
    m_loadLimitEnabled = enabled;
    // A load that was let run gets the whole limit again from now on.
    if (enabled && m_busy && !m_stopping)
        m_loadLimit.start();
    else
        m_loadLimit.stop();
}

void WebEngineBrowser::GoBack()
{
    if (CanGoBack())
        m_page->triggerAction(QWebEnginePage::Back);
}

bool WebEngineBrowser::CanGoBack() const
{
    return m_page->history()->canGoBack();
}

void WebEngineBrowser::ClearHistory()
{
    m_page->history()->clear();
    Q_EMIT HistoryChanged();
}

void WebEngineBrowser::Load(const QUrl &url)
{
    m_replacement.reset();
    m_replacementWait.stop();
    m_quietBlank = IsSilentAddress(url);
    m_requestedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_loadAsked = true;
    m_page->load(url);
}

void WebEngineBrowser::LoadReplacement()
{
    if (m_replacement && !m_stopping)
        Load(QUrl(*m_replacement)); // a copy: Load clears the replacement
}

void WebEngineBrowser::ReadLinks(LinksCallback callback)
{
    StartRead(LinkScript::ReadLinks(), std::move(callback));
}

void WebEngineBrowser::ReadFacts(LinksCallback callback)
{
    StartRead(LinkScript::ReadFacts(), std::move(callback));
}

void WebEngineBrowser::StartRead(const QString &script, LinksCallback callback)
{
    if (m_documentLost) {
        callback(LinkSnapshot{});
        return;
    }
    auto read = std::make_shared<PendingRead>(PendingRead{std::move(callback), m_requestedAtMs,
                                                          QDateTime::currentMSecsSinceEpoch()});
    m_pendingReads.append(read);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [this, read](const QVariant &result) {
                              Answer(read, SnapshotOf(*read, result));
                          });
    QTimer::singleShot(LinkReadTimeoutMs, this, [this, read] { GiveUp(read); });
}

LinkSnapshot WebEngineBrowser::SnapshotOf(const PendingRead &read, const QVariant &result)
{
    // A load stopped before its page arrived leaves the document of before in place: it is none
    // of the asked page's links.
    if (LinkScript::BeganBefore(result, read.requestedAtMs - PageClock::SlackMs))
        return LinkSnapshot{};
    // The page answered so late that a later document did: the one asked about cannot answer
    // any more.
    if (read.gaveUp && !LinkScript::BeganBefore(result, read.askedAtMs + PageClock::SlackMs))
        return LinkSnapshot{{}, false};
    return LinkScript::SnapshotFromResult(result);
}

void WebEngineBrowser::Answer(const Read &read, LinkSnapshot snapshot)
{
    // Each read is answered once: by the page, by the timeout, or when the process died; a read
    // given up on is answered once more, by the page or when the page can no longer answer.
    if (!read->callback)
        return;
    m_pendingReads.removeOne(read);
    LinksCallback callback = std::exchange(read->callback, nullptr);
    snapshot.late = read->gaveUp;
    callback(snapshot);
}

void WebEngineBrowser::GiveUp(const Read &read)
{
    if (!read->callback || read->gaveUp)
        return;
    read->gaveUp = true;
    // A copy: the read stays pending for the page's late answer, and the callback may run
    // anything, a new read or search among it.
    const LinksCallback callback = read->callback;
    LinkSnapshot unanswered{{}, false};
    unanswered.givenUp = true;
    callback(unanswered);
}

QString WebEngineBrowser::UserAgentWithoutEngineName(const QString &userAgent)
{
    // "... (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36": the
    // token marks an embedded browser; without it the engine is the Chromium it is.
    static const QRegularExpression engineToken(QStringLiteral("\\s*\\bQtWebEngine/\\S*"));
    return QString(userAgent).remove(engineToken).trimmed();
}

void WebEngineBrowser::OnLoadingChanged(const QWebEngineLoadingInfo &info)
{
    m_parsePoll->DocumentChanged();
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (started)
        m_loadAsked = false;
    if (m_stopping) {
        // The end of a load that a new navigation replaced: it is not reported. The new load
        // starts outside the engine's notification.
        if (!started) {
            m_stopping = false;
            m_replacementWait.stop();
            QMetaObject::invokeMethod(this, &WebEngineBrowser::LoadReplacement,
                                      Qt::QueuedConnection);
        }
        return;
    }
    if (m_replacement) {
        // A load asked for before the one that replaces it has begun only now.
        if (started) {
            m_stopping = true;
            m_replacementWait.start();
            m_page->triggerAction(QWebEnginePage::Stop);
        }
        return;
    }

    // The blank page the program asked for and the engine's initial empty page are loaded
    // quietly; a blank page that a document loads by itself is not.
    if (info.url().isEmpty() || (m_quietBlank && IsSilentAddress(info.url()))) {
        m_busy = started;
        return;
    }

    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_busy = true;
        if (m_loadLimitEnabled)
            m_loadLimit.start();
        m_parsePoll->Start();
        Q_EMIT DownloadBegin();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_busy = false;
        m_loadLimit.stop();
        m_parsePoll->Stop();
        m_documentLost = info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
        Q_EMIT DownloadComplete();
        break;
    }
}

void WebEngineBrowser::OnRenderProcessTerminated()
{
    // A load under way is not ended here: the engine ends it itself, as failed when its document
    // died with the process, or it goes on in a new process when the dead one still held the
    // previous document. Ending it here as well would report one load twice, or report it (and
    // clear Busy()) while its page is still on its way.
    m_documentLost = true;
    m_parsePoll->DocumentChanged();
    // The engine drops the script calls the dead process had not answered; their callers are
    // still waiting, and the document they asked about is gone: a read given up on learns that
    // its answer will not come.
    const QList<Read> reads = m_pendingReads;
    for (const Read &read : reads)
        Answer(read, read->gaveUp ? LinkSnapshot{{}, false} : LinkSnapshot{});
}
