#include "SearchWalk.h"

#include "EngineDocument.h"
#include "PacingTimer.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

const QString BlankPage = QStringLiteral("about:blank");

// What the walk harvests of a document: nothing of one off the engine's hosts.
LinkSnapshot Harvestable(const LinkSnapshot &snapshot, DocumentKind kind)
{
    if (kind != DocumentKind::OffEngine)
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
    , m_pageBound(new QTimer(this))
    , m_busyDeadline(new QTimer(this))
{
    m_pageBound->setObjectName(QStringLiteral("PageBound"));
    m_pageBound->setSingleShot(true);
    // A bound is a promise: kept to the millisecond, not within a coarse timer's leeway.
    m_pageBound->setTimerType(Qt::PreciseTimer);
    connect(m_pageBound, &QTimer::timeout, this,
            [this] { m_window.guarded([this] { OnPageBound(); }); });
    m_busyDeadline->setObjectName(QStringLiteral("TickDeadline"));
    m_busyDeadline->setSingleShot(true);
    connect(m_busyDeadline, &QTimer::timeout, this,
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

QString SearchWalk::StillReading()
{
    return QStringLiteral("正在读取结果...");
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
    // What the earlier search still reads is not this one's.
    ++m_search;
    m_unanswered.clear();
    // A search that cannot start just ends; editing the term enables the button again.
    AskFor(address);
}

void SearchWalk::LoadBegun()
{
    switch (m_state) {
    case State::WaitingInterval:
        // The harvested page goes on to another document by itself: it may be the check.
        m_pageMoving = true;
        m_movedAtRead = m_reads + 1;
        m_window.showStatus(Searching());
        break;
    case State::WaitingForPage:
    case State::Reading:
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
    // and the user can start on the check meanwhile. So is one that a harvested page went on
    // to by itself, while the search still runs.
    if (m_state == State::WaitingForPage || m_state == State::Reading
        || m_state == State::WaitingInterval)
        Read(ReadKind::Probe);
}

void SearchWalk::Tick()
{
    const bool due
        = m_state == State::WaitingInterval || (m_state == State::WaitingForPage && m_harvested);
    // A page not yet harvested, a check, a stopped or ended search: a tick has nothing to do.
    if (!due)
        return;
    if (m_state == State::WaitingInterval && m_pageMoving) {
        // The page went on by itself and its new document has not been read: leaving it now
        // could leave the engine's check unseen. The tick waits for that read, an interval
        // at most.
        m_tickHeld = true;
        m_timer->SetEnabled(false);
        if (!m_busyDeadline->isActive())
            m_busyDeadline->start(m_window.interval());
        return;
    }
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
    ++m_search;
    m_unanswered.clear();
}

void SearchWalk::OnPageBound()
{
    if (m_state != State::WaitingForPage && m_state != State::Reading)
        return;
    // The page has not answered in time: the walk leaves it now. Its links are still read, as
    // the document stands whenever the page lets them be, and harvested when they come.
    if (std::find(m_unanswered.cbegin(), m_unanswered.cend(), m_page) == m_unanswered.cend())
        Read(ReadKind::Harvest);
    m_state = State::WaitingForPage;
    m_harvested = true;
    ArmTimer();
    Tick();
}

void SearchWalk::OnBusyDeadline()
{
    if (m_state == State::WaitingInterval && m_tickHeld) {
        m_pageMoving = false;
        m_tickHeld = false;
        Tick();
        return;
    }
    if (m_state != State::WaitingForPage || !m_harvested)
        return;
    ArmTimer();
    Tick();
}

void SearchWalk::OnLinks(ReadKind kind, quint64 read, const LinkSnapshot &snapshot,
                         DocumentKind document)
{
    if (!Running())
        return;
    if (snapshot.givenUp) {
        // The page is too busy to answer; its answer may still come. It holds the walk a while
        // longer, but not past its bound.
        if (kind == ReadKind::Harvest && m_state == State::Reading)
            ShortenPageBound(LateAnswerWaitMs);
        TickIfHeld(read);
        return;
    }
    if (document == DocumentKind::HumanCheck) {
        ShowCheck(snapshot);
        return;
    }
    if (kind == ReadKind::Probe) {
        TickIfHeld(read);
        return;
    }

    switch (m_state) {
    case State::ShowingCheck:
        // Only results read after the check showed end it; a read made before brings the
        // page's shares, and the check stays.
        if (read < m_checkAtRead) {
            OnLeftPageLinks(kind, snapshot, document);
            return;
        }
        // An in-between page, a help page or a failed load leaves its window open.
        if (document != DocumentKind::Results) {
            m_window.showStatus(CompleteHumanCheck());
            return;
        }
        CloseCheck();
        m_state = State::WaitingForPage;
        HarvestPage(snapshot, document);
        break;
    case State::WaitingForPage:
    case State::Reading:
        m_state = State::WaitingForPage;
        HarvestPage(snapshot, document);
        break;
    case State::WaitingInterval:
        HarvestPage(snapshot, document);
        TickIfHeld(read);
        break;
    case State::Stopped:
    case State::Ended:
        break;
    }
}

// The links of a page the walk has left (at its bound, or by going on) still belong to the
// search: its shares are listed. A check there is no longer shown anywhere.
void SearchWalk::OnLeftPageLinks(ReadKind kind, const LinkSnapshot &snapshot,
                                 DocumentKind document)
{
    if (kind != ReadKind::Harvest || snapshot.givenUp || document == DocumentKind::HumanCheck)
        return;
    try {
        m_window.harvest(Harvestable(snapshot, document));
    } catch (const std::exception &) {
        // A pass that fails keeps what it added.
    }
}

// --- Actions --------------------------------------------------------------------------------

void SearchWalk::Read(ReadKind kind)
{
    const QPointer<SearchWalk> self(this);
    const quint64 search = m_search;
    const quint64 page = m_page;
    const quint64 read = ++m_reads;
    if (kind == ReadKind::Harvest)
        m_unanswered.insert(read, page);
    Browser::LinksCallback answer = [self, search, page, read, kind](const LinkSnapshot &snapshot) {
        // The window may be gone, or another search begun, by the time the links come.
        if (!self || self->m_search != search)
            return;
        self->m_window.guarded([&] {
            const bool answered = !snapshot.givenUp && self->m_unanswered.remove(read) > 0;
            const DocumentKind document = KindOfDocument(snapshot);
            if (self->m_page == page)
                self->OnLinks(kind, read, snapshot, document);
            else
                self->OnLeftPageLinks(kind, snapshot, document);
            // The last links still being read have come.
            if (self && answered && self->m_unanswered.isEmpty()
                && (self->m_state == State::WaitingInterval || self->m_state == State::Ended))
                self->ShowIdleStatus();
        });
    };
    // A probe reads no links: a large page's are read once, by its harvest.
    if (kind == ReadKind::Probe)
        m_browser->ReadFacts(std::move(answer));
    else
        m_browser->ReadLinks(std::move(answer));
}

// Sends the browser to a page and waits for it, the timer paused. False when the browser
// refuses the address: the walk then stays where it was.
bool SearchWalk::AskFor(const QString &address)
{
    ++m_page;
    m_harvested = false;
    m_pageMoving = false;
    m_tickHeld = false;
    m_timer->SetEnabled(false);
    m_busyDeadline->stop();
    try {
        m_browser->Navigate(address);
    } catch (const std::exception &) {
        return false;
    }
    m_state = State::WaitingForPage;
    m_pageBound->start(PageBoundMs);
    return true;
}

void SearchWalk::HarvestPage(const LinkSnapshot &snapshot, DocumentKind document)
{
    m_harvested = true;
    m_pageBound->stop();
    try {
        m_window.harvest(Harvestable(snapshot, document));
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
        if (!m_timer->Enabled() && !m_busyDeadline->isActive())
            m_busyDeadline->start(2 * m_window.interval());
        return;
    }
    ArmTimer();
}

void SearchWalk::ArmTimer()
{
    m_busyDeadline->stop();
    m_pageBound->stop();
    m_timer->SetInterval(m_window.interval());
    m_timer->SetEnabled(true);
    m_state = State::WaitingInterval;
    ShowIdleStatus();
}

// Between pages and after the end: done, unless links of a page left are still being read
// (the search is not done with nothing while they may still come).
void SearchWalk::ShowIdleStatus()
{
    m_window.showStatus(m_unanswered.isEmpty() ? SearchDone() : StillReading());
}

void SearchWalk::ShortenPageBound(int ms)
{
    const int left = m_pageBound->remainingTime();
    if (left < 0 || ms < left)
        m_pageBound->start(ms);
}

// A tick held for a page that moved on by itself comes once a read of its new document has
// answered: the document was no check.
void SearchWalk::TickIfHeld(quint64 read)
{
    if (!m_pageMoving || read < m_movedAtRead || m_state != State::WaitingInterval)
        return;
    m_pageMoving = false;
    if (std::exchange(m_tickHeld, false))
        Tick();
}

// The pacing stops while the user passes the check; the queue is kept for when the search goes
// on. The check's page may take its time: its widget must not be cut off by the load limit.
// A check that comes again (a failed answer) is shown again, with its new address.
void SearchWalk::ShowCheck(const LinkSnapshot &check)
{
    m_timer->SetEnabled(false);
    m_busyDeadline->stop();
    m_pageBound->stop();
    m_state = State::ShowingCheck;
    m_pageMoving = false;
    m_tickHeld = false;
    m_checkAtRead = m_reads + 1;
    m_browser->SetLoadLimitEnabled(false);
    // Going back in the check's window leads no further than the check: the pages before it
    // would be taken for what the check led to.
    m_browser->ClearHistory();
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
    ShowIdleStatus();
    m_browser->Navigate(BlankPage);
}

// No timer runs, and the answers of reads under way no longer drive the walk.
void SearchWalk::Halt()
{
    ++m_page;
    m_pageMoving = false;
    m_tickHeld = false;
    m_timer->SetEnabled(false);
    m_busyDeadline->stop();
    m_pageBound->stop();
}
