/*
 * Drives the main form with real mouse and keyboard events and checks which addresses are opened:
 * double-clicks on the result list and the page-link queue, the outbound buttons and link labels,
 * and the standalone checks of OpenInDefaultBrowser and DesktopOpener. init builds a fresh
 * UrlCatcher, FakeBrowser and TForm1 for every test function and waits until the window is active,
 * so each case starts with an empty list and nothing opened. Results reach the form through
 * PressSearch followed by FakeBrowser::Complete with a LinkSnapshot. The tests then read the
 * opened list of m_desktop, the browser's navigations and the boxes a MessageBoxWatcher saw.
 */
#include "DefaultBrowser.h"
#include "DesktopOpener.h"
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "MessageBoxWatcher.h"
#include "UrlCatcher.h"
#include "Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Lets LinkSnapshot be held in a QVariant, as Qt's metatype system needs for values passed around
// as Qt data.
Q_DECLARE_METATYPE(LinkSnapshot)

// Opening a found share, and the publisher and promotion links, in the default browser.
class TestOpenLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void double_click_opens_the_address_data();
    void double_click_opens_the_address();
    void records_of_a_later_page_open_their_own_addresses();
    void double_click_without_a_selection_data();
    void double_click_without_a_selection();
    void record_without_an_address();
    void hostile_addresses_give_no_record_data();
    void hostile_addresses_give_no_record();
    void opener_refuses_what_is_no_web_page_data();
    void opener_refuses_what_is_no_web_page();
    void only_the_left_button_opens_data();
    void only_the_left_button_opens();
    void page_link_double_click_navigates();

    void outbound_addresses_data();
    void outbound_addresses();
    void upgrade_opens_the_promotion_after_its_box();
    void link_labels_act_on_one_click_and_the_keyboard();
    void link_labels_open_once_per_double_click_data();
    void link_labels_open_once_per_double_click();

    void desktop_opener_is_found_data();
    void desktop_opener_is_found();
    void desktop_opener_starts_with_the_given_environment();

private:
    QListWidget *Titles() const { return Control<QListWidget>(*m_form, "ListBox_Title"); }
    void DoubleClickRow(QListWidget *list, int row);

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
    UrlCatcher *m_desktop = nullptr;
};

void TestOpenLinks::init()
{
    m_desktop = new UrlCatcher;
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    // Mouse and key events sent before the window is active may reach no widget, so every test
    // waits here first.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestOpenLinks::cleanup()
{
    // Deleted in the reverse order of creation, the form first.
    delete m_form;
    delete m_desktop;
}

// A first click selects, the second comes as a double-click, as with a real mouse.
void TestOpenLinks::DoubleClickRow(QListWidget *list, int row)
{
    // The centre of the row's rectangle in viewport coordinates; a list view takes its mouse input
    // on its viewport, so both clicks go there.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void TestOpenLinks::double_click_opens_the_address_data()
{
    // Each row gives the link text, the href the page holds and the address expected to open.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened");

    const QString share = u"http://pan.baidu.com/share/link?shareid=42&uk=7"_qs;
    QTest::newRow("plain link text") << u"资料合集"_qs << share << share;
    // List rows read text, then <|>, then address (see
    // records_of_a_later_page_open_their_own_addresses), so a separator inside the text must not
    // move where the address is read.
    QTest::newRow("link text holding the separator") << u"a<|>b"_qs << share << share;
    QTest::newRow("https share") << u"x"_qs << u"https://pan.baidu.com/share/init?s=1"_qs
                                 << u"https://pan.baidu.com/share/init?s=1"_qs;
    // Here the text holds the separator and a second address; the href still opens, so the address
    // is not taken from the first separator in the row.
    QTest::newRow("link text holding the separator and another address")
        << u"x<|>http://evil.example/js"_qs << share << share;
    // An href holding |> but not the whole separator opens unchanged.
    QTest::newRow("address holding |> opens as it is")
        << u"x"_qs << u"http://pan.baidu.com/share/a|>b"_qs << u"http://pan.baidu.com/share/a|>b"_qs;
    // The expected address is the share the wrapped link leads to, not the search engine's
    // tracking address.
    QTest::newRow("wrapped link opens the share, not the engine's tracker")
        << u"x"_qs
        << u"https://www.bing.com/ck/a?!&&p=1&u=a1aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFi&ntb=1"_qs
        << u"https://pan.baidu.com/s/1Ab"_qs;
}

void TestOpenLinks::double_click_opens_the_address()
{
    QFETCH(QString, text);
    QFETCH(QString, href);
    QFETCH(QString, opened);

    LinkSnapshot page;
    // The record under test comes second, so opening row 1 also shows the clicked row, not the
    // first, decides the address.
    page.links = {{u"http://pan.baidu.com/share/link?shareid=1"_qs, u"first"_qs}, {href, text}};
    PressSearch(*m_form);
    m_browser->Complete(page);
    // Both hrefs are kept as records; a refused href would leave fewer rows.
    QCOMPARE(Titles()->count(), 2);

    DoubleClickRow(Titles(), 1);
    // Exactly one address opens, so one double-click opens once.
    QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl(opened)});
}

