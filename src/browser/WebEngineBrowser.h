#pragma once

#include "Browser.h"
#include "ShareCheckPage.h"

#include <QPointer>
#include <QUrl>
#include <QTimer>

#include <memory>
#include <optional>

class HiddenPage;
class ParsePoll;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

// The hidden browser on Qt WebEngine. It keeps nothing on disk (an off-the-record profile) and
// reads links in a script world of its own, out of reach of the pages' scripts.
class WebEngineBrowser : public Browser
{
    Q_OBJECT

public:
    explicit WebEngineBrowser(QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    void Navigate(const QString &address) override;
    void ReadLinks(LinksCallback callback) override;
    void ReadFacts(LinksCallback callback) override;
    bool Busy() const override { return m_busy; }
    QWidget *View() override;
    void SetLoadLimitEnabled(bool enabled) override;
    void GoBack() override;
    bool CanGoBack() const override;
    void ClearHistory() override;
    // Share checks run in a second hidden page of the same profile, made for the first check
    // and let go once checks stop (DropShareChecks, or a while without any).
    void CheckShare(const QString &address, ShareCheckCallback callback) override;
    void DropShareChecks() override;
    bool HasShareCheckPage() const { return m_checkPage != nullptr; }

    // How long a link read waits for the page before it gives up, and how long a load may go on
    // before it is stopped and read as it stands.
    static constexpr int LinkReadTimeoutMs = 5000;
    static constexpr int LoadLimitMs = 15000;
    // The addresses the page itself may show: the search engine's pages and the blank page.
    static bool IsAllowedDestination(const QUrl &url);

    // The engine's default user agent without its "QtWebEngine/<version>" token.
    static QString UserAgentWithoutEngineName(const QString &userAgent);

private:
    // A read under way: who asked, when the page it asked about was asked for and when the read
    // was (milliseconds since the epoch), and whether it was given up on.
    struct PendingRead
    {
        LinksCallback callback;
        qint64 requestedAtMs = 0;
        qint64 askedAtMs = 0;
        bool gaveUp = false;
    };
    using Read = std::shared_ptr<PendingRead>;

    void StartRead(const QString &script, LinksCallback callback);
    static LinkSnapshot SnapshotOf(const PendingRead &read, const QVariant &result);

    void Load(const QUrl &url);
    void LoadReplacement();
    void OnLoadingChanged(const QWebEngineLoadingInfo &info);
    void OnRenderProcessTerminated();
    void Answer(const Read &read, LinkSnapshot snapshot);
    void GiveUp(const Read &read);

    QWebEngineProfile *m_profile;
    HiddenPage *m_page;
    // Tells when the document of a load under way has been parsed.
    ParsePoll *m_parsePoll;
    QPointer<QWebEngineView> m_view;
    bool m_busy = false;
    // Set when the last load failed or the page's process died: the document then counts as
    // one without links, so an error page's own links are never read.
    bool m_documentLost = false;
    // Set while the blank page the program asked for loads; its loads are not reported.
    bool m_quietBlank = false;
    // The address to load once the load it replaces has stopped (see Navigate).
    std::optional<QUrl> m_replacement;
    // Set from the Stop that ends a replaced load until that load has ended.
    bool m_stopping = false;
    // Set from asking the engine for a load until it reports the load's start.
    bool m_loadAsked = false;
    QTimer m_replacementWait;
    // When the program last asked for a page (milliseconds since the epoch).
    qint64 m_requestedAtMs = 0;
    // Stops a load that goes on too long, unless switched off.
    QTimer m_loadLimit;
    bool m_loadLimitEnabled = true;
    // Link reads the page has not answered yet.
    QList<Read> m_pendingReads;
    QPointer<ShareCheckPage> m_checkPage;
    // Check pages let go of but not yet deleted; they must go before the profile.
    QList<QPointer<ShareCheckPage>> m_leavingCheckPages;
    // Lets the check page go when no check has been asked for a while.
    QTimer m_checkPageIdle;
};
