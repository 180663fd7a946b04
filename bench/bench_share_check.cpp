// One share check through the real browser against share pages served on 127.0.0.1: the time
// from asking to the answer, and the CPU time the whole process tree spends on it. The first
// check, which makes the check page, is shown on its own.
#include "LocalHttpServer.h"
#include "ProcessTree.h"
#include "ShareCheck.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int Checks = 30;

template <typename Done>
bool WaitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The proportional set size of this process's tree in MiB, and how many processes it has.
QPair<double, qsizetype> TreePss()
{
    return {TreePssMiB(int(getpid())), ProcessTree(int(getpid())).size()};
}

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Outside an event loop's exec() nothing deletes objects let go of with deleteLater().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString SharePage(int i)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>资料%1.zip"
                          "_免费高速下载|百度网盘-分享无限制</title><link rel=\"stylesheet\" href=\"/s.css\">"
                          "<script src=\"/app.js\"></script></head><body><h1>资料%1.zip</h1>"
                          "<img src=\"/cover.png\"><p>%2</p></body></html>")
        .arg(i)
        .arg(QString(2000, QLatin1Char('x')));
}

} // namespace

int main(int argc, char *argv[])
{
    quint16 port = 0;
    const int listener = WebEngineTest::OpenLoopbackListener(&port);
    if (listener < 0)
        return 2;
    WebEngineTest::MapSearchHostTo(port);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    LocalHttpServer server(listener);
    for (int i = 0; i <= Checks; ++i)
        server.ServeHtml(QStringLiteral("/s/1share%1").arg(i), SharePage(i));

    WebEngineBrowser browser;
    // The search's own page first, as in the program, and the tree's memory with it alone.
    server.ServeHtml(QStringLiteral("/search"), QStringLiteral("<!DOCTYPE html><title>r</title><a href=\"http://pan.baidu.com/s/1x\">x</a>"));
    bool loaded = false;
    QObject::connect(&browser, &Browser::DownloadComplete, [&] { loaded = true; });
    browser.Navigate(QStringLiteral("http://www.bing.com/search?q=x"));
    if (!WaitFor([&] { return loaded; }, 60000))
        return 2;
    Pump(3000);
    const auto before = TreePss();
    QPair<double, qsizetype> during;

    QList<double> samples;
    double firstMs = 0;
    const double cpuBefore = TreeCpuSeconds(int(getpid()));
    double cpuAfterFirst = 0;
    for (int i = 0; i <= Checks; ++i) {
        bool answered = false;
        bool open = false;
        QElapsedTimer clock;
        clock.start();
        browser.CheckShare(QStringLiteral("http://pan.baidu.com/s/1share%1").arg(i),
                           [&](const ShareVisit &visit) {
                               answered = true;
                               open = ClassifyShareVisit(visit).status == ShareStatus::Open;
                           });
        if (!WaitFor([&] { return answered; }, 60000) || !open) {
            std::fprintf(stderr, "check %d failed\n", i);
            return 2;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (i == 0) {
            firstMs = ms;
            cpuAfterFirst = TreeCpuSeconds(int(getpid()));
        } else {
            samples.append(ms);
        }
        if (i == Checks / 2)
            during = TreePss();
    }
    const double cpuPerCheck = (TreeCpuSeconds(int(getpid())) - cpuAfterFirst) / Checks;
    const double cpuFirst = cpuAfterFirst - cpuBefore;
    browser.DropShareChecks();
    Pump(5000);
    const auto after = TreePss();
    std::sort(samples.begin(), samples.end());
    std::printf("share check, local server: first (makes the page) %.0f ms, then median %.1f ms "
                "(min %.1f, max %.1f, n=%d); CPU of the process tree: first %.2f s, then %.3f s a "
                "check\n",
                firstMs, samples.at(samples.size() / 2), samples.first(), samples.last(), Checks,
                cpuFirst, cpuPerCheck);
    std::printf("tree PSS with the search page alone %.0f MiB (%lld processes), while checking %.0f MiB "
                "(%lld), 5 s after the checks %.0f MiB (%lld)\n",
                before.first, static_cast<long long>(before.second), during.first,
                static_cast<long long>(during.second), after.first, static_cast<long long>(after.second));
    return 0;
}
