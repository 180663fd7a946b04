/*
 * Runs share checks through a real WebEngineBrowser against a LocalHttpServer that answers for the
 * netdisk's share hosts and the search host. Each test then compares the classified status and
 * reason, and the exact requests the server logged. init empties the server and serves the fixed
 * share fixtures before every test, so a test's own ServeHtml or Serve calls add to that set or
 * replace entries in it. The first group calls CheckShare directly through Check and
 * ClassifyShareVisit. The window group searches in a TForm1 whose result page comes from
 * ServeSearch or ServeResults, then reads each record's status, checked flag, reason and tooltip
 * from the list items' roles.
 */
#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "RecordMenu.h"
#include "ShareCheck.h"
#include "ShareStatus.h"
#include "Unit1.h"
#include "WebEngineTestMain.h"
#include "browser/WebEngineBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include <optional>

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;
// Lets Response be a QTest data column, as in a_visit_is_one_request_data.
Q_DECLARE_METATYPE(Response)

namespace {

// Generous: a loaded machine may take long to start the engine's processes. Longer than the
// checks' own limit of 15 s.
constexpr int CheckTimeout = 45000;
// A whole search plus checks spaced at least a second apart must fit, so this is well above
// CheckTimeout.
constexpr int SearchTimeout = 120000;

// The titles of a live share, a share asking for a code and a gone share, shared by the fixtures
// and the expected results.
const QString LiveTitle = QStringLiteral("旅行相册.zip_免费高速下载|百度网盘-分享无限制");
const QString CodeTitle = QStringLiteral("百度网盘 请输入提取码");
const QString GoneTitle = QStringLiteral("百度网盘-链接不存在");

// %1 is the title, %2 the body and %3 extra head markup placed after the title, so tests can add
// refresh metas, icon links or scripts; an empty head leaves nothing there.
QString Page(const QString &title, const QString &body, const QString &head = {})
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>%3"
                          "</head><body>%2</body></html>")
        .arg(title, body, head);
}

QString Share(const QString &id, const QString &host = QStringLiteral("pan.baidu.com"))
{
    return QStringLiteral("http://%1/s/%2").arg(host, id);
}

// What a share page would fetch besides itself: none of it may be asked for.
const QString Subresources = QStringLiteral(
    "<link rel=\"stylesheet\" href=\"/res/style.css\"><link rel=\"icon\" href=\"/res/icon.png\">"
    "<script src=\"/res/app.js\"></script>");
const QString SubresourcesInBody = QStringLiteral(
    "<img src=\"/res/cover.png\"><iframe src=\"/res/frame.html\"></iframe>"
    "<img src=\"http://elsewhere.example/res/track.gif\">");

// A 302 with only a Location header: a relative location keeps the request on the same host, an
// absolute one names another host.
Response Redirect(const QByteArray &location)
{
    Response response;
    response.status = 302;
    response.headers = {{"Location", location}};
    return response;
}

// The requests that reached the server from each host, "host path".
QStringList Visits(const QList<Request> &requests)
{
    // The host comes from the Host header, not the URL, because every mapped host reaches this one
    // server; the "host path" form is what the expected lists spell out.
    QStringList visits;
    for (const Request &request : requests)
        visits.append(QString::fromLatin1(request.Header("Host")) + u' ' + request.path);
    return visits;
}

// The share requests in arrival order, "/s/<id>" only.
QList<Request> ShareRequests(const QList<Request> &requests)
{
    // Matches on path alone, whatever the host, and keeps arrival order so neighbouring requests
    // can be timed against each other.
    QList<Request> shares;
    for (const Request &request : requests) {
        if (request.path.startsWith(u"/s/"))
            shares.append(request);
    }
    return shares;
}

// Waits for one answer to one check and returns nullopt on a timeout or on a second answer. The
// answer and count live in shared_ptrs because the callback may run after this function has
// returned.
std::optional<ShareVisit> Check(Browser &browser, const QString &address)
{
    auto answer = std::make_shared<std::optional<ShareVisit>>();
    auto calls = std::make_shared<int>(0);
    browser.CheckShare(address, [answer, calls](const ShareVisit &visit) {
        *answer = visit;
        ++*calls;
    });
    // qWaitFor spins the event loop, which is what lets the browser deliver its callback at all.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, CheckTimeout))
        return std::nullopt;
    // Once only.
    QTest::qWait(200);
    // A late second call, say from a page refreshing itself, makes this 2, and the check counts as
    // failed even though answer holds a visit.
    if (*calls != 1)
        return std::nullopt;
    return *answer;
}

// The row must exist, since item(row) is dereferenced; the status is stored as an int under
// RecordRoles::Status.
ShareStatus StatusOf(const QListWidget *list, int row)
{
    return ShareStatus(list->item(row)->data(RecordRoles::Status).toInt());
}

} // namespace

