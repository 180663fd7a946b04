/*
 * Runs WebEngineBrowser, and in places the TForm1 window built on it, against pages from one
 * LocalHttpServer and checks what the browser reports. The server is created once in initTestCase,
 * and init and cleanup wipe its fixtures around every test. A typical test serves fixtures,
 * creates its own browser, navigates through Load and reads the result with ReadSnapshot or
 * RunInMainWorld. The helpers turn the engine's asynchronous callbacks into waits bounded by
 * LoadTimeout, so a page that never answers fails a check instead of hanging the run. Other tests
 * hold, delay or drop answers, kill the render process, or plant scripts, then check the browser's
 * signals, its Busy state and the server's request log.
 */
#include "AppError.h"
#include "FixedValues.h"
#include "FormAccess.h"
#include "LocalHttpServer.h"
#include "Unit1.h"
#include "WebEngineTestMain.h"
#include "browser/DeferredBrowser.h"
#include "browser/HiddenPage.h"
#include "browser/HiddenPageView.h"
#include "browser/WebEngineBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>
#include <memory>
#include <optional>

#include <signal.h>

using Request = LocalHttpServer::Request;
using Response = LocalHttpServer::Response;
using LinkList = QList<QPair<QString, QString>>;

// Lets QVariant, and so the QTest::addColumn<DocumentFacts> and QFETCH pair in
// read_document_facts, carry a DocumentFacts value; without it that data column cannot be
// declared.
Q_DECLARE_METATYPE(DocumentFacts)

namespace {

// Generous: a loaded machine may take long to start the engine's processes.
constexpr int LoadTimeout = 30000;

// Wraps a body fragment in a minimal HTML5 document whose meta charset makes the engine decode the
// bytes as UTF-8, so ideographs in fixtures reach the page intact.
QString Html(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>")
           + body + QStringLiteral("</body></html>");
}

// Overload for narrow literals: the bytes are decoded as UTF-8, so a source literal holding
// ideographs becomes the same QString as its QStringLiteral form.
QString Html(const char *body)
{
    return Html(QString::fromUtf8(body));
}

QString SearchHostUrl(const QString &pathAndQuery)
{
    return QStringLiteral("http://") + FixedValues::SearchHost + pathAndQuery;
}

// Keeps only each link's address and text, in snapshot order, so a whole read compares against a
// LinkList literal; inHeading, resultText and the facts are checked separately where a test needs
// them.
LinkList Pairs(const LinkSnapshot &snapshot)
{
    LinkList pairs;
    for (const DocumentLink &link : snapshot.links)
        pairs.append({link.href, link.text});
    return pairs;
}

// The page inside the browser, for what only the engine can tell (its main world, its process).
QWebEnginePage *PageOf(WebEngineBrowser &browser)
{
    // Takes the first QWebEnginePage among the browser's children; the tests use it only for
    // things the Browser interface does not expose: title, url, history, actions and the render
    // process id.
    return browser.findChild<QWebEnginePage *>();
}

// Reads the loaded document's links; empty when no answer came in time.
std::optional<LinkSnapshot> ReadSnapshot(Browser &browser)
{
    // Shared, because the answer may still come after this function gave up waiting.
    auto answer = std::make_shared<std::optional<LinkSnapshot>>();
    // The callback writes into the shared optional, so a late answer lands in live storage even
    // after the wait below has timed out and returned.
    browser.ReadLinks([answer](const LinkSnapshot &snapshot) { *answer = snapshot; });
    // qWaitFor keeps the event loop running, which the engine's callback needs in order to arrive;
    // a timeout yields nullopt, and every caller QVERIFYs the result.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, LoadTimeout))
        return std::nullopt;
    return *answer;
}

// Evaluates an expression in the page's own script world, where the page's scripts run.
QVariant RunInMainWorld(QWebEnginePage *page, const QString &expression)
{
    // Same shared-storage pattern as ReadSnapshot, for a script result delivered through the
    // page's callback.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(expression, QWebEngineScript::MainWorld,
                        [answer](const QVariant &result) { *answer = result; });
    // On timeout the marker string is returned instead of an empty QVariant, so a failed QCOMPARE
    // shows that no answer came rather than a puzzling empty value.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, LoadTimeout))
        return QStringLiteral("(no answer)");
    return answer->value();
}

// Types the text into the widget key by key; characters a keyboard layout cannot give are
// sent as key events that carry the text, as an input method does.
void Type(QWidget *widget, const QString &text)
{
    // Iterates UTF-16 units, so a character outside the Basic Multilingual Plane would go out as
    // two separate text events; the rows in search_button_sends_the_typed_term use only BMP
    // characters.
    for (const QChar c : text) {
        // Printable ASCII maps to a key the test framework can press, for example each of 'a', '
        // ', '&', '+' in "a b&c+中"; '中' takes the other branch as a Key_unknown event whose text
        // is the character itself.
        if (c.unicode() < 0x80 && c.isPrint())
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and System are included so that a file written under a dot-folder of the home
    // directory is still listed; Subdirectories makes the walk recursive.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// Records and closes every modal window that opens while it lives, so that a page's dialog
// cannot hold the test (and shows up as a failure instead).
class ModalWatch : public QObject
{
public:
    // The timer is parented by membership and starts in the constructor, so the watch is active
    // for exactly as long as the object lives.
    ModalWatch()
    {
        // Connected with this as the context, so the lambda cannot run after the watch is
        // destroyed.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            // Records at most one modal per 20 ms tick, as "ClassName: title"; a second modal is
            // caught on a later tick once the first is closed.
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown.append(QString::fromLatin1(modal->metaObject()->className())
                             + QStringLiteral(": ") + modal->windowTitle());
                // Closing the modal ends its local event loop, which lets the page's script, and
                // the test, carry on.
                modal->close();
            }
        });
        // 20 ms keeps a dialog's lifetime short compared with LoadTimeout, while fifty dialogs in
        // a row still finish well within it.
        m_poll.start(20);
    }

    // Empty for as long as no modal window opened; script_dialogs_do_not_block compares it with an
    // empty list.
    QStringList shown;

private:
    // Member rather than heap object, so stopping and freeing it comes with the watch's own
    // destruction.
    QTimer m_poll;
};

} // namespace

// The real Qt WebEngine browser against pages served on 127.0.0.1: what it loads, what it
// reads, and what hostile pages cannot make it do.
class TestWebEngineBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once, then init and cleanup around every test function; each slot
    // with a _data partner runs once per row that partner adds.
    void initTestCase();
    void init();
    void cleanup();

    void search_button_sends_the_typed_term_data();
    void search_button_sends_the_typed_term();
    void read_links_data();
    void read_links();
    void read_links_titles_data();
    void read_links_titles();
    void read_links_results_data();
    void read_links_results();
    void page_counts_as_hidden_unless_shown();
    void hidden_page_has_a_desktop_window();
    void read_links_ignores_page_tampering_data();
    void read_links_ignores_page_tampering();
    void read_document_facts_data();
    void read_document_facts();
    void new_windows_are_refused_data();
    void new_windows_are_refused();
    void script_dialogs_do_not_block_data();
    void script_dialogs_do_not_block();
    void attachments_are_not_saved();
    void file_choosers_are_answered_at_once();
    void failed_load_completes_without_links_data();
    void failed_load_completes_without_links();
    void blank_page_is_silent_data();
    void blank_page_is_silent();
    void blank_page_a_document_loads_is_reported_data();
    void blank_page_a_document_loads_is_reported();
    void busy_while_a_slow_page_loads_data();
    void busy_while_a_slow_page_loads();
    void render_process_death_mid_page();
    void render_process_death_while_next_page_is_on_its_way();
    void render_process_death_answers_a_link_read_under_way();
    void a_page_that_never_answers_is_read_as_unreadable();
    void late_answer_of_a_busy_page_data();
    void late_answer_of_a_busy_page();
    void history_can_be_cut_at_the_page_shown();
    void navigating_again_before_the_last_load_began_data();
    void navigating_again_before_the_last_load_began();
    void navigate_only_visits_web_pages_data();
    void navigate_only_visits_web_pages();
    void page_stays_on_the_engine_data();
    void page_stays_on_the_engine();
    void document_parsed_before_its_frames_end();
    void load_limit_can_be_lifted();
    void user_agent_without_engine_name_data();
    void user_agent_without_engine_name();
    void pages_see_the_chromium_it_is();

private:
    // Loads the address and waits for its DownloadComplete.
    bool Load(WebEngineBrowser &browser, const QString &address);
    // Serves and loads the /hang fixture, returning true only once the page's endless script has
    // started.
    bool LoadHangingPage(WebEngineBrowser &browser);

    // Owned by the test object through its parent, set in initTestCase and used by every test that
    // follows.
    LocalHttpServer *m_server = nullptr;
};

void TestWebEngineBrowser::initTestCase()
{
    // The listener comes from WebEngineTest rather than a new port, so the server is on the port
    // the search host's addresses are expected to reach.
    m_server = new LocalHttpServer(WebEngineTest::TakeListener(), this);
    // Stops the whole run early with the server's own error text if it could not listen, since no
    // test can pass without it.
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
    // Checks that the taken listener is the one on SearchPort; a different port would make every
    // SearchHostUrl request miss this server.
    QCOMPARE(m_server->Port(), WebEngineTest::SearchPort());
}

void TestWebEngineBrowser::init()
{
    // Requests are cleared here and not in cleanup, so each test's RequestsFor counts only what
    // that test caused.
    m_server->ClearFixtures();
    m_server->ClearRequests();
}

void TestWebEngineBrowser::cleanup()
{
    // Fixtures are dropped after each test so that a path served in one test cannot answer a
    // request made in the next.
    m_server->ClearFixtures();
}

bool TestWebEngineBrowser::Load(WebEngineBrowser &browser, const QString &address)
{
    // The spy exists before Navigate, so a DownloadComplete emitted during or soon after the call
    // is still counted.
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    browser.Navigate(address);
    // Waits for the first completion only; a test that expects more than one completion uses its
    // own spy.
    return QTest::qWaitFor([&] { return !complete.isEmpty(); }, LoadTimeout);
}

// --- The search launch ------------------------------------------------------------------------

void TestWebEngineBrowser::search_button_sends_the_typed_term_data()
{
    // Each term mixes characters that a query string would otherwise treat as separators or
    // escapes with characters outside ASCII.
    QTest::addColumn<QString>("term");
    // '&' would split the query and '+' would read back as a blank unless both are percent-encoded
    // on the way out.
    QTest::newRow("blank, ampersand, plus and an ideograph") << QStringLiteral("a b&c+中");
    QTest::newRow("percent sign, equals sign and hash") << QStringLiteral("100% a=b #c");
    QTest::newRow("ideographs only") << QStringLiteral("网盘资料");
}

