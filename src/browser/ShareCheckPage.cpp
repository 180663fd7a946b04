#include "ShareCheckPage.h"

#include "FixedValues.h"
#include "HiddenPage.h"
#include "SiteFacts.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

// Lets through only the page's own document, from the share hosts; everything else a page
// asks for (pictures, styles, scripts, frames) is never fetched. (It also sees a redirect's
// target, but may see it too late to keep it from being asked for: redirects are refused by the
// page itself, before they are followed.)
class ShareRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit ShareRequestFilter(std::function<void()> onRefusedDocument, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_onRefusedDocument(std::move(onRefusedDocument))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const bool document =
            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        if (document && SiteFacts::IsShareHostAddress(info.requestUrl()))
            return;
        info.block(true);
        if (document)
            m_onRefusedDocument();
    }

private:
    std::function<void()> m_onRefusedDocument;
};

namespace {

// Returns the facts of the loaded document: its address, title, the code box and the page
// type set by its scripts, its visible text, and the scripts that carry a live share's data
// (scripts are read as text: no script of the page runs). Runs in a script world of its own,
// which works with the page's scripts switched off.
const QString &ReadScript()
{
    static const QString script = QStringLiteral(R"JS(
(function () {
    const pageType = /page_?type['"]?\s*[,:=]\s*['"]init['"]/i;
    const dataCall = %1;
    let init = false;
    const data = [];
    let dataLeft = %2;
    for (let i = 0; i < document.scripts.length && i < 200; ++i) {
        const text = String(document.scripts[i].text || '');
        if (!init)
            init = pageType.test(text.slice(0, 100000));
        const at = dataLeft > 0 ? text.indexOf(dataCall) : -1;
        if (at >= 0) {
            const part = text.slice(at, at + dataLeft);
            data.push(part);
            dataLeft -= part.length;
        }
    }
    const input = document.getElementById('accessCode');
    const body = document.body;
    return {
        address: String(document.location ? document.location.href : ''),
        title: String(document.title || ''),
        accessCodeInput: input !== null && input.tagName === 'INPUT',
        initPageType: init,
        text: body ? String(body.innerText || '').slice(0, 20000) : '',
        dataScripts: data
    };
})()
)JS")
        .arg(QStringLiteral("'%1'").arg(SiteFacts::ShareDataCall))
        .arg(ShareDataLimits::ScriptText);
    return script;
}

} // namespace

ShareCheckPage::ShareCheckPage(QWebEngineProfile *profile, QObject *parent)
    : QObject(parent),
      m_page(new HiddenPage(profile, this)),
      m_filter(new ShareRequestFilter(
          [this] {
              if (m_awaitingDocument)
                  m_refused = true;
          },
          this))
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // The page's icon is fetched apart from the page, past its request filter: not at all.
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    m_page->settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    m_page->SetDestinationRule([this](const QUrl &url) { return AcceptsDestination(url); });
    m_page->setUrlRequestInterceptor(m_filter);
    m_limit.setSingleShot(true);
    m_limit.setInterval(FixedValues::ShareCheckLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        ShareVisit visit;
        visit.outcome = ShareVisit::Outcome::TimedOut;
        visit.address = m_address.toString();
        // The load is stopped; the page is busy until the engine says it ended.
        m_page->triggerAction(QWebEnginePage::Stop);
        Finish(visit);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &ShareCheckPage::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (!m_callback)
            return;
        ShareVisit visit;
        visit.address = m_address.toString();
        visit.error = QStringLiteral("the page's process ended");
        Finish(visit);
    });
}

ShareCheckPage::~ShareCheckPage()
{
    // The page may answer pending script reads as it goes: they must find no visit.
    Drop();
    m_page->setUrlRequestInterceptor(nullptr);
    delete m_page;
}

void ShareCheckPage::Check(const QUrl &address, Browser::ShareCheckCallback callback)
{
    ++m_visit;
    m_callback = std::move(callback);
    m_address = address;
    m_refused = false;
    m_awaitingDocument = true;
    m_leaving = false;
    m_loading = true;
    m_limit.start();
    m_page->load(address);
}

void ShareCheckPage::Drop()
{
    ++m_visit;
    m_callback = nullptr;
    m_awaitingDocument = false;
    m_limit.stop();
}

