// The program as a user meets it, on an X display (run under xvfb-run by scripts/bench.sh),
// each figure against a floor measured in the same run:
//  - start-up: from starting the process to its window mapped, against a minimal Qt window;
//  - idle CPU of the whole process tree over 30 s: after start, against the minimal window,
//    and after a finished search, against a minimal hidden engine page that loaded the same pages;
//  - memory: PSS of the whole process tree at rest after start, against the minimal window, and
//    while the search's shares are checked and after the search and its checks, against that
//    same page.
// The search runs against a local server; the window is driven from outside with xdotool.
// Prints a Markdown table.

#include "LocalHttpServer.h"
#include "ProcessTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Seven runs is an odd count, so Median takes the true middle sample: index 7 / 2 = 3 of the
// sorted list.
constexpr int StartupRuns = 7;
// Length of each idle CPU window, for the program and for each floor alike.
constexpr int IdleSeconds = 30;
// Pause after a window maps, or after a search ends, before anything is measured.
constexpr int SettleMs = 3000;
constexpr int Pages = 10;
constexpr int SharesPerPage = 10;
// 10 pages of 10 links give 100 shares; the checking loop waits for this many /share/link
// requests.
constexpr int Shares = Pages * SharesPerPage;
const QString Term = QStringLiteral("atlas");

// Keeps this thread's event loop running for about `ms` milliseconds, so the local HTTP server
// keeps answering while the benchmark waits. It alternates up to 20 ms of event processing with 5
// ms sleeps, so it can overrun by about one slice.
void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// --- The X display --------------------------------------------------------------------------

class Display
{
public:
    // Connects to the display named by DISPLAY. On a failed connection it returns early with
    // m_root left at 0, and IsOpen reports the failure.
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        // The root window of the first screen, where the programs' top-level windows appear as
        // children.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Substructure notifications on the root deliver a MapNotify for each top-level window
        // mapped from now on.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = Atom("_NET_WM_NAME");
        // Flushed now so the subscription is in place before any program is started.
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    bool IsOpen() const { return !xcb_connection_has_error(m_connection); }

    // Drops the notifications that came so far.
    void Drain()
    {
        // Each event comes from malloc and is released with free. Called before each start so that
        // earlier windows' notifications cannot end the next wait.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Waits for a top-level window whose title starts with `title` to be mapped; returns it, or
    // 0 after the timeout. The HTTP server is served meanwhile.
    xcb_window_t WaitForMapped(const QString &title, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Events are polled, not awaited, so the HTTP server is served between polls.
        while (clock.elapsed() < timeoutMs) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                // The 1 ms of events and 300 µs sleep keep the delay in seeing a map well under a
                // millisecond, which matters for the start-up timings.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                QThread::usleep(300);
                continue;
            }
            xcb_window_t mapped = 0;
            // The 0x7f mask clears the bit that marks events sent by clients, so those still count
            // as map notifications.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                mapped = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            std::free(event);
            // A window with no title yet when it maps does not match, and the wait goes on. The
            // prefix "minimal" also matches the "minimal text" window, so only one program may be
            // running during a wait.
            if (mapped && Title(mapped).startsWith(title))
                return mapped;
        }
        // Zero means no matching window within the timeout, and callers treat it as failure.
        return 0;
    }

private:
    // Creates the atom if the server lacks it. It gives XCB_ATOM_NONE when no reply comes.
    xcb_atom_t Atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Tries _NET_WM_NAME first, then WM_NAME, and reads both as UTF-8. It reads at most 256
    // four-byte units and returns the first non-empty title, or an empty string.
    QString Title(xcb_window_t window)
    {
        for (const xcb_atom_t property : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            auto *reply = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            QString title;
            // A null reply means the request failed, and that property is skipped.
            if (reply && xcb_get_property_value_length(reply) > 0)
                title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                          xcb_get_property_value_length(reply));
            std::free(reply);
            if (!title.isEmpty())
                return title;
        }
        return {};
    }

    xcb_connection_t *m_connection;
    // Stays 0 when the connection failed.
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
};

// --- Process trees --------------------------------------------------------------------------

