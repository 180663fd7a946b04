#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "PacingTimer.h"
#include "Unit1.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;

namespace {

// Generous: a loaded machine may take long to start the engine's processes, and some of these
// pages hold the search for a while by design.
constexpr int SearchTimeout = 120000;

const QString QueryPrefix = QStringLiteral("site:pan.baidu.com/ ");

QString Html(const QString &head, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">") + head
           + QStringLiteral("</head><body>") + body + QStringLiteral("</body></html>");
}

QString ShareLink(int id, const QString &text)
{
    return QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=%1\">%2</a>\n").arg(id).arg(text);
}

QString ShareRecord(int id, const QString &text)
{
    return text + QStringLiteral("<|>http://pan.baidu.com/share/link?shareid=%1").arg(id);
}

// A link to the second result page, which the search visits on its first tick.
const QString SecondPageLink = QStringLiteral("<a href=\"/search?q=x&amp;first=11\">2</a>\n");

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

} // namespace

// Result pages that misbehave as pages in the wild do: each search still lists what the pages
// hold and ends, with the search button enabled again.
class TestWebEngineSearchEnds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void page_that_goes_blank_data();
    void page_that_goes_blank();
    void page_that_reloads_itself_without_pause();
    void page_with_a_frame_that_never_answers();
    void page_too_busy_to_answer_in_time();
    void search_pressed_again_while_its_page_loads_data();
    void search_pressed_again_while_its_page_loads();
    void new_search_whose_page_never_arrives();
    void page_that_blocks_then_moves_on_again_and_again();
    void big_page_read_after_its_bound_is_listed_in_full();

private:
    // Serves `head` and `body` as the first result page of any search, and a second page with
    // one share; returns that second page's record.
    QString ServePages(const QString &head, const QString &body, int firstPageDelayMs = 0);
    // Opens the window with the speed chosen and the term typed in the search box.
    void Prepare(TForm1 &form, const QString &speed);
    // Waits for the search to end: the button enabled again and the timer stopped.
    bool WaitForEnd(TForm1 &form);

    LocalHttpServer *m_server = nullptr;
};

void TestWebEngineSearchEnds::initTestCase()
{
    m_server = new LocalHttpServer(WebEngineTest::TakeListener(), this);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
}

void TestWebEngineSearchEnds::init()
{
    m_server->ClearFixtures();
    m_server->ClearRequests();
}

void TestWebEngineSearchEnds::cleanup()
{
    m_server->ClearFixtures();
    m_server->Release();
}

QString TestWebEngineSearchEnds::ServePages(const QString &head, const QString &body,
                                            int firstPageDelayMs)
{
    Response first;
    first.body = Html(head, body).toUtf8();
    first.delayMs = firstPageDelayMs;
    m_server->Serve(QStringLiteral("/search"), first);
    m_server->ServeHtml(QStringLiteral("/search"), Html(QString(), ShareLink(11, QStringLiteral("第二页的"))),
                        {{QStringLiteral("first"), QStringLiteral("11")}});
    return ShareRecord(11, QStringLiteral("第二页的"));
}

void TestWebEngineSearchEnds::Prepare(TForm1 &form, const QString &speed)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Control<QComboBox>(form, "ComboBox_WangSu")->setCurrentText(speed);
    QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("term"));
    QVERIFY(Control<QPushButton>(form, "Button_Search1")->isEnabled());
}

bool TestWebEngineSearchEnds::WaitForEnd(TForm1 &form)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    return QTest::qWaitFor([&] { return button->isEnabled() && !form.Timer1()->Enabled(); },
                           SearchTimeout);
}

void TestWebEngineSearchEnds::page_that_goes_blank_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("pageRead"); // whether the page's own links are read before it goes

    QTest::newRow("while loading, by script")
        << ShareLink(1, QStringLiteral("一")) + SecondPageLink
               + QStringLiteral("<script>location.href = 'about:blank';</script>")
               + ShareLink(2, QStringLiteral("二"))
        << false;
    // The page is read while its script is busy; the blank page starts loading as the script
    // ends, before the read's answer is back.
    QTest::newRow("after loading, by script")
        << ShareLink(1, QStringLiteral("一")) + SecondPageLink
               + QStringLiteral("<script>addEventListener('load', () => setTimeout(() => {"
                                "  const end = Date.now() + 1000; while (Date.now() < end) {}"
                                "  location.href = 'about:blank'; }, 0));</script>")
        << true;
}

void TestWebEngineSearchEnds::page_that_goes_blank()
{
    QFETCH(QString, body);
    QFETCH(bool, pageRead);
    const QString secondPage = ServePages(QString(), body);

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));

    const QStringList expected =
        pageRead ? QStringList{ShareRecord(1, QStringLiteral("一")), secondPage} : QStringList();
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), expected);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(expected.size()));
    QStringList pages{QueryPrefix + u"term"_qs};
    if (pageRead)
        pages.append(u"x|11"_qs);
    QCOMPARE(SearchPages(m_server->Requests()), pages);
}

