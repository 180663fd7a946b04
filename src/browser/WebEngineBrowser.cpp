#include "WebEngineBrowser.h"

#include "AppError.h"
#include "HiddenPage.h"
#include "HiddenPageView.h"
#include "ShareCheckPage.h"
#include "SiteFacts.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The signs of the engine's human check (see DocumentFacts) that a document shows, as a script
// function; it throws on a document without the usual parts.
const QString FactsFunction = QStringLiteral(R"JS(
    function () {
        return {
            resultList: document.getElementById('b_results') !== null,
            captchaBox: document.querySelector('div.captcha') !== null,
            challengeWidget: document.getElementById('turnstile-widget') !== null
        };
    }
)JS");

// Returns {links, results, address, facts, since}: links is [href, text, inHeading, result,
// href, ...] for the document's links in document order, stopping with a null entry at a link
// that cannot be read, where result is the number of the search result the link sits in, or -1;
// results is [text, link, at, text, ...] for each result (see ResultTextOf); address is the
// document's own; facts are the document's facts, or null when they could not be read; since is
// when the document began loading. Runs in its own script world, so the page's scripts cannot
// change what it sees (though they can shape the document it reads).
const QString LinkScript = QStringLiteral(R"JS(
(function () {
    const facts = )JS") + FactsFunction + QStringLiteral(R"JS(;

    // The search result a link sits in: the engine's own result item, else the nearest list
    // item or article, with the numbers of its links.
    const resultElements = [];
    const resultLinks = [];
    const resultIndex = new Map();
    // A result hidden by the page's styles has no visible text: its text nodes stand in, a blank
    // between those of different blocks, so that a code and the word after it stay apart.
    const blocks = 'p, div, li, ul, ol, h1, h2, h3, h4, h5, h6, td, th, section, article, header, footer';
    const hiddenText = function (element) {
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        let text = '';
        let block = null;
        for (let node = walker.nextNode(); node && text.length < 2000; node = walker.nextNode()) {
            const own = node.parentElement ? node.parentElement.closest(blocks) : null;
            text += (own !== block ? ' ' : '') + node.data;
            block = own;
        }
        return text;
    };
    const resultOf = function (link, number) {
        const result = link.closest('li.b_algo') || link.closest('li, article');
        if (!result)
            return -1;
        let index = resultIndex.get(result);
        if (index === undefined) {
            index = resultElements.length;
            resultElements.push(result);
            resultLinks.push([]);
            resultIndex.set(result, index);
        }
        resultLinks[index].push(number);
        return index;
    };
    const collapse = function (text) {
        return text.replace(/\s+/g, ' ').trim();
    };

    const out = [];
    const links = document.links;
    const count = links ? links.length : 0;
    for (let i = 0; i < count; ++i) {
        const link = links[i];
        const href = link ? link.href : null;
        let text = link ? link.innerText : null;
        if (typeof href !== 'string' || typeof text !== 'string') {
            out.push(null);
            break;
        }
        // A page can hide its results with styles: their visible text then reads empty, and
        // the text they hold stands in for it.
        if (text.trim() === '')
            text = String(link.textContent || '').replace(/\s+/g, ' ').trim();
        out.push(href, text, link.closest('h1, h2, h3, h4, h5, h6') !== null, resultOf(link, i));
    }

    // Each result's text, read once for all its links and cut short, so that a huge page cannot
    // make the answer huge. Its title is the text of one of its links, sent already: it goes
    // without that text, with the link's number and where the text stood.
    const results = [];
    for (let r = 0; r < resultElements.length; ++r) {
        let text = String(resultElements[r].innerText || '');
        if (text.trim() === '')
            text = hiddenText(resultElements[r]);
        text = collapse(text);
        let title = -1, at = 0, length = 0;
        for (const number of resultLinks[r]) {
            const own = collapse(out[4 * number + 1]);
            const found = own.length > length ? text.indexOf(own) : -1;
            if (found >= 0 && found < 400) {
                title = number;
                at = found;
                length = own.length;
            }
        }
        if (title < 0)
            results.push(text.slice(0, 400), -1, 0);
        else
            results.push(text.slice(0, at) + text.slice(at + length, Math.max(at + length, 400)), title, at);
    }

    let read = null;
    try {
        read = facts();
    } catch (e) {
        // A document without the usual parts (an image, a feed) simply shows no signs.
    }
    return {links: out, results: results, address: String(document.location ? document.location.href : ''),
            facts: read, since: performance.timeOrigin};
})()
)JS");