// CPU seconds the tree used over the next `seconds`, serving the HTTP server meanwhile.
double IdleCpuSeconds(int root, int seconds)
{
    // Sums tick deltas per pid between two snapshots. A process born during the window counts all
    // its ticks, from 0; a process that exits during the window drops out. Example: a pid at 120
    // ticks before and 150 after adds 30 ticks, which is 0.3 s at 100 ticks per second.
    const QHash<int, qint64> before = CpuTicks(root);
    Pump(seconds * 1000);
    const QHash<int, qint64> after = CpuTicks(root);
    qint64 used = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        used += it.value() - before.value(it.key(), 0);
    return double(used) / double(sysconf(_SC_CLK_TCK));
}

// --- The programs ---------------------------------------------------------------------------

struct Run
{
    // The program runs with `home` as its HOME and XDG folders; the folder lives exactly as long
    // as this Run.
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QTemporaryDir> home;
    int Pid() const { return int(process->processId()); }
};

// Builds the environment from nothing, so only the four listed variables pass through. Every
// settings, cache and data folder points at a fresh directory, so no state carries over between
// runs.
QProcessEnvironment Environment(const QString &home, quint16 port)
{
    QProcessEnvironment environment;
    for (const char *kept : {"PATH", "DISPLAY", "XAUTHORITY", "LANG"}) {
        if (qEnvironmentVariableIsSet(kept))
            environment.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
    }
    for (const char *folder : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(folder), home);
    // Start limits this folder to its owner, which Qt expects of a runtime directory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The engine's sandbox refuses to run as root, so it is switched off only then.
    if (getuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--host-resolver-rules=\"MAP www.bing.com 127.0.0.1:%1,"
                                      "MAP pan.baidu.com 127.0.0.1:%1\"").arg(port));
    return environment;
}

// Returns without waiting for the start. The caller's clock is already running, so the process
// spawn counts in the start-up time. Output goes to the null device so no pipe can fill up and
// stall the program.
Run Start(const QString &program, const QStringList &arguments, quint16 port)
{
    Run run;
    run.home = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(run.home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    run.process = std::make_unique<QProcess>();
    run.process->setProcessEnvironment(Environment(run.home->path(), port));
    run.process->setStandardOutputFile(QProcess::nullDevice());
    run.process->setStandardErrorFile(QProcess::nullDevice());
    run.process->start(program, arguments);
    return run;
}

// Sends terminate first and allows 20 s for a clean exit. Only then does it kill and wait 5 s
// more. A process that has already ended is left alone.
void Stop(Run &run)
{
    if (run.process->state() == QProcess::NotRunning)
        return;
    run.process->terminate();
    if (!run.process->waitForFinished(20000)) {
        run.process->kill();
        run.process->waitForFinished(5000);
    }
}

// True only when xdotool exits normally with code 0 within 20 s.
bool XDoTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit
           && tool.exitCode() == 0;
}

// Searches in the window as a user would: a click into the search box, the term, Enter.
bool SearchInWindow(xcb_window_t window)
{
    const QString id = QString::number(window);
    // Up to 50 focus attempts 100 ms apart. If all fail, the click and typing go ahead anyway.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (XDoTool({QStringLiteral("windowfocus"), id}))
            break;
        Pump(100);
    }
    // The click lands at 194,155 in window coordinates. The keystrokes are 30 ms apart and the
    // search ends with Return.
    return XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("194"),
                    QStringLiteral("155")})
           && XDoTool({QStringLiteral("click"), QStringLiteral("1")})
           && XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), Term})
           && XDoTool({QStringLiteral("key"), QStringLiteral("Return")});
}

QString Html(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") + body
           + QStringLiteral("</body></html>");
}