void TestOpenLinks::records_of_a_later_page_open_their_own_addresses()
{
    const QString one = u"http://pan.baidu.com/share/link?shareid=1"_qs;
    const QString two = u"https://pan.baidu.com/s/1two"_qs;
    const QString three = u"https://pan.baidu.com/s/1three"_qs;
    PressSearch(*m_form);
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    // The next page repeats the first record in other letter case before its own two.
    LinkSnapshot next;
    next.links = {{u"http://pan.baidu.com/share/link?SHAREID=1"_qs, u"ONE"_qs},
                  {two, u"two"_qs},
                  {three, u"three"_qs}};
    m_browser->Complete(next);
    // The repeat spelled SHAREID is dropped, so records match addresses regardless of letter case
    // and keep the first page's text, one.
    QCOMPARE(Items(Titles()),
             (QStringList{u"one<|>"_qs + one, u"two<|>"_qs + two, u"three<|>"_qs + three}));

    // Rows are clicked as 1, 2, 0, and the expected list follows that order, so each row keeps its
    // own address after the second page was merged in.
    DoubleClickRow(Titles(), 1);
    DoubleClickRow(Titles(), 2);
    DoubleClickRow(Titles(), 0);
    QCOMPARE(m_desktop->opened, (QList<QUrl>{QUrl(two), QUrl(three), QUrl(one)}));
}

void TestOpenLinks::double_click_without_a_selection_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty list") << false;
    QTest::newRow("filled list, nothing selected") << true;
}

