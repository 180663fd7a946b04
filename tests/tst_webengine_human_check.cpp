#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "PacingTimer.h"
#include "Unit1.h"
#include "UrlCatcher.h"
#include "WebEngineTestMain.h"
#include "browser/DeferredBrowser.h"
#include "browser/WebEngineBrowser.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;
using Query = QList<QPair<QString, QString>>;

namespace {

// Generous: a loaded machine may take long to start the engine's processes.
constexpr int PageTimeout = 30000;

const QString SearchDone = QStringLiteral("查询完毕...");
const QString AskedForCheck = QStringLiteral("请完成人机验证...");
const QString StoppedByCheck = QStringLiteral("查询已停止：搜索引擎要求人机验证");
const QString QueryPrefix = QStringLiteral("site:pan.baidu.com/ ");
const QString Term = QStringLiteral("ebook");

QString Html(const QString &head, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">") + head
           + QStringLiteral("</head><body>") + body + QStringLiteral("</body></html>");
}

// The engine's check, as it comes instead of results: the usual header with the query in its
// search box, no result list, the captcha box with its heading, the challenge widget with its
// script from the challenge service, and a form that has the answer verified. The button is
// large, so that a click on it cannot miss.
QString CheckPage(const QString &query, const QString &token)
{
    return Html(QStringLiteral("<title>%1 - Search</title>"
                               "<script src=\"https://challenges.cloudflare.com/turnstile/v0/"
                               "api.js?render=explicit\" async defer></script>")
                    .arg(query.toHtmlEscaped()),
                QStringLiteral(
                    "<header id=\"b_header\"><a href=\"/?FORM=Z9FD1\">Microsoft Bing</a>"
                    "<form action=\"/search\" id=\"sb_form\"><input id=\"sb_form_q\" name=\"q\" "
                    "value=\"%1\"></form></header>\n"
                    "<div id=\"b_content\"><div class=\"captcha\">"
                    "<h1 class=\"captcha_header\">One last step</h1>"
                    "<p>Please solve the challenge below to continue.</p>"
                    "<div id=\"turnstile-widget\"></div>"
                    "<form action=\"/challenge/verify\" method=\"get\">"
                    "<input type=\"hidden\" name=\"token\" value=\"%2\">"
                    "<button id=\"verify\" type=\"submit\" style=\"width:300px;height:120px\">"
                    "Verify</button></form></div></div>")
                    .arg(query.toHtmlEscaped(), token));
}

QString ShareLink(int id, const QString &text)
{
    return QStringLiteral("<li><h2><a href=\"https://pan.baidu.com/share/link?shareid=%1\">%2</a>"
                          "</h2></li>\n")
        .arg(id)
        .arg(text);
}

QString ShareRecord(int id, const QString &text)
{
    return text + QStringLiteral("<|>https://pan.baidu.com/share/link?shareid=%1").arg(id);
}

QString PageLink(int first)
{
    return QStringLiteral("<a href=\"/search?q=x&amp;first=%1\">%2</a>\n").arg(first).arg(first / 10 + 1);
}

QString ResultPage(const QString &items)
{
    return Html({}, QStringLiteral("<ol id=\"b_results\">") + items + QStringLiteral("</ol>"));
}

// The engine's answer to a verified check: on to the results, at an address of their own.
Response RedirectTo(const QString &address)
{
    Response response;
    response.status = 302;
    response.contentType = "text/plain";
    response.headers = {{"Location", address.toUtf8()}};
    return response;
}

// The real browser, noting where the window sends it.
class RecordingBrowser : public WebEngineBrowser
{
public:
    void Navigate(const QString &address) override
    {
        navigations.append(address);
        WebEngineBrowser::Navigate(address);
    }

    QStringList navigations;
};

// The window and its browser as the program makes them: the browser after the window's first
// paint, its view only when something shows it.
struct ProgramWindow
{
    RecordingBrowser *browser = new RecordingBrowser;
    DeferredBrowser *deferred = new DeferredBrowser([browser = browser] { return browser; });
    TForm1 form{deferred};

    ProgramWindow()
    {
        deferred->CreateAfterFirstPaint(&form);
        form.show();
    }
};

} // namespace

// The search engine's human check, through the real Qt WebEngine against pages served on
// 127.0.0.1 in place of the engine: shown in its window, passed by a click in the page, or
// given up.
class TestWebEngineHumanCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passing_the_check_goes_on_with_the_search_data();
    void passing_the_check_goes_on_with_the_search();
    void giving_up_the_check_ends_the_search_data();
    void giving_up_the_check_ends_the_search();
    void check_page_opens_in_the_default_browser();
    void check_roads_data();
    void check_roads();
    void choosers_in_the_check_page_choose_nothing_data();
    void choosers_in_the_check_page_choose_nothing();