bool ShareCheckPage::AcceptsDestination(const QUrl &url)
{
    if (url == BlankPage())
        return m_leaving;
    // The visit's own load, and the netdisk's redirects on its share hosts.
    if (m_awaitingDocument && SiteFacts::IsShareHostAddress(url))
        return true;
    // A redirect elsewhere ends the visit refused. Once the document has come, the page goes
    // nowhere by itself: a refresh or a late redirect would be a second request.
    if (m_awaitingDocument)
        m_refused = true;
    return false;
}

QUrl ShareCheckPage::BlankPage()
{
    return QUrl(QStringLiteral("about:blank"));
}

void ShareCheckPage::LeaveShare()
{
    // Outside the engine's notification that may have ended the visit; busy until it is done.
    m_leavePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_leavePending = false;
            if (m_callback)
                return; // a new visit has the page (it has left the share already)
            m_leaving = true;
            m_loading = true;
            m_page->triggerAction(QWebEnginePage::Stop);
            m_page->load(BlankPage());
        },
        Qt::QueuedConnection);
}

void ShareCheckPage::OnLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loading = true;
        return;
    }
    m_loading = false;
    // The end of the way off the share, of a load whose visit was answered already (a time-out)
    // or dropped, or of a navigation the page was refused once its document had come.
    if (!m_callback || !m_awaitingDocument || info.url() == BlankPage())
        return;
    m_awaitingDocument = false;

    ShareVisit visit;
    visit.address = info.url().toString();
    if (m_refused) {
        visit.outcome = ShareVisit::Outcome::Refused;
        Finish(visit);
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        visit.outcome = ShareVisit::Outcome::Loaded;
        ReadPage(visit);
        return;
    }
    // An error status still brings its document (the engine shows no page of its own).
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
        && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        visit.outcome = ShareVisit::Outcome::HttpError;
        visit.httpStatus = info.errorCode();
        ReadPage(visit);
        return;
    }
    visit.outcome = ShareVisit::Outcome::Failed;
    visit.error = info.status() == QWebEngineLoadingInfo::LoadStoppedStatus
        ? QStringLiteral("the load was stopped")
        : info.errorString();
    Finish(visit);
}

void ShareCheckPage::ReadPage(ShareVisit visit)
{
    const QPointer<ShareCheckPage> self(this);
    const quint64 asked = m_visit;
    m_page->runJavaScript(ReadScript(), QWebEngineScript::ApplicationWorld,
                          [self, asked, visit](const QVariant &result) mutable {
                              if (!self || self->m_visit != asked || !self->m_callback)
                                  return;
                              ReadScriptResult(result, &visit);
                              // Whatever the load said, the document shown is what was read.
                              if (visit.outcome != ShareVisit::Outcome::Failed
                                  && !SiteFacts::IsShareHostAddress(QUrl(visit.address)))
                                  visit.outcome = ShareVisit::Outcome::Refused;
                              self->Finish(visit);
                          });
}

void ShareCheckPage::ReadScriptResult(const QVariant &result, ShareVisit *visit)
{
    const QVariantMap read = result.toMap();
    if (read.isEmpty()) {
        // No answer: the document went away before it could be read.
        visit->outcome = ShareVisit::Outcome::Failed;
        visit->error = QStringLiteral("the page could not be read");
        return;
    }
    visit->address = read.value(QStringLiteral("address")).toString();
    visit->title = read.value(QStringLiteral("title")).toString();
    visit->accessCodeInput = read.value(QStringLiteral("accessCodeInput")).toBool();
    visit->initPageType = read.value(QStringLiteral("initPageType")).toBool();
    visit->text = read.value(QStringLiteral("text")).toString();
    visit->dataScripts = read.value(QStringLiteral("dataScripts")).toStringList();
}

void ShareCheckPage::Finish(ShareVisit visit)
{
    if (!m_callback)
        return;
    ++m_visit;
    m_limit.stop();
    m_awaitingDocument = false;
    LeaveShare();
    // Last: the callback may start the next visit, or drop this page.
    const Browser::ShareCheckCallback callback = std::exchange(m_callback, nullptr);
    callback(visit);
}