// The share checks through the real Qt WebEngine, the netdisk's share hosts and the search
// engine's host mapped to a server on 127.0.0.1.
class TestWebEngineShareCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void check_data();
    void check();
    void a_check_reads_only_the_document_and_runs_none_of_its_scripts();
    void a_check_asks_for_no_icon();
    void a_visit_is_one_request_data();
    void a_visit_is_one_request();
    void the_check_page_lives_only_while_checks_run();
    void checks_keep_to_one_page_process();

    void window_checks_each_share_of_a_search();
    void checks_start_at_least_a_second_apart();
    void a_live_share_shows_what_it_holds();
    void three_unknown_pages_pause_the_checks();
    void redirects_to_a_stranger_pause_and_keep_what_the_engine_said();
    void a_refreshing_share_and_the_next_each_get_their_own_status();
    void a_new_search_drops_the_checks_under_way();
    void closing_the_window_mid_check();

private:
    void ServeShares();
    void ServeSearch(const QStringList &shareAddresses);
    // A result page of results with a title and a snippet each: {address, title, snippet}.
    void ServeResults(const QList<QStringList> &results);
    void Search(TForm1 &form, const QString &term);
    // Searches, and waits until the search has listed `count` records and a visit has told the
    // status of each.
    void SearchUntilAllTold(TForm1 &form, int count);

    LocalHttpServer *m_server = nullptr;
};

void TestWebEngineShareCheck::initTestCase()
{
    // The server is parented to the test object, so one listener serves every test; a failure here
    // in initTestCase stops the whole run.
    m_server = new LocalHttpServer(WebEngineTest::TakeListener(), this);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
}

void TestWebEngineShareCheck::init()
{
    // Requests are cleared too, so each test's Requests() and RequestsFor() hold only its own
    // traffic.
    m_server->ClearFixtures();
    m_server->ClearRequests();
    ServeShares();
}

void TestWebEngineShareCheck::cleanup()
{
    m_server->ClearFixtures();
}

// Share pages modelled on the netdisk's: one path for each kind.
void TestWebEngineShareCheck::ServeShares()
{
    // One path per outcome. The check data table names each of them, and the window tests build
    // searches from them.
    m_server->ServeHtml(u"/s/1live"_qs, Page(LiveTitle, u"<h1>旅行相册.zip</h1><p>分享者的其他分享已失效</p>"_qs));
    m_server->ServeHtml(u"/s/1code"_qs,
                        Page(CodeTitle, u"<p>请输入提取码：</p><input type=\"text\" id=\"accessCode\">"
                                        "<script>locals.set('pageType', 'init');</script>"_qs));
    // No telling title: the code box and the page type, read from the page's text.
    m_server->ServeHtml(u"/share/init"_qs,
                        Page(u"百度网盘"_qs, u"<input type=\"text\" id=\"accessCode\" maxlength=\"4\">"
                                             "<script>var yunData = {\"pageType\": \"init\"};</script>"_qs));
    m_server->ServeHtml(u"/s/1gone"_qs, Page(GoneTitle, u"<p>啊哦，你来晚了</p>"_qs));
    m_server->ServeHtml(u"/s/1deleted"_qs, Page(u"百度网盘"_qs, u"<div class=\"error\">啊哦，分享的文件已经被删除了</div>"_qs));
    m_server->ServeHtml(u"/s/1expired"_qs, Page(u"百度网盘"_qs, u"<div>该分享文件已过期</div>"_qs));
    m_server->Serve(u"/s/1never"_qs, Redirect("/error/404.html"));
    m_server->ServeHtml(u"/error/404.html"_qs, Page(u"页面不存在"_qs, u"<p>啊哦，你所访问的页面不存在了。</p>"_qs));
    m_server->Serve(u"/s/1away"_qs, Redirect("http://elsewhere.example/s/1live"));
    // held keeps the request unanswered until Release, and HeldCount reports it; this gives a
    // check that runs past its limit, or one that can be dropped or outlived mid-flight.
    Response slow;
    slow.held = true;
    m_server->Serve(u"/s/1slow"_qs, slow);
    // The body carries GoneTitle, so the row expecting an HTTP 500 reason shows the status code
    // outranks the page's title.
    Response error;
    error.status = 500;
    error.body = Page(GoneTitle, u"<p>服务器错误</p>"_qs).toUtf8();
    m_server->Serve(u"/s/1error"_qs, error);
    // The connection closes with no answer at all, which the table expects as a network error
    // reason.
    Response dropped;
    dropped.dropConnection = true;
    m_server->Serve(u"/s/1dropped"_qs, dropped);
    // A title that is none of the known ones: the table's unknown page, and the page the pause
    // tests repeat.
    m_server->ServeHtml(u"/s/1verify"_qs, Page(u"百度安全验证"_qs, u"<p>请完成下方验证后继续操作</p>"_qs));
}