private:
    // Serves a search whose first page (checkFirst) or second page is answered with the check;
    // returns the records the whole search lists once the check is passed.
    QStringList ServeSearch(bool checkFirst);
    void StartSearch(TForm1 &form);
    void WaitForHarvest(TForm1 &form);
    // Fires the pacing timer's ticks by hand, each once the page before is harvested: `ticks`
    // of them, or (ticks < 0) until the search ends.
    void WalkPagesByHand(TForm1 &form, int ticks);
    static QDialog *CheckWindow(TForm1 &form);
    // Waits until the check window is shown.
    void WaitForCheckWindow(TForm1 &form);
    // Starts the search and walks `ticks` pages by hand, until the check window is shown.
    void ReachCheck(TForm1 &form, int ticks);
    // Clicks the check's button with the mouse, where the page shows it.
    void ClickVerify(QWebEngineView *view);
    // Clicks an element of the page with the mouse, until the server is asked for `path`.
    void ClickInPage(QWebEngineView *view, const QString &id, const QString &path);
    // Clicks the middle of an element of the page with the mouse, once.
    void ClickOnce(QWebEngineView *view, const QString &id);
    // Serves the roads' search: three result pages, the first of them after a passed check.
    void ServeRoad(const QString &road);

    LocalHttpServer *m_server = nullptr;
};

void TestWebEngineHumanCheck::initTestCase()
{
    m_server = new LocalHttpServer(WebEngineTest::TakeListener(), this);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
}

void TestWebEngineHumanCheck::init()
{
    m_server->ClearFixtures();
    m_server->ClearRequests();
}

void TestWebEngineHumanCheck::cleanup()
{
    m_server->ClearFixtures();
}

QStringList TestWebEngineHumanCheck::ServeSearch(bool checkFirst)
{
    const QString q = QueryPrefix + Term;
    const QString firstPage = ResultPage(ShareLink(1, QStringLiteral("资料一")) + PageLink(11) + PageLink(21));
    const QString secondPage = ResultPage(ShareLink(2, QStringLiteral("资料二")) + PageLink(31));
    const QString thirdPage = ResultPage(ShareLink(3, QStringLiteral("资料三")));
    const QString verified = QStringLiteral("/search?q=%1&first=%2&form=verified");

    if (checkFirst) {
        m_server->ServeHtml(QStringLiteral("/search"), CheckPage(q, QStringLiteral("first")),
                            {{QStringLiteral("q"), q}});
        m_server->ServeHtml(QStringLiteral("/search"), firstPage,
                            {{QStringLiteral("q"), q}, {QStringLiteral("form"), QStringLiteral("verified")}});
        m_server->Serve(QStringLiteral("/challenge/verify"),
                        RedirectTo(QStringLiteral("/search?q=site%3Apan.baidu.com%2F%20") + Term
                                   + QStringLiteral("&form=verified")),
                        {{QStringLiteral("token"), QStringLiteral("first")}});
        m_server->ServeHtml(QStringLiteral("/search"), secondPage,
                            {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("11")}});
    } else {
        m_server->ServeHtml(QStringLiteral("/search"), firstPage, {{QStringLiteral("q"), q}});
        m_server->ServeHtml(QStringLiteral("/search"), CheckPage(QStringLiteral("x"), QStringLiteral("second")),
                            {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("11")}});
        m_server->Serve(QStringLiteral("/challenge/verify"),
                        RedirectTo(verified.arg(QStringLiteral("x")).arg(11)),
                        {{QStringLiteral("token"), QStringLiteral("second")}});
        m_server->ServeHtml(QStringLiteral("/search"), secondPage,
                            {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("11")},
                             {QStringLiteral("form"), QStringLiteral("verified")}});
    }
    m_server->ServeHtml(QStringLiteral("/search"), thirdPage,
                        {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("21")}});
    // Only the first result page's page links are followed.
    m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(99, QStringLiteral("不该出现"))),
                        {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("31")}});

    return {ShareRecord(1, QStringLiteral("资料一")), ShareRecord(2, QStringLiteral("资料二")),
            ShareRecord(3, QStringLiteral("资料三"))};
}

void TestWebEngineHumanCheck::StartSearch(TForm1 &form)
{
    QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, Term);
    auto *button = Control<QPushButton>(form, "Button_Search1");
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
}

void TestWebEngineHumanCheck::WaitForHarvest(TForm1 &form)
{
    QTRY_VERIFY_WITH_TIMEOUT(form.Timer1()->Enabled() && StatusText(form, 0) == SearchDone,
                             PageTimeout);
}

void TestWebEngineHumanCheck::WalkPagesByHand(TForm1 &form, int ticks)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    for (int tick = 0; tick < 20 && !button->isEnabled(); ++tick) {
        if (tick == ticks)
            return;
        WaitForHarvest(form);
        if (QTest::currentTestFailed())
            return;
        // Disabled until the next page is harvested, so that its arming shows that page is done.
        form.Timer1()->SetEnabled(false);
        form.Timer1Timer();
    }
    QVERIFY(button->isEnabled());
}

QDialog *TestWebEngineHumanCheck::CheckWindow(TForm1 &form)
{
    return form.findChild<QDialog *>(QStringLiteral("HumanCheckWindow"));
}