void TestWebEngineSearchEnds::page_that_reloads_itself_without_pause()
{
    const QString secondPage = ServePages(QStringLiteral("<meta http-equiv=\"refresh\" content=\"0\">"),
                                          ShareLink(1, QStringLiteral("一")) + SecondPageLink);

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             (QStringList{ShareRecord(1, QStringLiteral("一")), secondPage}));
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[2个资源]"));
    // The page reloaded itself many times before the walk went on; the second page was asked
    // for once.
    const QStringList pages = SearchPages(m_server->Requests());
    QVERIFY2(pages.count(QueryPrefix + u"term"_qs) > 1, qPrintable(pages.join(u", ")));
    QCOMPARE(pages.count(u"x|11"_qs), 1);
}

void TestWebEngineSearchEnds::page_with_a_frame_that_never_answers()
{
    Response never;
    never.held = true;
    m_server->Serve(QStringLiteral("/frame"), never);
    const QString secondPage = ServePages(
        QString(), ShareLink(1, QStringLiteral("一")) + QStringLiteral("<iframe src=\"/frame\"></iframe>")
                       + ShareLink(2, QStringLiteral("二")) + SecondPageLink);

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             (QStringList{ShareRecord(1, QStringLiteral("一")), ShareRecord(2, QStringLiteral("二")),
                          secondPage}));
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[3个资源]"));
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/frame")).size(), 1);
    QCOMPARE(m_server->HeldCount(), 1); // the frame never answered; the search ended all the same
}

void TestWebEngineSearchEnds::page_too_busy_to_answer_in_time()
{
    // Once loaded, the page keeps its process busy for 7 s, past the 5 s a link read waits.
    const QString secondPage = ServePages(
        QString(), ShareLink(1, QStringLiteral("一")) + SecondPageLink
                       + QStringLiteral("<script>addEventListener('load', () => setTimeout(() => {"
                                        "  const end = Date.now() + 7000; while (Date.now() < end) {}"
                                        "}, 0));</script>"));

    TForm1 form(new WebEngineBrowser);
    // The slowest pace: the first tick comes 5 s after the read gave up, after the late answer.
    Prepare(form, QStringLiteral("很慢"));
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             (QStringList{ShareRecord(1, QStringLiteral("一")), secondPage}));
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[2个资源]"));
    QCOMPARE(SearchPages(m_server->Requests()), (QStringList{QueryPrefix + u"term"_qs, u"x|11"_qs}));
}

void TestWebEngineSearchEnds::search_pressed_again_while_its_page_loads_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("firstPageRecords");
    QTest::addColumn<int>("firstPageRequests");

    const QStringList onlyPage{ShareRecord(1, QStringLiteral("一"))};
    // An accessibility press (a delayed click), a mouse click and Enter, within a moment.
    QTest::newRow("three presses at once start one search") << u"presses"_qs << onlyPage << 1;
    // Editing the term back to what it was enables the button: a second search for the same
    // address starts while the first one's page is still on its way.
    QTest::newRow("the same term again before its page arrives") << u"before"_qs << onlyPage << 2;
    // The first answer has begun to arrive and ends while the second is still on its way; the
    // server answers the second request with another page, so that the records tell which page
    // was read.
    QTest::newRow("the same term again while its page arrives")
        << u"arriving"_qs << QStringList{ShareRecord(2, QStringLiteral("二"))} << 2;
}

void TestWebEngineSearchEnds::search_pressed_again_while_its_page_loads()
{
    QFETCH(QString, how);
    QFETCH(QStringList, firstPageRecords);
    QFETCH(int, firstPageRequests);
    const QString firstBody = ShareLink(1, QStringLiteral("一")) + SecondPageLink;
    const QString secondPage = ServePages(QString(), firstBody, how == u"before" ? 1500 : 0);
    if (how == u"arriving") {
        Response first;
        first.body = Html(QString(), firstBody).toUtf8();
        first.earlyBodyBytes = first.body.indexOf("</a>");
        first.delayMs = 1500;
        m_server->Serve(QStringLiteral("/search"), first);
    }

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    auto *button = Control<QPushButton>(form, "Button_Search1");
    QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();

    if (how == u"presses") {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(300); // the delayed click has landed
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsFor(QStringLiteral("/search")).size(), 1,
                                  SearchTimeout);
        if (how == u"arriving") {
            QTest::qWait(300); // the first part of the page is in
            Response second;
            second.body = Html(QString(), ShareLink(2, QStringLiteral("二")) + SecondPageLink).toUtf8();
            second.delayMs = 3000;
            m_server->Serve(QStringLiteral("/search"), second);
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_X);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("term"));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(!button->isEnabled());
    QVERIFY(WaitForEnd(form));

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), firstPageRecords + QStringList{secondPage});
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(firstPageRecords.size() + 1));
    QStringList expectedPages;
    for (int i = 0; i < firstPageRequests; ++i)
        expectedPages.append(QueryPrefix + u"term"_qs);
    expectedPages.append(u"x|11"_qs);
    QCOMPARE(SearchPages(m_server->Requests()), expectedPages);
}

