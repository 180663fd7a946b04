#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "PacingTimer.h"
#include "Unit1.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;

namespace {

// Generous: a loaded machine may take long to start the engine's processes.
constexpr int PageTimeout = 30000;
constexpr int SearchTimeout = 120000;

const QString SearchDone = QStringLiteral("查询完毕...");
const QString QueryPrefix = QStringLiteral("site:pan.baidu.com/ ");

QString Html(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>")
           + body + QStringLiteral("</body></html>");
}

QString ShareLink(const QString &query, const QString &text)
{
    return QStringLiteral("<a href=\"http://pan.baidu.com/share/link?%1\">%2</a>\n").arg(query, text);
}

QString ShareRecord(const QString &query, const QString &text)
{
    return text + QStringLiteral("<|>http://pan.baidu.com/share/link?") + query;
}

QString PageLink(const QString &term, int first, const QString &text)
{
    return QStringLiteral("<a href=\"/search?q=%1&amp;first=%2\">%3</a>\n").arg(term).arg(first).arg(text);
}

// The /search requests in arrival order, each as "q" or "q|first".
QStringList SearchPages(const QList<Request> &requests)
{
    QStringList pages;
    for (const Request &request : requests) {
        if (request.path != QLatin1String("/search"))
            continue;
        QString page = request.QueryValue(QStringLiteral("q"));
        if (request.HasQueryItem(QStringLiteral("first")))
            page += QLatin1Char('|') + request.QueryValue(QStringLiteral("first"));
        pages.append(page);
    }
    return pages;
}

// The real browser, noting when the window sends it somewhere and how its link reads end.
class RecordingBrowser : public WebEngineBrowser
{
public:
    void Navigate(const QString &address) override
    {
        navigations.append(address);
        WebEngineBrowser::Navigate(address);
    }

    void ReadLinks(LinksCallback callback) override
    {
        const int read = readsAsked++;
        WebEngineBrowser::ReadLinks(
            [this, read, callback = std::move(callback)](const LinkSnapshot &snapshot) {
                readsAnswered.append(read);
                callback(snapshot);
            });
    }

    QStringList navigations;
    int readsAsked = 0;
    QList<int> readsAnswered; // the reads answered so far, each by its number, in answer order
};

} // namespace

// Whole searches: the window and the real Qt WebEngine browser walking result pages served on
// 127.0.0.1 in place of the search engine.
class TestWebEngineSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void harvests_every_result_page_data();
    void harvests_every_result_page();
    void second_search_midway_lists_only_its_own_data();
    void second_search_midway_lists_only_its_own();

private:
    // Serves the first search's result pages; returns the records they should give, in order.
    QStringList ServeFirstSearch(int slowPageMs, int extraShares, bool holdThirdPage);
    // Serves a second search's two pages for `term`; returns its records.
    QStringList ServeSecondSearch(const QString &term);
    // Types the term into the search box with key events and clicks the search button.
    void StartSearch(TForm1 &form, const QString &term);
    // Fires the pacing timer's ticks by hand, one for each harvested page, until the search
    // ends; the timer itself is kept from ticking in between.
    void WalkPagesByHand(TForm1 &form);
    // Waits until the page the last navigation asked for was harvested.
    void WaitForHarvest(TForm1 &form);

    LocalHttpServer *m_server = nullptr;
};

void TestWebEngineSearch::initTestCase()
{
    m_server = new LocalHttpServer(WebEngineTest::TakeListener(), this);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
}

void TestWebEngineSearch::init()
{
    m_server->ClearFixtures();
    m_server->ClearRequests();
}

void TestWebEngineSearch::cleanup()
{
    m_server->ClearFixtures();
}