void TestWebEngineShareCheck::check_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reasonHas");
    // An empty reasonHas passes any reason, since QString::contains of an empty string is true.
    QTest::addColumn<QStringList>("visits"); // every request the check made, "host path"

    // The path argument begins with a space, so on(" /s/1live") yields "pan.baidu.com /s/1live".
    const auto on = [](const char *path) { return QStringList{u"pan.baidu.com"_qs + QString::fromUtf8(path)}; };
    QTest::newRow("live") << Share(u"1live"_qs) << u"可打开"_qs << QString() << on(" /s/1live");
    QTest::newRow("live, on yun.baidu.com") << Share(u"1live"_qs, u"yun.baidu.com"_qs) << u"可打开"_qs
                                            << QString() << QStringList{u"yun.baidu.com /s/1live"_qs};
    QTest::newRow("asks for a code") << Share(u"1code"_qs) << u"需提取码"_qs << QString() << on(" /s/1code");
    // Only the path reaches the log, so the expected visit omits the surl query.
    QTest::newRow("asks for a code, by its signs only")
        << u"http://pan.baidu.com/share/init?surl=code"_qs << u"需提取码"_qs << QString() << on(" /share/init");
    QTest::newRow("gone, by the title") << Share(u"1gone"_qs) << u"已失效"_qs << QString() << on(" /s/1gone");
    QTest::newRow("gone, deleted") << Share(u"1deleted"_qs) << u"已失效"_qs << QString() << on(" /s/1deleted");
    QTest::newRow("gone, expired") << Share(u"1expired"_qs) << u"已失效"_qs << QString() << on(" /s/1expired");
    // A redirect on the same host is followed, so both requests appear in the log.
    QTest::newRow("never existed: redirected to /error/404.html")
        << Share(u"1never"_qs) << u"已失效"_qs << QString()
        << QStringList{u"pan.baidu.com /s/1never"_qs, u"pan.baidu.com /error/404.html"_qs};
    // Only the first request is logged: the redirect target on elsewhere.example is never asked
    // for.
    QTest::newRow("redirected to another host: refused")
        << Share(u"1away"_qs) << u"无法确定"_qs << u"别处"_qs << on(" /s/1away");
    QTest::newRow("HTTP 500") << Share(u"1error"_qs) << u"无法确定"_qs << u"HTTP 500"_qs << on(" /s/1error");
    QTest::newRow("not on the server") << Share(u"1nothing"_qs) << u"无法确定"_qs << u"HTTP 404"_qs
                                       << on(" /s/1nothing");
    QTest::newRow("connection dropped") << Share(u"1dropped"_qs) << u"无法确定"_qs << u"网络错误"_qs
                                        << on(" /s/1dropped");
    QTest::newRow("an unknown page") << Share(u"1verify"_qs) << u"无法确定"_qs << u"不是已知"_qs << on(" /s/1verify");
    // The host decides, not the path: although pan.baidu.com appears in the path, nothing is
    // requested.
    QTest::newRow("a share address on another host is never visited")
        << u"http://elsewhere.example/pan.baidu.com/s/1live"_qs << u"无法确定"_qs << u"别处"_qs << QStringList();
    // The held response outlasts the check's own limit but not CheckTimeout, so an answer still
    // comes, with a timeout reason.
    QTest::newRow("slow past the limit") << Share(u"1slow"_qs) << u"无法确定"_qs << u"超时"_qs << on(" /s/1slow");
}

void TestWebEngineShareCheck::check()
{
    QFETCH(QString, address);
    QFETCH(QString, status);
    QFETCH(QString, reasonHas);
    QFETCH(QStringList, visits);

    // A fresh browser per row; with requests cleared in init, the log holds exactly this row's
    // visits.
    WebEngineBrowser browser;
    const std::optional<ShareVisit> visit = Check(browser, address);
    QVERIFY2(visit, "no single answer came");
    const ShareCheckResult result = ClassifyShareVisit(*visit);
    QCOMPARE(ShareStatusWord(result.status), status);
    QVERIFY2(result.reason.contains(reasonHas), qPrintable(result.reason));
    // Joined strings, so a mismatch prints both whole lists.
    QCOMPARE(Visits(m_server->Requests()).join(u", "_qs), visits.join(u", "_qs));
}

void TestWebEngineShareCheck::a_check_reads_only_the_document_and_runs_none_of_its_scripts()
{
    // Were its scripts run, the page would call itself a live share and ask for a page elsewhere.
    m_server->ServeHtml(u"/s/1busy"_qs,
                        Page(u"百度网盘"_qs,
                             SubresourcesInBody
                                 + u"<script>document.title = '"_qs + LiveTitle
                                 + u"'; fetch('/res/data.json'); new Image().src = '/res/pixel.gif';</script>"_qs,
                             Subresources));
    // A live page with the same subresources must still be read as live while fetching none of
    // them.
    m_server->ServeHtml(u"/s/1live2"_qs, Page(LiveTitle, SubresourcesInBody, Subresources));

    WebEngineBrowser browser;
    std::optional<ShareVisit> visit = Check(browser, Share(u"1busy"_qs));
    QVERIFY(visit);
    // The script would have set LiveTitle, so the served title shows the script never ran.
    QCOMPARE(visit->title, u"百度网盘"_qs);
    QCOMPARE(ShareStatusWord(ClassifyShareVisit(*visit).status), u"无法确定"_qs);
    visit = Check(browser, Share(u"1live2"_qs));
    QVERIFY(visit);
    QCOMPARE(ShareStatusWord(ClassifyShareVisit(*visit).status), u"可打开"_qs);
    // Gives late subresource or script fetches time to reach the log before it is compared.
    QTest::qWait(500);
    QCOMPARE(Visits(m_server->Requests()), (QStringList{u"pan.baidu.com /s/1busy"_qs, u"pan.baidu.com /s/1live2"_qs}));
}