void TestOpenLinks::double_click_without_a_selection()
{
    QFETCH(bool, filled);
    // With one record present, the case shows an unselected but filled list still reports a
    // missing selection.
    if (filled) {
        PressSearch(*m_form);
        m_browser->navigations.clear();
        m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    }
    // No current row, so the handler sees index -1.
    Titles()->clearSelection();

    MessageBoxWatcher watcher;
    // Below the last item.
    const QPoint empty(20, Titles()->viewport()->height() - 5);
    QTest::mouseDClick(Titles()->viewport(), Qt::LeftButton, {}, empty);

    // The handler still runs and reports index -1 in one critical box under the program's title,
    // opening nothing.
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().text, u"List index out of bounds (-1)"_qs);
    QCOMPARE(watcher.boxes().first().title, u"Sifterra"_qs);
    QCOMPARE(watcher.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestOpenLinks::record_without_an_address()
{
    // Added straight to the list, this row has no <|> and so no address part.
    Titles()->addItem(u"no separator"_qs);
    MessageBoxWatcher watcher;
    DoubleClickRow(Titles(), 0);
    QCOMPARE(watcher.boxes().size(), 1);
    // The failure is reported as index 1 and no address is opened.
    QCOMPARE(watcher.boxes().first().text, u"List index out of bounds (1)"_qs);
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestOpenLinks::only_the_left_button_opens_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

void TestOpenLinks::only_the_left_button_opens()
{
    QFETCH(Qt::MouseButton, button);
    PressSearch(*m_form);
    m_browser->navigations.clear();
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    // Made current first, so a missing selection cannot be why nothing opens below.
    Titles()->setCurrentRow(0);

    MessageBoxWatcher watcher;
    const QPoint at = Titles()->visualItemRect(Titles()->item(0)).center();
    QTest::mouseDClick(Titles()->viewport(), button, {}, at);
    QVERIFY(m_desktop->opened.isEmpty());
    QVERIFY(watcher.boxes().isEmpty());

    // Nor does a double-click of another button on the (empty) page-link queue reach its handler,
    // which would complain of a missing selection.
    QTest::mouseDClick(Control<QListWidget>(*m_form, "ListBox_Link")->viewport(), button, {},
                       QPoint(5, 5));
    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(m_browser->navigations.isEmpty());

    // The left button still opens.
    QTest::mouseDClick(Titles()->viewport(), Qt::LeftButton, {}, at);
    // Same row, same point: exactly one opening shows the earlier double-clicks were refused by
    // their button alone.
    QCOMPARE(m_desktop->opened.size(), 1);
}

void TestOpenLinks::hostile_addresses_give_no_record_data()
{
    QTest::addColumn<QString>("href");
    // Every row hides a share-like path behind a non-web scheme or a malformed http, so a check
    // that looked for the share path anywhere in the string would accept it.
    QTest::newRow("script carrying another address")
        << u"javascript:void(0)//pan.baidu.com/share/<|>http://evil.example/js"_qs;
    QTest::newRow("file") << u"file:///etc/passwd?pan.baidu.com/share/"_qs;
    QTest::newRow("smb") << u"smb://evil.example/pan.baidu.com/share/x"_qs;
    QTest::newRow("javascript") << u"javascript:alert(1)//pan.baidu.com/s/1x"_qs;
    QTest::newRow("data") << u"data:text/html,pan.baidu.com/share/"_qs;
    QTest::newRow("custom scheme") << u"baiduyun://pan.baidu.com/share/x"_qs;
    QTest::newRow("http without its slashes") << u"http:pan.baidu.com/share/x"_qs;
}

void TestOpenLinks::hostile_addresses_give_no_record()
{
    QFETCH(QString, href);
    LinkSnapshot page;
    page.links = {{href, u"bait"_qs}};
    PressSearch(*m_form);
    m_browser->Complete(page);
    // No row and a status count of zero show the href was refused while the page was read, before
    // any click.
    QCOMPARE(Titles()->count(), 0);
    QCOMPARE(StatusText(*m_form, 1), u"共[0个资源]"_qs);
}

void TestOpenLinks::opener_refuses_what_is_no_web_page_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << u"file:///etc/passwd"_qs;
    QTest::newRow("javascript") << u"javascript:alert(1)"_qs;
    QTest::newRow("custom scheme") << u"baiduyun://pan.baidu.com/share/x"_qs;
    // An http address with an empty host and one whose host holds an encoded blank are refused
    // even though the scheme is http.
    QTest::newRow("http without a host") << u"http:///pan.baidu.com/share/x"_qs;
    QTest::newRow("host with a blank") << u"http://exa%20mple.com/x"_qs;
}

void TestOpenLinks::opener_refuses_what_is_no_web_page()
{
    QFETCH(QString, address);
    MessageBoxWatcher watcher;
    // The call returns false, shows one box naming the address and never reaches the opener.
    QVERIFY(!OpenInDefaultBrowser(m_form, address));
    QVERIFY(m_desktop->opened.isEmpty());
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().title, u"Sifterra"_qs);
    QVERIFY(watcher.boxes().first().text.contains(address));
}

void TestOpenLinks::page_link_double_click_navigates()
{
    auto *queue = Control<QListWidget>(*m_form, "ListBox_Link");
    {
        MessageBoxWatcher watcher;
        // The empty queue reports index -1, the same as the empty result list, and loads nothing.
        QTest::mouseDClick(queue->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes().first().text, u"List index out of bounds (-1)"_qs);
        QVERIFY(m_browser->navigations.isEmpty());
    }

    PressSearch(*m_form);
    m_browser->navigations.clear();
    // These page links fill the queue in order; row 1 holds the first=21 address.
    m_browser->Complete(Links({{"http://www.bing.com/search?q=a&first=11", "2"},
                               {"http://www.bing.com/search?q=a&first=21", "3"}}));
    DoubleClickRow(queue, 1);
    // A page link is loaded in the form's own browser and is not handed to the desktop.
    QCOMPARE(m_browser->navigations, QStringList{u"http://www.bing.com/search?q=a&first=21"_qs});
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestOpenLinks::outbound_addresses_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("address");

    // The version in Edit_SoftVer is appended after vellomar in each address; the last row, with
    // 2.0, shows it is read when the click happens.
    const QString shipped = u"1.1.20130325"_qs;
    QTest::newRow("关于: publisher's home page")
        << u"Button3"_qs << shipped << u"http://www.tolvane.example/?qq=vellomar1.1.20130325"_qs;
    QTest::newRow("Quessel: second site")
        << u"Label2"_qs << shipped << u"http://www.quessel.example/?qq=vellomar1.1.20130325"_qs;
    QTest::newRow("更多免费实用软件: further software")
        << u"Label4"_qs << shipped
        << u"http://www.tolvane.example/XiaZai/?cls=12&qq=vellomar1.1.20130325"_qs;
    QTest::newRow("免费获取百度网盘: invitation")
        << u"Button2"_qs << shipped
        << u"http://pan.baidu.com/disk/beinvited?uk=2718281828&qq=www.tolvane.example&softname=vellomar1.1.20130325"_qs;
    QTest::newRow("version read at the moment of the click")
        << u"Button3"_qs << u"2.0"_qs << u"http://www.tolvane.example/?qq=vellomar2.0"_qs;
}