// The same answer as LinkScript's without the links: what the document shows of itself.
const QString FactsScript = QStringLiteral(R"JS(
(function () {
    const facts = )JS") + FactsFunction + QStringLiteral(R"JS(;
    let read = null;
    try {
        read = facts();
    } catch (e) {
    }
    return {links: [], results: [], address: String(document.location ? document.location.href : ''),
            facts: read, since: performance.timeOrigin};
})()
)JS");

// What the link script gives for each link: its address, its text, whether it is in a heading,
// and which search result's text is its own; and for each result: its text without its title,
// the number of the link whose text the title is (or -1), and where the title stood.
constexpr qsizetype LinkEntries = 4;
constexpr qsizetype ResultEntries = 3;
// How much of a result's text the link script keeps.
constexpr qsizetype ResultTextChars = 400;

// White space as the link script's regular expressions know it (\s).
bool IsScriptSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
           || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The link script's collapse(): every run of white space one blank, none at either end.
QString CollapseLikeScript(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (IsScriptSpace(c.unicode())) {
            blank = !collapsed.isEmpty();
            continue;
        }
        if (blank)
            collapsed += u' ';
        blank = false;
        collapsed += c;
    }
    return collapsed;
}

// A result's text as the page shows it, cut short: the text sent, with the title put back.
QString ResultTextOf(const QVariantList &results, qsizetype result, const QList<DocumentLink> &links)
{
    const qsizetype at = result * ResultEntries;
    if (result < 0 || at + ResultEntries > results.size())
        return QString();
    const QString rest = results.at(at).toString();
    const qsizetype title = results.at(at + 1).toLongLong();
    const qsizetype where = results.at(at + 2).toLongLong();
    if (title < 0 || title >= links.size() || where < 0 || where > rest.size())
        return rest.left(ResultTextChars);
    return (rest.left(where) + CollapseLikeScript(links.at(title).text) + rest.mid(where))
        .left(ResultTextChars);
}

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

// The pages' clocks and the program's are the same wall clock, read at slightly different
// moments; a document that began loading more than this long before the program asked for a
// page is an older one.
constexpr qint64 ClockSlackMs = 1000;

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

// Whether the document is parsed: its time origin once it is, else 0. Reading the state is
// all it does, so it runs in the program's own script world like the link read.
const QString ParsedScript
    = QStringLiteral("document.readyState === 'loading' ? 0 : performance.timeOrigin");

} // namespace