QStringList TestWebEngineSearch::ServeFirstSearch(int slowPageMs, int extraShares,
                                                   bool holdThirdPage)
{
    const QString x = QStringLiteral("x");
    // Any q: the search engine's first page for whatever was asked.
    m_server->ServeHtml(
        QStringLiteral("/search"),
        Html(QStringLiteral("<h2>结果</h2>\n")
             + ShareLink(QStringLiteral("shareid=1&amp;uk=9"), QStringLiteral("资料一"))
             + QStringLiteral("<a href=\"http://www.example.com/unrelated\">无关</a>\n")
             + ShareLink(QStringLiteral("shareid=2&amp;uk=9"), QStringLiteral("资料二"))
             + ShareLink(QStringLiteral("shareid=3&amp;uk=9"), QStringLiteral("Book Three"))
             // The same record once more, in other letter case.
             + ShareLink(QStringLiteral("SHAREID=3&amp;UK=9"), QStringLiteral("BOOK three"))
             + QStringLiteral("<a href=\"http://pan.baidu.com/disk/home\">网盘首页</a>\n")
             + PageLink(x, 11, QStringLiteral("2")) + PageLink(x, 21, QStringLiteral("3"))
             + PageLink(x, 31, QStringLiteral("4"))
             + PageLink(x, 11, QStringLiteral("下一页"))));

    const QList<QPair<QString, QString>> first11{{QStringLiteral("first"), QStringLiteral("11")}};
    m_server->ServeHtml(QStringLiteral("/search"),
                        Html(ShareLink(QStringLiteral("shareid=4"), QStringLiteral("资料四"))
                             // Listed on the first page already.
                             + ShareLink(QStringLiteral("shareid=1&amp;uk=9"), QStringLiteral("资料一"))
                             + PageLink(x, 41, QStringLiteral("5"))
                             + PageLink(x, 11, QStringLiteral("2"))),
                        first11);

    Response third;
    third.body = Html(ShareLink(QStringLiteral("shareid=5"), QStringLiteral("资料五"))
                      + ShareLink(QStringLiteral("shareid=6"), QStringLiteral("资料六"))
                      + PageLink(x, 51, QStringLiteral("6")))
                     .toUtf8();
    third.delayMs = slowPageMs;
    third.held = holdThirdPage;
    m_server->Serve(QStringLiteral("/search"), third, {{QStringLiteral("first"), QStringLiteral("21")}});

    QString fourth = ShareLink(QStringLiteral("shareid=7"), QStringLiteral("资料七"));
    QStringList extraRecords;
    for (int i = 0; i < extraShares; ++i) {
        const QString query = QStringLiteral("shareid=%1").arg(1000 + i);
        const QString text = QStringLiteral("批量 %1").arg(i);
        fourth += QStringLiteral("<a href=\"http://www.example.com/other/%1\">other %1</a>\n").arg(i)
                  + ShareLink(query, text);
        extraRecords.append(ShareRecord(query, text));
    }
    m_server->ServeHtml(QStringLiteral("/search"), Html(fourth),
                        {{QStringLiteral("first"), QStringLiteral("31")}});

    // Pages that only the follow-up pages link to; they must never be asked for.
    for (const int first : {41, 51}) {
        m_server->ServeHtml(QStringLiteral("/search"),
                            Html(ShareLink(QStringLiteral("shareid=99"), QStringLiteral("不该出现"))),
                            {{QStringLiteral("first"), QString::number(first)}});
    }

    return QStringList{ShareRecord(QStringLiteral("shareid=1&uk=9"), QStringLiteral("资料一")),
                       ShareRecord(QStringLiteral("shareid=2&uk=9"), QStringLiteral("资料二")),
                       ShareRecord(QStringLiteral("shareid=3&uk=9"), QStringLiteral("Book Three")),
                       ShareRecord(QStringLiteral("shareid=4"), QStringLiteral("资料四")),
                       ShareRecord(QStringLiteral("shareid=5"), QStringLiteral("资料五")),
                       ShareRecord(QStringLiteral("shareid=6"), QStringLiteral("资料六")),
                       ShareRecord(QStringLiteral("shareid=7"), QStringLiteral("资料七"))}
           + extraRecords;
}

QStringList TestWebEngineSearch::ServeSecondSearch(const QString &term)
{
    const QString q = QueryPrefix + term;
    m_server->ServeHtml(QStringLiteral("/search"),
                        Html(ShareLink(QStringLiteral("shareid=201"), QStringLiteral("第二个一"))
                             + PageLink(term, 11, QStringLiteral("2"))),
                        {{QStringLiteral("q"), q}});
    m_server->ServeHtml(QStringLiteral("/search"),
                        Html(ShareLink(QStringLiteral("shareid=202"), QStringLiteral("第二个二"))),
                        {{QStringLiteral("q"), term}, {QStringLiteral("first"), QStringLiteral("11")}});
    return {ShareRecord(QStringLiteral("shareid=201"), QStringLiteral("第二个一")),
            ShareRecord(QStringLiteral("shareid=202"), QStringLiteral("第二个二"))};
}

void TestWebEngineSearch::StartSearch(TForm1 &form, const QString &term)
{
    QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, term);
    QCOMPARE(edit->text(), term);
    auto *button = Control<QPushButton>(form, "Button_Search1");
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
}

void TestWebEngineSearch::WaitForHarvest(TForm1 &form)
{
    QTRY_VERIFY_WITH_TIMEOUT(form.Timer1()->Enabled() && StatusText(form, 0) == SearchDone,
                             PageTimeout);
}

void TestWebEngineSearch::WalkPagesByHand(TForm1 &form)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    // Four result pages and the tick that finds the queue empty, with room to spare.
    for (int tick = 0; tick < 20 && !button->isEnabled(); ++tick) {
        WaitForHarvest(form);
        if (QTest::currentTestFailed())
            return;
        // Disabled until the next page is harvested, so that its arming shows that page is done.
        form.Timer1()->SetEnabled(false);
        form.Timer1Timer();
    }
    QVERIFY(button->isEnabled());
}

void TestWebEngineSearch::harvests_every_result_page_data()
{
    QTest::addColumn<bool>("realTimer");
    QTest::addColumn<int>("slowPageMs");
    QTest::addColumn<int>("extraShares");

    QTest::newRow("pages paced by the timer at the fastest speed") << true << 0 << 0;
    QTest::newRow("pages fetched tick by tick") << false << 0 << 0;
    QTest::newRow("a result page that is slow to arrive") << false << 1500 << 0;
    QTest::newRow("a result page with many links") << false << 0 << 400;
}