void TestOpenLinks::outbound_addresses()
{
    QFETCH(QString, control);
    QFETCH(QString, version);
    QFETCH(QString, address);

    Control<QLineEdit>(*m_form, "Edit_SoftVer")->setText(version);
    QWidget *widget = Control<QWidget>(*m_form, control.toLatin1().constData());
    // Controls on another tab are hidden; tab 0 is shown first so the click lands on a visible
    // widget.
    if (widget->isHidden() || !widget->isVisible())
        Control<QTabWidget>(*m_form, "PageControl1")->setCurrentIndex(0);
    // Eight pixels in at half height keeps the click inside short label text.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    QCOMPARE(m_desktop->opened.size(), 1);
    // Both sides are compared fully encoded, so a difference in percent-encoding fails the test.
    QCOMPARE(m_desktop->opened.first().toString(QUrl::FullyEncoded),
             QUrl(address).toString(QUrl::FullyEncoded));
}

void TestOpenLinks::upgrade_opens_the_promotion_after_its_box()
{
    // Stays -1 if the box callback never runs.
    qsizetype openedWhileShown = -1;
    MessageBoxWatcher watcher(
        [&](const MessageBoxWatcher::Box &) { openedWhileShown = m_desktop->opened.size(); });
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button1"), Qt::LeftButton);

    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().first();
    QCOMPARE(box.title, u"Sifterra"_qs);
    QCOMPARE(box.text, u"Tolvane www.tolvane.example 原创软件栏目"_qs);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, 1);
    // Nothing opened while the box showed, so the promotion opens only once the box is closed.
    QCOMPARE(openedWhileShown, 0);

    QCOMPARE(m_desktop->opened.size(), 1);
    const QString promotion = m_desktop->opened.first().toString(QUrl::FullyEncoded);
    QVERIFY(promotion.startsWith(u"http://go.redirect.example/t?e="_qs));
    // The tracking value is the two halves, 69 and 65 characters long, joined; no version.
    QCOMPARE(promotion.size(), qsizetype(u"http://go.redirect.example/t?e="_qs.size() + 69 + 65));
    QVERIFY(!promotion.contains(u"1.1.20130325"_qs));
}

void TestOpenLinks::link_labels_act_on_one_click_and_the_keyboard()
{
    auto *quessel = Control<QLabel>(*m_form, "Label2");
    auto *more = Control<QLabel>(*m_form, "Label4");
    // Both link labels show the pointing hand, as links do.
    QCOMPARE(quessel->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(more->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(quessel, Qt::LeftButton, {}, QPoint(8, quessel->height() / 2));
    QCOMPARE(m_desktop->opened.size(), 1);

    // From the last button, Tab reaches the first link label; Enter follows its link.
    Control<QPushButton>(*m_form, "Button1")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), quessel);
    // Return on the focused label follows its link just as a click does.
    QTest::keyClick(quessel, Qt::Key_Return);
    QCOMPARE(m_desktop->opened.size(), 2);
    QCOMPARE(m_desktop->opened.last().host(), u"www.quessel.example"_qs);
}

void TestOpenLinks::link_labels_open_once_per_double_click_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("host");
    QTest::newRow("Quessel") << u"Label2"_qs << u"www.quessel.example"_qs;
    QTest::newRow("更多免费实用软件") << u"Label4"_qs << u"www.tolvane.example"_qs;
}

// Through the window, as the windowing system delivers a double-click: press, release, a
// second press that Qt turns into a double-click, release.
void TestOpenLinks::link_labels_open_once_per_double_click()
{
    QFETCH(QString, label);
    QFETCH(QString, host);

    auto *link = Control<QLabel>(*m_form, label.toLatin1().constData());
    QWindow *window = m_form->windowHandle();
    QVERIFY(window);
    // Mapped into form coordinates because the events go to the window, not to the label.
    const QPoint at = link->mapTo(m_form, QPoint(8, link->height() / 2));
    // Sent to the QWindow so Qt turns the second press into a double-click itself; one opening
    // shows the double-click adds no second one.
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QCOMPARE(m_desktop->opened.size(), 1);
    QCOMPARE(m_desktop->opened.first().host(), host);

    // A later single click is a click of its own.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    // A later single click counts on its own.
    QCOMPARE(m_desktop->opened.size(), 2);
}