void TestWebEngineBrowser::search_button_sends_the_typed_term()
{
    QFETCH(QString, term);
    // The search page must answer, or the form would sit waiting and never reach its finished
    // status.
    m_server->ServeHtml(QStringLiteral("/search"), Html("<p>no results</p>"));

    // The form gets a real WebEngineBrowser, so the whole path from widget to engine to server is
    // exercised.
    TForm1 form(new WebEngineBrowser);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Controls are looked up by object name; a missing name fails inside Control rather than here.
    auto *box = Control<QComboBox>(form, "ComboBox_Search");
    auto *button = Control<QPushButton>(form, "Button_Search1");
    // The editor gets focus first, as it would from a user's click, before any key arrives.
    box->lineEdit()->setFocus();
    Type(box->lineEdit(), term);
    // Confirms that every character, including the ones sent as text events, reached the box
    // before the search starts.
    QCOMPARE(box->currentText(), term);

    // A real mouse click, so the button's clicked signal fires exactly as it would for a user.
    QTest::mouseClick(button, Qt::LeftButton);
    // The button is disabled at once, before any answer can arrive, which blocks a second search
    // during this one.
    QVERIFY(!button->isEnabled());

    // The search goes out asynchronously, so the request count is polled until one request for
    // /search has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsFor(QStringLiteral("/search")).size(), 1,
                              LoadTimeout);
    const Request request = m_server->RequestsFor(QStringLiteral("/search")).first();
    QCOMPARE(request.method, QByteArray("GET"));
    // Exactly one parameter: a term whose '&' had not been encoded would show up here as an extra
    // parameter.
    QCOMPARE(request.query.size(), 1);
    // The server decodes the value, so equality proves the term went out intact, preceded by the
    // fixed site prefix and one blank.
    QCOMPARE(request.QueryValue(QStringLiteral("q")), QStringLiteral("site:pan.baidu.com/ ") + term);

    // The page was read and the search went on as usual, without asking for it again.
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(form, 0), QStringLiteral("查询完毕..."), LoadTimeout);
    // Still one request after the finished status: reading the page did not send the search a
    // second time.
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/search")).size(), 1);
}

// --- Reading links ----------------------------------------------------------------------------

void TestWebEngineBrowser::read_links_data()
{
    // Each row is served at /dir/page, so the relative addresses below resolve against that path.
    QTest::addColumn<QString>("html");
    QTest::addColumn<LinkList>("expected");

    // "next.html" replaces the last path segment, giving /dir/next.html; "?q=y..." keeps the path
    // and replaces the query, giving /dir/page?q=y&first=21; "//other.example/path" takes the
    // page's http scheme; "&amp;" in the markup becomes '&'.
    QTest::newRow("absolute and relative addresses, in document order")
        << Html("<a href=\"http://pan.baidu.com/share/link?shareid=7\">甲</a>"
                "<p><a href=\"next.html\">next</a></p>"
                "<a href=\"/search?q=x&amp;first=11\">2</a>"
                "<a href=\"?q=y&amp;first=21\">3</a>"
                "<a href=\"//other.example/path\">other</a>")
        << LinkList{{QStringLiteral("http://pan.baidu.com/share/link?shareid=7"), QStringLiteral("甲")},
                    {SearchHostUrl(QStringLiteral("/dir/next.html")), QStringLiteral("next")},
                    {SearchHostUrl(QStringLiteral("/search?q=x&first=11")), QStringLiteral("2")},
                    {SearchHostUrl(QStringLiteral("/dir/page?q=y&first=21")), QStringLiteral("3")},
                    {QStringLiteral("http://other.example/path"), QStringLiteral("other")}};

    // A base element overrides the document's own address, so x.html resolves under /other/; the
    // expected address is built with SearchHostUrl.
    QTest::newRow("addresses resolved against the document's base")
        << QStringLiteral("<html><head><base href=\"http://www.bing.com/other/\"></head><body>"
                          "<a href=\"x.html\">x</a></body></html>")
        << LinkList{{SearchHostUrl(QStringLiteral("/other/x.html")), QStringLiteral("x")}};

    // Text is the rendered text: the display:none span is left out, runs of blanks and newlines
    // become one blank, and leading and trailing blanks go, so "  padded  " reads as "padded".
    QTest::newRow("visible text only, blanks collapsed")
        << Html("<a href=\"/a\"><b>粗</b>  体\n  字<span style=\"display:none\">hidden</span></a>"
                "<p><a href=\"/b\">  padded  </a></p>")
        << LinkList{{SearchHostUrl(QStringLiteral("/a")), QStringLiteral("粗 体 字")},
                    {SearchHostUrl(QStringLiteral("/b")), QStringLiteral("padded")}};

    // Anchors without href are skipped; an area with href counts and gives an empty text, since
    // its alt is not used.
    QTest::newRow("anchors without an address are no links; image map areas are")
        << Html("<a name=\"top\">named</a><a>bare</a>"
                "<map name=\"m\"><area href=\"/area\" alt=\"region\" shape=\"default\"></map>"
                "<img usemap=\"#m\" width=\"10\" height=\"10\" alt=\"\">"
                "<a href=\"/real\">real</a>")
        << LinkList{{SearchHostUrl(QStringLiteral("/area")), QString()},
                    {SearchHostUrl(QStringLiteral("/real")), QStringLiteral("real")}};

    // The read happens after the load completes, so a link the page's own script added during
    // parsing is in the snapshot, after the static one.
    QTest::newRow("links the page's own script added")
        << Html("<a href=\"/first\">first</a><script>"
                "const a = document.createElement('a');"
                "a.href = '/added?first=31'; a.textContent = 'added';"
                "document.body.appendChild(a);</script>")
        << LinkList{{SearchHostUrl(QStringLiteral("/first")), QStringLiteral("first")},
                    {SearchHostUrl(QStringLiteral("/added?first=31")), QStringLiteral("added")}};

    // A document without links still gives a read that compares equal to an empty list.
    QTest::newRow("a document without links") << Html("<p>nothing here</p>") << LinkList{};
}

void TestWebEngineBrowser::read_links()
{
    QFETCH(QString, html);
    QFETCH(LinkList, expected);
    // Every row is served at the same path, so expected relative addresses are computed against
    // /dir/page.
    m_server->ServeHtml(QStringLiteral("/dir/page"), html);

    WebEngineBrowser browser;
    // Load fails the test if DownloadComplete does not come within LoadTimeout.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/dir/page"))));
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    // A nullopt here means the browser gave no answer at all within LoadTimeout.
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), expected);
    // complete separates a full read from the browser giving up on a page, as in
    // a_page_that_never_answers_is_read_as_unreadable.
    QVERIFY(snapshot->complete);
}

void TestWebEngineBrowser::read_links_titles_data()
{
    QTest::addColumn<QString>("html");
    // Each link's text, with " [h]" when it sits in a heading.
    QTest::addColumn<QStringList>("expected");

    // Any h1 to h6 ancestor counts, even three elements up, as for "deep"; the header element is
    // not a heading, so its link stays unmarked.
    QTest::newRow("links in headings, at any depth, are marked")
        << Html("<h2><a href=\"/a\">标题</a></h2><h3><span><b><a href=\"/b\">deep</a></b></span></h3>"
                "<p><a href=\"/c\">plain</a></p><h6><a href=\"/d\">six</a></h6>"
                "<header><a href=\"/e\">header is no heading</a></header>")
        << QStringList{QStringLiteral("标题 [h]"), QStringLiteral("deep [h]"),
                       QStringLiteral("plain"), QStringLiteral("six [h]"),
                       QStringLiteral("header is no heading")};
    // Links under visibility:hidden still give their text, with blanks collapsed: "  资料\n   合集 "
    // reads as "资料 合集", and "gone\t\t<i>too</i>\n" reads as "gone too".
    QTest::newRow("hidden links give their text, blanks collapsed")
        << Html("<div style=\"visibility:hidden\"><h2><a href=\"/a\">  资料\n   合集 </a></h2></div>"
                "<a href=\"/b\" style=\"visibility:hidden\">gone\t\t<i>too</i>\n</a>"
                "<a href=\"/c\">shown</a>")
        << QStringList{QStringLiteral("资料 合集 [h]"), QStringLiteral("gone too"),
                       QStringLiteral("shown")};
    // An image with an empty alt and a link of blanks both give an empty QString, not the alt and
    // not a blank.
    QTest::newRow("a link without any text stays empty")
        << Html("<a href=\"/a\"><img alt=\"\" width=\"1\" height=\"1\"></a><a href=\"/b\">  </a>")
        << QStringList{QString(), QString()};
}

void TestWebEngineBrowser::read_links_titles()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    m_server->ServeHtml(QStringLiteral("/titles"), html);

    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/titles"))));
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QVERIFY(snapshot->complete);
    // The marker is added on the test side only, so one list compares text and heading flag
    // together.
    QStringList texts;
    for (const DocumentLink &link : snapshot->links)
        texts.append(link.inHeading ? link.text + QStringLiteral(" [h]") : link.text);
    QCOMPARE(texts, expected);
}