void TestWebEngineSearch::harvests_every_result_page()
{
    QFETCH(bool, realTimer);
    QFETCH(int, slowPageMs);
    QFETCH(int, extraShares);
    const QStringList expected = ServeFirstSearch(slowPageMs, extraShares, false);
    const QString term = QStringLiteral("ebook 2013");

    auto *browser = new RecordingBrowser;
    TForm1 form(browser);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *speed = Control<QComboBox>(form, "ComboBox_WangSu");
    speed->setCurrentText(realTimer ? QStringLiteral("极快") : QStringLiteral("很慢"));

    StartSearch(form, term);
    if (QTest::currentTestFailed())
        return;
    WaitForHarvest(form);
    QCOMPARE(form.Timer1()->Interval(), realTimer ? 2000 : 5000);
    if (realTimer) {
        QTRY_VERIFY_WITH_TIMEOUT(Control<QPushButton>(form, "Button_Search1")->isEnabled(),
                                 SearchTimeout);
    } else {
        WalkPagesByHand(form);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), expected);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(expected.size()));
    QCOMPARE(StatusText(form, 0), SearchDone);
    QCOMPARE(Control<QListWidget>(form, "ListBox_Link")->count(), 0);
    QVERIFY(!form.Timer1()->Enabled());
    QCOMPARE(SearchPages(m_server->Requests()),
             (QStringList{QueryPrefix + term, QStringLiteral("x|11"), QStringLiteral("x|21"),
                          QStringLiteral("x|31")}));
    QCOMPARE(browser->navigations.size(), 5);
    QCOMPARE(browser->navigations.last(), QStringLiteral("about:blank"));

    if (realTimer) {
        // The timer keeps its own schedule from the moment it was armed, after the first page:
        // the k-th page after it cannot be asked for sooner than k intervals later. (A late
        // tick is followed by one on schedule, so single gaps may be shorter.)
        const QList<Request> pages = m_server->RequestsFor(QStringLiteral("/search"));
        for (qsizetype k = 1; k < pages.size(); ++k) {
            const qint64 since = pages.at(k).arrivedMs - pages.first().arrivedMs;
            QVERIFY2(since >= k * 2000 - 100,
                     qPrintable(QStringLiteral("page %1 came %2 ms after the first").arg(k).arg(since)));
        }
        QVERIFY(pages.at(1).arrivedMs - pages.at(0).arrivedMs >= 1900);
    }
}

void TestWebEngineSearch::second_search_midway_lists_only_its_own_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("while a page of the first search is still loading") << true;
    QTest::newRow("as a page of the first search has loaded, before it is read") << false;
}

void TestWebEngineSearch::second_search_midway_lists_only_its_own()
{
    QFETCH(bool, duringLoad);
    ServeFirstSearch(0, 0, duringLoad);
    const QString second = QStringLiteral("second");
    const QStringList expected = ServeSecondSearch(second);

    auto *browser = new RecordingBrowser;
    TForm1 form(browser);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Control<QComboBox>(form, "ComboBox_WangSu")->setCurrentText(QStringLiteral("很慢"));

    StartSearch(form, QStringLiteral("first"));
    if (QTest::currentTestFailed())
        return;
    WaitForHarvest(form);
    form.Timer1()->SetEnabled(false);
    qsizetype secondStartsAt = -1; // index of the first request of the second search
    int lateRead = -1;                // the first search's read that the second one overtook
    qsizetype answeredBeforeSecond = 0;

    if (duringLoad) {
        form.Timer1Timer(); // page 11
        WaitForHarvest(form);
        form.Timer1()->SetEnabled(false);
        form.Timer1Timer(); // page 21, which the server holds
        QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), 1, PageTimeout);
        QVERIFY(browser->Busy());
        secondStartsAt = m_server->Requests().size();
        StartSearch(form, second);
        m_server->Release();
    } else {
        // Right after the window asked for page 11's links, before they come.
        bool started = false;
        connect(browser, &Browser::DownloadComplete, this, [&] {
            if (started)
                return;
            started = true;
            lateRead = browser->readsAsked - 1;
            answeredBeforeSecond = browser->readsAnswered.size();
            secondStartsAt = m_server->Requests().size();
            StartSearch(form, second);
        });
        form.Timer1Timer(); // page 11
        QTRY_VERIFY_WITH_TIMEOUT(started, PageTimeout);
    }

    WalkPagesByHand(form);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), expected);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[2个资源]"));
    QCOMPARE(StatusText(form, 0), SearchDone);
    QCOMPARE(SearchPages(m_server->Requests().mid(secondStartsAt)),
             (QStringList{QueryPrefix + second, second + QStringLiteral("|11")}));
    if (lateRead >= 0) {
        // The first search's read did come, after the second search began, and was dropped.
        QVERIFY2(browser->readsAnswered.indexOf(lateRead) >= answeredBeforeSecond,
                 "the first search's link read was never answered: nothing was left to drop");
    }
}

SIFTERRA_WEBENGINE_TEST_MAIN(TestWebEngineSearch)
#include "tst_webengine_search.moc"
