// The whole harvest of one very large first result page, through the program's own window and
// the real engine: 5,003 share links with about 1 KB of title each (one of them 200 KB) and no
// further pages, as a user could meet them. For each search: the page's load in the engine, the
// read of its links (the script in the page and the hand-over of its answer), the harvest (the
// records listed, the total shown), and the whole road from the press of 查询 to the last record
// listed. Run idle, then with both cores of a two-core machine kept busy by two spinning shell
// loops. scripts/bench.sh runs it on Xvfb with the accessibility bridge switched on.
#include "FormAccess.h"
#include "EventLoopWait.h"
#include "LocalHttpServer.h"
#include "Unit1.h"
#include "WebEngineTestMain.h"
#include "browser/DeferredBrowser.h"
#include "browser/WebEngineBrowser.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int Shares = 5003;
constexpr int TitleBytes = 1024;
constexpr int LongTitleBytes = 200 * 1024;
constexpr int LongTitleAt = 2500;
constexpr int Runs = 3;
constexpr int RunTimeoutMs = 120000;
// How long a read of the page may take before the browser gives up on it.
constexpr double GiveUpMs = WebEngineBrowser::LinkReadTimeoutMs;

QByteArray Title(int share, int bytes)
{
    QByteArray title;
    while (title.size() < bytes)
        title += QStringLiteral("高清资料合集 第%1部分 pack ").arg(share).toUtf8();
    return title;
}

// The engine's result list with the shares; a third of the snippets quote a code.
QByteArray BigPage()
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>results</title>"
                      "</head><body><ol id=\"b_results\">\n";
    for (int i = 0; i < Shares; ++i) {
        html += "<li class=\"b_algo\"><h2><a href=\"https://pan.baidu.com/s/1bench" + QByteArray::number(i)
                + "\">" + Title(i, i == LongTitleAt ? LongTitleBytes : TitleBytes) + "</a></h2><p>"
                + QStringLiteral("百度网盘 网盘分享的文件，分享时间 2013-03-25%1")
                      .arg(i % 3 == 0 ? QStringLiteral("，提取码：b%1").arg(i % 1000, 3, 10, QLatin1Char('0'))
                                      : QString())
                      .toUtf8()
                + "</p></li>\n";
    }
    return html + "</ol></body></html>";
}

// The real browser, timing its link reads: from the call to the answer (the script in the page
// and the hand-over), and the caller's work on the answer (the harvest).
class TimedBrowser : public WebEngineBrowser
{
public:
    struct Read
    {
        double roundTripMs = 0;
        double harvestMs = 0;
        qsizetype links = 0;
        bool givenUp = false;
        bool late = false;
    };

    void ReadLinks(LinksCallback callback) override
    {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        WebEngineBrowser::ReadLinks([this, clock, callback = std::move(callback)](const LinkSnapshot &snapshot) {
            Read read;
            read.roundTripMs = clock->nsecsElapsed() / 1e6;
            read.links = snapshot.links.size();
            read.givenUp = snapshot.givenUp;
            read.late = snapshot.late;
            QElapsedTimer work;
            work.start();
            callback(snapshot);
            read.harvestMs = work.nsecsElapsed() / 1e6;
            reads.append(read);
        });
    }

    QList<Read> reads;
};

struct Run
{
    bool listed = false;
    double loadMs = -1;      // from the press to the end of the page's load
    double readMs = -1;      // the read that brought the links: script and hand-over
    double harvestMs = -1;   // that read's harvest
    double listedMs = -1;    // from the press to every record listed
    qsizetype linkReads = 0; // reads that read the page's links, answered or given up
    qsizetype givenUp = 0;
    QString reads;           // each read: its round trip, the links it brought, given up or late
};

Run Search(TForm1 &form, TimedBrowser *browser)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    button->setEnabled(true);
    browser->reads.clear();

    Run run;
    QElapsedTimer clock;
    const QMetaObject::Connection ended = QObject::connect(
        browser, &Browser::DownloadComplete, &form, [&] {
            if (run.loadMs < 0)
                run.loadMs = clock.nsecsElapsed() / 1e6;
        });
    const QMetaObject::Connection parsed = QObject::connect(
        browser, &Browser::DocumentParsed, &form, [&] {
            run.reads += QStringLiteral(" (parsed at %1 ms)").arg(clock.elapsed());
        });
    clock.start();
    button->click();
    run.listed = WaitFor([&] { return titles->count() == Shares; }, RunTimeoutMs);
    if (run.listed)
        run.listedMs = clock.nsecsElapsed() / 1e6;
    // The search ends at its first tick; the next one starts from rest.
    WaitFor([&] { return button->isEnabled(); }, RunTimeoutMs);
    QObject::disconnect(ended);
    QObject::disconnect(parsed);

    for (const TimedBrowser::Read &read : std::as_const(browser->reads)) {
        run.reads += QStringLiteral(" %1 ms/%2%3").arg(read.roundTripMs, 0, 'f', 0).arg(read.links)
                         .arg(read.givenUp ? QStringLiteral(" given up") : read.late ? QStringLiteral(" late") : QString());
        if (read.givenUp) {
            ++run.givenUp;
            ++run.linkReads;
        } else if (read.links > 0) {
            ++run.linkReads;
            if (read.links == Shares && run.readMs < 0) {
                run.readMs = read.roundTripMs;
                run.harvestMs = read.harvestMs;
            }
        }
    }
    return run;
}