void TestWebEngineHumanCheck::WaitForCheckWindow(TForm1 &form)
{
    QTRY_VERIFY_WITH_TIMEOUT(CheckWindow(form) && CheckWindow(form)->isVisible(), PageTimeout);
    QVERIFY(QTest::qWaitForWindowExposed(CheckWindow(form)));
}

void TestWebEngineHumanCheck::ReachCheck(TForm1 &form, int ticks)
{
    StartSearch(form);
    if (QTest::currentTestFailed())
        return;
    WalkPagesByHand(form, ticks);
    if (QTest::currentTestFailed())
        return;
    WaitForCheckWindow(form);
}

void TestWebEngineHumanCheck::ClickVerify(QWebEngineView *view)
{
    ClickInPage(view, QStringLiteral("verify"), QStringLiteral("/challenge/verify"));
}

// Where the element is, as the page lays it out now (asked in the page's own world, like a
// user who looks at it), or (-1, -1).
static QPoint ElementCentre(QWebEngineView *view, const QString &id)
{
    auto answer = std::make_shared<QVariant>();
    view->page()->runJavaScript(
        QStringLiteral("(function () { const box = document.getElementById('%1');"
                       " if (!box) return null; const r = box.getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            .arg(id),
        QWebEngineScript::MainWorld, [answer](const QVariant &result) { *answer = result; });
    if (!QTest::qWaitFor([&] { return answer->isValid(); }, PageTimeout))
        return QPoint(-1, -1);
    const QVariantList xy = answer->toList();
    return xy.size() == 2 ? QPoint(xy.at(0).toInt(), xy.at(1).toInt()) : QPoint(-1, -1);
}

void TestWebEngineHumanCheck::ClickOnce(QWebEngineView *view, const QString &id)
{
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint point = ElementCentre(view, id);
    QVERIFY2(target->rect().contains(point),
             qPrintable(QStringLiteral("#%1 is at %2,%3, outside the page").arg(id).arg(point.x()).arg(point.y())));
    QTest::mouseClick(target, Qt::LeftButton, {}, point);
}

void TestWebEngineHumanCheck::ClickInPage(QWebEngineView *view, const QString &id, const QString &path)
{
    const auto position = [view, id] { return ElementCentre(view, id); };

    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    const qsizetype requests = m_server->RequestsFor(path).size();
    // The engine may take a while before its first picture of the page takes clicks; a user
    // would click again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QPoint point = position();
        QVERIFY2(target->rect().contains(point),
                 qPrintable(QStringLiteral("#%5 is at %1,%2, outside the page's %3 x %4")
                                .arg(point.x()).arg(point.y()).arg(target->width()).arg(target->height()).arg(id)));
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
        if (QTest::qWaitFor([&] {
                return m_server->RequestsFor(path).size() > requests;
            }, 3000))
            return;
    }
    QFAIL(qPrintable(QStringLiteral("clicking #%1 never asked for %2").arg(id, path)));
}

void TestWebEngineHumanCheck::passing_the_check_goes_on_with_the_search_data()
{
    QTest::addColumn<bool>("checkFirst");
    QTest::newRow("the first result page is a check") << true;
    QTest::newRow("a follow-up page is a check") << false;
}

void TestWebEngineHumanCheck::passing_the_check_goes_on_with_the_search()
{
    QFETCH(bool, checkFirst);
    const QStringList expected = ServeSearch(checkFirst);
    ProgramWindow program;
    TForm1 &form = program.form;
    RecordingBrowser *browser = program.browser;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    auto *queue = Control<QListWidget>(form, "ListBox_Link");

    ReachCheck(form, checkFirst ? 0 : 1);
    if (QTest::currentTestFailed())
        return;
    QDialog *window = CheckWindow(form);
    auto *view = qobject_cast<QWebEngineView *>(browser->View());
    QVERIFY(view);
    QCOMPARE(window->windowTitle(), QStringLiteral("人机验证"));
    QCOMPARE(view->window(), window);
    QVERIFY(view->isVisible());
    QVERIFY2(view->width() >= 800 && view->height() >= 600,
             qPrintable(QStringLiteral("%1 x %2").arg(view->width()).arg(view->height())));
    QCOMPARE(StatusText(form, 0), AskedForCheck);
    QVERIFY(!form.Timer1()->Enabled());
    const QStringList before = Items(titles);
    QCOMPARE(before, checkFirst ? QStringList() : expected.mid(0, 1));
    const QStringList queued = Items(queue);
    QCOMPARE(queued.size(), checkFirst ? 0 : 1);

    ClickVerify(view);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), PageTimeout);
    // Out of sight again, as the program keeps it.
    QVERIFY(view->parentWidget() != window);
    QVERIFY(view->isHidden());
    WaitForHarvest(form);
    // The page the check led to is harvested; a follow-up check kept the queue.
    QCOMPARE(Items(titles), expected.mid(0, checkFirst ? 1 : 2));
    if (!checkFirst)
        QCOMPARE(Items(queue), queued);

    WalkPagesByHand(form, -1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Items(titles), expected);
    QCOMPARE(StatusText(form, 1), QStringLiteral("共[%1个资源]").arg(expected.size()));
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/challenge/verify")).size(), 1);
    QCOMPARE(browser->navigations.last(), QStringLiteral("about:blank"));
}