void TestWebEngineBrowser::read_links_results_data()
{
    QTest::addColumn<QString>("html");
    // The text of each link's search result, in link order.
    QTest::addColumn<QStringList>("expected");

    // A result is the b_algo list item: both links inside the first item get its text, cite, title
    // and snippet joined by single blanks, while the link outside every result gets an empty
    // QString.
    QTest::newRow("each link of a result gets its title and snippet; a link outside gets none")
        << Html("<ol id=\"b_results\"><li class=\"b_algo\"><a href=\"/t\"><cite>pan.baidu.com</cite></a>"
                "<h2><a href=\"/a\">资料 合集</a></h2><p>网盘分享 提取码: ab12</p></li>"
                "<li class=\"b_algo\"><h2><a href=\"/b\">Other</a></h2><p>snippet</p></li></ol>"
                "<a href=\"/c\">outside</a>")
        << QStringList{QStringLiteral("pan.baidu.com 资料 合集 网盘分享 提取码: ab12"),
                       QStringLiteral("pan.baidu.com 资料 合集 网盘分享 提取码: ab12"),
                       QStringLiteral("Other snippet"), QString()};
    // The nested ul inside a b_algo item is not taken as the result; both /a and /d get the whole
    // outer item's text, "T deep S".
    QTest::newRow("the engine's result, not a list inside it")
        << Html("<ol><li class=\"b_algo\"><h2><a href=\"/a\">T</a></h2>"
                "<ul><li><a href=\"/d\">deep</a></li></ul><p>S</p></li></ol>")
        << QStringList{QStringLiteral("T deep S"), QStringLiteral("T deep S")};
    // Without a b_algo item, a plain list item around the link serves as its result.
    QTest::newRow("a list item on other pages")
        << Html("<ul><li><h3><a href=\"/a\">题目</a></h3><div>密码: x1y2</div></li></ul>")
        << QStringList{QStringLiteral("题目 密码: x1y2")};
    // Block elements are separated by a blank even though the markup has none between </h2> and
    // <p>, so the code and the next word do not run together.
    QTest::newRow("blocks keep their words apart")
        << Html("<ol><li class=\"b_algo\"><h2><a href=\"/a\">提取码:abcd</a></h2><p>Efgh</p></li></ol>")
        << QStringList{QStringLiteral("提取码:abcd Efgh")};
    // Worked number: title "t", one blank and 398 of the 1000 x's make 400 characters, so result
    // text is cut at 400.
    QTest::newRow("a long result is cut short")
        << Html(QStringLiteral("<ol><li class=\"b_algo\"><h2><a href=\"/a\">t</a></h2><p>%1</p></li></ol>")
                    .arg(QString(1000, u'x')))
        << QStringList{QStringLiteral("t ") + QString(398, u'x')};
    // The title comes back from the link's own text: white space of every kind, wherever it
    // stands, and however long it is.
    QTest::newRow("a title amid the result, with white space of every kind")
        << Html(QStringLiteral("<ol><li class=\"b_algo\"><div>百度网盘\u00a0 pan.baidu.com</div>"
                               "<h2><a href=\"/a\">  资料\u3000 合集\n 2024\u00a0版 </a></h2>"
                               "<p>提取码：ab12</p></li></ol>"))
        << QStringList{QStringLiteral("百度网盘 pan.baidu.com 资料 合集 2024 版 提取码：ab12")};
    // Each repeat "网盘  资料 " collapses to the 6 characters "网盘 资料 "; 80 repeats give 480
    // characters, cut to the first 400, so the cap holds even when the title alone is longer.
    QTest::newRow("a title longer than the result's text")
        << Html(QStringLiteral("<ol><li class=\"b_algo\"><h2><a href=\"/a\">%1</a></h2><p>S</p></li></ol>")
                    .arg(QStringLiteral("网盘  资料 ").repeated(200)))
        << QStringList{QStringLiteral("网盘 资料 ").repeated(80).left(400)};
    // A result hidden with visibility:hidden still gives its text.
    QTest::newRow("a hidden result still gives its text")
        << Html("<ol style=\"visibility:hidden\"><li class=\"b_algo\"><h2><a href=\"/a\">隐藏</a></h2>"
                "<p>该分享文件已过期</p></li></ol>")
        << QStringList{QStringLiteral("隐藏 该分享文件已过期")};
    // The inline strong adds no blank, so "提" and "取码" join into one word, while the two p blocks
    // stay apart, giving "abcd Efgh".
    QTest::newRow("a hidden result keeps a code apart from the word after it")
        << Html("<ol style=\"visibility:hidden\"><li class=\"b_algo\"><h2><a href=\"/a\">题目</a></h2>"
                "<p>提<strong>取码</strong>: abcd</p><p>Efgh</p></li></ol>")
        << QStringList{QStringLiteral("题目 提取码: abcd Efgh")};
}

void TestWebEngineBrowser::read_links_results()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    m_server->ServeHtml(QStringLiteral("/results"), html);

    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/results"))));
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QVERIFY(snapshot->complete);
    QStringList texts;
    for (const DocumentLink &link : snapshot->links)
        texts.append(link.resultText);
    QCOMPARE(texts, expected);
}

// The page the program searches with, made after the window's first paint and never shown, has
// a desktop browser's window all the same: without one, the engine lays a page out in next to
// no width, and a page of long titles took it minutes.
void TestWebEngineBrowser::hidden_page_has_a_desktop_window()
{
    // A single link is enough; the test is about the window the page lays out in.
    m_server->ServeHtml(QStringLiteral("/results"), Html("<a href=\"/x\">x</a>"));
    auto *real = new WebEngineBrowser;
    // The factory returns the browser made above, so the test keeps a direct pointer to the
    // browser that DeferredBrowser creates later.
    auto *deferred = new DeferredBrowser([real] { return real; });
    TForm1 form(deferred);
    // Set up before show, so the first paint that follows is the one creation waits for.
    deferred->CreateAfterFirstPaint(&form);
    form.show();
    // Creation happens after the first paint, so it is polled rather than assumed right after
    // show.
    QTRY_VERIFY_WITH_TIMEOUT(deferred->IsCreated(), LoadTimeout);
    QVERIFY(Load(*real, SearchHostUrl(QStringLiteral("/results"))));

    // The page reports a 1280 by 800 viewport while its document stays hidden.
    QCOMPARE(RunInMainWorld(PageOf(*real), QStringLiteral("innerWidth + 'x' + innerHeight + ' '"
                                                          " + document.visibilityState")).toString(),
             QStringLiteral("1280x800 hidden"));
    // The view is never shown, yet the page has the desktop size checked above.
    QVERIFY(!real->View()->isVisible());
}

// The window keeps its browser's view hidden: pages see a hidden document, and still load and
// are read. Shown (as for a human check), the page is visible to them.
void TestWebEngineBrowser::page_counts_as_hidden_unless_shown()
{
    // Like today's result pages: the results are hidden while the page thinks it is seen.
    const QString results = Html(
        "<div id=\"b_content\"><h2><a href=\"https://pan.baidu.com/s/1AbC\">高等数学</a></h2></div>"
        "<script>function hide() {"
        "  document.getElementById('b_content').style.visibility ="
        "    document.visibilityState === 'visible' ? 'hidden' : 'visible'; }"
        "hide(); document.addEventListener('visibilitychange', hide);</script>");
    // The fixture script sets the results' style against the page's visibility: hidden while the
    // document is visible, visible while the document is hidden.
    m_server->ServeHtml(QStringLiteral("/results"), results);
    m_server->ServeHtml(QStringLiteral("/next"), Html("<a href=\"/n\">next</a>"));
    // One probe gives both the document's state and the computed style the fixture's script set in
    // answer to it.
    const QString state = QStringLiteral("document.visibilityState + ' '"
                                         " + getComputedStyle(document.getElementById('b_content')).visibility");
    const LinkList title{{QStringLiteral("https://pan.baidu.com/s/1AbC"), QStringLiteral("高等数学")}};

    auto *browser = new WebEngineBrowser;
    TForm1 form(browser);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Fetched once before any load; the same page object is used for every probe, across the
    // reparenting below.
    QWebEnginePage *page = PageOf(*browser);
    QVERIFY(Load(*browser, SearchHostUrl(QStringLiteral("/results"))));
    // Inside the form the document counts as hidden, so the fixture leaves its results visible.
    QCOMPARE(RunInMainWorld(page, state).toString(), QStringLiteral("hidden visible"));
    std::optional<LinkSnapshot> snapshot = ReadSnapshot(*browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), title);

    // Shown in a window of its own, the page is seen, and hides its results; they still read.
    QWidget *view = browser->View();
    // Kept to hand the view back to the window later.
    QWidget *parking = view->parentWidget();
    QWidget shown;
    shown.resize(900, 700);
    // Moving the view into a top-level widget of its own is what lets the engine see the page as
    // shown.
    view->setParent(&shown);
    view->setGeometry(shown.rect());
    view->show();
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    // visibilitychange arrives asynchronously, so the probe is evaluated again on each retry until
    // the page reports itself visible with its results hidden.
    QTRY_COMPARE_WITH_TIMEOUT(RunInMainWorld(page, state).toString(),
                              QStringLiteral("visible hidden"), LoadTimeout);
    // The links still read while the page's own script hides them.
    snapshot = ReadSnapshot(*browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), title);

    // Parked again, it is hidden again, and the next page loads and reads as well.
    view->setParent(parking);
    // Reparenting alone leaves the view visible; hiding it is what makes the document hidden
    // again.
    view->hide();
    // Polled again, since the page learns of the change asynchronously.
    QTRY_COMPARE_WITH_TIMEOUT(RunInMainWorld(page, state).toString(),
                              QStringLiteral("hidden visible"), LoadTimeout);
    // A new load after the round trip through a shown window still completes and reads.
    QVERIFY(Load(*browser, SearchHostUrl(QStringLiteral("/next"))));
    QCOMPARE(RunInMainWorld(page, QStringLiteral("document.visibilityState")).toString(),
             QStringLiteral("hidden"));
    snapshot = ReadSnapshot(*browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), (LinkList{{SearchHostUrl(QStringLiteral("/n")), QStringLiteral("next")}}));
}

void TestWebEngineBrowser::read_links_ignores_page_tampering_data()
{
    QTest::addColumn<QString>("tamper");
    // An expression showing, in the page's own world, that the tampering took effect there.
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("probeResult");

    // The probe proves the getters were really redefined in the page's own world, so the correct
    // snapshot that follows shows the read does not go through what the page redefined.
    QTest::newRow("address and text getters redefined")
        << QStringLiteral("Object.defineProperty(HTMLAnchorElement.prototype, 'href',"
                          "  {get() { return 'http://evil.example/'; }});"
                          "Object.defineProperty(HTMLElement.prototype, 'innerText',"
                          "  {get() { return 'evil'; }});")
        << QStringLiteral("document.links[0].href + '|' + document.links[0].innerText")
        << QStringLiteral("http://evil.example/|evil");
    // After this replacement, pushing two items leaves an array of length 0 in the page's world.
    QTest::newRow("Array.prototype.push replaced")
        << QStringLiteral("Array.prototype.push = function () { return 0; };")
        << QStringLiteral("(function () { const a = []; a.push(1, 2); return String(a.length); })()")
        << QStringLiteral("0");
    // Both the prototype getter and an own property of document are replaced, so either lookup
    // gives an empty list.
    QTest::newRow("document.links replaced")
        << QStringLiteral("Object.defineProperty(Document.prototype, 'links', {get() { return []; }});"
                          "Object.defineProperty(document, 'links', {value: []});")
        << QStringLiteral("String(document.links.length)") << QStringLiteral("0");
    // A length of 1 with items that return null would yield a single null link to a reader that
    // used the page's collection.
    QTest::newRow("collection length and items replaced")
        << QStringLiteral("Object.defineProperty(HTMLCollection.prototype, 'length',"
                          "  {get() { return 1; }});"
                          "HTMLCollection.prototype.item = function () { return null; };")
        << QStringLiteral("String(document.links.length)") << QStringLiteral("1");
}

