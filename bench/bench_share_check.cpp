// One share check through the real browser against share pages served on 127.0.0.1: the time
// from asking to the answer, and the CPU time the whole process tree spends on it. The first
// check, which makes the check page, is shown on its own.
#include "LocalHttpServer.h"
#include "ProcessTree.h"
#include "ShareCheck.h"
#include "ShareDetails.h"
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

// Checks after the first; the first argument may ask for more, for steadier figures.
int Checks = 30;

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

// What a live share page carries of what it holds: a data script listing its files (twelve,
// unless asked otherwise), each with the dozen fields the netdisk gives an entry.
QString DataScript(int i, int files = 12)
{
    QStringList entries;
    for (int n = 0; n < files; ++n) {
        entries.append(QStringLiteral(
            R"({"fs_id":%4,"server_filename":"资料%1 第%2集.mp4","isdir":0,"size":%3,"category":1,)"
            R"("server_mtime":1435490000,"server_ctime":1435480000,"local_mtime":1435470000,)"
            R"("path":"\/资料%1\/第%2集.mp4","md5":"0123456789abcdef0123456789abcdef",)"
            R"("thumbs":{"url1":"https:\/\/thumb.example\/%1\/%2\/1.jpg","url2":"https:\/\/thumb.example\/%1\/%2\/2.jpg"}})")
                           .arg(i)
                           .arg(n)
                           .arg(250000000 + n)
                           .arg(1000000 * i + n + 1));
    }
    return QStringLiteral("locals.mset({\"errno\":0,\"ctime\":1435492800,\"expiredType\":0,"
                          "\"linkusername\":\"偶尔**帖子\",\"file_list\":[%1]});\nlocals.set('pageType','share');")
        .arg(entries.join(QLatin1Char(',')));
}

QString SharePage(int i)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>资料%1.zip"
                          "_免费高速下载|百度网盘-分享无限制</title><link rel=\"stylesheet\" href=\"/s.css\">"
                          "<script src=\"/app.js\"></script></head><body><h1>资料%1.zip</h1>"
                          "<img src=\"/cover.png\"><p>%2</p><p>失效时间：永久有效</p><script>%3</script></body></html>")
        .arg(i)
        .arg(QString(2000, QLatin1Char('x')), DataScript(i));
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
    if (argc > 1)
        Checks = qMax(2, QString::fromLocal8Bit(argv[1]).toInt());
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
    int details = 0;
    qint64 readingNs = 0;
    for (int i = 0; i <= Checks; ++i) {
        bool answered = false;
        bool open = false;
        QElapsedTimer clock;
        clock.start();
        browser.CheckShare(QStringLiteral("http://pan.baidu.com/s/1share%1").arg(i),
                           [&](const ShareVisit &visit) {
                               answered = true;
                               open = ClassifyShareVisit(visit).status == ShareStatus::Open;
                               // As the checker does with a live share's page.
                               QElapsedTimer reading;
                               reading.start();
                               details += ReadShareDetails(visit.dataScripts, visit.text).has_value();
                               readingNs += reading.nsecsElapsed();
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
    std::printf("details read from %d of %d live share pages (%lld characters of data each), "
                "%.0f µs a page to parse them\n",
                details, Checks + 1, static_cast<long long>(DataScript(0).size()),
                double(readingNs) / 1000 / (Checks + 1));
    // The most a page can make the program parse: data up to the read limit.
    const qsizetype entrySize = DataScript(1, 2).size() - DataScript(1, 1).size();
    const QString largest = DataScript(1, int(ShareDataLimits::ScriptText * 95 / 100 / entrySize));
    QElapsedTimer parsing;
    parsing.start();
    const std::optional<ShareDetails> most = ReadShareDetails({largest});
    std::printf("parsing data at the read limit (%lld characters, %lld entries): %.1f ms\n",
                static_cast<long long>(largest.size()),
                static_cast<long long>(most ? most->entryCount : 0), double(parsing.nsecsElapsed()) / 1e6);
    std::printf("tree PSS with the search page alone %.0f MiB (%lld processes), while checking %.0f MiB "
                "(%lld), 5 s after the checks %.0f MiB (%lld)\n",
                before.first, static_cast<long long>(before.second), during.first,
                static_cast<long long>(during.second), after.first, static_cast<long long>(after.second));
    return 0;
}