void TestWebEngineHumanCheck::giving_up_the_check_ends_the_search_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("停止查询") << QStringLiteral("button");
    QTest::newRow("the window's close box") << QStringLiteral("close");
    QTest::newRow("Esc with the focus in the page") << QStringLiteral("escape");
}

void TestWebEngineHumanCheck::giving_up_the_check_ends_the_search()
{
    QFETCH(QString, how);
    const QStringList expected = ServeSearch(false);
    ProgramWindow program;
    TForm1 &form = program.form;
    RecordingBrowser *browser = program.browser;
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ReachCheck(form, 1);
    if (QTest::currentTestFailed())
        return;
    QDialog *window = CheckWindow(form);
    auto *view = qobject_cast<QWebEngineView *>(browser->View());
    QVERIFY(view);
    QCOMPARE(Control<QListWidget>(form, "ListBox_Link")->count(), 1);

    if (how == QLatin1String("close")) {
        QVERIFY(window->close());
    } else if (how == QLatin1String("escape")) {
        QWidget *page = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(page->hasFocus(), PageTimeout);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), PageTimeout);
    } else {
        auto *stop = window->findChild<QPushButton *>(QStringLiteral("Button_StopSearch"));
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("停止查询"));
        QTest::mouseClick(stop, Qt::LeftButton);
    }

    QVERIFY(!window->isVisible());
    QVERIFY(view->parentWidget() != window);
    QVERIFY(view->isHidden());
    QVERIFY(!form.Timer1()->Enabled());
    QCOMPARE(Control<QListWidget>(form, "ListBox_Link")->count(), 0);
    QCOMPARE(browser->navigations.last(), QStringLiteral("about:blank"));
    QVERIFY(Control<QPushButton>(form, "Button_Search1")->isEnabled());
    QCOMPARE(StatusText(form, 0), StoppedByCheck);
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), expected.mid(0, 1));

    // The blank page comes, and nothing else does.
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl(QStringLiteral("about:blank")), PageTimeout);
    QTest::qWait(500);
    QCOMPARE(StatusText(form, 0), StoppedByCheck);
    QVERIFY(!form.Timer1()->Enabled());
    QVERIFY(m_server->RequestsFor(QStringLiteral("/challenge/verify")).isEmpty());
}

void TestWebEngineHumanCheck::check_page_opens_in_the_default_browser()
{
    UrlCatcher desktop;
    ServeSearch(false);
    ProgramWindow program;
    TForm1 &form = program.form;
    RecordingBrowser *browser = program.browser;
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    ReachCheck(form, 1);
    if (QTest::currentTestFailed())
        return;
    QDialog *window = CheckWindow(form);
    auto *view = qobject_cast<QWebEngineView *>(browser->View());
    QVERIFY(view);

    auto *open = window->findChild<QPushButton *>(QStringLiteral("Button_OpenInBrowser"));
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("在浏览器中打开"));
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.bing.com/search?q=x&first=11"))});
    // The window waits for the check to be passed or given up.
    QVERIFY(window->isVisible());
    QCOMPARE(view->window(), window);
    QCOMPARE(StatusText(form, 0), AskedForCheck);
}

