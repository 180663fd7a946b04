#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "PacingTimer.h"
#include "RecordMenu.h"
#include "ShareStatus.h"
#include "Unit1.h"
#include "UrlCatcher.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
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

// The engine's click wrapper around a target given in base64url.
QString Wrapped(const char *encodedTarget)
{
    return QStringLiteral("https://www.bing.com/ck/a?!&amp;&amp;p=0c7e5f1a9b&amp;ptn=3&amp;ver=2"
                          "&amp;hsh=4&amp;fclid=1f2e3d4c&amp;u=a1%1&amp;ntb=1")
        .arg(QLatin1String(encodedTarget));
}

// One result as today's result pages give it: a link with the site's name and a breadcrumb of
// its address, then the title link in the result's heading, both to the same address.
QString Result(const QString &href, const QString &title,
              const QString &snippet = QStringLiteral("网盘分享的文件"))
{
    return QStringLiteral("<li class=\"b_algo\"><div class=\"b_tpcn\"><a class=\"tilk\" href=\"%1\">"
                          "<div class=\"tptt\">百度网盘</div><div class=\"b_attribution\">"
                          "<cite>https://pan.baidu.com &#8250; s</cite></div></a></div>\n"
                          "<h2><a href=\"%1\">%2</a></h2>\n"
                          "<p class=\"b_lineclamp2\">%3</p></li>\n")
        .arg(href, title, snippet);
}

QString ResultPage(const QString &results, const QString &after = QString())
{
    return Html(QStringLiteral("<div id=\"b_content\"><ol id=\"b_results\">") + results
                + QStringLiteral("</ol></div>") + after);
}

// The records listed, each with the address its item keeps.
QStringList RecordsWithAddresses(const QListWidget *list)
{
    QStringList records;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        records.append(item->text() + QStringLiteral(" @ ") + item->data(Qt::UserRole).toString());
    }
    return records;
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
    void lists_the_shares_of_todays_result_pages_data();
    void lists_the_shares_of_todays_result_pages();
    void follows_only_the_engines_own_page_links();
    void a_page_not_left_keeps_running_its_script();
    void tells_what_each_result_says_of_its_share();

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
    // Runs a whole search for the term with the pages served now, walking its pages by hand.
    void RunSearch(TForm1 &form, const QString &term);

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

void TestWebEngineSearch::RunSearch(TForm1 &form, const QString &term)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The slowest speed: the timer stays out of the way of the ticks given by hand.
    Control<QComboBox>(form, "ComboBox_WangSu")->setCurrentText(QStringLiteral("很慢"));
    StartSearch(form, term);
    if (QTest::currentTestFailed())
        return;
    WalkPagesByHand(form);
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