// The first page holds 10 shares and numbered links to pages 2 to 10. Page k (from 0) carries
// first=10k+1, so page 3 is labelled 4 and carries first=31. Share ids join page and index into
// two digits: page 3, link 7 gives shareid=37, so all 100 are distinct.
void ServeSearch(LocalHttpServer &server)
{
    const auto shares = [](int page) {
        QString links;
        for (int i = 0; i < SharesPerPage; ++i)
            links += QStringLiteral("<p><a href=\"http://pan.baidu.com/share/link?shareid=%1%2\">"
                                    "资料 %1-%2</a></p>\n")
                         .arg(page)
                         .arg(i);
        return links;
    };
    QString first = shares(0);
    for (int page = 1; page < Pages; ++page)
        first += QStringLiteral("<a href=\"/search?q=%1&amp;first=%2\">%3</a>\n")
                     .arg(Term)
                     .arg(page * 10 + 1)
                     .arg(page + 1);
    // The query-free /search entry is the first page. The later entries, keyed on the `first`
    // parameter, are the other nine.
    server.ServeHtml(QStringLiteral("/search"), Html(first));
    // Every share is a live one, for the program's checks.
    server.ServeHtml(QStringLiteral("/share/link"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>资料"
                                    "_免费高速下载|百度网盘-分享无限制</title></head><body><h1>资料</h1>"
                                    "</body></html>"));
    for (int page = 1; page < Pages; ++page)
        server.ServeHtml(QStringLiteral("/search"), Html(shares(page)),
                         {{QStringLiteral("first"), QString::number(page * 10 + 1)}});
}

// The same ten search addresses for the minimal engine page: the site: query first, then first=11
// through 91. Memory and idle CPU then compare the same pages.
QStringList PageAddresses()
{
    QStringList addresses{QStringLiteral("http://www.bing.com/search?q=site:pan.baidu.com/%20") + Term};
    for (int page = 1; page < Pages; ++page)
        addresses.append(QStringLiteral("http://www.bing.com/search?q=%1&first=%2").arg(Term).arg(page * 10 + 1));
    return addresses;
}

// Counts /search requests since the last ClearRequests; reaching at least `count` is enough, so
// extra requests do not matter.
bool WaitForPages(LocalHttpServer &server, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (server.RequestsFor(QStringLiteral("/search")).size() >= count)
            return true;
        Pump(50);
    }
    return false;
}