void TestWebEngineBrowser::read_links_ignores_page_tampering()
{
    QFETCH(QString, tamper);
    QFETCH(QString, probe);
    QFETCH(QString, probeResult);
    // The tampering script comes after the two anchors, so it runs once both exist and before the
    // load ends.
    m_server->ServeHtml(QStringLiteral("/tampered"),
                        Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">真的</a>"
                                            "<a href=\"/search?q=x&amp;first=11\">2</a><script>")
                             + tamper + QStringLiteral("</script>")));

    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/tampered"))));
    // Checked before reading, so a wrong snapshot cannot be blamed on tampering that never took
    // effect.
    QCOMPARE(RunInMainWorld(PageOf(browser), probe).toString(), probeResult);

    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // The true addresses and texts come back, in document order.
    QCOMPARE(Pairs(*snapshot),
             (LinkList{{QStringLiteral("http://pan.baidu.com/share/link?shareid=1"), QStringLiteral("真的")},
                       {SearchHostUrl(QStringLiteral("/search?q=x&first=11")), QStringLiteral("2")}}));
    QVERIFY(snapshot->complete);
}

// --- Hostile pages ----------------------------------------------------------------------------

void TestWebEngineBrowser::read_document_facts_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<DocumentFacts>("expected");

    // The challenge script is given a type the engine does not run, so it is never fetched.
    DocumentFacts check;
    // A human check page is expected to show both the box and the widget, but not a result list.
    check.captchaBox = true;
    check.challengeWidget = true;
    QTest::newRow("the engine's human check")
        << Html("<script src=\"/rp/header.js\"></script>"
                "<script type=\"text/x-inert\" src=\"https://challenges.cloudflare.com/turnstile/v0/api.js\"></script>"
                "<script>var inline = 1;</script>"
                "<header><form action=\"/search\"><input name=\"q\" value=\"site:pan.baidu.com/ x\"></form></header>"
                "<div class=\"captcha\"><h1>One last step</h1><p>Solve the\n   challenge to go on.</p>"
                "<div id=\"turnstile-widget\"></div>"
                "<form action=\"/challenge/verify\" method=\"post\"><button>Verify</button></form></div>")
        << check;

    DocumentFacts results;
    results.resultList = true;
    // The b_results list marks a result page, with no check flags set.
    QTest::newRow("a result page")
        << Html("<ol id=\"b_results\"><li><h2>  <a href=\"/a\">资料\n   一</a> </h2></li></ol>")
        << results;

    DocumentFacts boxOnly;
    boxOnly.captchaBox = true;
    // By the row's name, the span and the "captchas" div do not count; the div whose class list
    // includes captcha is the one expected to set the flag.
    QTest::newRow("a captcha box only; boxes of other kinds are not it")
        << Html("<span class=\"captcha\">span</span><div class=\"notice captcha\">  最后一步 </div>"
                "<div class=\"captchas\">other</div>")
        << boxOnly;

    // A default DocumentFacts has all three flags false.
    QTest::newRow("a plain page") << Html("<p>nothing here</p>") << DocumentFacts{};
}

void TestWebEngineBrowser::read_document_facts()
{
    QFETCH(QString, html);
    QFETCH(DocumentFacts, expected);
    m_server->ServeHtml(QStringLiteral("/dir/page"), html);

    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/dir/page"))));
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QVERIFY(snapshot->complete);
    // The snapshot names the document it was taken from, which late answers rely on later in this
    // file.
    QCOMPARE(snapshot->address, SearchHostUrl(QStringLiteral("/dir/page")));
    const DocumentFacts &facts = snapshot->facts;
    QCOMPARE(facts.resultList, expected.resultList);
    QCOMPARE(facts.captchaBox, expected.captchaBox);
    QCOMPARE(facts.challengeWidget, expected.challengeWidget);

    // The same without the links.
    auto factsOnly = std::make_shared<std::optional<LinkSnapshot>>();
    // ReadFacts answers with a snapshot too, so the same shared-storage pattern is used here
    // rather than ReadSnapshot, which would call ReadLinks.
    browser.ReadFacts([factsOnly](const LinkSnapshot &read) { *factsOnly = read; });
    QTRY_VERIFY_WITH_TIMEOUT(factsOnly->has_value(), LoadTimeout);
    // A facts read is complete, yet its link list is empty by design.
    QVERIFY((*factsOnly)->complete);
    QVERIFY((*factsOnly)->links.isEmpty());
    QCOMPARE((*factsOnly)->address, snapshot->address);
    QCOMPARE((*factsOnly)->facts.resultList, expected.resultList);
    QCOMPARE((*factsOnly)->facts.captchaBox, expected.captchaBox);
    QCOMPARE((*factsOnly)->facts.challengeWidget, expected.challengeWidget);
}

void TestWebEngineBrowser::new_windows_are_refused_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("click");

    // Without a user's click the engine blocks the window before anyone is asked.
    QTest::newRow("window.open while the page loads")
        << Html("<script>const w = window.open('/popup');"
                "document.title = w === null ? 'blocked' : 'opened';</script>"
                "<a href=\"/stay\">stay</a>")
        << false;
    // The div covers the whole viewport, so a click at any point reaches its handler.
    QTest::newRow("window.open on a click")
        << Html("<div style=\"position:fixed;inset:0\" "
                "onclick=\"window.open('/popup'); document.title = 'clicked';\"></div>"
                "<a href=\"/stay\">stay</a>")
        << true;
    // The new-window anchor is fixed over the viewport, so the click lands on it and not on the
    // stay link.
    QTest::newRow("a link into a new window clicked")
        << Html("<a href=\"/stay\">stay</a><a href=\"/popup\" target=\"_blank\" "
                "style=\"position:fixed;inset:0\" onclick=\"document.title = 'clicked';\"></a>")
        << true;
}

void TestWebEngineBrowser::new_windows_are_refused()
{
    QFETCH(QString, html);
    QFETCH(bool, click);
    m_server->ServeHtml(QStringLiteral("/opener"), html);
    m_server->ServeHtml(QStringLiteral("/popup"), Html("<a href=\"/inside\">popup</a>"));
    m_server->ServeHtml(QStringLiteral("/next"), Html("<a href=\"/n\">next</a>"));

    WebEngineBrowser browser;
    QSignalSpy newWindow(&browser, &Browser::NewWindow);
    // Clicks need a page that is shown.
    QWidget *view = browser.View();
    // The view must be shown and exposed for the engine to take mouse input at all.
    view->resize(400, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const QString opener = SearchHostUrl(QStringLiteral("/opener"));
    QVERIFY(Load(browser, opener));

    if (click) {
        // The first clicks may come before the page is ready to take them.
        QWidget *input = view->focusProxy();
        // The focus proxy is the widget that actually receives input for the view; clicks sent to
        // the view itself would not reach the page.
        QVERIFY(input);
        // The outer wait sends a click at the centre of the 400 by 300 view, then gives NewWindow
        // 250 ms; it repeats until LoadTimeout, because early clicks can arrive before the page
        // takes input.
        const bool asked = QTest::qWaitFor(
            [&] {
                // (200, 150) is the centre of the view as resized above.
                QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(200, 150));
                return QTest::qWaitFor([&] { return !newWindow.isEmpty(); }, 250);
            },
            LoadTimeout);
        QVERIFY(asked);
        // The title shows the page's own click handler ran; the browser still had to refuse the
        // window.
        QTRY_COMPARE_WITH_TIMEOUT(PageOf(browser)->title(), QStringLiteral("clicked"), LoadTimeout);
    } else {
        // During load the engine blocks window.open itself, so window.open returns null and the
        // browser is never asked.
        QTRY_COMPARE_WITH_TIMEOUT(PageOf(browser)->title(), QStringLiteral("blocked"), LoadTimeout);
        QVERIFY(newWindow.isEmpty());
    }

    // The page stays where it was.
    QCOMPARE(PageOf(browser)->url(), QUrl(opener));
    // The opener document is still the one read.
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QVERIFY(!snapshot->links.isEmpty());
    QCOMPARE(snapshot->links.first().href, SearchHostUrl(QStringLiteral("/stay")));

    // A window that opened would load its page; a later page of our own bounds the wait.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/next"))));
    // No request for /popup at all, which also rules out a hidden window loading it.
    QVERIFY(m_server->RequestsFor(QStringLiteral("/popup")).isEmpty());
    // The view is the only visible top-level widget; a window opened for the popup would make the
    // count 2.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // count_if returns a difference type, compared here with 1.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](const QWidget *w) { return w->isVisible(); }),
             1);
}

void TestWebEngineBrowser::script_dialogs_do_not_block_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("afterText");

    // alert gives undefined, so the link added after it carries "undefined" as its text.
    QTest::newRow("alert") << QStringLiteral("String(alert('hello'))") << QStringLiteral("undefined");
    // confirm is answered yes, giving true.
    QTest::newRow("confirm") << QStringLiteral("String(confirm('sure?'))") << QStringLiteral("true");
    // prompt is answered with no text, giving null even though its default was "x".
    QTest::newRow("prompt") << QStringLiteral("String(prompt('name?', 'x'))") << QStringLiteral("null");
    // Fifty alerts must each be answered for the loop to reach 'done' within the load.
    QTest::newRow("fifty dialogs in a row")
        << QStringLiteral("(function () { for (let i = 0; i < 50; ++i) alert(i); return 'done'; })()")
        << QStringLiteral("done");
}

void TestWebEngineBrowser::script_dialogs_do_not_block()
{
    QFETCH(QString, script);
    QFETCH(QString, afterText);
    // The link after the dialog shows that the page's script went on, and with what answer.
    m_server->ServeHtml(QStringLiteral("/dialogs"),
                        Html(QStringLiteral("<a href=\"/before\">before</a><script>const result = ")
                             + script
                             + QStringLiteral(";"
                                              "const a = document.createElement('a');"
                                              "a.href = '/after'; a.textContent = result;"
                                              "document.body.appendChild(a);</script>")));

    // Created before the browser so that any dialog window, even one opened during the load, is
    // caught and closed instead of blocking.
    ModalWatch modals;
    WebEngineBrowser browser;
    // With a view, the engine's own dialogs would have a window to show in.
    QWidget *view = browser.View();
    // A shown view gives dialogs a parent window, so a missing dialog here cannot be put down to
    // there being nowhere to show it.
    view->resize(400, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    // The load only completes if every dialog in the page's script was answered.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/dialogs"))));
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot),
             (LinkList{{SearchHostUrl(QStringLiteral("/before")), QStringLiteral("before")},
                       {SearchHostUrl(QStringLiteral("/after")), afterText}}));
    // No modal window appeared: every dialog was answered without ever showing one.
    QCOMPARE(modals.shown, QStringList());
}

