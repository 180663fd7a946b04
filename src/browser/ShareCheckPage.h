#pragma once

#include "Browser.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

class HiddenPage;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class ShareRequestFilter;

// A hidden page that visits one share at a time and reads what the share page says of itself.
// It keeps every rule of the hidden browser's page, and more: no scripts run, and nothing but
// the share page's own document is fetched (not even its icon), only ever from the netdisk's
// share hosts (a redirect elsewhere is refused). A visit is one request and its redirects: once
// the document has come, the page goes nowhere by itself, and once the visit is answered it
// leaves the share for a blank page that asks for nothing. A visit is given up after
// FixedValues::ShareCheckLimitMs.
class ShareCheckPage : public QObject
{
    Q_OBJECT

public:
    explicit ShareCheckPage(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~ShareCheckPage() override;

    // Starts a visit; the callback runs once, later. Call only while not Busy().
    void Check(const QUrl &address, Browser::ShareCheckCallback callback);
    // Ends the visit under way unanswered.
    void Drop();
    // True from a visit's start until every load the page runs has ended, its way off the share
    // included (which is after the visit was answered or dropped): a new visit needs a page
    // that is not busy.
    bool Busy() const { return bool(m_callback) || m_loading || m_leavePending; }

    // Turns what the reading script returned into the visit's facts (exposed for tests).
    static void ReadScriptResult(const QVariant &result, ShareVisit *visit);

private:
    static QUrl BlankPage();
    bool AcceptsDestination(const QUrl &url);
    void LeaveShare();
    void OnLoadingChanged(const QWebEngineLoadingInfo &info);
    void ReadPage(ShareVisit visit);
    void Finish(ShareVisit visit);

    HiddenPage *m_page;
    ShareRequestFilter *m_filter;
    QTimer m_limit;
    Browser::ShareCheckCallback m_callback;
    QUrl m_address;
    // Counts visits, so that the answer of a script read can tell whether its visit still runs.
    quint64 m_visit = 0;
    bool m_loading = false;
    // From a visit's start until its document has come (or its load failed): only then may the
    // page go anywhere, and only on the share hosts.
    bool m_awaitingDocument = false;
    // Set when the page's own document was refused (a redirect elsewhere): its load then fails.
    bool m_refused = false;
    // The way off the share: asked for, and under way.
    bool m_leavePending = false;
    bool m_leaving = false;
};