void TestWebEngineSearch::lists_the_shares_of_todays_result_pages_data()
{
    QTest::addColumn<QString>("page");
    // Each record as listed, then " @ " and the address its item keeps.
    QTest::addColumn<QStringList>("records");

    const QString a = QStringLiteral("https://pan.baidu.com/s/1AbCdEf?pwd=x7k2");
    const QString b = QStringLiteral("http://pan.baidu.com/share/link?shareid=77&uk=5");
    const auto record = [](const QString &text, const QString &address) {
        return text + QStringLiteral("<|>") + address + QStringLiteral(" @ ") + address;
    };

    QTest::newRow("wrapped links, two to each result")
        << ResultPage(Result(Wrapped("aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFiQ2RFZj9wd2Q9eDdrMg"),
                             QStringLiteral("高等数学 第七版 PDF"))
                      + Result(Wrapped("aHR0cDovL3Bhbi5iYWlkdS5jb20vc2hhcmUvbGluaz9zaGFyZWlkPTc3JnVrPTU"),
                               QStringLiteral("线性代数 <strong>习题</strong> 解答")))
        << QStringList{record(QStringLiteral("高等数学 第七版 PDF"), a),
                       record(QStringLiteral("线性代数 习题 解答"), b)};
    QTest::newRow("short-form share addresses and the older forms")
        << ResultPage(Result(QStringLiteral("https://pan.baidu.com/s/1q2W3e4R"), QStringLiteral("短链接"))
                      + Result(QStringLiteral("https://pan.baidu.com/s/1zXcV?pwd=ab12"), QStringLiteral("带提取码"))
                      + Result(QStringLiteral("https://pan.baidu.com/share/init?surl=Kj8h"), QStringLiteral("初始化"))
                      + Result(QStringLiteral("https://pan.baidu.com/disk/home"), QStringLiteral("网盘首页")))
        << QStringList{record(QStringLiteral("短链接"), QStringLiteral("https://pan.baidu.com/s/1q2W3e4R")),
                       record(QStringLiteral("带提取码"), QStringLiteral("https://pan.baidu.com/s/1zXcV?pwd=ab12")),
                       record(QStringLiteral("初始化"), QStringLiteral("https://pan.baidu.com/share/init?surl=Kj8h"))};
    // The page also lists how it saw itself, as one more share.
    QTest::newRow("a page hiding its results when it is seen")
        << ResultPage(Result(a, QStringLiteral("藏起来的标题")),
                      QStringLiteral("<script>"
                                     "const seen = document.createElement('a');"
                                     "seen.href = 'https://pan.baidu.com/s/1seen';"
                                     "seen.textContent = 'page was ' + document.visibilityState;"
                                     "document.body.appendChild(seen);"
                                     "if (document.visibilityState === 'visible')"
                                     "  document.getElementById('b_content').style.visibility = 'hidden';"
                                     "</script>"))
        << QStringList{record(QStringLiteral("藏起来的标题"), a),
                       record(QStringLiteral("page was hidden"), QStringLiteral("https://pan.baidu.com/s/1seen"))};
    QTest::newRow("a page hiding its results whatever it is")
        << ResultPage(Result(a, QStringLiteral("\n   资料   合集\n  ")),
                      QStringLiteral("<script>document.getElementById('b_content').style.visibility"
                                     " = 'hidden';</script>"))
        << QStringList{record(QStringLiteral("资料 合集"), a)};
    QTest::newRow("hostile record addresses")
        << ResultPage(QStringLiteral("<li><h2><a href=\"javascript:void(0)//pan.baidu.com/share/&lt;|&gt;http://evil.example/js\">诱饵</a></h2></li>"
                                     "<li><h2><a href=\"baiduyun://pan.baidu.com/s/1x\">自定义</a></h2></li>")
                      + Result(Wrapped("amF2YXNjcmlwdDphbGVydCgxKS8vcGFuLmJhaWR1LmNvbS9zLzF4"), QStringLiteral("包装的脚本"))
                      + Result(a, QStringLiteral("真的")))
        << QStringList{record(QStringLiteral("真的"), a)};
}

void TestWebEngineSearch::lists_the_shares_of_todays_result_pages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, records);
    m_server->ServeHtml(QStringLiteral("/search"), page);

    TForm1 form(new RecordingBrowser);
    RunSearch(form, QStringLiteral("today"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(RecordsWithAddresses(Control<QListWidget>(form, "ListBox_Title")), records);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(records.size()));
}