// The engine asks the page which files to hand a file field, and the hidden page answers at once
// that none were chosen. The engine asks for one file chooser at a time, holding a second until
// the first is answered: each click on the field is a question of its own only because each is
// answered.
void TestWebEngineBrowser::file_choosers_are_answered_at_once()
{
    // Records every answer HiddenPage gives and returns that same answer, so the page behaves as
    // before and the test can count the questions.
    class CountingPage : public HiddenPage
    {
    public:
        using HiddenPage::HiddenPage;
        // One entry per question the engine asked.
        QList<QStringList> answers;

    protected:
        QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                const QStringList &acceptedMimeTypes) override
        {
            // The base class chooses; the override only records.
            answers.append(HiddenPage::chooseFiles(mode, oldFiles, acceptedMimeTypes));
            return answers.last();
        }
    };
    m_server->ServeHtml(QStringLiteral("/field"),
                        Html(QStringLiteral("<input type=\"file\" style=\"position:absolute;left:0;"
                                            "top:0;width:300px;height:200px\">")));
    // A profile and page of the test's own, rather than a WebEngineBrowser, so the page class can
    // be the counting subclass.
    QWebEngineProfile profile;
    CountingPage page(&profile);
    // HiddenPageView shows the page, since clicks need a shown view.
    HiddenPageView view;
    view.setPage(&page);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    // The page is loaded directly, bypassing the browser's address rules, with the engine's
    // loadFinished marking the end.
    page.load(QUrl(m_server->Url(QStringLiteral("/field"))));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, LoadTimeout);

    // Clicks go to the widget the engine takes input on, falling back to the view itself.
    QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
    // The engine may take a while before its first picture of the page takes clicks; a user
    // would click again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // (150, 100) lies inside the 300 by 200 file field placed at the top left of the page.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(150, 100));
        // Up to 10 attempts of 2 s each, stopping at the first question.
        if (QTest::qWaitFor([&page] { return !page.answers.isEmpty(); }, 2000))
            break;
    }
    // Exactly one question, even after several clicks.
    QCOMPARE(page.answers.size(), 1);
    // Possible only because the first question was answered; otherwise the engine would hold this
    // one back.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(150, 100));
    // The second question arrives asynchronously, so the count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(page.answers.size(), 2, LoadTimeout);
    // Both answers are empty lists: no file is ever chosen.
    QCOMPARE(page.answers, (QList<QStringList>{{}, {}}));
}

void TestWebEngineBrowser::attachments_are_not_saved()
{
    // A name distinctive enough that finding it anywhere under the home directory can only mean
    // this test's attachment was saved.
    const QString fileName = QStringLiteral("sifterra-attachment-check.bin");
    Response attachment;
    attachment.contentType = "application/octet-stream";
    attachment.body = QByteArray(4096, 'x');
    // Content-Disposition: attachment makes the engine treat the answer as a download rather than
    // a page.
    attachment.headers = {{"Content-Disposition", "attachment; filename=\"" + fileName.toLatin1() + '"'}};
    m_server->Serve(QStringLiteral("/file"), attachment);
    m_server->ServeHtml(QStringLiteral("/page"), Html("<a href=\"/file\">file</a>"));

    // Every file operation below stays under this home directory.
    const QString home = QDir::homePath();
    // Refuses to scan or delete in a real user's home.
    QVERIFY2(home.contains(QStringLiteral("/tests/home")),
             "the test must run with its own HOME (see tests/CMakeLists.txt)");
    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));

    // Watch the engine's download, to know when it is over whatever became of it.
    QList<QPointer<QWebEngineDownloadRequest>> downloads;
    // The browser's own profile is where download requests are raised.
    auto *profile = browser.findChild<QWebEngineProfile *>();
    QVERIFY(profile);
    // The request is recorded in order to know when the engine is done with it, whatever the
    // browser did.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [&downloads](QWebEngineDownloadRequest *download) { downloads.append(download); });

    // A copy left by an earlier run of a faulty build would be taken for this run's.
    for (const QString &file : FilesUnder(home)) {
        // QFile::remove must succeed, or a stale copy would make the check below fail for the
        // wrong reason.
        if (file.contains(fileName))
            QVERIFY(QFile::remove(file));
    }
    // The listing taken before the download, so that only new files under Downloads count.
    const QStringList before = FilesUnder(home);
    // Clearly later than the page began, so that the page cannot pass for the one asked for.
    QTest::qWait(1500);
    // Navigating to the attachment still yields a DownloadComplete, so Load does not time out.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/file"))));
    // The attachment was actually requested, so the refusal happened in the browser, not before
    // it.
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/file")).size(), 1);
    // The profile raised exactly one download request.
    QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 1, LoadTimeout);
    // Over either when the request object was deleted, which the QPointer shows as null, or when
    // it reports finished.
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.first() || downloads.first()->isFinished(), LoadTimeout);
    // If the request still exists, it ended cancelled rather than completed.
    if (downloads.first())
        QCOMPARE(downloads.first()->state(), QWebEngineDownloadRequest::DownloadCancelled);

    // New files are looked for only in Downloads; new files elsewhere under home may be the
    // engine's own.
    const QString downloadFolder = QDir(home).filePath(QStringLiteral("Downloads"));
    QStringList written;
    for (const QString &file : FilesUnder(home)) {
        // Any file with the attachment's name anywhere, or any new file in Downloads, counts as
        // written.
        if (file.contains(fileName) || (file.startsWith(downloadFolder) && !before.contains(file)))
            written.append(file);
    }
    // Comparing with an empty list prints any offending paths when the check fails.
    QCOMPARE(written, QStringList());

    // The page the attachment was asked from is still the document, but it is not the page
    // that was asked for: it reads as a document without links.
    QCOMPARE(PageOf(browser)->url(), QUrl(SearchHostUrl(QStringLiteral("/page"))));
    // The earlier page is still the document, but reads as having no links because it is not the
    // page asked for.
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QVERIFY(snapshot->complete);
    // Its one link must not come back.
    QCOMPARE(Pairs(*snapshot), LinkList{});
}

void TestWebEngineBrowser::failed_load_completes_without_links_data()
{
    // Two names select addresses built below; any other value is a path served on the search host.
    QTest::addColumn<QString>("failing"); // "closed port", "unresolvable" or a served path

    QTest::newRow("nothing listens on the port") << QStringLiteral("closed port");
    QTest::newRow("host name that cannot be resolved") << QStringLiteral("unresolvable");
    // The server closes the connection without sending anything, so the load fails after the
    // request was received.
    QTest::newRow("connection closed without an answer") << QStringLiteral("/dropped");
}

void TestWebEngineBrowser::failed_load_completes_without_links()
{
    // The page fixture gives one link to prove it vanishes after the failure.
    QFETCH(QString, failing);
    m_server->ServeHtml(QStringLiteral("/page"),
                        Html("<a href=\"http://pan.baidu.com/share/link?shareid=1\">earlier</a>"));
    Response dropped;
    // dropConnection has the server close the socket for this path without answering.
    dropped.dropConnection = true;
    m_server->Serve(QStringLiteral("/dropped"), dropped);

    QString address;
    // The two named rows use hosts under the engine's own domain, which pass the browser's address
    // rules and still fail to load.
    if (failing == QLatin1String("closed port"))
        address = QStringLiteral("http://refused.bing.com/x");
    else if (failing == QLatin1String("unresolvable"))
        address = QStringLiteral("http://nowhere.bing.com/x");
    else
        address = SearchHostUrl(failing);

    WebEngineBrowser browser;
    // A document with links first: a failed load must not leave them readable.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));

    // Spies are created after the first load, so they count only the failing navigation.
    QSignalSpy begin(&browser, &Browser::DownloadBegin);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    // Called directly, not through Load, so DownloadBegin can be counted too.
    browser.Navigate(address);
    // A failed load still completes once, rather than leaving the search waiting.
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    // One begin for one completion.
    QCOMPARE(begin.size(), 1);
    // Not busy after a failure.
    QVERIFY(!browser.Busy());
    std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // The earlier page's link is gone.
    QCOMPARE(Pairs(*snapshot), LinkList{});

    // The next page that loads is read again.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));
    // The same browser reads normally again after the failure.
    snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // One link, the fixture's, shows the read came from the new load.
    QCOMPARE(snapshot->links.size(), 1);
}

void TestWebEngineBrowser::blank_page_is_silent_data()
{
    // Covers a browser that never loaded a page as well as one with a document.
    QTest::addColumn<bool>("pageFirst");
    QTest::newRow("as the first address") << false;
    QTest::newRow("after a page") << true;
}

void TestWebEngineBrowser::blank_page_is_silent()
{
    // Rows cover a fresh browser and one that already shows a page.
    QFETCH(bool, pageFirst);
    m_server->ServeHtml(QStringLiteral("/page"), Html("<a href=\"/x\">x</a>"));

    WebEngineBrowser browser;
    // Only in that row does a document exist when about:blank is asked for.
    if (pageFirst)
        QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));

    QSignalSpy begin(&browser, &Browser::DownloadBegin);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    // The engine's own signal is spied, since the browser's signals stay silent here by design.
    QSignalSpy engineFinished(PageOf(browser), &QWebEnginePage::loadFinished);
    // about:blank is accepted by Navigate, as navigate_only_visits_web_pages also shows.
    browser.Navigate(QStringLiteral("about:blank"));
    // The engine's own signal tells when the blank page is there.
    QTRY_VERIFY_WITH_TIMEOUT(!engineFinished.isEmpty(), LoadTimeout);
    // Confirms the engine really reached the blank page before the counts below are taken.
    QCOMPARE(PageOf(browser)->url(), QUrl(QStringLiteral("about:blank")));
    // No begin and no completion for the blank page.
    QCOMPARE(begin.size(), 0);
    QCOMPARE(complete.size(), 0);
    QVERIFY(!browser.Busy());
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // A blank page reads as no links.
    QCOMPARE(Pairs(*snapshot), LinkList{});
}

void TestWebEngineBrowser::blank_page_a_document_loads_is_reported_data()
{
    // Each row's page leaves for the blank page in a different way.
    QTest::addColumn<QString>("html");
    // Number of DownloadBegin and DownloadComplete pairs expected in all.
    QTest::addColumn<int>("completes");

    // The page's own load ends as the blank page's: one completed download in all.
    QTest::newRow("while loading, by script")
        << Html("<a href=\"/x\">x</a><script>location.href = 'about:blank';</script>"
                "<a href=\"/y\">y</a>")
        << 1;
    // The refresh fires only after the page has loaded, so its completion is reported before the
    // blank page's, giving 2.
    QTest::newRow("after loading, by meta refresh")
        << QStringLiteral("<html><head><meta http-equiv=\"refresh\" content=\"0;url=about:blank\">"
                          "</head><body><a href=\"/x\">x</a></body></html>")
        << 2;
}