namespace {

// Writes an executable shell script.
bool WriteScript(const QString &path, const QString &body)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The shebang line goes first so the file runs under /bin/sh.
    script.write(QStringLiteral("#!/bin/sh\n").toUtf8() + body.toUtf8());
    script.close();
    // Read, write and execute for the owner only, enough for this process to run it; a failed open
    // or chmod returns false.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void TestOpenLinks::desktop_opener_is_found_data()
{
    QTest::addColumn<QStringList>("programs"); // what the PATH holds
    QTest::addColumn<QString>("defaultBrowser");
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("found");

    const QStringList all{u"xdg-open"_qs, u"mybrowser"_qs, u"otherbrowser"_qs, u"x-www-browser"_qs};
    // The rows fix the search order: xdg-open, then DEFAULT_BROWSER, then BROWSER, then
    // x-www-browser.
    QTest::newRow("the desktop's opener first") << all << u"mybrowser"_qs << u"otherbrowser"_qs
                                                << u"xdg-open"_qs;
    QTest::newRow("then the default browser named")
        << all.mid(1) << u"mybrowser"_qs << u"otherbrowser"_qs << u"mybrowser"_qs;
    QTest::newRow("then the browser named") << all.mid(1) << QString()
                                            << u"otherbrowser"_qs << u"otherbrowser"_qs;
    // mybrowser is named but not on PATH, so the search falls through to x-www-browser.
    QTest::newRow("a named browser that is not there")
        << QStringList{u"x-www-browser"_qs} << u"mybrowser"_qs << QString() << u"x-www-browser"_qs;
    // A browser on PATH that is neither the opener nor named is never picked, giving an empty
    // result.
    QTest::newRow("none") << QStringList{u"firefox-esr"_qs} << QString() << QString() << QString();
}

// The opener is looked for on the PATH of the environment it is given.
void TestOpenLinks::desktop_opener_is_found()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, defaultBrowser);
    QFETCH(QString, browser);
    QFETCH(QString, found);

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // Each program is a script that only exits 0, enough to be found and run.
    for (const QString &program : programs)
        QVERIFY(WriteScript(bin.filePath(program), u"exit 0\n"_qs));
    // A new environment holding only these variables, so the test process's own PATH and browser
    // settings play no part.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_qs, bin.path());
    // A null QString means the variable stays unset, which is not the same as set to empty.
    if (!defaultBrowser.isNull())
        environment.insert(u"DEFAULT_BROWSER"_qs, defaultBrowser);
    if (!browser.isNull())
        environment.insert(u"BROWSER"_qs, browser);
    QCOMPARE(DesktopOpener::OpenerProgram(environment),
             found.isEmpty() ? QString() : bin.filePath(found));
}

// Every web address the program opens reaches the opener, started with the environment the
// opener was given (the user's own home), not the program's.
void TestOpenLinks::desktop_opener_starts_with_the_given_environment()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString noted = bin.filePath(u"noted"_qs);
    // The script writes HOME and its first argument to a .part file and renames it, so the noted
    // file appears only when complete and the wait below never reads half of it.
    QVERIFY(WriteScript(bin.filePath(u"xdg-open"_qs),
                        u"printf '%s\\n%s\\n' \"$HOME\" \"$1\" > '%1.part' && mv '%1.part' '%1'\n"_qs.arg(noted)));
    QProcessEnvironment user;
    // The script's folder first, then the system folders so mv is found.
    user.insert(u"PATH"_qs, bin.path() + u":/usr/bin:/bin"_qs);
    user.insert(u"HOME"_qs, u"/home/someone"_qs);
    // If the test's own HOME were the same, the check could pass without the given environment
    // being used.
    QVERIFY(qgetenv("HOME") != "/home/someone");

    // While this opener exists, the click reaches the script and not m_desktop, as the final
    // checks show.
    auto *opener = new DesktopOpener(user, this);
    Control<QLineEdit>(*m_form, "Edit_SoftVer")->setText(u"9"_qs);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button3"), Qt::LeftButton);
    // The script finishes on its own time, so the test polls for its file for up to twenty
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(noted), 20000);
    QFile file(noted);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             u"/home/someone\nhttp://www.tolvane.example/?qq=vellomar9\n"_qs);
    // The program's own handler, not the stand-in for the desktop.
    QVERIFY(m_desktop->opened.isEmpty());
    // Deleted here, before cleanup deletes the form.
    delete opener;
}

QTEST_MAIN(TestOpenLinks)
#include "tst_open_links.moc"