void TestWebEngineHumanCheck::ServeRoad(const QString &road)
{
    const QString q = QueryPrefix + Term;
    const QString verified = QStringLiteral("/search?q=site%3Apan.baidu.com%2F%20") + Term
                             + QStringLiteral("&form=verified");
    const QString stranger = QStringLiteral("http://127.0.0.1:%1/stranger").arg(m_server->Port());
    const QString busyFor = QStringLiteral(
        "<script>addEventListener('load', function () { const t = Date.now();"
        " while (Date.now() - t < %1) {} });</script>");
    const QString results = ShareLink(1, QStringLiteral("资料一")) + PageLink(11) + PageLink(21);
    QString first = ResultPage(results);
    QString check = CheckPage(q, QStringLiteral("t"));
    Response second;
    second.body = ResultPage(ShareLink(2, QStringLiteral("资料二"))).toUtf8();
    Response verify = RedirectTo(verified);

    if (road == u"in-between page") {
        verify = Response();
        verify.body = Html(QStringLiteral("<title>正在验证…</title>"),
                           QStringLiteral("<h1>正在验证…</h1><script>setTimeout(function () {"
                                          " location.href = '%1'; }, 3000);</script>").arg(verified))
                          .toUtf8();
    } else if (road == u"detour") {
        check.replace(QStringLiteral("</header>"),
                      QStringLiteral("<a id=\"privacy\" href=\"/privacy\" style=\"display:inline-block;width:200px;height:60px\">Privacy</a></header>"));
        m_server->ServeHtml(QStringLiteral("/privacy"), Html({}, QStringLiteral("<h1>Privacy</h1>")));
    } else if (road == u"off-host by script") {
        check += QStringLiteral("<script>setTimeout(function () { location.href = '%1'; }, 1000);"
                                "</script>").arg(stranger);
    } else if (road == u"off-host by tracker redirect") {
        first = ResultPage(ShareLink(1, QStringLiteral("资料一"))
                           + QStringLiteral("<a href=\"/ck/a?u=a1x&amp;first=11\">2</a>") + PageLink(21));
        m_server->Serve(QStringLiteral("/ck/a"), RedirectTo(stranger));
        check = QString();
    } else if (road == u"check late on page 2" || road == u"back on the check") {
        check = QString();
        second.body = CheckPage(QStringLiteral("x"), QStringLiteral("t")).toUtf8();
        second.delayMs = road == u"back on the check" ? 0 : 2500;
        verify = RedirectTo(QStringLiteral("/search?q=x&first=11&form=verified"));
        m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(2, QStringLiteral("资料二"))),
                            {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("11")},
                             {QStringLiteral("form"), QStringLiteral("verified")}});
    } else if (road == u"slow page 2 with a busy load") {
        check = QString();
        second.body = (ResultPage(ShareLink(2, QStringLiteral("资料二"))) + busyFor.arg(1000)).toUtf8();
        second.delayMs = 1500;
    } else if (road == u"busy check") {
        check += busyFor.arg(8000);
    } else if (road == u"late answer after passing") {
        first += busyFor.arg(7000);
    } else if (road == u"foreign dress") {
        check = Html(QStringLiteral("<title>Recherche</title>"),
                     QStringLiteral("<div class=\"captcha\"><h1>Une dernière étape</h1>"
                                    "<div class=\"h-captcha\"></div><button id=\"verify\" "
                                    "style=\"width:300px;height:120px\" onclick=\"location.href="
                                    "'/challenge/verify?token=t'\">Vérifier</button></div>"));
    } else if (road == u"slow widget") {
        Response widget;
        widget.held = true;
        widget.body = Html({}, QStringLiteral("<p>widget</p>")).toUtf8();
        m_server->Serve(QStringLiteral("/widget"), widget);
        check.replace(QStringLiteral("<div id=\"turnstile-widget\"></div>"),
                      QStringLiteral("<div id=\"turnstile-widget\"><iframe src=\"/widget\">"
                                     "</iframe></div>"));
    } else if (road == u"redirect loop after passing") {
        verify = RedirectTo(QStringLiteral("/challenge/verify?token=t"));
    } else if (road == u"pop-ups and dialogs from the check page") {
        check += QStringLiteral("<script>window.open('/popup'); alert('hello');"
                                " confirm('sure?');</script>");
    }

    if (!check.isEmpty()) {
        m_server->ServeHtml(QStringLiteral("/search"), check, {{QStringLiteral("q"), q}});
        m_server->ServeHtml(QStringLiteral("/search"), first,
                            {{QStringLiteral("q"), q}, {QStringLiteral("form"), QStringLiteral("verified")}});
    } else {
        m_server->ServeHtml(QStringLiteral("/search"), first, {{QStringLiteral("q"), q}});
    }
    m_server->Serve(QStringLiteral("/challenge/verify"), verify,
                    {{QStringLiteral("token"), QStringLiteral("t")}});
    m_server->Serve(QStringLiteral("/search"), second,
                    {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("11")}});
    m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(3, QStringLiteral("资料三"))),
                        {{QStringLiteral("q"), QStringLiteral("x")}, {QStringLiteral("first"), QStringLiteral("21")}});
    m_server->ServeHtml(QStringLiteral("/stranger"),
                        ResultPage(ShareLink(66, QStringLiteral("陌生站点的分享")) + PageLink(91)));
}

// Watches every dialog the program makes and every window that reaches the screen.
class DialogWatch : public QObject
{
public:
    explicit DialogWatch(QList<QWidget *> known) : m_known(std::move(known))
    {
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    int colourDialogs = 0;  // opened
    int fileDialogs = 0;    // opened
    QStringList onScreen;   // windows other than the known ones that reached the screen

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            colourDialogs += qobject_cast<QColorDialog *>(watched) != nullptr;
            fileDialogs += qobject_cast<QFileDialog *>(watched) != nullptr;
        } else if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->windowHandle() != window || m_known.contains(widget)
                        || widget->windowType() == Qt::ToolTip)
                        continue;
                    onScreen.append(QString::fromLatin1(widget->metaObject()->className()));
                    // Closed, as a user would, so that a dialog held open fails the test
                    // rather than hangs it.
                    if (auto *dialog = qobject_cast<QDialog *>(widget))
                        QTimer::singleShot(0, dialog, &QDialog::reject);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QWidget *> m_known;
};