// The netdisk's pages name their icon; the engine fetches icons apart from the page, past the
// page's own request filter.
// The netdisk's pages name their icon, and a page without one has the site's default: the
// engine fetches icons apart from the page, past the page's own request filter.
void TestWebEngineShareCheck::a_check_asks_for_no_icon()
{
    m_server->ServeHtml(u"/s/1icon"_qs,
                        Page(LiveTitle, u"<h1>旅行相册.zip</h1>"_qs,
                             u"<link rel=\"shortcut icon\" href=\"/m-static/base/static/images/favicon.ico\">"
                             "<link rel=\"apple-touch-icon\" href=\"/m-static/touch-icon.png\">"_qs));
    Response icon;
    icon.contentType = "image/x-icon";
    // Both the named icon and the default /favicon.ico are served, so an icon request gets a real
    // image answer; the log comparison is what shows none was made.
    icon.body = QByteArray(64, '\0');
    m_server->Serve(u"/m-static/base/static/images/favicon.ico"_qs, icon);
    m_server->Serve(u"/favicon.ico"_qs, icon);

    // Through a search in the window, as in the program: a browser that has shown no page
    // fetches no icons at all.
    ServeSearch({Share(u"1icon"_qs), Share(u"1live"_qs)});
    TForm1 form(new WebEngineBrowser);
    form.show();
    SearchUntilAllTold(form, 2);
    // A failing QTRY inside SearchUntilAllTold returns only from that helper, so the test stops
    // here by hand.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(StatusOf(Control<QListWidget>(form, "ListBox_Title"), 0), ShareStatus::Open);
    // Icons are asked for once a page has loaded; give them the time.
    QTest::qWait(2500);
    // Search-host requests are dropped, leaving only the netdisk visits to compare.
    QStringList onTheNetdisk;
    for (const QString &visit : Visits(m_server->Requests())) {
        if (!visit.startsWith(u"www.bing.com "_qs))
            onTheNetdisk.append(visit);
    }
    QCOMPARE(onTheNetdisk, (QStringList{u"pan.baidu.com /s/1icon"_qs, u"pan.baidu.com /s/1live"_qs}));
}

void TestWebEngineShareCheck::a_visit_is_one_request_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Response>("response");

    const QString live = Page(LiveTitle, u"<h1>旅行相册.zip</h1>"_qs);
    // Builds a Response with the given headers and an HTML body; each row's page has LiveTitle, so
    // a reading taken before any refresh is live.
    const auto page = [](const QString &html, const QList<QPair<QByteArray, QByteArray>> &headers = {}) {
        Response response;
        response.headers = headers;
        response.body = html.toUtf8();
        return response;
    };
    // Each row would, if its refresh ran, ask for itself again, for /s/1other, or for another
    // host, at once or after a second.
    QTest::newRow("meta refresh, at once")
        << u"/s/1meta"_qs << page(Page(LiveTitle, {}, u"<meta http-equiv=\"refresh\" content=\"0\">"_qs));
    QTest::newRow("Refresh header, at once") << u"/s/1header"_qs << page(live, {{"Refresh", "0"}});
    QTest::newRow("meta refresh to another share")
        << u"/s/1onward"_qs
        << page(Page(LiveTitle, {}, u"<meta http-equiv=\"refresh\" content=\"0; url=/s/1other\">"_qs));
    QTest::newRow("meta refresh to another share, a second later")
        << u"/s/1later"_qs
        << page(Page(LiveTitle, {}, u"<meta http-equiv=\"refresh\" content=\"1; url=/s/1other\">"_qs));
    QTest::newRow("meta refresh to a stranger")
        << u"/s/1stranger"_qs
        << page(Page(LiveTitle, {}, u"<meta http-equiv=\"refresh\" content=\"0; url=http://elsewhere.example/x\">"_qs));
}

// A visit asks for its share once: neither a refresh nor a late redirect of the page runs after
// its document came, and the next visit reads its own share.
void TestWebEngineShareCheck::a_visit_is_one_request()
{
    QFETCH(QString, path);
    QFETCH(Response, response);
    m_server->Serve(path, response);
    // Served with GoneTitle, so a visit that followed a refresh here and was read would no longer
    // be live.
    m_server->ServeHtml(u"/s/1other"_qs, Page(GoneTitle, QString()));

    WebEngineBrowser browser;
    std::optional<ShareVisit> visit = Check(browser, u"http://pan.baidu.com"_qs + path);
    QVERIFY(visit);
    QCOMPARE(ShareStatusWord(ClassifyShareVisit(*visit).status), u"可打开"_qs);
    // The gap between two checks, and more.
    QTest::qWait(2500);
    // The next share must come back gone, its own status, not one carried over from the refreshing
    // page.
    visit = Check(browser, Share(u"1gone"_qs));
    QVERIFY(visit);
    QCOMPARE(ShareStatusWord(ClassifyShareVisit(*visit).status), u"已失效"_qs);
    // Leaves room for a delayed refresh to show up in the log.
    QTest::qWait(1500);
    QCOMPARE(Visits(m_server->Requests()),
             (QStringList{u"pan.baidu.com "_qs + path, u"pan.baidu.com /s/1gone"_qs}));
}