WebEngineBrowser::WebEngineBrowser(QObject *parent)
    : Browser(parent),
      m_profile(NewProfile(this)),
      m_page(new HiddenPage(m_profile, m_profile))
{
    m_replacementWait.setSingleShot(true);
    m_replacementWait.setInterval(ReplacementWaitMs);
    connect(&m_replacementWait, &QTimer::timeout, this, [this] {
        m_stopping = false;
        LoadReplacement();
    });
    m_parsedPoll.setInterval(ParsedPollMs);
    connect(&m_parsedPoll, &QTimer::timeout, this, &WebEngineBrowser::PollParsed);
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
    ++m_document;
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

void WebEngineBrowser::PollParsed()
{
    if (m_parsedPollAsked)
        return; // a page too busy to answer is asked once, not again and again
    m_parsedPollAsked = true;
    const quint64 document = m_document;
    m_page->runJavaScript(
        ParsedScript, QWebEngineScript::ApplicationWorld, [this, document](const QVariant &result) {
            m_parsedPollAsked = false;
            if (document != m_document || m_parsedReported || !m_busy)
                return;
            bool known = false;
            const double began = result.toDouble(&known);
            // The document of before answers until the new one has come.
            if (!known || began <= 0 || began < double(m_loadStartedAtMs - ClockSlackMs))
                return;
            m_parsedReported = true;
            m_parsedPoll.stop();
            Q_EMIT DocumentParsed();
        });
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
    StartRead(LinkScript, std::move(callback));
}

void WebEngineBrowser::ReadFacts(LinksCallback callback)
{
    StartRead(FactsScript, std::move(callback));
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
    if (BeganBefore(result, read.requestedAtMs - ClockSlackMs))
        return LinkSnapshot{};
    // The page answered so late that a later document did: the one asked about cannot answer
    // any more.
    if (read.gaveUp && !BeganBefore(result, read.askedAtMs + ClockSlackMs))
        return LinkSnapshot{{}, false};
    return SnapshotFromScriptResult(result);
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

LinkSnapshot WebEngineBrowser::SnapshotFromScriptResult(const QVariant &result)
{
    LinkSnapshot snapshot;
    // No answer at all: the page went away or its script could not run.
    if (result.typeId() != QMetaType::QVariantMap) {
        snapshot.complete = false;
        return snapshot;
    }
    const QVariantMap answer = result.toMap();
    const QVariant links = answer.value(QStringLiteral("links"));
    if (links.typeId() != QMetaType::QVariantList) {
        snapshot.complete = false;
        return snapshot;
    }
    snapshot.address = answer.value(QStringLiteral("address")).toString();
    snapshot.facts = FactsFromScriptResult(answer.value(QStringLiteral("facts")));

    const QVariantList values = links.toList();
    snapshot.links.reserve(values.size() / LinkEntries);
    // Entries left over mean the script stopped at an unreadable link.
    snapshot.complete = values.size() % LinkEntries == 0;
    QList<qsizetype> resultOfLink;
    resultOfLink.reserve(values.size() / LinkEntries);
    for (qsizetype i = 0; i + LinkEntries <= values.size(); i += LinkEntries) {
        const QVariant &href = values.at(i);
        const QVariant &text = values.at(i + 1);
        const QVariant &inHeading = values.at(i + 2);
        const QVariant &result = values.at(i + 3);
        const bool resultIsNumber = result.typeId() == QMetaType::Double
                                    || result.typeId() == QMetaType::Int
                                    || result.typeId() == QMetaType::LongLong;
        if (href.typeId() != QMetaType::QString || text.typeId() != QMetaType::QString
            || inHeading.typeId() != QMetaType::Bool || !resultIsNumber) {
            snapshot.complete = false;
            break;
        }
        snapshot.links.append({href.toString(), text.toString(), inHeading.toBool()});
        resultOfLink.append(result.toLongLong());
    }

    // Each result's text once, for all its links.
    const QVariantList results = answer.value(QStringLiteral("results")).toList();
    QHash<qsizetype, QString> resultTexts;
    for (qsizetype i = 0; i < snapshot.links.size(); ++i) {
        const qsizetype result = resultOfLink.at(i);
        if (result < 0)
            continue;
        auto found = resultTexts.constFind(result);
        if (found == resultTexts.cend())
            found = resultTexts.insert(result, ResultTextOf(results, result, snapshot.links));
        snapshot.links[i].resultText = *found;
    }
    return snapshot;
}

bool WebEngineBrowser::BeganBefore(const QVariant &result, qint64 msSinceEpoch)
{
    const QVariant since = result.toMap().value(QStringLiteral("since"));
    bool known = false;
    const double began = since.toDouble(&known);
    return known && began > 0 && began < double(msSinceEpoch);
}

QString WebEngineBrowser::UserAgentWithoutEngineName(const QString &userAgent)
{
    // "... (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36": the
    // token marks an embedded browser; without it the engine is the Chromium it is.
    static const QRegularExpression engineToken(QStringLiteral("\\s*\\bQtWebEngine/\\S*"));
    return QString(userAgent).remove(engineToken).trimmed();
}

DocumentFacts WebEngineBrowser::FactsFromScriptResult(const QVariant &result)
{
    DocumentFacts facts;
    const QVariantMap read = result.toMap();
    const auto flag = [&read](const char *name) {
        return read.value(QLatin1String(name)).toBool();
    };
    facts.resultList = flag("resultList");
    facts.captchaBox = flag("captchaBox");
    facts.challengeWidget = flag("challengeWidget");
    return facts;
}

void WebEngineBrowser::OnLoadingChanged(const QWebEngineLoadingInfo &info)
{
    ++m_document;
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
        m_loadStartedAtMs = QDateTime::currentMSecsSinceEpoch();
        m_parsedReported = false;
        m_parsedPollAsked = false;
        m_parsedPoll.start();
        Q_EMIT DownloadBegin();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_busy = false;
        m_loadLimit.stop();
        m_parsedPoll.stop();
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
    ++m_document;
    // The engine drops the script calls the dead process had not answered; their callers are
    // still waiting, and the document they asked about is gone: a read given up on learns that
    // its answer will not come.
    const QList<Read> reads = m_pendingReads;
    for (const Read &read : reads)
        Answer(read, read->gaveUp ? LinkSnapshot{{}, false} : LinkSnapshot{});
}