void TestWebEngineBrowser::blank_page_a_document_loads_is_reported()
{
    QFETCH(QString, html);
    QFETCH(int, completes);
    // The row's page is served at one path.
    m_server->ServeHtml(QStringLiteral("/goes-blank"), html);

    WebEngineBrowser browser;
    // Spies are in place before navigation so the first DownloadBegin is counted.
    QSignalSpy begin(&browser, &Browser::DownloadBegin);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    // Only one Navigate call; every other load is started by the page itself.
    browser.Navigate(SearchHostUrl(QStringLiteral("/goes-blank")));
    // Both at once: the blank page is shown and the expected number of completions has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(PageOf(browser)->url() == QUrl(QStringLiteral("about:blank"))
                                 && complete.size() == completes,
                             LoadTimeout);
    QTest::qWait(500); // no further notification trails behind
    QCOMPARE(complete.size(), completes);
    // Begins equal completes: no load is left open.
    QCOMPARE(begin.size(), completes);
    QVERIFY(!browser.Busy());
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), LinkList{});
    // The read of the blank page is complete, with no links.
    QVERIFY(snapshot->complete);
}

void TestWebEngineBrowser::busy_while_a_slow_page_loads_data()
{
    // How many bytes of the body the server sends before holding the rest.
    QTest::addColumn<qsizetype>("earlyBodyBytes");
    // Zero: nothing of the body arrives until the release.
    QTest::newRow("nothing of the answer arrived yet") << qsizetype(0);
    // 60 bytes: enough for part of the document, but not its end.
    QTest::newRow("half the page arrived") << qsizetype(60);
}

void TestWebEngineBrowser::busy_while_a_slow_page_loads()
{
    // Each row holds the body at a different point.
    QFETCH(qsizetype, earlyBodyBytes);
    // The page carries two links, both present once the whole body has arrived.
    Response slow;
    slow.body = Html("<a href=\"/early\">early</a><script>document.title = 'early';</script>"
                     "<a href=\"/late\">late</a>")
                    .toUtf8();
    // held makes the server keep the rest of the answer until Release.
    slow.held = true;
    slow.earlyBodyBytes = earlyBodyBytes;
    m_server->Serve(QStringLiteral("/slow"), slow);

    WebEngineBrowser browser;
    // Not busy before any navigation.
    QVERIFY(!browser.Busy());
    QSignalSpy begin(&browser, &Browser::DownloadBegin);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    // Navigate called directly, to watch the state between begin and completion.
    browser.Navigate(SearchHostUrl(QStringLiteral("/slow")));
    // The begin signal is asynchronous, so it is polled.
    QTRY_COMPARE_WITH_TIMEOUT(begin.size(), 1, LoadTimeout);
    // Busy from the begin onward.
    QVERIFY(browser.Busy());
    // The server holds the answer; the browser is still busy once it waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), 1, LoadTimeout);
    // Still busy while the server holds the answer.
    QVERIFY(browser.Busy());
    QCOMPARE(complete.size(), 0);

    // Sends what was held, letting the load finish.
    m_server->Release();
    // Only after the release does the load complete.
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    QVERIFY(!browser.Busy());
    QCOMPARE(begin.size(), 1);
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // Both links are read once the full body has arrived.
    QCOMPARE(snapshot->links.size(), 2);
}

// --- The page's process dying -----------------------------------------------------------------

void TestWebEngineBrowser::render_process_death_mid_page()
{
    // Body as in busy_while_a_slow_page_loads, cut this time at a chosen point.
    Response slow;
    slow.body = Html("<a href=\"/early\">early</a><script>document.title = 'early';</script>"
                     "<a href=\"/late\">late</a>")
                    .toUtf8();
    // The rest of the body is held until Release.
    slow.held = true;
    // Up to the script: the document is there, with a link, while the load goes on.
    slow.earlyBodyBytes = slow.body.indexOf("<a href=\"/late\"");
    // The fixture serves the partial body, then holds.
    m_server->Serve(QStringLiteral("/slow"), slow);
    // A second page proves the browser still works after the crash.
    m_server->ServeHtml(QStringLiteral("/next"), Html("<a href=\"/n\">next</a>"));

    WebEngineBrowser browser;
    // The same page object stays valid across the render process restart.
    QWebEnginePage *page = PageOf(browser);
    QSignalSpy begin(&browser, &Browser::DownloadBegin);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    // Watches the engine's own signal, to know the kill took effect.
    QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
    browser.Navigate(SearchHostUrl(QStringLiteral("/slow")));
    // The title proves the early part was parsed and its script ran.
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("early"), LoadTimeout);
    // The load is still under way, since the rest of the body is held.
    QVERIFY(browser.Busy());
    QCOMPARE(complete.size(), 0);

    // The renderer's pid, which the kill below needs; 0 or less would mean no process to kill.
    const qint64 pid = page->renderProcessPid();
    QVERIFY(pid > 0);
    // SIGKILL cannot be caught, so the process ends at once, as in a real crash.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    // The engine reports the process gone.
    QTRY_COMPARE_WITH_TIMEOUT(terminated.size(), 1, LoadTimeout);
    // The browser completes the load itself after the crash instead of waiting for the held
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    QVERIFY(!browser.Busy());
    std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // A dead page's document is not readable, so the read gives no links.
    QCOMPARE(Pairs(*snapshot), LinkList{});
    // Released after the checks, so the held answer cannot be what ended the load.
    m_server->Release();

    // One completion per load: the next load brings the second, not a late duplicate.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/next"))));
    // Two begins and two completions: the crashed load was reported once, not again late.
    QCOMPARE(begin.size(), 2);
    QCOMPARE(complete.size(), 2);
    snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot),
             (LinkList{{SearchHostUrl(QStringLiteral("/n")), QStringLiteral("next")}}));
}

void TestWebEngineBrowser::render_process_death_while_next_page_is_on_its_way()
{
    // The page already shown when the renderer dies.
    m_server->ServeHtml(QStringLiteral("/page"), Html("<a href=\"/old\">old</a>"));
    Response slow;
    slow.body = Html("<a href=\"/new\">new</a>").toUtf8();
    // The next page's answer is held while the kill happens.
    slow.held = true;
    m_server->Serve(QStringLiteral("/slow"), slow);

    WebEngineBrowser browser;
    QWebEnginePage *page = PageOf(browser);
    // The first page loads normally.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));
    // Spy created after the first load, so it counts only the held load.
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
    browser.Navigate(SearchHostUrl(QStringLiteral("/slow")));
    // The request reached the server and is being held, so the next page is truly on its way.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->HeldCount(), 1, LoadTimeout);

    // The process that dies holds the previous page; the next one is still to come.
    const qint64 pid = page->renderProcessPid();
    // Same pid guard as in the mid-page case.
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(terminated.size(), 1, LoadTimeout);
    // The process that died held only the previous page, so the pending load goes on: still busy.
    QVERIFY(browser.Busy());
    QCOMPARE(complete.size(), 0);

    // The held answer now arrives.
    m_server->Release();
    // The load completes normally, once.
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    QVERIFY(!browser.Busy());
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // The new page's link is read, not the old page's.
    QCOMPARE(Pairs(*snapshot),
             (LinkList{{SearchHostUrl(QStringLiteral("/new")), QStringLiteral("new")}}));
}

// Loads a page whose script, once the page is loaded, never returns: link reads wait for it.
bool TestWebEngineBrowser::LoadHangingPage(WebEngineBrowser &browser)
{
    // The endless loop starts in a zero timeout after the load event, so the load completes first;
    // the title is set right before the loop and marks that it began.
    m_server->ServeHtml(QStringLiteral("/hang"),
                        Html("<a href=\"/x\">x</a><script>"
                             "addEventListener('load', () => setTimeout(() => {"
                             "  document.title = 'hung'; for (;;) {} }, 0));</script>"));
    // Both conditions: the load completed, and the page's thread is now stuck.
    return Load(browser, SearchHostUrl(QStringLiteral("/hang")))
        && QTest::qWaitFor([&] { return PageOf(browser)->title() == u"hung"; }, LoadTimeout);
}

void TestWebEngineBrowser::render_process_death_answers_a_link_read_under_way()
{
    // The engine page is taken before the load; the pid comes from it later.
    WebEngineBrowser browser;
    QWebEnginePage *page = PageOf(browser);
    // The render process is now stuck in a loop and cannot answer a script call.
    QVERIFY(LoadHangingPage(browser));

    // Shared storage again, so an answer arriving after the test's wait cannot write into freed
    // memory.
    auto answer = std::make_shared<std::optional<LinkSnapshot>>();
    // The read starts while the page is stuck, so only the death can end it before the browser's
    // own time limit.
    browser.ReadLinks([answer](const LinkSnapshot &snapshot) { *answer = snapshot; });
    // Created after the read starts, to watch the kill below.
    QSignalSpy terminated(page, &QWebEnginePage::renderProcessTerminated);
    const qint64 pid = page->renderProcessPid();
    QVERIFY(pid > 0);
    // Kills the stuck process.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(terminated.size(), 1, LoadTimeout);
    // The reader gets an answer after the death instead of waiting for ever.
    QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), LoadTimeout);
    // An answer from a dead page carries no links.
    QCOMPARE(Pairs(**answer), LinkList{});
}

void TestWebEngineBrowser::a_page_that_never_answers_is_read_as_unreadable()
{
    // A hung page, not killed.
    WebEngineBrowser browser;
    QVERIFY(LoadHangingPage(browser));

    // The read gives up rather than leave the search waiting for ever.
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    // An answer does come, from the browser itself.
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), LinkList{});
    // complete false tells the reader the document was not read, as opposed to read and empty.
    QVERIFY(!snapshot->complete);
}

void TestWebEngineBrowser::late_answer_of_a_busy_page_data()
{
    // What happens between the timed-out answer and the late one.
    QTest::addColumn<QString>("meanwhile");
    // An empty value means nothing happens in between.
    QTest::newRow("the same document still loaded") << QString();
    // navigate loads /next while the busy page's answer is still pending.
    QTest::newRow("another page asked for meanwhile") << u"navigate"_qs;
    // kill ends the busy page's process before it can answer.
    QTest::newRow("the page's process died meanwhile") << u"kill"_qs;
}