// A page link the browser would refuse comes first, and results on other hosts carry the
// page-link marker: the search walks the engine's own pages and ends.
void TestWebEngineSearch::follows_only_the_engines_own_page_links()
{
    const QString forum = m_server->Url(QStringLiteral("/viewthread?tid=9&amp;first=2"));
    const QString forumShare = m_server->Url(QStringLiteral("/pan.baidu.com/s/1forum?tid=9&amp;first=3"));
    m_server->ServeHtml(
        QStringLiteral("/search"),
        ResultPage(Result(QStringLiteral("https://pan.baidu.com/s/1one"), QStringLiteral("一"))
                       + Result(forum, QStringLiteral("论坛帖子"))
                       + Result(forumShare, QStringLiteral("论坛里的分享")),
                   QStringLiteral("<a href=\"http://a%20b.bing.com/search?q=x&amp;first=11\">2</a>")
                       + PageLink(QStringLiteral("x"), 21, QStringLiteral("3"))
                       + PageLink(QStringLiteral("x"), 31, QStringLiteral("4"))));
    m_server->ServeHtml(QStringLiteral("/search"),
                        ResultPage(Result(QStringLiteral("https://pan.baidu.com/s/1two"), QStringLiteral("二"))),
                        {{QStringLiteral("first"), QStringLiteral("21")}});
    m_server->ServeHtml(QStringLiteral("/search"),
                        ResultPage(Result(QStringLiteral("https://pan.baidu.com/s/1three"), QStringLiteral("三"))),
                        {{QStringLiteral("first"), QStringLiteral("31")}});
    m_server->ServeHtml(QStringLiteral("/viewthread"),
                        Html(ShareLink(QStringLiteral("shareid=666"), QStringLiteral("陌生页面"))));
    m_server->ServeHtml(QStringLiteral("/pan.baidu.com/s/1forum"),
                        Html(ShareLink(QStringLiteral("shareid=667"), QStringLiteral("陌生页面"))));

    auto *browser = new RecordingBrowser;
    TForm1 form(browser);
    RunSearch(form, QStringLiteral("walk"));
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(SearchPages(m_server->Requests()),
             (QStringList{QueryPrefix + QStringLiteral("walk"), QStringLiteral("x|21"),
                          QStringLiteral("x|31")}));
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/viewthread")).size(), 0);
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/pan.baidu.com/s/1forum")).size(), 0);
    QCOMPARE(browser->navigations.size(), 4);
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             (QStringList{QStringLiteral("一<|>https://pan.baidu.com/s/1one"),
                          QStringLiteral("论坛里的分享<|>") + m_server->Url(QStringLiteral("/pan.baidu.com/s/1forum?tid=9&first=3")),
                          QStringLiteral("二<|>https://pan.baidu.com/s/1two"),
                          QStringLiteral("三<|>https://pan.baidu.com/s/1three")}));
    QCOMPARE(Control<QListWidget>(form, "ListBox_Link")->count(), 0);
    QCOMPARE(StatusText(form, 0), SearchDone);
}

// A first result page whose script tries, a step at a time, to take the browser elsewhere, to
// print and to have the desktop open a link, and notes each step with the server. None of it
// leaves the page: while the program stays on it, its script runs to its last step, the browser
// goes nowhere else, nothing reaches the desktop, and the page's share is listed.
void TestWebEngineSearch::a_page_not_left_keeps_running_its_script()
{
    const QString script = QStringLiteral(R"JS(
<script>
const steps = [
    function () { location.href = 'file:///etc/passwd'; },
    function () { location.href = 'smb://evil.example/share'; },
    function () { location.href = 'tencent://message/?uin=1'; },
    function () { location.href = 'thunder://QUFodHRwOi8vZXZpbC5leGFtcGxlL1pa'; },
    function () { location.href = 'mailto:someone@evil.example'; },
    function () { location.href = 'data:text/html,<p>elsewhere</p>'; },
    function () { location.href = 'javascript:void(0)'; },
    function () { window.print(); },
    function () {
        const link = document.createElement('a');
        link.href = 'smb://evil.example/click';
        document.body.appendChild(link);
        link.click();
    },
    function () {}
];
let step = 0;
function next() {
    if (step >= steps.length)
        return;
    const n = ++step;
    fetch('/step?n=' + n).catch(function () {});
    try {
        steps[n - 1]();
    } catch (e) {
    }
    setTimeout(next, 250);
}
setTimeout(next, 250);
</script>
)JS");
    m_server->ServeHtml(QStringLiteral("/search"),
                        ResultPage(Result(QStringLiteral("https://pan.baidu.com/s/1kept"), QStringLiteral("留下")),
                                   script));
    m_server->ServeHtml(QStringLiteral("/step"), QStringLiteral("ok"));
    UrlCatcher desktop;

    auto *browser = new RecordingBrowser;
    TForm1 form(browser);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The search would end at its first tick and leave the page for the blank one: here the
    // program stays on the page.
    disconnect(form.Timer1(), &PacingTimer::Tick, &form, nullptr);
    StartSearch(form, QStringLiteral("hostile"));
    WaitForHarvest(form);

    // The engine runs a hidden page's timers about once a second.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsFor(QStringLiteral("/step")).size(), 10, SearchTimeout);
    QStringList steps;
    for (const Request &request : m_server->RequestsFor(QStringLiteral("/step")))
        steps.append(request.QueryValue(QStringLiteral("n")));
    QCOMPARE(steps, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs,
                                 u"8"_qs, u"9"_qs, u"10"_qs}));
    QCOMPARE(browser->navigations.size(), 1);
    QCOMPARE(SearchPages(m_server->Requests()), QStringList{QueryPrefix + QStringLiteral("hostile")});
    for (const Request &request : m_server->Requests())
        QVERIFY2(request.path == u"/search"_qs || request.path == u"/step"_qs
                     || request.path == u"/favicon.ico"_qs,
                 request.target.constData());
    QVERIFY(desktop.opened.isEmpty());
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             QStringList{QStringLiteral("留下<|>https://pan.baidu.com/s/1kept")});
}

