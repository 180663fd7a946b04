#pragma once

#include "browser/Browser.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class PacingTimer;
enum class DocumentKind;

// The road of one search through the engine's result pages, as a state machine.
//
//   WaitingForPage   the browser was sent to a page that has not been harvested yet (or that
//                    stays busy after its harvest, until its due tick)
//   Reading          the page has ended loading and its links are being read
//   WaitingInterval  the page is harvested and the browser idle: the timer counts down
//   ShowingCheck     the engine asked for its human check, shown in a window of its own
//   Stopped          the user gave the check up; what was found stays
//   Ended            the queue ran dry (also before the first search)
//
// The window hands over the browser's notifications, the timer's ticks and the user's answers
// to the check; the walk drives the browser, the timer and, through the narrow calls of
// `Window`, the queue, the harvest, the status text and the check window. A page holds the walk
// until it has been harvested: the timer is paused while the browser goes to the next page and
// is armed again by that page's harvest. Every search ends all the same: the browser stops a
// load after 15 s, a page still busy after its harvest gets its tick at twice the interval, and
// a page not harvested `PageBoundMs` after it was asked for is left then, whatever happened in
// between. The bounds end the wait, not the data: links of the search's pages that are read
// after their page was left are still harvested, until the next search starts.
//
// The check is shown as soon as its document is parsed, also when a harvested page goes on to
// it by itself; a tick waits for such a page's new document to be read. The way back in the
// check's window starts at the check: the pages before it are forgotten when it shows.
class SearchWalk : public QObject {
    Q_OBJECT

public:
    enum class State { WaitingForPage, Reading, WaitingInterval, ShowingCheck, Stopped, Ended };

    // The window's side of the walk.
    struct Window {
        // Harvests a document (may throw: a failed pass keeps what it added).
        std::function<void(const LinkSnapshot &)> harvest;
        // The continuation step's queue: the next result page to visit, taken off the queue,
        // or nothing when the queue is dry.
        std::function<std::optional<QString>()> takeNextPage;
        std::function<void()> clearQueue;
        // Status panel 0.
        std::function<void(const QString &)> showStatus;
        // The search is over (its queue ran dry, or the user stopped it at the check): the
        // search button is enabled again.
        std::function<void()> searchOver;
        // The pause between two pages for the chosen speed, in milliseconds.
        std::function<int()> interval;
        // Shows the check (the browser's own page) in its window, and takes it down again.
        std::function<void(const LinkSnapshot &)> showCheck;
        std::function<void()> closeCheck;
        // Runs an event that came from outside the window's handlers; an error leaving it goes
        // to the error box.
        std::function<void(const std::function<void()> &)> guarded;
    };

    // How long a page may take from being asked for to its first harvest (its load, its read
    // and a late answer to it) before the walk goes on without it.
    static constexpr int PageBoundMs = 30000;
    // How long a late answer is waited for once a read has been given up (never past the
    // page's bound).
    static constexpr int LateAnswerWaitMs = 10000;

    SearchWalk(Browser *browser, PacingTimer *timer, Window window, QObject *parent = nullptr);

    State CurrentState() const { return m_state; }
    // From a search's start until its end or its stop.
    bool Running() const;

    // A new search: the browser is sent to its first page.
    void Start(const QString &address);
    void LoadBegun();
    void LoadEnded();
    void DocumentParsed();
    // The timer's tick (also the busy page's due tick): the next page, or the end.
    void Tick();
    // The user gave the check up.
    void StopAtCheck();
    // The window is going: nothing that still arrives is handled.
    void Close();

    static QString Searching();
    static QString SearchDone();
    // The walk is idle or over, and links of a page it left are still being read.
    static QString StillReading();
    static QString CompleteHumanCheck();
    static QString StoppedByHumanCheck();

private:
    enum class ReadKind {
        Harvest, // a load ended: its document is harvested
        Probe, // a document was parsed: only a check is looked for
    };

    void Read(ReadKind kind);
    void OnLinks(ReadKind kind, quint64 read, const LinkSnapshot &snapshot, DocumentKind document);
    void OnLeftPageLinks(ReadKind kind, const LinkSnapshot &snapshot, DocumentKind document);
    void OnPageBound();
    void OnBusyDeadline();

    bool AskFor(const QString &address);
    void HarvestPage(const LinkSnapshot &snapshot, DocumentKind document);
    void Rearm();
    void ArmTimer();
    void ShowIdleStatus();
    void ShortenPageBound(int ms);
    void TickIfHeld(quint64 read);
    void ShowCheck(const LinkSnapshot &check);
    void CloseCheck();
    void End();
    void Halt();

    Browser *m_browser;
    PacingTimer *m_timer;
    Window m_window;
    State m_state = State::Ended;
    // Counts the searches started (and the window's close): answers of another search are
    // dropped.
    quint64 m_search = 0;
    // Counts the pages asked for (and searches ended or stopped): an answer for the page asked
    // for drives the walk, one for a page left only adds its records.
    quint64 m_page = 0;
    // Numbers the reads; the harvest reads of this search not answered yet, with their page.
    quint64 m_reads = 0;
    QHash<quint64, quint64> m_unanswered;
    // The page asked for has had its first harvest.
    bool m_harvested = false;
    // The harvested page began a load of its own: a tick waits until a read made since
    // (from `m_movedAtRead` on) has answered, or one interval at most (`m_tickHeld`).
    bool m_pageMoving = false;
    quint64 m_movedAtRead = 0;
    bool m_tickHeld = false;
    // Answers of reads made before the check showed (from `m_checkAtRead` on) never end it.
    quint64 m_checkAtRead = 0;
    // Leaves the page asked for at its bound, or earlier once a read of it was given up.
    QTimer *m_pageBound;
    // Runs the next tick when a harvested page stays busy too long (see Rearm), or when a tick
    // waited for a page that moved on by itself.
    QTimer *m_busyDeadline;
};