void TestWebEngineBrowser::late_answer_of_a_busy_page()
{
    // Selects what happens between the two answers.
    QFETCH(QString, meanwhile);
    // Once loaded, the page keeps its process busy for 7 s, past the 5 s a read waits.
    m_server->ServeHtml(QStringLiteral("/busy"),
                        Html("<a href=\"/x\">x</a><script>"
                             "addEventListener('load', () => setTimeout(() => {"
                             "  document.title = 'busy';"
                             "  const end = Date.now() + 7000; while (Date.now() < end) {} }, 0));"
                             "</script>"));
    // Target of the navigate row.
    m_server->ServeHtml(QStringLiteral("/next"), Html("<a href=\"/n\">n</a>"));

    // Every answer is appended, so the test can count first, late and any extra answer.
    QList<LinkSnapshot> answers;
    WebEngineBrowser browser;
    // The busy page loads and completes before its busy loop starts.
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/busy"))));
    // The title marks the start of the busy period.
    QTRY_COMPARE_WITH_TIMEOUT(PageOf(browser)->title(), QStringLiteral("busy"), LoadTimeout);
    // Asked while the page is busy, so the first answer can only come from the browser's time
    // limit.
    browser.ReadLinks([&answers](const LinkSnapshot &snapshot) { answers.append(snapshot); });

    // The time limit's answer.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, LoadTimeout);
    QCOMPARE(Pairs(answers.first()), LinkList{});
    // That answer says the document could not be read.
    QVERIFY(!answers.first().complete);
    // It is not late: it is the browser's own answer on time.
    QVERIFY(!answers.first().late);

    // Only the navigate and kill rows act here; the empty row waits.
    if (meanwhile == u"navigate") {
        // The page left behind still answers, with the document it was asked about.
        browser.Navigate(SearchHostUrl(QStringLiteral("/next")));
    } else if (meanwhile == u"kill") {
        // Spy on the engine's signal to know the kill took effect.
        QSignalSpy terminated(PageOf(browser), &QWebEnginePage::renderProcessTerminated);
        // Kills the process still in the busy loop.
        QCOMPARE(::kill(pid_t(PageOf(browser)->renderProcessPid()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(terminated.size(), 1, LoadTimeout);
    }
    // A second answer, delivered after the first.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, LoadTimeout);
    // Flagged late, so readers can tell it from the on-time answer.
    QVERIFY(answers.at(1).late);
    if (meanwhile == u"kill") {
        // The answer can no longer come: the reader learns so.
        QVERIFY(!answers.at(1).complete);
        // No links in the late answer of a dead page.
        QCOMPARE(Pairs(answers.at(1)), LinkList{});
    } else {
        // A late answer from a live page is complete.
        QVERIFY(answers.at(1).complete);
        // The late answer names the busy page even after another page was requested.
        QCOMPARE(answers.at(1).address, SearchHostUrl(QStringLiteral("/busy")));
        QCOMPARE(Pairs(answers.at(1)), (LinkList{{SearchHostUrl(QStringLiteral("/x")), QStringLiteral("x")}}));
    }
    // Half a second more to catch any extra answer.
    QTest::qWait(500);
    QCOMPARE(answers.size(), 2); // answered once more, not again
}

void TestWebEngineBrowser::navigating_again_before_the_last_load_began_data()
{
    // The address of the first of two navigations made in quick succession.
    QTest::addColumn<QString>("first");
    // As when a search ends (the browser goes to its blank page) and the next one is started at
    // once.
    QTest::newRow("the blank page, then a page") << u"about:blank"_qs;
    // A page that loads at once.
    QTest::newRow("a page, then another") << SearchHostUrl(QStringLiteral("/one"));
}

void TestWebEngineBrowser::navigating_again_before_the_last_load_began()
{
    // Each row runs three rounds with different gaps.
    QFETCH(QString, first);
    // A large page before, which takes its process a while to leave.
    QString large;
    // 2000 list items, each with a 200-character text: at least 400,000 characters of x alone.
    for (int i = 0; i < 2000; ++i)
        large += QStringLiteral("<li><a href=\"/x%1\">%2</a></li>").arg(i).arg(QString(200, u'x'));
    // The large page every round starts from.
    m_server->ServeHtml(QStringLiteral("/before"), Html(large));
    m_server->ServeHtml(QStringLiteral("/one"), Html("<a href=\"/y\">one</a>"));
    // The second target, answered 300 ms late so the first navigation has time to act.
    LocalHttpServer::Response slow;
    slow.body = Html("<a href=\"/z\">two</a>").toUtf8();
    // delayMs makes the server wait 300 ms before answering.
    slow.delayMs = 300;
    m_server->Serve(QStringLiteral("/two"), slow);
    // One browser across all rounds, so each round starts from the state the last one left.
    WebEngineBrowser browser;

    // The engine takes a few milliseconds to say a load has begun; the second navigation comes
    // at moments across that time.
    for (const int gapMs : {0, 10, 20}) {
        // Each round starts from the large page again.
        QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/before"))));
        // A spy per round, so each round counts only its own completions.
        QSignalSpy complete(&browser, &Browser::DownloadComplete);
        // The first navigation, which must not be reported.
        browser.Navigate(first);
        // Gaps of 0, 10 and 20 ms fall within the few milliseconds the engine takes to report that
        // a load began.
        QTest::qWait(gapMs);
        // The second navigation replaces the first.
        browser.Navigate(SearchHostUrl(QStringLiteral("/two")));
        // One load is reported, once the second page is there.
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
        // The read after the single completion.
        const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
        QVERIFY(snapshot);
        // The message names the address read and the gap, so a failing round can be told apart.
        QVERIFY2(snapshot->address == SearchHostUrl(QStringLiteral("/two")),
                 qPrintable(QStringLiteral("%1 after %2 ms").arg(snapshot->address).arg(gapMs)));
        QCOMPARE(Pairs(*snapshot), (LinkList{{SearchHostUrl(QStringLiteral("/z")), QStringLiteral("two")}}));
        // 100 ms more to catch a late extra completion.
        QTest::qWait(100);
        // Still exactly one for this round.
        QCOMPARE(complete.size(), 1);
    }
}

// What the human check's window relies on: the way back can be made to start at the page
// shown, for 返回 as for the page's own ways back.
void TestWebEngineBrowser::history_can_be_cut_at_the_page_shown()
{
    // Two pages, so there is a way back to cut.
    m_server->ServeHtml(QStringLiteral("/one"), Html("<a href=\"/x\">one</a>"));
    m_server->ServeHtml(QStringLiteral("/two"), Html("<a href=\"/y\">two</a>"));
    WebEngineBrowser browser;
    // ClearHistory has to be announced.
    QSignalSpy changed(&browser, &Browser::HistoryChanged);
    // A new browser has no way back.
    QVERIFY(!browser.CanGoBack());
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/one"))));
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/two"))));
    // The back state is updated asynchronously after the load, so it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(browser.CanGoBack(), LoadTimeout);
    // The engine's own Back action also turns on.
    QTRY_VERIFY_WITH_TIMEOUT(PageOf(browser)->action(QWebEnginePage::Back)->isEnabled(), LoadTimeout);

    // Cleared so only the signal caused by ClearHistory is seen.
    changed.clear();
    // Cuts the history at the current page.
    browser.ClearHistory();
    // The change was announced.
    QVERIFY(!changed.isEmpty());
    QVERIFY(!browser.CanGoBack());
    // Only the current entry remains.
    QCOMPARE(PageOf(browser)->history()->count(), 1);
    // The engine's Back action turns off, also asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(!PageOf(browser)->action(QWebEnginePage::Back)->isEnabled(), LoadTimeout);

    // No way back leads to the first page again: not the program's, not the page's menu, not
    // the page's script.
    QSignalSpy begun(&browser, &Browser::DownloadBegin);
    // The browser's own way back.
    browser.GoBack();
    // The engine's Back action, as used by a page's context menu.
    PageOf(browser)->triggerAction(QWebEnginePage::Back);
    // The page's script tries twice; the trailing 1 gives the script a result to return.
    RunInMainWorld(PageOf(browser), QStringLiteral("history.back(); history.go(-1); 1"));
    // A second for any of these attempts to start a load.
    QTest::qWait(1000);
    QCOMPARE(begun.size(), 0);
    // /one was requested exactly once, by the first load: no attempt went back to it.
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/one")).size(), 1);
    // The page shown is still /two.
    QCOMPARE(PageOf(browser)->url(), QUrl(SearchHostUrl(QStringLiteral("/two"))));
}

void TestWebEngineBrowser::navigate_only_visits_web_pages_data()
{
    // What is given to Navigate.
    QTest::addColumn<QString>("address");
    // Whether Navigate accepts it; refused addresses throw AppError.
    QTest::addColumn<bool>("visits");

    // A page on the search host is accepted.
    QTest::newRow("http") << SearchHostUrl(QStringLiteral("/page")) << true;
    // The blank page is accepted too.
    QTest::newRow("blank page") << QStringLiteral("about:blank") << true;
    QTest::newRow("another host") << QStringLiteral("http://127.0.0.1:1/search?q=x&first=11")
                                  << false;
    // A host that merely ends with the same characters as the engine's is refused.
    QTest::newRow("a host that only ends like the engine's")
        << QStringLiteral("http://notbing.com/search?q=x&first=11") << false;
    // file: is refused.
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd?&first=11") << false;
    // An engine page is refused.
    QTest::newRow("engine page") << QStringLiteral("chrome://kill/&first=11") << false;
    // javascript: is refused.
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)//&first=11") << false;
    // data: is refused.
    QTest::newRow("data") << QStringLiteral("data:text/html,<a href=x>&first=11</a>") << false;
    // ftp: is refused.
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/&first=11") << false;
    // A host holding an escaped blank is refused.
    QTest::newRow("host with a blank")
        << QStringLiteral("http://a%20b.bing.com/search?q=x&first=11") << false;
}

void TestWebEngineBrowser::navigate_only_visits_web_pages()
{
    // Each row is one address.
    QFETCH(QString, address);
    QFETCH(bool, visits);
    m_server->ServeHtml(QStringLiteral("/page"), Html("<a href=\"/x\">x</a>"));

    WebEngineBrowser browser;
    // Set only if Navigate throws.
    bool refused = false;
    // A refusal is thrown during the call itself, before any load starts.
    try {
        browser.Navigate(address);
    } catch (const AppError &) {
        // Any AppError counts as a refusal.
        refused = true;
    }
    // Accepted exactly when the row says it visits.
    QCOMPARE(refused, !visits);
    // A refused address never reached the engine, whose url stays empty.
    if (!visits)
        QCOMPARE(PageOf(browser)->url(), QUrl());
}

// Whatever a page does, the hidden page itself goes nowhere but the engine's hosts; frames may
// load from elsewhere (a check's widget does).
void TestWebEngineBrowser::page_stays_on_the_engine_data()
{
    // Where the page is served.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("html");
    // False only for the redirect row.
    QTest::addColumn<bool>("documentKept"); // the engine page stays loaded and readable

    const QString stranger = QStringLiteral("http://127.0.0.1:%1/stranger").arg(WebEngineTest::SearchPort());
    // The link each kept document must still show first.
    const QString keep = QStringLiteral("<a href=\"/stay\">stay</a>");
    // A script sets location.href during the load.
    QTest::newRow("a script sets the address")
        << u"/script"_qs
        << Html(keep + u"<script>location.href = '%1';</script>"_qs.arg(stranger)) << true;
    // A meta refresh leads away at once.
    QTest::newRow("a refresh")
        << u"/refresh"_qs
        << Html(u"<meta http-equiv=\"refresh\" content=\"0; url=%1\">"_qs.arg(stranger) + keep)
        << true;
    // A script clicks a link that leads away.
    QTest::newRow("a link clicked by script")
        << u"/link"_qs
        << Html(keep + u"<a id=\"go\" href=\"%1\">go</a><script>"
                       "document.getElementById('go').click();</script>"_qs.arg(stranger))
        << true;
    // A script submits a form whose action points away.
    QTest::newRow("a form sent by script")
        << u"/form"_qs
        << Html(keep + u"<form id=\"f\" action=\"%1\"></form><script>"
                       "document.getElementById('f').submit();</script>"_qs.arg(stranger))
        << true;
    // The engine's own address redirects elsewhere: the redirect is refused and the load ends
    // without a document.
    QTest::newRow("a redirect") << u"/redirect"_qs << QString() << false;
}

void TestWebEngineBrowser::page_stays_on_the_engine()
{
    QFETCH(QString, path);
    QFETCH(QString, html);
    QFETCH(bool, documentKept);
    // Built the same way as in the data function.
    const QString stranger = QStringLiteral("http://127.0.0.1:%1/stranger").arg(WebEngineTest::SearchPort());
    m_server->ServeHtml(QStringLiteral("/stranger"),
                        Html("<a href=\"https://pan.baidu.com/s/1planted\">planted</a>"));
    // The redirect row has no html: its path answers with a redirect instead of a page.
    if (html.isEmpty()) {
        LocalHttpServer::Response redirect;
        // 302 sends the engine to the Location header.
        redirect.status = 302;
        // The Location header points at the stranger address.
        redirect.headers = {{"Location", stranger.toUtf8()}};
        m_server->Serve(path, redirect);
    } else {
        m_server->ServeHtml(path, html);
    }
    // A page whose frame loads from the stranger address.
    m_server->ServeHtml(QStringLiteral("/framed"),
                        Html(u"<iframe src=\"%1\"></iframe>"_qs.arg(stranger)));

    // A new browser per row.
    WebEngineBrowser browser;
    // Completes even for the redirect row, whose load ends without a document.
    QVERIFY(Load(browser, SearchHostUrl(path)));
    // Time for a navigation that got through to reach the stranger.
    QTest::qWait(1000);
    // No request reached the stranger address.
    QCOMPARE(m_server->RequestsFor(QStringLiteral("/stranger")).size(), 0);
    // A read of whatever document remains.
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    // Three of the script and markup rows keep the engine page.
    if (documentKept) {
        QCOMPARE(snapshot->address, SearchHostUrl(path));
        QVERIFY(!snapshot->links.isEmpty());
        QCOMPARE(snapshot->links.first().href, SearchHostUrl(u"/stay"_qs));
    } else {
        // After the refused redirect there is nothing to read.
        QVERIFY(snapshot->links.isEmpty());
    }

    // A frame may load from another host.
    QVERIFY(Load(browser, SearchHostUrl(u"/framed"_qs)));
    // The frame's request is expected: frames may load from other hosts.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestsFor(QStringLiteral("/stranger")).size(), 1,
                              LoadTimeout);
    // The top level stays on the framed page.
    QCOMPARE(PageOf(browser)->url(), QUrl(SearchHostUrl(u"/framed"_qs)));
}

// A page whose frame is slow to come is reported parsed before its load ends, once.
void TestWebEngineBrowser::document_parsed_before_its_frames_end()
{
    // The frame's answer is held, so the page's load cannot end.
    LocalHttpServer::Response held;
    // held, as in the slow-page tests.
    held.held = true;
    held.body = Html("<p>frame</p>").toUtf8();
    m_server->Serve(QStringLiteral("/slow-frame"), held);
    m_server->ServeHtml(QStringLiteral("/page"),
                        Html("<a href=\"/x\">x</a><iframe src=\"/slow-frame\"></iframe>"));

    WebEngineBrowser browser;
    // DocumentParsed is expected before the load ends.
    QSignalSpy parsed(&browser, &Browser::DocumentParsed);
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    browser.Navigate(SearchHostUrl(QStringLiteral("/page")));
    // Parsed once while the frame is still held.
    QTRY_COMPARE_WITH_TIMEOUT(parsed.size(), 1, LoadTimeout);
    // Still busy while the frame loads.
    QVERIFY(browser.Busy());
    QVERIFY(complete.isEmpty());
    // The links read already while the load goes on.
    const std::optional<LinkSnapshot> snapshot = ReadSnapshot(browser);
    QVERIFY(snapshot);
    QCOMPARE(Pairs(*snapshot), (LinkList{{SearchHostUrl(u"/x"_qs), u"x"_qs}}));

    // The frame's answer now arrives.
    m_server->Release();
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    // Still one DocumentParsed: the load's end did not send a second.
    QCOMPARE(parsed.size(), 1);
}

// A page the user works in may take longer than the load limit: lifted, the limit stops
// nothing; set again, it counts anew.
void TestWebEngineBrowser::load_limit_can_be_lifted()
{
    // The frame's answer is held, so the page stays loading.
    LocalHttpServer::Response held;
    held.held = true;
    held.body = Html("<p>widget</p>").toUtf8();
    m_server->Serve(QStringLiteral("/widget"), held);
    m_server->ServeHtml(QStringLiteral("/check"),
                        Html("<div class=\"captcha\"><iframe src=\"/widget\"></iframe></div>"));

    // A new browser, with its limit enabled by default.
    WebEngineBrowser browser;
    QSignalSpy complete(&browser, &Browser::DownloadComplete);
    browser.Navigate(SearchHostUrl(QStringLiteral("/check")));
    // The frame was requested, so the load is under way before the limit is lifted.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->RequestsFor(QStringLiteral("/widget")).isEmpty(),
                             LoadTimeout);
    // Lifted mid-load.
    browser.SetLoadLimitEnabled(false);
    // Waits a second past the limit, during which a live limit would have ended the load.
    QTest::qWait(WebEngineBrowser::LoadLimitMs + 1000);
    // No completion was forced.
    QVERIFY(complete.isEmpty());
    QVERIFY(browser.Busy());

    // Releasing the frame lets the load end on its own.
    m_server->Release();
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, LoadTimeout);
    QVERIFY(!browser.Busy());
}