// A file chooser and a colour field in the check's page, or in a frame of another host in it,
// each clicked by the user: no dialog reaches the screen, no file dialog is made at all, nothing
// is chosen, and the colour field, told at once that its chooser closed, opens it again on the
// next click. The check can be passed after. (tst_webengine_browser shows each file chooser is
// answered at once.)
void TestWebEngineHumanCheck::choosers_in_the_check_page_choose_nothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inFrame");
    QTest::newRow("file chooser in the page") << u"file"_qs << false;
    QTest::newRow("colour field in the page") << u"color"_qs << false;
    QTest::newRow("file chooser in a frame of another host") << u"file"_qs << true;
    QTest::newRow("colour field in a frame of another host") << u"color"_qs << true;
}

void TestWebEngineHumanCheck::choosers_in_the_check_page_choose_nothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, inFrame);
    // The field, with a file chosen before (the user's, as far as the page knows); its page
    // tells the top document of each click, and of each change: how many files the field
    // holds, or its colour.
    const QString field = QStringLiteral(
        "<input id=\"chooser\" type=\"%1\" value=\"#123456\" style=\"position:absolute;left:0;top:0;"
        "width:100%;height:100%;margin:0;border:0\"><script>"
        "const field = document.getElementById('chooser');"
        "if (field.type === 'file') { const chosen = new DataTransfer();"
        " chosen.items.add(new File(['x'], 'before.txt')); field.files = chosen.files; }"
        "field.addEventListener('click', function () { top.postMessage('click', '*'); });"
        "field.addEventListener('change', function () {"
        " top.postMessage(field.type === 'file' ? 'files:' + field.files.length : 'colour:' + field.value, '*'); });"
        "</script>").arg(kind);
    const QString box = QStringLiteral("position:fixed;right:0;bottom:0;width:300px;height:200px;"
                                       "margin:0;border:0;z-index:9");
    QString check = CheckPage(QueryPrefix + Term, QStringLiteral("t"));
    const QString listener = QStringLiteral(
        "<script>window.answers = []; addEventListener('message', function (e) {"
        " answers.push(String(e.data)); });</script>");
    if (inFrame) {
        m_server->ServeHtml(QStringLiteral("/chooser"), Html({}, field));
        check.replace(QStringLiteral("</body>"),
                      listener + QStringLiteral("<iframe id=\"box\" src=\"http://127.0.0.1:%1/chooser\" "
                                                "style=\"%2\"></iframe></body>").arg(m_server->Port()).arg(box));
    } else {
        check.replace(QStringLiteral("</body>"),
                      listener + QStringLiteral("<div id=\"box\" style=\"%1\">").arg(box) + field
                          + QStringLiteral("</div></body>"));
    }
    m_server->ServeHtml(QStringLiteral("/search"), check, {{QStringLiteral("q"), QueryPrefix + Term}});
    m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(1, QStringLiteral("资料一"))),
                        {{QStringLiteral("q"), QueryPrefix + Term}, {QStringLiteral("form"), QStringLiteral("verified")}});
    m_server->Serve(QStringLiteral("/challenge/verify"),
                    RedirectTo(QStringLiteral("/search?q=site%3Apan.baidu.com%2F%20") + Term
                               + QStringLiteral("&form=verified")),
                    {{QStringLiteral("token"), QStringLiteral("t")}});

    ProgramWindow program;
    TForm1 &form = program.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ReachCheck(form, 0);
    if (QTest::currentTestFailed())
        return;
    auto *view = qobject_cast<QWebEngineView *>(program.browser->View());
    QVERIFY(view);
    if (inFrame)
        QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsFor(QStringLiteral("/chooser")).size(), 1, PageTimeout);
    DialogWatch watch({&form, CheckWindow(form)});
    // What the page has told, the answers that start with `kind` ("click", "files", "colour").
    const auto answers = [view](const QString &kind) {
        auto answer = std::make_shared<QVariant>();
        view->page()->runJavaScript(QStringLiteral("window.answers"), QWebEngineScript::MainWorld,
                                    [answer](const QVariant &result) { *answer = result; });
        if (!QTest::qWaitFor([&] { return answer->isValid(); }, PageTimeout))
            return QStringList{u"no answer"_qs};
        return answer->toStringList().filter(QRegularExpression(u"^"_qs + kind + u"\\b"_qs));
    };

    if (kind == u"file") {
        // Two clicks, each on the field (the page heard them).
        for (int click = 1; click <= 2; ++click) {
            ClickOnce(view, QStringLiteral("box"));
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(answers(u"click"_qs).size(), click, PageTimeout);
            QTest::qWait(1000);
        }
        // Nothing was chosen: the file chosen before stays, unchanged.
        QCOMPARE(answers(u"files"_qs), QStringList());
    } else {
        // Opened once, the field is told at once that the chooser closed: a second click
        // opens it again (while a chooser is open, the engine opens no other).
        for (int attempt = 0; attempt < 10 && watch.colourDialogs == 0; ++attempt) {
            ClickOnce(view, QStringLiteral("box"));
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY_WITH_TIMEOUT(answers(u"click"_qs).size() > attempt, PageTimeout);
            QTest::qWait(1000);
        }
        QCOMPARE(watch.colourDialogs, 1);
        const qsizetype clicks = answers(u"click"_qs).size();
        ClickOnce(view, QStringLiteral("box"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(answers(u"click"_qs).size(), clicks + 1, PageTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(watch.colourDialogs, 2, PageTimeout);
        QTest::qWait(500);
        // Nothing was chosen: the field kept its colour and heard of no change.
        QCOMPARE(answers(u"colour"_qs), QStringList());
    }
    QCOMPARE(watch.fileDialogs, 0);
    QCOMPARE(watch.onScreen, QStringList());
    QVERIFY(CheckWindow(form)->isVisible());

    ClickVerify(view);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!CheckWindow(form)->isVisible(), PageTimeout);
    QCOMPARE(watch.onScreen, QStringList());
}

// Each road through the engine's check, walked at the fastest pace: what the user sees at the
// end, and that the hidden browser never left the engine's hosts.
void TestWebEngineHumanCheck::check_roads_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ended"); // the search button is enabled again

    const QStringList all{ShareRecord(1, QStringLiteral("资料一")), ShareRecord(2, QStringLiteral("资料二")),
                          ShareRecord(3, QStringLiteral("资料三"))};
    const QStringList passed{u"in-between page"_qs, u"detour"_qs, u"off-host by script"_qs,
                             u"check late on page 2"_qs, u"busy check"_qs,
                             u"late answer after passing"_qs, u"foreign dress"_qs,
                             u"slow widget"_qs, u"pop-ups and dialogs from the check page"_qs,
                             u"a check twice"_qs};
    for (const QString &road : passed)
        QTest::newRow(qPrintable(road)) << road << all << SearchDone << true;
    QTest::newRow("slow page 2 with a busy load")
        << u"slow page 2 with a busy load"_qs << all << SearchDone << true;
    QTest::newRow("off-host by tracker redirect")
        << u"off-host by tracker redirect"_qs << QStringList{all.at(0), all.at(2)} << SearchDone
        << true;
    QTest::newRow("redirect loop after passing")
        << u"redirect loop after passing"_qs << QStringList() << AskedForCheck << false;
    // No way back leads to a page before the check: not 返回, Alt+Left, the page's menu, its
    // script or the mouse's back button.
    QTest::newRow("返回 on the check itself") << u"back on the check"_qs << all << SearchDone << true;
    QTest::newRow("返回 twice after an earlier search")
        << u"back after an earlier search"_qs << all << SearchDone << true;
    QTest::newRow("Enter on a focused 停止查询")
        << u"enter"_qs << QStringList() << StoppedByCheck << true;
    QTest::newRow("a new search while the check shows")
        << u"new search"_qs << all << SearchDone << true;
    QTest::newRow("closing the window with the check open")
        << u"closing"_qs << QStringList() << QString() << false;
}