double Median(QList<double> values)
{
    values.removeIf([](double value) { return value < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString Ms(double value)
{
    return value < 0 ? QStringLiteral("–") : QStringLiteral("%1 ms").arg(value, 0, 'f', 0);
}

// Prints the condition's row of the table; true when every search listed the whole page.
bool Report(const char *condition, const QList<Run> &runs)
{
    QList<double> load, read, harvest, listed;
    int complete = 0;
    qsizetype reads = 0, givenUp = 0;
    for (const Run &run : runs) {
        load.append(run.loadMs);
        read.append(run.readMs);
        harvest.append(run.harvestMs);
        listed.append(run.listedMs);
        complete += run.listed ? 1 : 0;
        reads += run.linkReads;
        givenUp += run.givenUp;
    }
    for (const Run &run : runs)
        std::fprintf(stderr, "%s: listed %d, load %s, reads:%s\n", condition, run.listed,
                     qPrintable(Ms(run.loadMs)), qPrintable(run.reads));
    std::printf("| %s | %d of %lld | %s | %s | %s | %s | %lld / %lld |\n", condition, complete,
                static_cast<long long>(runs.size()), qPrintable(Ms(Median(load))),
                qPrintable(Ms(Median(read))), qPrintable(Ms(Median(harvest))),
                qPrintable(Ms(Median(listed))), static_cast<long long>(reads),
                static_cast<long long>(givenUp));
    std::fflush(stdout);
    return complete == runs.size();
}

// Two shell loops that keep two cores busy while they live.
class Load
{
public:
    Load()
    {
        for (auto &spinner : m_spinners) {
            spinner = std::make_unique<QProcess>();
            spinner->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            spinner->waitForStarted();
        }
    }
    ~Load()
    {
        for (auto &spinner : m_spinners) {
            spinner->kill();
            spinner->waitForFinished();
        }
    }

private:
    std::unique_ptr<QProcess> m_spinners[2];
};

} // namespace

int main(int argc, char *argv[])
{
    quint16 port = 0;
    const int listener = WebEngineTest::OpenLoopbackListener(&port);
    if (listener < 0) {
        std::perror("cannot listen on 127.0.0.1");
        return 2;
    }
    WebEngineTest::MapSearchHostTo(port);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    LocalHttpServer server(listener);
    LocalHttpServer::Response page;
    page.body = BigPage();
    server.Serve(QStringLiteral("/search"), page);

    // The window and its browser as the program makes them: the engine after the first paint.
    auto *browser = new TimedBrowser;
    auto *deferred = new DeferredBrowser([browser] { return browser; });
    TForm1 form(deferred);
    deferred->CreateAfterFirstPaint(&form);
    form.show();
    Control<QComboBox>(form, "ComboBox_WangSu")->setCurrentIndex(0); // 极快: the end comes soon
    Control<QComboBox>(form, "ComboBox_Search")->lineEdit()->setText(QStringLiteral("大页"));
    WaitFor([&] { return deferred->IsCreated(); }, 60000);

    // One search first, unmeasured: the engine starts its processes.
    Search(form, browser);

    std::printf("A first result page of %d share links, %d bytes, %s\n\n", Shares,
                int(page.body.size()),
                QAccessible::isActive() ? "the accessibility bridge active"
                                        : "the accessibility bridge NOT active");
    std::printf("| Machine | Listed in full | Load | Read (script and hand-over) | Harvest | "
                "Press to all listed | Link reads / given up |\n|---|---|---|---|---|---|---|\n");
    bool met = true;
    QList<Run> idle;
    for (int i = 0; i < Runs; ++i)
        idle.append(Search(form, browser));
    met &= Report("idle", idle);
    QList<Run> loaded;
    {
        const Load load;
        for (int i = 0; i < Runs; ++i)
            loaded.append(Search(form, browser));
    }
    met &= Report("two cores busy", loaded);

    QList<double> reads;
    for (const Run &run : std::as_const(loaded))
        reads.append(run.readMs + std::max(0.0, run.harvestMs));
    const double loadedRead = Median(reads);
    const bool fits = loadedRead >= 0 && loadedRead <= GiveUpMs / 2;
    std::printf("\nRead and harvest with two cores busy: %s, target <= %.0f ms (half the give-up) %s\n",
                qPrintable(Ms(loadedRead)), GiveUpMs / 2, fits ? "met" : "MISSED");
    return met && fits ? 0 : 1;
}
