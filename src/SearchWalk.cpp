#include "SearchWalk.h"

#include "HumanCheck.h"
#include "PacingTimer.h"
#include "ResultLinks.h"

#include <QPointer>
#include <QUrl>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

// What the walk harvests of a document: nothing of one off the engine's hosts, which the browser
// should never have shown (an unknown address is a scripted or unreadable document).
LinkSnapshot OnTheEngine(const LinkSnapshot &snapshot)
{
    if (snapshot.address.isEmpty())
        return snapshot;
    if (IsEngineAddress(QUrl(snapshot.address)))
        return snapshot;
    LinkSnapshot nothing;
    nothing.complete = snapshot.complete;
    nothing.address = snapshot.address;
    return nothing;
}

} // namespace

SearchWalk::SearchWalk(Browser *browser, PacingTimer *timer, Window window, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_timer(timer)
    , m_window(std::move(window))
{
    m_pageGuard.setSingleShot(true);
    connect(&m_pageGuard, &QTimer::timeout, this,
            [this] { m_window.guarded([this] { OnPageGuard(); }); });
    m_busyDeadline.setSingleShot(true);
    connect(&m_busyDeadline, &QTimer::timeout, this,
            [this] { m_window.guarded([this] { OnBusyDeadline(); }); });
}

QString SearchWalk::Searching()
{
    return QStringLiteral("正在查询...");
}

QString SearchWalk::SearchDone()
{
    return QStringLiteral("查询完毕...");
}

QString SearchWalk::CompleteHumanCheck()
{
    return QStringLiteral("请完成人机验证...");
}

QString SearchWalk::StoppedByHumanCheck()
{
    return QStringLiteral("查询已停止：搜索引擎要求人机验证");
}

bool SearchWalk::Running() const
{
    return m_state != State::Stopped && m_state != State::Ended;
}

// --- Events ---------------------------------------------------------------------------------

void SearchWalk::Start(const QString &address)
{
    if (m_state == State::ShowingCheck)
        CloseCheck();
    // A timer left running by an earlier search could tick before this search's first page is
    // harvested and abandon it.
    Halt();
    m_state = State::Ended;
    // A search that cannot start just ends; editing the term enables the button again.
    AskFor(address);
}

void SearchWalk::LoadBegun()
{
    switch (m_state) {
    case State::WaitingForPage:
    case State::Reading:
    case State::WaitingInterval:
    case State::Ended:
        m_window.showStatus(Searching());
        break;
    case State::ShowingCheck:
        // Whatever loads in the check's window, the user still has the check to pass.
        m_window.showStatus(CompleteHumanCheck());
        break;
    case State::Stopped:
        break;
    }
}

void SearchWalk::LoadEnded()
{
    switch (m_state) {
    case State::WaitingForPage:
        if (!m_harvested)
            m_state = State::Reading;
        Read(ReadKind::Harvest);
        break;
    case State::Reading: // the page loaded again while being read
    case State::WaitingInterval: // the page loaded again after its harvest
    case State::ShowingCheck: // the check's page moved on: passed, or not yet
        Read(ReadKind::Harvest);
        break;
    case State::Stopped:
    case State::Ended:
        break;
    }
}

void SearchWalk::DocumentParsed()
{
    // A check is shown as soon as its document is there: its widget may take long to come,
    // and the user can start on the check meanwhile.
    if ((m_state == State::WaitingForPage && !m_harvested) || m_state == State::Reading)
        Read(ReadKind::Probe);
}

void SearchWalk::Tick()
{
    const bool due
        = m_state == State::WaitingInterval || (m_state == State::WaitingForPage && m_harvested);
    // A page not yet harvested, a check, a stopped or ended search: a tick has nothing to do.
    if (!due)
        return;
    try {
        const std::optional<QString> next = m_window.takeNextPage();
        if (!next) {
            End();
            return;
        }
        // A page the browser refuses outright is that page done: the walk goes on.
        if (!AskFor(*next))
            ArmTimer();
    } catch (const std::exception &) {
        // The next tick takes the next page.
    }
}

void SearchWalk::StopAtCheck()
{
    if (m_state != State::ShowingCheck)
        return;
    CloseCheck();
    Halt();
    m_state = State::Stopped;
    m_window.clearQueue();
    m_window.searchOver();
    m_window.showStatus(StoppedByHumanCheck());
    m_browser->Navigate(BlankPage);
}

void SearchWalk::Close()
{
    Halt();
    m_state = State::Ended;
}

void SearchWalk::OnPageGuard()
{
    if (m_state != State::WaitingForPage && m_state != State::Reading)
        return;
    // The page never gave an answer: it counts as a page without links.
    m_state = State::WaitingForPage;
    m_harvested = true;
    Rearm();
}

void SearchWalk::OnBusyDeadline()
{
    if (m_state != State::WaitingForPage || !m_harvested)
        return;
    ArmTimer();
    Tick();
}

void SearchWalk::OnLinks(ReadKind kind, const LinkSnapshot &snapshot)
{
    if (!Running())
        return;
    if (snapshot.givenUp) {
        // The page is too busy to answer; its answer may still come. It holds the walk a while
        // longer, but not for ever.
        if (m_state == State::Reading)
            m_pageGuard.start(LateAnswerWaitMs);
        return;
    }
    if (IsHumanCheck(snapshot)) {
        ShowCheck(snapshot);
        return;
    }
    if (kind == ReadKind::Probe)
        return;

    switch (m_state) {
    case State::ShowingCheck:
        // Only the search's results end the check: an in-between page, a help page or a
        // failed load leaves its window open.
        if (!IsSearchResults(snapshot)) {
            m_window.showStatus(CompleteHumanCheck());
            return;
        }
        CloseCheck();
        m_state = State::WaitingForPage;
        HarvestPage(snapshot);
        break;
    case State::WaitingForPage:
    case State::Reading:
        m_state = State::WaitingForPage;
        HarvestPage(snapshot);
        break;
    case State::WaitingInterval:
        HarvestPage(snapshot);
        break;
    case State::Stopped:
    case State::Ended:
        break;
    }
}

// --- Actions --------------------------------------------------------------------------------

void SearchWalk::Read(ReadKind kind)
{
    const QPointer<SearchWalk> self(this);
    const quint64 page = m_page;
    m_browser->ReadLinks([self, page, kind](const LinkSnapshot &snapshot) {
        // The window may be gone, or the walk may have gone on, by the time the links come.
        if (!self || self->m_page != page)
            return;
        self->m_window.guarded([&] { self->OnLinks(kind, snapshot); });
    });
}

// Sends the browser to a page and waits for it, the timer paused. False when the browser
// refuses the address: the walk then stays where it was.
bool SearchWalk::AskFor(const QString &address)
{
    ++m_page;
    m_harvested = false;
    m_timer->SetEnabled(false);
    m_busyDeadline.stop();
    try {
        m_browser->Navigate(address);
    } catch (const std::exception &) {
        return false;
    }
    m_state = State::WaitingForPage;
    m_pageGuard.start(PageGuardMs);
    return true;
}

void SearchWalk::HarvestPage(const LinkSnapshot &snapshot)
{
    m_harvested = true;
    m_pageGuard.stop();
    try {
        m_window.harvest(OnTheEngine(snapshot));
    } catch (const std::exception &) {
        // A pass that fails keeps what it added; the timer is armed all the same.
    }
    Rearm();
}

// After each harvest: once the browser is idle, the next page is due one interval later.
void SearchWalk::Rearm()
{
    if (m_browser->Busy()) {
        // A later end of loading normally comes and re-arms. A page that keeps loading (one
        // that reloads itself without pause) never leaves a moment without a load, so the next
        // tick comes at the latest twice the interval after the page's first harvest.
        if (!m_timer->Enabled() && !m_busyDeadline.isActive())
            m_busyDeadline.start(2 * m_window.interval());
        return;
    }
    ArmTimer();
}

void SearchWalk::ArmTimer()
{
    m_busyDeadline.stop();
    m_pageGuard.stop();
    m_timer->SetInterval(m_window.interval());
    m_timer->SetEnabled(true);
    m_state = State::WaitingInterval;
    m_window.showStatus(SearchDone());
}

// The pacing stops while the user passes the check; the queue is kept for when the search goes
// on. The check's page may take its time: its widget must not be cut off by the load limit.
// A check that comes again (a failed answer) is shown again, with its new address.
void SearchWalk::ShowCheck(const LinkSnapshot &check)
{
    m_timer->SetEnabled(false);
    m_busyDeadline.stop();
    m_pageGuard.stop();
    m_state = State::ShowingCheck;
    m_browser->SetLoadLimitEnabled(false);
    m_window.showStatus(CompleteHumanCheck());
    m_window.showCheck(check);
}

void SearchWalk::CloseCheck()
{
    m_browser->SetLoadLimitEnabled(true);
    m_window.closeCheck();
}

void SearchWalk::End()
{
    Halt();
    m_state = State::Ended;
    m_window.searchOver();
    m_browser->Navigate(BlankPage);
}

// No timer runs, and the answers of reads under way are dropped.
void SearchWalk::Halt()
{
    ++m_page;
    m_timer->SetEnabled(false);
    m_busyDeadline.stop();
    m_pageGuard.stop();
}