void TestWebEngineHumanCheck::check_roads()
{
    QFETCH(QString, road);
    QFETCH(QStringList, records);
    QFETCH(QString, status);
    QFETCH(bool, ended);
    ServeRoad(road == u"a check twice" ? u"check late on page 2"_qs : road);
    if (road == u"a check twice") {
        // The first page asks too, before the one on page 2.
        const QString q = QueryPrefix + Term;
        m_server->ServeHtml(QStringLiteral("/search"), CheckPage(q, QStringLiteral("t1")),
                            {{QStringLiteral("q"), q}});
        m_server->ServeHtml(QStringLiteral("/search"),
                            ResultPage(ShareLink(1, QStringLiteral("资料一")) + PageLink(11) + PageLink(21)),
                            {{QStringLiteral("q"), q}, {QStringLiteral("form"), QStringLiteral("verified")}});
        m_server->Serve(QStringLiteral("/challenge/verify"),
                        RedirectTo(QStringLiteral("/search?q=site%3Apan.baidu.com%2F%20") + Term
                                   + QStringLiteral("&form=verified")),
                        {{QStringLiteral("token"), QStringLiteral("t1")}});
    }
    auto program = std::make_unique<ProgramWindow>();
    TForm1 &form = program->form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Control<QComboBox>(form, "ComboBox_WangSu")->setCurrentIndex(0); // 极快: a page every 2 s
    auto *button = Control<QPushButton>(form, "Button_Search1");
    const auto view = [&] { return qobject_cast<QWebEngineView *>(program->browser->View()); };
    const auto shown = [&] { return CheckWindow(form) && CheckWindow(form)->isVisible(); };
    const auto pass = [&] {
        WaitForCheckWindow(form);
        if (!QTest::currentTestFailed())
            ClickVerify(view());
    };

    // Every way back from the check: none may go anywhere.
    const auto tryWaysBack = [&] {
        QDialog *window = CheckWindow(form);
        auto *back = Control<QPushButton>(*window, "Button_Back");
        QVERIFY(!back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        view()->page()->triggerAction(QWebEnginePage::Back);
        view()->page()->runJavaScript(QStringLiteral("history.back()"), QWebEngineScript::MainWorld);
        QWidget *page = view()->focusProxy() ? view()->focusProxy() : view();
        QTest::mouseClick(page, Qt::BackButton, {}, QPoint(5, 5));
    };

    if (road == u"back after an earlier search") {
        // An earlier search that ends at once: its page is the one before the check.
        const QString old = QueryPrefix + QStringLiteral("old");
        m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(77, QStringLiteral("旧的"))),
                            {{QStringLiteral("q"), old}});
        QLineEdit *edit = Control<QComboBox>(form, "ComboBox_Search")->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("old"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), PageTimeout);
        QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
                 QStringList{ShareRecord(77, QStringLiteral("旧的"))});
        edit->clear();
    }
    StartSearch(form);
    if (road == u"back on the check" || road == u"back after an earlier search") {
        WaitForCheckWindow(form);
        if (QTest::currentTestFailed())
            return;
        const qsizetype searches = m_server->RequestsFor(QStringLiteral("/search")).size();
        for (int round = 0; round < 2 && !QTest::currentTestFailed(); ++round) {
            tryWaysBack();
            QTest::qWait(1500);
        }
        QVERIFY2(shown(), "a way back ended the check");
        QCOMPARE(StatusText(form, 0), AskedForCheck);
        QCOMPARE(m_server->RequestsFor(QStringLiteral("/search")).size(), searches);
        pass();
    } else if (road == u"in-between page") {
        pass();
        QTest::qWait(1500);
        QVERIFY2(shown(), "the in-between page passed for the results");
        QCOMPARE(StatusText(form, 0), AskedForCheck);
    } else if (road == u"detour") {
        WaitForCheckWindow(form);
        // A user's click: a page that moves on by itself leaves no way back to it.
        ClickInPage(view(), QStringLiteral("privacy"), QStringLiteral("/privacy"));
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(1000);
        QVERIFY2(shown(), "a help page passed for the results");
        QTest::mouseClick(Control<QPushButton>(*CheckWindow(form), "Button_Back"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view()->url().path(), QStringLiteral("/search"), PageTimeout);
        pass();
    } else if (road == u"off-host by script") {
        WaitForCheckWindow(form);
        QTest::qWait(2000);
        QVERIFY(shown());
        pass();
    } else if (road == u"slow widget") {
        WaitForCheckWindow(form);
        // Shown while its widget is still on its way.
        QCOMPARE(m_server->HeldCount(), 1);
        m_server->Release();
        pass();
    } else if (road == u"redirect loop after passing") {
        pass();
        QTest::qWait(3000);
    } else if (road == u"enter") {
        WaitForCheckWindow(form);
        auto *stop = Control<QPushButton>(*CheckWindow(form), "Button_StopSearch");
        stop->setFocus();
        QTest::keyClick(stop, Qt::Key_Return);
    } else if (road == u"new search") {
        WaitForCheckWindow(form);
        // The engine answers the same search with results now.
        m_server->ServeHtml(QStringLiteral("/search"), ResultPage(ShareLink(1, QStringLiteral("资料一"))
                                                                  + PageLink(11) + PageLink(21)),
                            {{QStringLiteral("q"), QueryPrefix + Term}});
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!shown());
    } else if (road == u"closing") {
        WaitForCheckWindow(form);
        program.reset();
        QTest::qWait(500);
        QCOMPARE(m_server->RequestsFor(QStringLiteral("/stranger")).size(), 0);
        return;
    } else if (road == u"a check twice") {
        pass();
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), PageTimeout);
        pass();
    } else if (road != u"slow page 2 with a busy load" && road != u"off-host by tracker redirect") {
        pass();
    }
    if (QTest::currentTestFailed())
        return;

    if (ended)
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")), records);
    QCOMPARE(StatusText(form, 0), status);
    QCOMPARE(button->isEnabled(), ended);
    QCOMPARE(shown(), !ended);
    // The hidden browser never went anywhere but the engine's hosts.
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/stranger")).size(), 0);
    QVERIFY(m_server->RequestsFor(QStringLiteral("/popup")).isEmpty());
}

// The tests' main: as SIFTERRA_WEBENGINE_TEST_MAIN, and the check's widget script host is made
// unknown at once, so that the check page never reaches out of the machine for it.
int main(int argc, char *argv[])
{
    quint16 port = 0;
    const int listener = WebEngineTest::OpenLoopbackListener(&port);
    if (listener < 0) {
        std::perror("cannot listen on 127.0.0.1");
        return 1;
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    flags += "--host-resolver-rules=\"MAP www.bing.com 127.0.0.1:" + QByteArray::number(port)
             + ", MAP challenges.cloudflare.com ~NOTFOUND\"";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WebEngineTest::TheHandover() = {listener, port};
    TestWebEngineHumanCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webengine_human_check.moc"