void TestWebEngineSearchEnds::new_search_whose_page_never_arrives()
{
    ServePages(QString(), ShareLink(1, QStringLiteral("旧的")) + SecondPageLink);
    // The new search's first page never sends a byte: its load is stopped at the limit while
    // the old search's page is still the loaded document.
    Response never;
    never.held = true;
    m_server->Serve(QStringLiteral("/search"), never, {{QStringLiteral("q"), QueryPrefix + u"new"_qs}});

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("很慢"));
    auto *button = Control<QPushButton>(form, "Button_Search1");
    QTest::mouseClick(button, Qt::LeftButton);
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 1, SearchTimeout);
    // Well before the first tick (5 s), and long enough after the old page began that the two
    // cannot be mistaken for each other.
    QTest::qWait(1500);

    QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("new"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QVERIFY(WaitForEnd(form));

    QCOMPARE(m_server->HeldCount(), 1);
    QCOMPARE(Items(titles), QStringList{});
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[0个资源]"));
    QCOMPARE(SearchPages(m_server->Requests()), (QStringList{QueryPrefix + u"term"_qs, QueryPrefix + u"new"_qs}));
}

void TestWebEngineSearchEnds::page_that_blocks_then_moves_on_again_and_again()
{
    // Each time, the page keeps its process busy for 6 s once loaded, past the 5 s a read waits,
    // and then goes on to another of the engine's pages, which does the same.
    const QString page = Html(QString(), ShareLink(1, QStringLiteral("一"))
                                             + QStringLiteral("<script>addEventListener('load', () => setTimeout(() => {"
                                                              "  const end = Date.now() + 6000; while (Date.now() < end) {}"
                                                              "  location.href = '/search?q=again&n=' + Date.now(); }, 0));</script>"));
    m_server->ServeHtml(QStringLiteral("/search"), page);

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));

    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), QStringList{ShareRecord(1, QStringLiteral("一"))});
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(form, 0), QStringLiteral("查询完毕..."), SearchTimeout);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[1个资源]"));
    QCOMPARE(SearchPages(m_server->Requests()).first(), QueryPrefix + u"term"_qs);
}

void TestWebEngineSearchEnds::big_page_read_after_its_bound_is_listed_in_full()
{
    // 5,003 shares with long titles, and a page that keeps its process busy for 25 s once
    // loaded: its links are read only after the walk has left it (5 s for the read, 10 s more
    // for its late answer), and the search, which has no further page, has ended.
    constexpr int Shares = 5003;
    QString items;
    QStringList records;
    for (int i = 0; i < Shares; ++i) {
        QString title;
        while (title.size() < 400)
            title += QStringLiteral("资料合集 第%1部分 pack ").arg(i);
        title = title.trimmed();
        items += QStringLiteral("<li class=\"b_algo\"><h2>") + ShareLink(i, title).trimmed()
                 + QStringLiteral("</h2><p>百度网盘 分享的文件</p></li>\n");
        records.append(ShareRecord(i, title));
    }
    m_server->ServeHtml(QStringLiteral("/search"),
                        Html(QString(), QStringLiteral("<ol id=\"b_results\">") + items
                                            + QStringLiteral("</ol><script>addEventListener('load', () => setTimeout(() => {"
                                                             "  const end = Date.now() + 25000; while (Date.now() < end) {} }, 0));"
                                                             "</script>")));

    TForm1 form(new WebEngineBrowser);
    Prepare(form, QStringLiteral("极快"));
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    QVERIFY(WaitForEnd(form));
    // Over, with nothing listed yet: the status does not say it is done.
    QCOMPARE(titles->count(), 0);
    QCOMPARE(StatusText(form, 0), QStringLiteral("正在读取结果..."));

    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), Shares, SearchTimeout);
    QCOMPARE(Items(titles), records);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(Shares));
    QCOMPARE(StatusText(form, 0), QStringLiteral("查询完毕..."));
    QCOMPARE(SearchPages(m_server->Requests()), QStringList{QueryPrefix + u"term"_qs});
}

SIFTERRA_WEBENGINE_TEST_MAIN(TestWebEngineSearchEnds)
#include "tst_webengine_search_ends.moc"