// Results of every kind, as today's result pages give them: each record is listed as before,
// and tells what its own result says of its share; it opens, and copies, with its code.
void TestWebEngineSearch::tells_what_each_result_says_of_its_share()
{
    const QString live = QStringLiteral("https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQr-St_u");
    const QString asks = QStringLiteral("https://pan.baidu.com/s/1pJ6xlXp");
    const QString quoted = QStringLiteral("https://pan.baidu.com/s/1QqWwEeRrTtYyUuIiOoPp_a");
    const QString inAddress = QStringLiteral("https://pan.baidu.com/s/1zXcV?pwd=ab12");
    const QString wrapped = QStringLiteral("https://pan.baidu.com/s/1AbCdEf?pwd=x7k2");
    const QString dead = QStringLiteral("https://pan.baidu.com/share/init?surl=Kj8hTt");
    const QString cancelled = QStringLiteral("http://pan.baidu.com/share/link?shareid=77&uk=5");
    const QString twoCodes = QStringLiteral("https://pan.baidu.com/s/1twoCodesTwoCodesTwo-_x");
    const QString yun = QStringLiteral("https://yun.baidu.com/s/1yun?from=pan.baidu.com/s/");
    const QString neighbour = QStringLiteral("https://pan.baidu.com/s/1neighbourNeighbourNe_y");
    // Not on the netdisk's hosts: its result's words are no word on a netdisk share, and it
    // opens as it was found.
    const QString elsewhere = m_server->Url(QStringLiteral("/pan.baidu.com/s/1mirror"));
    const QString liveTitle = QStringLiteral("高等数学.pdf_免费高速下载|百度网盘-分享无限制");
    m_server->ServeHtml(
        QStringLiteral("/search"),
        ResultPage(Result(live, liveTitle, QStringLiteral("网盘分享的文件 分享者：某人 已失效"))
                   + Result(asks, QStringLiteral("百度网盘 请输入提取码"),
                            QStringLiteral("百度网盘为您提供文件的网络备份、同步和分享服务"))
                   + Result(quoted, QStringLiteral("线性代数 <strong>习题</strong> 解答"),
                            QStringLiteral("链接: %1?pwd=xip6 提取码: xip6 复制这段内容后打开百度网盘手机"
                                           "App，操作更方便哦").arg(quoted))
                   // The next result says nothing of a code: the one above is not its own.
                   + Result(neighbour, QStringLiteral("网盘资源"))
                   + Result(inAddress, QStringLiteral("带码的链接"))
                   + Result(Wrapped("aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFiQ2RFZj9wd2Q9eDdrMg"),
                            QStringLiteral("包装的链接"))
                   + Result(dead, QStringLiteral("百度网盘-链接不存在"))
                   + Result(cancelled, QStringLiteral("资料合集"),
                            QStringLiteral("啊哦，分享的文件已经被取消了"))
                   + Result(twoCodes, QStringLiteral("百度网盘 请输入提取码"),
                            QStringLiteral("提取码：ab12 备用 提取码：cd34"))
                   + Result(yun, QStringLiteral("云盘的码"), QStringLiteral("pwd=zz99"))
                   + Result(elsewhere, QStringLiteral("镜像"), QStringLiteral("提取码：mm42"))));

    UrlCatcher desktop;
    TForm1 form(new RecordingBrowser);
    RunSearch(form, QStringLiteral("kinds"));
    if (QTest::currentTestFailed())
        return;
    auto *list = Control<QListWidget>(form, "ListBox_Title");

    struct Expected
    {
        QString text;
        QString description;
        QString opens;
    };
    const QList<Expected> expected{
        {liveTitle + QStringLiteral("<|>") + live, QStringLiteral("可打开"), live},
        {QStringLiteral("百度网盘 请输入提取码<|>") + asks, QStringLiteral("需提取码"), asks},
        {QStringLiteral("线性代数 习题 解答<|>") + quoted, QStringLiteral("有提取码 xip6"),
         quoted + QStringLiteral("?pwd=xip6")},
        {QStringLiteral("网盘资源<|>") + neighbour, QStringLiteral("未知"), neighbour},
        {QStringLiteral("带码的链接<|>") + inAddress, QStringLiteral("有提取码 ab12"), inAddress},
        {QStringLiteral("包装的链接<|>") + wrapped, QStringLiteral("有提取码 x7k2"), wrapped},
        {QStringLiteral("百度网盘-链接不存在<|>") + dead, QStringLiteral("已失效"), dead},
        {QStringLiteral("资料合集<|>") + cancelled, QStringLiteral("已失效"), cancelled},
        {QStringLiteral("百度网盘 请输入提取码<|>") + twoCodes, QStringLiteral("需提取码"), twoCodes},
        {QStringLiteral("云盘的码<|>") + yun, QStringLiteral("有提取码 zz99"),
         QStringLiteral("https://yun.baidu.com/s/1yun?from=pan.baidu.com/s/&pwd=zz99")},
        {QStringLiteral("镜像<|>") + elsewhere, QStringLiteral("未知"), elsewhere},
    };
    QStringList texts;
    for (const Expected &record : expected)
        texts.append(record.text);
    QCOMPARE(Items(list), texts);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[11个资源]"));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    QStringList names;
    QStringList descriptions;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface *item = accessible->child(i);
        if (item && item->role() == QAccessible::ListItem) {
            names.append(item->text(QAccessible::Name));
            descriptions.append(item->text(QAccessible::Description));
        }
    }
    QCOMPARE(names, texts);
    for (qsizetype row = 0; row < expected.size(); ++row) {
        const Expected &record = expected.at(row);
        QCOMPARE(descriptions.at(row), record.description);
        const QString tip = list->item(int(row))->data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(record.description.section(u' ', 0, 0)), qPrintable(tip));
        QVERIFY2(tip.endsWith(QStringLiteral("双击打开：") + record.opens), qPrintable(tip));
    }

    // Double-clicks open the code-filled address where a code is known, else the address.
    for (const int row : {2, 1, 5, 10}) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(desktop.opened,
             (QList<QUrl>{QUrl(expected.at(2).opens), QUrl(asks), QUrl(wrapped), QUrl(elsewhere)}));

    // Copies: the selected record as it opens, and every record that is not dead.
    list->setFocus();
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), expected.at(2).opens);
    auto *menu = list->findChild<RecordMenu *>();
    QVERIFY(menu);
    menu->CopyAllAction()->trigger();
    QStringList lines;
    for (const Expected &record : expected) {
        if (record.description != QStringLiteral("已失效"))
            lines.append(record.text.section(QStringLiteral("<|>"), 0, 0) + u' ' + record.opens);
    }
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), lines.join(u'\n'));

    // Hiding dead records leaves them listed and counted.
    menu->HideGoneAction()->trigger();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->isRowHidden(row))
            shown.append(list->item(row)->text());
    }
    QCOMPARE(shown.size(), 9);
    QVERIFY(!shown.contains(expected.at(6).text));
    QVERIFY(!shown.contains(expected.at(7).text));
    QCOMPARE(Items(list), texts);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[11个资源]"));
}

SIFTERRA_WEBENGINE_TEST_MAIN(TestWebEngineSearch)
#include "tst_webengine_search.moc"