void TestWebEngineShareCheck::the_check_page_lives_only_while_checks_run()
{
    WebEngineBrowser browser;
    // Before any check the browser already has one page; the check page is the second.
    QCOMPARE(browser.findChildren<QWebEnginePage *>().size(), 1);
    auto answered = std::make_shared<int>(0);
    browser.CheckShare(Share(u"1live"_qs), [answered](const ShareVisit &) { ++*answered; });
    QVERIFY(browser.HasShareCheckPage());
    QCOMPARE(browser.findChildren<QWebEnginePage *>().size(), 2);
    // The check page stays until DropShareChecks, not just until the answer.
    QTRY_COMPARE_WITH_TIMEOUT(*answered, 1, CheckTimeout);
    browser.DropShareChecks();
    QVERIFY(!browser.HasShareCheckPage());
    QTRY_COMPARE(browser.findChildren<QWebEnginePage *>().size(), 1);

    // A check dropped while it runs is never answered.
    browser.CheckShare(Share(u"1slow"_qs), [answered](const ShareVisit &) { ++*answered; });
    // Waiting for the held request makes the drop happen while the visit is in flight.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), qsizetype(1), CheckTimeout);
    browser.DropShareChecks();
    // The response arrives only after the drop, so a late answer would raise the count to 2.
    m_server->Release();
    QTest::qWait(1000);
    QCOMPARE(*answered, 1);
    QTRY_COMPARE(browser.findChildren<QWebEnginePage *>().size(), 1);
}

// The engine's page processes under this test, by process id.
QSet<int> PageProcesses()
{
    // Scans every process under /proc, not only this test's, so callers subtract a set taken
    // before they start; the cmdline bytes are NUL-separated, and contains matches across them.
    QSet<int> pages;
    for (const QString &entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile commandLine(u"/proc/%1/cmdline"_qs.arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = commandLine.readAll();
        if (arguments.contains("QtWebEngineProcess") && arguments.contains("--type=renderer"))
            pages.insert(pid);
    }
    return pages;
}

// Each visit leaves its share for a blank page and the next comes from there: visits spaced
// as the checker spaces them must not each cost a new page process.
void TestWebEngineShareCheck::checks_keep_to_one_page_process()
{
    const QSet<int> before = PageProcesses();
    WebEngineBrowser browser;
    QSet<int> seen;
    const QStringList shares{u"1live"_qs, u"1code"_qs, u"1gone"_qs, u"1live"_qs, u"1deleted"_qs, u"1code"_qs};
    for (const QString &share : shares) {
        QVERIFY(Check(browser, Share(share)).has_value());
        // Collects every renderer that appeared since the start, so a process replaced between
        // checks still counts.
        seen += PageProcesses() - before;
    }
    // Six checks, including repeats of the same share, may bring at most two new renderer
    // processes.
    QVERIFY2(seen.size() <= 2, qPrintable(u"%1 page processes for %2 checks"_qs.arg(seen.size()).arg(shares.size())));
    browser.DropShareChecks();
}

// --- The window -------------------------------------------------------------------------------

void TestWebEngineShareCheck::ServeSearch(const QStringList &shareAddresses)
{
    // Link i is titled with its index i, which a_live_share_shows_what_it_holds relies on; the
    // same page answers any query.
    QString links;
    for (int i = 0; i < shareAddresses.size(); ++i)
        links += u"<h2><a href=\"%1\">资料 %2</a></h2>\n"_qs.arg(shareAddresses.at(i)).arg(i);
    m_server->ServeHtml(u"/search"_qs,
                        u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><ol id=\"b_results\">"_qs
                            + links + u"</ol></body></html>"_qs);
}

// Each result needs exactly three entries, address, title and snippet, read with at(); items carry
// the b_algo class and a snippet paragraph, unlike ServeSearch's bare links.
void TestWebEngineShareCheck::ServeResults(const QList<QStringList> &results)
{
    QString items;
    for (const QStringList &result : results) {
        items += u"<li class=\"b_algo\"><h2><a href=\"%1\">%2</a></h2><p>%3</p></li>\n"_qs.arg(
            result.at(0), result.at(1), result.at(2));
    }
    m_server->ServeHtml(u"/search"_qs,
                        u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><ol id=\"b_results\">"_qs
                            + items + u"</ol></body></html>"_qs);
}

void TestWebEngineShareCheck::Search(TForm1 &form, const QString &term)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    Control<QComboBox>(form, "ComboBox_Search")->setEditText(term);
    // The button is enabled by hand, so a click goes through whatever state the form left it in.
    button->setEnabled(true);
    button->click();
}

void TestWebEngineShareCheck::SearchUntilAllTold(TForm1 &form, int count)
{
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    Search(form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), count, SearchTimeout);
    // A row whose check is refused or paused never becomes checked, so this helper suits only
    // searches whose every share gets told.
    const auto allTold = [titles] {
        for (int row = 0; row < titles->count(); ++row) {
            if (!titles->item(row)->data(RecordRoles::Checked).toBool())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allTold(), SearchTimeout);
}