void TestWebEngineBrowser::user_agent_without_engine_name_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QString>("expected");

    // The QtWebEngine token and the blank after it go; every other word stays as it was.
    QTest::newRow("Linux default")
        << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36")
        << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/102.0.5005.177 Safari/537.36");
    QTest::newRow("Windows default")
        << QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                          "(KHTML, like Gecko) QtWebEngine/6.8.0 Chrome/122.0.6261.171 Safari/537.36")
        << QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                          "(KHTML, like Gecko) Chrome/122.0.6261.171 Safari/537.36");
    // At the end the token goes with the blank before it, leaving no trailing blank.
    QTest::newRow("token at the end")
        << QStringLiteral("Mozilla/5.0 Chrome/102.0 QtWebEngine/6.4.2")
        << QStringLiteral("Mozilla/5.0 Chrome/102.0");
    // Without the token the string comes back unchanged.
    QTest::newRow("no token") << QStringLiteral("Mozilla/5.0 Chrome/102.0 Safari/537.36")
                              << QStringLiteral("Mozilla/5.0 Chrome/102.0 Safari/537.36");
    // Only a whole word starting with the token's name is removed, not one that merely ends with
    // it.
    QTest::newRow("a name that only ends like it")
        << QStringLiteral("Mozilla/5.0 MyQtWebEngine/1.0 Chrome/102.0")
        << QStringLiteral("Mozilla/5.0 MyQtWebEngine/1.0 Chrome/102.0");
}

void TestWebEngineBrowser::user_agent_without_engine_name()
{
    QFETCH(QString, userAgent);
    QFETCH(QString, expected);
    // A static function, so no browser is needed.
    QCOMPARE(WebEngineBrowser::UserAgentWithoutEngineName(userAgent), expected);
}

void TestWebEngineBrowser::pages_see_the_chromium_it_is()
{
    m_server->ServeHtml(QStringLiteral("/page"), Html("<a href=\"/x\">x</a>"));
    // A default profile gives the engine's own user agent.
    const QStringList defaultWords = QWebEngineProfile().httpUserAgent().split(QLatin1Char(' '));
    QStringList expectedWords;
    // Drops every word that starts with the token's name.
    for (const QString &word : defaultWords) {
        if (!word.startsWith(QLatin1String("QtWebEngine/")))
            expectedWords.append(word);
    }
    // Fails unless the token was there, which would otherwise make the check below pass trivially.
    QVERIFY(expectedWords.size() < defaultWords.size());

    // A browser applies its adjusted agent.
    WebEngineBrowser browser;
    QVERIFY(Load(browser, SearchHostUrl(QStringLiteral("/page"))));
    const QList<Request> requests = m_server->RequestsFor(QStringLiteral("/page"));
    QCOMPARE(requests.size(), 1);
    // What the server received in the User-Agent header.
    const QString sent = QString::fromLatin1(requests.first().Header("User-Agent"));
    // The header matches the default word for word, minus the token.
    QCOMPARE(sent.split(QLatin1Char(' ')), expectedWords);
    // Scripts see the same agent as the header.
    QCOMPARE(RunInMainWorld(PageOf(browser), QStringLiteral("navigator.userAgent")).toString(), sent);
}

// TestWebEngineBrowser, a Q_OBJECT class, is defined in this .cpp file, so the moc output included
// next gives it the meta-object QtTest needs in order to find its slots.
SIFTERRA_WEBENGINE_TEST_MAIN(TestWebEngineBrowser)
#include "tst_webengine_browser.moc"
