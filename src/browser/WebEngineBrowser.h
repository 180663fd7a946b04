#pragma once

#include "Browser.h"

#include <QPointer>

#include <memory>

class HiddenPage;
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
    bool Busy() const override { return m_busy; }
    QWidget *View() override;

    // Turns what the link script returned into a snapshot (exposed for tests).
    static LinkSnapshot SnapshotFromScriptResult(const QVariant &result);
    static DocumentFacts FactsFromScriptResult(const QVariant &result);
    // The engine's default user agent without its "QtWebEngine/<version>" token.
    static QString UserAgentWithoutEngineName(const QString &userAgent);

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo &info);
    void OnRenderProcessTerminated();
    void Answer(const std::shared_ptr<LinksCallback> &read, const LinkSnapshot &snapshot);

    QWebEngineProfile *m_profile;
    HiddenPage *m_page;
    QPointer<QWebEngineView> m_view;
    bool m_busy = false;
    // Set when the last load failed or the page's process died: the document then counts as
    // one without links, so an error page's own links are never read.
    bool m_documentLost = false;
    // Link reads the page has not answered yet.
    QList<std::shared_ptr<LinksCallback>> m_pendingReads;
};