// The upper middle for an even count: with 4 samples it takes index 2.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A floor of 0 or less gives n/a. Example: 1200 against 400 prints 3.00×.
QString Ratio(double value, double floor)
{
    return floor > 0 ? QStringLiteral("%1×").arg(value / floor, 0, 'f', 2) : QStringLiteral("n/a");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    // `--program PATH` measures another build of the program (one of an earlier commit, say)
    // against the same floors.
    QString sifterra = QStringLiteral(SIFTERRA_PROGRAM);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype programAt = arguments.indexOf(QStringLiteral("--program"));
    // The index must be past argv[0], and a path must follow the flag; otherwise the built-in path
    // stays.
    if (programAt > 0 && programAt + 1 < arguments.size())
        sifterra = arguments.at(programAt + 1);
    // The floor programs are expected in the benchmark's own directory.
    const QString minimalWindow = dir + QStringLiteral("/minimal_window");
    const QString minimalTextWindow = dir + QStringLiteral("/minimal_text_window");
    const QString minimalPage = dir + QStringLiteral("/minimal_engine_page");

    Display display;
    if (!display.IsOpen()) {
        std::fprintf(stderr, "bench_desktop: no X display (run it under xvfb-run)\n");
        return 1;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "bench_desktop: xdotool is missing\n");
        return 1;
    }
    LocalHttpServer server;
    ServeSearch(server);

    // Start-up, the programs taking turns: the minimal window (the floor), the same with one line
    // of the program's text (what showing that text costs any window), and the program.
    QList<double> floorMs;
    QList<double> textFloorMs;
    QList<double> programMs;
    // Holds references, so each start's samples go straight into the three lists declared above.
    const struct
    {
        const QString &program;
        QString title;
        QList<double> &samples;
    } starts[] = {{minimalWindow, QStringLiteral("minimal"), floorMs},
                  {minimalTextWindow, QStringLiteral("minimal text"), textFloorMs},
                  {sifterra, QStringLiteral("Sifterra"), programMs}};
    // Each round starts all three programs in turn, so a slow stretch of the machine hits every
    // series alike.
    for (int i = 0; i < StartupRuns; ++i) {
        for (const auto &start : starts) {
            display.Drain();
            QElapsedTimer clock;
            clock.start();
            // The time spans spawn to MapNotify; stopping the program comes after it and is not
            // counted.
            Run run = Start(start.program, {}, server.Port());
            const xcb_window_t window = display.WaitForMapped(start.title, 30000);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            Stop(run);
            // A single missing window aborts the whole benchmark.
            if (!window) {
                std::fprintf(stderr, "bench_desktop: no window appeared\n");
                return 1;
            }
            start.samples.append(ms);
            // A short gap so the last program's exit does not overlap the next start.
            Pump(300);
        }
    }

    // `bench_desktop startup` stops here.
    if (arguments.contains(QStringLiteral("startup"))) {
        std::printf("start-up to window mapped, median of %d: Sifterra %.0f ms, minimal window %.0f ms, %s"
                    " (minimal window with a line of text %.0f ms, %s)\n",
                    StartupRuns, Median(programMs), Median(floorMs),
                    qPrintable(Ratio(Median(programMs), Median(floorMs))), Median(textFloorMs),
                    qPrintable(Ratio(Median(programMs), Median(textFloorMs))));
        return 0;
    }

    // Idle after start.
    Run floorWindow = Start(minimalWindow, {}, server.Port());
    display.WaitForMapped(QStringLiteral("minimal"), 30000);
    Pump(SettleMs);
    const double floorIdleStart = IdleCpuSeconds(floorWindow.Pid(), IdleSeconds);
    const double floorRestPss = TreePssMiB(floorWindow.Pid());
    const double floorRestPrivate = TreePrivateMiB(floorWindow.Pid());
    Stop(floorWindow);

    // Drops the floor window's notifications before the program starts.
    display.Drain();
    Run program = Start(sifterra, {}, server.Port());
    const xcb_window_t window = display.WaitForMapped(QStringLiteral("Sifterra"), 30000);
    Pump(SettleMs);
    const double idleStart = IdleCpuSeconds(program.Pid(), IdleSeconds);
    // At rest: the window and the engine it started after its first paint, no page loaded.
    const double restPss = TreePssMiB(program.Pid());
    const double restPrivate = TreePrivateMiB(program.Pid());

    // A 10-page search, then memory and idle.
    server.ClearRequests();
    // A missing window skips the search. All ten pages must be requested within 180 s.
    if (!window || !SearchInWindow(window) || !WaitForPages(server, Pages, 180000)) {
        std::fprintf(stderr, "bench_desktop: the search did not walk its %d pages (%lld seen)\n",
                     Pages, static_cast<long long>(server.RequestsFor(QStringLiteral("/search")).size()));
        Stop(program);
        return 1;
    }
    // The shares are checked about a second apart, on past the walk's end; the tree's memory is
    // sampled while they are.
    const auto checked = [&server] {
        return server.RequestsFor(QStringLiteral("/share/link")).size();
    };
    QList<double> checkingPss;
    QElapsedTimer checking;
    checking.start();
    // Memory is sampled every 2 s, for up to 600 s, only while some but not all shares have been
    // checked. So the checks must last past the first 2 s for a sample to exist.
    while (checked() < Shares && checking.elapsed() < 600000) {
        Pump(2000);
        if (checked() > 0 && checked() < Shares)
            checkingPss.append(TreePssMiB(program.Pid()));
    }
    // With no sample taken, there is no figure to report, and the run fails just as when checks
    // are missing.
    if (checked() < Shares || checkingPss.isEmpty()) {
        std::fprintf(stderr, "bench_desktop: the shares were not checked (%lld of %d)\n",
                     static_cast<long long>(checked()), Shares);
        Stop(program);
        return 1;
    }
    // The last page is read, the next tick finds the queue empty, the last check is answered.
    Pump(6000 + SettleMs);
    const double pss = TreePssMiB(program.Pid());
    const double searchPrivate = TreePrivateMiB(program.Pid());
    // Idle CPU measured only after memory was read, with the search and checks over.
    const double idleSearch = IdleCpuSeconds(program.Pid(), IdleSeconds);
    Stop(program);

    // Clears the counts so the minimal page's own ten page loads are what WaitForPages sees.
    server.ClearRequests();
    Run page = Start(minimalPage, PageAddresses(), server.Port());
    if (!WaitForPages(server, Pages, 180000)) {
        std::fprintf(stderr, "bench_desktop: the minimal page did not load its pages\n");
        Stop(page);
        return 1;
    }
    // The 2 s plus the settle time let the last pages finish before memory is read.
    Pump(2000 + SettleMs);
    const double floorPss = TreePssMiB(page.Pid());
    const double floorPrivate = TreePrivateMiB(page.Pid());
    const double floorIdleSearch = IdleCpuSeconds(page.Pid(), IdleSeconds);
    Stop(page);

    // Each figure is the median of the seven samples taken in the rounds above.
    const double startFloor = Median(floorMs);
    const double start = Median(programMs);
    std::printf("| Figure | Sifterra | Floor | Ratio |\n|---|---|---|---|\n");
    std::printf("| start-up to window mapped (median of %d) | %.0f ms | %.0f ms (minimal Qt window) | %s |\n",
                StartupRuns, start, startFloor, qPrintable(Ratio(start, startFloor)));
    std::printf("| the same, against a window that shows one line of the program's text in its font | %.0f ms | %.0f ms (minimal Qt window with that line) | %s |\n",
                start, Median(textFloorMs), qPrintable(Ratio(start, Median(textFloorMs))));
    std::printf("| idle CPU over %d s after start | %.2f s | %.2f s (minimal Qt window) | %s |\n",
                IdleSeconds, idleStart, floorIdleStart, qPrintable(Ratio(idleStart, floorIdleStart)));
    std::printf("| idle CPU over %d s after a %d-page search and its checks | %.2f s | %.2f s (minimal engine page, same pages) | %s |\n",
                IdleSeconds, Pages, idleSearch, floorIdleSearch,
                qPrintable(Ratio(idleSearch, floorIdleSearch)));
    std::printf("| PSS of the process tree at rest after start | %.0f MiB | %.0f MiB (minimal Qt window) | %s |\n",
                restPss, floorRestPss, qPrintable(Ratio(restPss, floorRestPss)));
    std::printf("| memory private to the process tree at rest after start | %.0f MiB | %.0f MiB (minimal Qt window) | %s |\n",
                restPrivate, floorRestPrivate, qPrintable(Ratio(restPrivate, floorRestPrivate)));
    // Sorted so that last() is the highest sample and Median works on the same list.
    std::sort(checkingPss.begin(), checkingPss.end());
    // The row reports the highest sample, and its median alongside.
    std::printf("| PSS of the process tree while checking its %d shares (highest of %lld samples; median %.0f MiB) | %.0f MiB | %.0f MiB (minimal engine page, same pages) | %s |\n",
                Shares, static_cast<long long>(checkingPss.size()), Median(checkingPss),
                checkingPss.last(), floorPss, qPrintable(Ratio(checkingPss.last(), floorPss)));
    std::printf("| PSS of the process tree after a %d-page search and its checks | %.0f MiB | %.0f MiB (minimal engine page, same pages) | %s |\n",
                Pages, pss, floorPss, qPrintable(Ratio(pss, floorPss)));
    std::printf("| memory private to the process tree after a %d-page search and its checks | %.0f MiB | %.0f MiB (minimal engine page, same pages) | %s |\n",
                Pages, searchPrivate, floorPrivate, qPrintable(Ratio(searchPrivate, floorPrivate)));
    // The raw start-up samples, in the order they were taken, show the spread behind each median.
    std::printf("\nStart-up samples (ms): Sifterra");
    for (const double ms : programMs)
        std::printf(" %.0f", ms);
    std::printf("; minimal window");
    for (const double ms : floorMs)
        std::printf(" %.0f", ms);
    std::printf("; minimal window with a line of text");
    for (const double ms : textFloorMs)
        std::printf(" %.0f", ms);
    std::printf("\n");
    return 0;
}