void TestWebEngineShareCheck::window_checks_each_share_of_a_search()
{
    // Row 1's host is not the netdisk's, so it is never visited, never checked, and left out of
    // the wait.
    const QStringList shares = {Share(u"1gone"_qs), u"http://elsewhere.example/pan.baidu.com/s/1live"_qs,
                                Share(u"1live"_qs), Share(u"1never"_qs), Share(u"1code"_qs)};
    ServeSearch(shares);
    auto *browser = new WebEngineBrowser;
    TForm1 form(browser);
    form.show();
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    Search(form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 5, SearchTimeout);
    const auto checked = [titles](int row) { return titles->item(row)->data(RecordRoles::Checked).toBool(); };
    QTRY_VERIFY_WITH_TIMEOUT(checked(0) && checked(2) && checked(3) && checked(4), SearchTimeout);
    QCOMPARE(StatusOf(titles, 0), ShareStatus::Gone);
    QCOMPARE(StatusOf(titles, 2), ShareStatus::Open);
    QCOMPARE(StatusOf(titles, 3), ShareStatus::Gone);
    QCOMPARE(StatusOf(titles, 4), ShareStatus::NeedsCode);
    QVERIFY(!checked(1));
    // Nothing went to any host but the engine's and the netdisk's.
    for (const Request &request : m_server->Requests()) {
        const QByteArray host = request.Header("Host");
        // Covers every logged request, including the search itself.
        QVERIFY2(host == "www.bing.com" || host == "pan.baidu.com", host.constData());
    }
    // Once done, the check page goes.
    QTRY_VERIFY_WITH_TIMEOUT(!browser->HasShareCheckPage(), CheckTimeout);
}

void TestWebEngineShareCheck::checks_start_at_least_a_second_apart()
{
    ServeSearch({Share(u"1live"_qs), Share(u"1gone"_qs), Share(u"1code"_qs), Share(u"1deleted"_qs)});
    TForm1 form(new WebEngineBrowser);
    Search(form, u"atlas"_qs);
    // The form is never shown, so checks run on a hidden window too; the gaps use the server's
    // arrival times.
    QTRY_COMPARE_WITH_TIMEOUT(ShareRequests(m_server->Requests()).size(), 4, SearchTimeout);
    const QList<Request> shares = ShareRequests(m_server->Requests());
    for (qsizetype i = 1; i < shares.size(); ++i) {
        const qint64 apart = shares.at(i).arrivedMs - shares.at(i - 1).arrivedMs;
        QVERIFY2(apart >= 1000, qPrintable(u"request %1 came %2 ms after the one before"_qs.arg(i).arg(apart)));
    }
}

