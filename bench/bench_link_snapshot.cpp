// How long the real browser takes to read the links of a loaded 10,000-link page in one
// script round trip (the snapshot that each harvesting pass works on).
#include "BenchReport.h"
#include "EventLoopWait.h"
#include "LocalHttpServer.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int Links = 10000;
constexpr int Runs = 15;
constexpr double TargetMs = 150.0;

QByteArray LargePage()
{
    QByteArray html = "<!doctype html><meta charset=utf-8><title>results</title><body>";
    for (int i = 0; i < Links; ++i)
        html += "<p><a href=\"http://pan.baidu.com/share/link?shareid=" + QByteArray::number(i)
            + "\">share " + QByteArray::number(i) + "</a></p>";
    return html;
}

} // namespace

int main(int argc, char *argv[])
{
    // The browser only visits the engine's hosts: the engine's host is sent to the local server.
    quint16 port = 0;
    const int listener = WebEngineTest::OpenLoopbackListener(&port);
    if (listener < 0)
        return 2;
    WebEngineTest::MapSearchHostTo(port);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    LocalHttpServer server(listener);
    LocalHttpServer::Response page;
    page.body = LargePage();
    server.Serve(QStringLiteral("/results"), page);

    WebEngineBrowser browser;
    bool loaded = false;
    QObject::connect(&browser, &Browser::DownloadComplete, [&] { loaded = true; });
    browser.Navigate(QStringLiteral("http://www.bing.com/results"));
    if (!WaitFor([&] { return loaded; }, 60000)) {
        std::fprintf(stderr, "the page did not load\n");
        return 2;
    }

    QList<double> samples;
    for (int run = 0; run < Runs; ++run) {
        qsizetype count = -1;
        QElapsedTimer timer;
        timer.start();
        browser.ReadLinks([&](const LinkSnapshot &snapshot) { count = snapshot.links.size(); });
        if (!WaitFor([&] { return count >= 0; }, 60000) || count != Links) {
            std::fprintf(stderr, "snapshot failed (%lld links)\n", static_cast<long long>(count));
            return 2;
        }
        samples.append(timer.nsecsElapsed() / 1e6);
    }
    return Report("snapshot of a 10,000-link page (real engine)", samples, TargetMs) ? 0 : 1;
}
