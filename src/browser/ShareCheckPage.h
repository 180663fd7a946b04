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
// the share page's own document is fetched, only ever from the netdisk's share hosts (a
// redirect elsewhere is refused). A visit is given up after FixedValues::ShareCheckLimitMs.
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
    // True from a visit's start until the page has let go of its load (which may be after
    // the visit was answered or dropped): a new visit needs a page that is not busy.
    bool Busy() const { return bool(m_callback) || m_loading; }

    // Turns what the reading script returned into the visit's facts (exposed for tests).
    static void ReadScriptResult(const QVariant &result, ShareVisit *visit);

private:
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
    // Set when the filter refused the page's own document: its load then fails.
    bool m_refused = false;
};