// A live share page carries what it holds as data in a script, which is read as text with the
// page's scripts off: the row tells it, and the check asks for nothing more than before.
void TestWebEngineShareCheck::a_live_share_shows_what_it_holds()
{
    // Sizes sum to 1048576 + 262144 + 262144 = 1572864 bytes, the description's 1.5 MB; 262144 is
    // the tooltip's 256 KB, and the tooltip's date is derived from ctime. The thumbnail, the dlink
    // and the pixel script must not be fetched.
    const QString data = uR"(locals.mset({"errno":0,"ctime":1435492800,"expiredType":0,"linkusername":"偶尔**帖子",)"
                         uR"("file_list":[)"
                         uR"({"server_filename":"第1讲.mp4","isdir":0,"size":1048576,"category":1,"server_mtime":1435490000,)"
                         uR"("thumbs":{"url1":"http:\/\/pan.baidu.com\/thumb\/1.jpg"},"dlink":"http:\/\/elsewhere.example\/d\/1"},)"
                         uR"({"server_filename":"<b>讲义</b>.pdf","isdir":0,"size":262144,"category":4},)"
                         uR"({"server_filename":"习题.zip","isdir":0,"size":262144,"category":6}]});)"
                         u"\nlocals.set('pageType', 'share'); new Image().src = '/res/pixel.gif';"_qs;
    m_server->ServeHtml(u"/s/1three"_qs,
                        Page(u"课程资料_免费高速下载|百度网盘-分享无限制"_qs,
                             u"<div class=\"share-info\"><span>偶尔**帖子</span><span>失效时间：永久有效</span></div>"
                             "<script type=\"text/javascript\">"_qs + data + u"</script>"_qs,
                             u"<script>window.yunData = {shareid: 1, file_list: []};</script>"_qs));
    ServeSearch({Share(u"1three"_qs)});
    TForm1 form(new WebEngineBrowser);
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    Search(form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 1, SearchTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(titles->item(0)->data(RecordRoles::Checked).toBool(), SearchTimeout);

    QCOMPARE(StatusOf(titles, 0), ShareStatus::Open);
    QCOMPARE(titles->item(0)->data(Qt::AccessibleDescriptionRole).toString(), u"可打开 3 个文件 1.5 MB"_qs);
    // The item text is the link title and the address joined by "<|>".
    QCOMPARE(titles->item(0)->text(), u"资料 0<|>"_qs + Share(u"1three"_qs));
    const QStringList tip = titles->item(0)->data(Qt::ToolTipRole).toString().split(u'\n');
    // The file name is expected with its tags exactly as given in the data.
    QVERIFY2(tip.contains(u"<b>讲义</b>.pdf — 256 KB"_qs), qPrintable(tip.join(u" | "_qs)));
    QVERIFY2(tip.contains(u"分享于 2015-06-28 · 永久有效"_qs), qPrintable(tip.join(u" | "_qs)));

    // The visit asked for the share page and nothing else: nothing the data names, no picture,
    // no script; and nothing went anywhere but the engine and the netdisk.
    QTest::qWait(1000);
    const QStringList visits = Visits(m_server->Requests());
    QVERIFY2(visits.filter(u"pan.baidu.com "_qs) == QStringList{u"pan.baidu.com /s/1three"_qs},
             qPrintable(visits.join(u", "_qs)));
    for (const QString &visit : visits)
        QVERIFY2(visit.startsWith(u"pan.baidu.com "_qs) || visit.startsWith(u"www.bing.com "_qs),
                 qPrintable(visits.join(u", "_qs)));
}

void TestWebEngineShareCheck::three_unknown_pages_pause_the_checks()
{
    for (const char *id : {"1v1", "1v2", "1v3", "1v4", "1v5"})
        m_server->ServeHtml(u"/s/"_qs + QString::fromLatin1(id), Page(u"百度安全验证"_qs, u"<p>请完成验证</p>"_qs));
    ServeSearch({Share(u"1v1"_qs), Share(u"1v2"_qs), Share(u"1v3"_qs), Share(u"1v4"_qs), Share(u"1v5"_qs)});
    TForm1 form(new WebEngineBrowser);
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    Search(form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 5, SearchTimeout);
    // A visit that cannot tell says why.
    QTRY_VERIFY_WITH_TIMEOUT(!titles->item(2)->data(RecordRoles::Reason).toString().isEmpty(), SearchTimeout);
    // Three more seconds spans at least two of the one-second gaps, so a fourth visit would have
    // been logged by now.
    QTest::qWait(3000);
    QCOMPARE(ShareRequests(m_server->Requests()).size(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(StatusOf(titles, row), ShareStatus::Undetermined);
        QCOMPARE(titles->item(row)->data(RecordRoles::Checked).toBool(), false);
        QVERIFY(titles->item(row)->data(RecordRoles::Reason).toString().startsWith(u"检查未成功："_qs));
    }
    // Rows past the third were never visited: unchecked, with the pause reason, and their status
    // left apart from Undetermined.
    for (int row = 3; row < 5; ++row) {
        QCOMPARE(titles->item(row)->data(RecordRoles::Checked).toBool(), false);
        QCOMPARE(titles->item(row)->data(RecordRoles::Reason).toString(), u"未检查：网盘要求验证，已暂停检查"_qs);
        QVERIFY(StatusOf(titles, row) != ShareStatus::Undetermined);
    }
}

// The netdisk's verification usually comes as a redirect to a host of its own: three of them
// pause the checks, and what the engine said of each share stands.
void TestWebEngineShareCheck::redirects_to_a_stranger_pause_and_keep_what_the_engine_said()
{
    // Every share redirects off the netdisk, so all five visits would fail alike if the checks did
    // not pause.
    for (const char *id : {"1r1", "1r2", "1r3", "1r4", "1r5"})
        m_server->Serve(u"/s/"_qs + QString::fromLatin1(id), Redirect("http://elsewhere.example/verify?from=share"));
    m_server->ServeHtml(u"/verify"_qs, Page(u"百度安全验证"_qs, u"<p>请完成验证</p>"_qs));
    // Row 0's title equals GoneTitle and row 1's snippet names a code; the statuses read from
    // these before any visit are the ones that must stand.
    ServeResults({{Share(u"1r1"_qs), u"百度网盘-链接不存在"_qs, u"啊哦，你所访问的页面不存在了。"_qs},
                  {Share(u"1r2"_qs), u"线性代数 习题"_qs, u"资料合集 提取码：ab12 速存"_qs},
                  {Share(u"1r3"_qs), u"资料 3"_qs, u"网盘分享的文件"_qs},
                  {Share(u"1r4"_qs), u"资料 4"_qs, u"网盘分享的文件"_qs},
                  {Share(u"1r5"_qs), u"资料 5"_qs, u"网盘分享的文件"_qs}});
    TForm1 form(new WebEngineBrowser);
    form.show();
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    auto *menu = titles->findChild<RecordMenu *>();
    QVERIFY(menu);
    // Set before the search, so row 0 is hidden as soon as it is found gone.
    menu->HideGone(true);
    Search(form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 5, SearchTimeout);
    QCOMPARE(StatusOf(titles, 0), ShareStatus::Gone);
    QVERIFY(titles->isRowHidden(0));
    // The resume action showing is the sign that the checks paused.
    QTRY_VERIFY_WITH_TIMEOUT(menu->ResumeAction()->isVisible(), SearchTimeout);
    // Nothing more is asked for.
    QTest::qWait(3000);
    QCOMPARE(ShareRequests(m_server->Requests()).size(), 3);
    // The redirect target is never followed, even though it is served.
    QCOMPARE(m_server->RequestsFor(u"/verify"_qs).size(), 0);

    // What the engine said stands; each visited record says why its visit did not tell.
    QCOMPARE(StatusOf(titles, 0), ShareStatus::Gone);
    QVERIFY(titles->isRowHidden(0));
    QCOMPARE(StatusOf(titles, 1), ShareStatus::HasCode);
    QCOMPARE(titles->item(1)->data(Qt::AccessibleDescriptionRole).toString(), u"有提取码 ab12"_qs);
    QCOMPARE(StatusOf(titles, 2), ShareStatus::Undetermined);
    // All three visited rows, including the one already gone, carry the off-host reason as a later
    // tooltip line.
    for (int row = 0; row < 3; ++row) {
        QVERIFY2(titles->item(row)->data(Qt::ToolTipRole).toString().contains(u"\n检查未成功：网盘转到了别处"_qs),
                 qPrintable(titles->item(row)->data(Qt::ToolTipRole).toString()));
    }
    for (int row = 3; row < 5; ++row) {
        QCOMPARE(StatusOf(titles, row), ShareStatus::Unknown);
        QVERIFY(titles->item(row)->data(Qt::ToolTipRole).toString().startsWith(u"未知\n未检查：网盘要求验证，已暂停检查"_qs));
    }
    QProgressBar *bar = form.findChild<QProgressBar *>();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->text(), u"检查已暂停"_qs);
    // Copies leave the engine's dead record out still.
    menu->CopyAll();
    QVERIFY(!QApplication::clipboard()->text().contains(Share(u"1r1"_qs)));
    QVERIFY(QApplication::clipboard()->text().contains(Share(u"1r2"_qs) + u"?pwd=ab12"_qs));
}

// A share page that refreshes itself at once: its visit asks for it once, and the next share,
// visited a second later, is read as itself.
void TestWebEngineShareCheck::a_refreshing_share_and_the_next_each_get_their_own_status()
{
    // Refreshes at once to itself; a second request for it would show up in RequestsFor.
    m_server->ServeHtml(u"/s/1again"_qs, Page(LiveTitle, u"<h1>旅行相册.zip</h1>"_qs,
                                              u"<meta http-equiv=\"refresh\" content=\"0\">"_qs));
    ServeSearch({Share(u"1again"_qs), Share(u"1gone"_qs)});
    TForm1 form(new WebEngineBrowser);
    SearchUntilAllTold(form, 2);
    if (QTest::currentTestFailed())
        return;
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    QCOMPARE(StatusOf(titles, 0), ShareStatus::Open);
    QCOMPARE(StatusOf(titles, 1), ShareStatus::Gone);
    QTest::qWait(1500);
    QCOMPARE(m_server->RequestsFor(u"/s/1again"_qs).size(), 1);
    QCOMPARE(m_server->RequestsFor(u"/s/1gone"_qs).size(), 1);
}

void TestWebEngineShareCheck::a_new_search_drops_the_checks_under_way()
{
    ServeSearch({Share(u"1slow"_qs), Share(u"1gone"_qs)});
    // A second /search fixture keyed on the q parameter, so the second search gets one link and
    // the first, whose query differs, falls back to ServeSearch's page.
    m_server->ServeHtml(u"/search"_qs,
                        u"<!DOCTYPE html><html><body><h2><a href=\"http://pan.baidu.com/s/1live\">新</a></h2></body></html>"_qs,
                        {{u"q"_qs, u"site:pan.baidu.com/ second"_qs}});
    auto *browser = new WebEngineBrowser;
    TForm1 form(browser);
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    Search(form, u"first"_qs);
    // The first search's first visit is now held on 1slow.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), qsizetype(1), SearchTimeout);

    Search(form, u"second"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(titles->count(), 1, SearchTimeout);
    // Released only after the new search has listed its record, so the old visit's late answer has
    // to be ignored.
    m_server->Release();
    QTRY_VERIFY_WITH_TIMEOUT(titles->item(0)->data(RecordRoles::Checked).toBool(), SearchTimeout);
    QCOMPARE(StatusOf(titles, 0), ShareStatus::Open);
    QTest::qWait(2000);
    // The old search's second share was never visited.
    QCOMPARE(m_server->RequestsFor(u"/s/1gone"_qs).size(), 0);
    QCOMPARE(titles->count(), 1);
}

void TestWebEngineShareCheck::closing_the_window_mid_check()
{
    ServeSearch({Share(u"1slow"_qs), Share(u"1live"_qs)});
    // A unique_ptr so the window can be destroyed at a chosen moment, mid-check.
    auto form = std::make_unique<TForm1>(new WebEngineBrowser);
    form->show();
    Search(*form, u"atlas"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), qsizetype(1), SearchTimeout);
    form->close();
    // The window is gone while the server still holds 1slow; releasing it afterwards must not lead
    // on to the next share.
    form.reset();
    m_server->Release();
    QTest::qWait(3000);
    QCOMPARE(m_server->RequestsFor(u"/s/1live"_qs).size(), 0);
}

SIFTERRA_WEBENGINE_TEST_MAIN(TestWebEngineShareCheck)
#include "tst_webengine_share_check.moc"
