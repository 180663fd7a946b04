#include "FakeBrowser.h"
#include "FormAccess.h"
#include "MessageBoxWatcher.h"
#include "PacingTimer.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Starting a search: the state it resets, the address it sends the browser to, and what it
// does when the browser refuses.
class TestSearchLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void address_data();
    void address();
    void resets_the_earlier_search();
    void navigation_error_is_swallowed();
    void late_links_of_an_earlier_search_are_dropped();
    void presses_during_a_search_start_nothing_data();
    void presses_during_a_search_start_nothing();
    void download_begin_shows_searching();
    void no_search_without_a_browser();

private:
    void Search(const QString &term);
    // Presses the search button by mouse ("click"), by Enter in the search box ("enter") or by
    // the accessibility press action ("accessibility").
    void Press(const QString &how);

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
};

void TestSearchLaunch::init()
{
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestSearchLaunch::cleanup()
{
    delete m_form;
}

void TestSearchLaunch::Search(const QString &term)
{
    // Edit the term as a user would: select what is there and type over it.
    QLineEdit *edit = Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    edit->selectAll();
    if (term.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, term);
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_Search1"), Qt::LeftButton);
}

void TestSearchLaunch::address_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("address");

    const QString prefix = u"http://www.bing.com/search?q=site:pan.baidu.com/ "_qs;
    QTest::newRow("term with a blank") << u"a b"_qs << prefix + u"%61%20%62"_qs;
    QTest::newRow("CJK term") << u"中"_qs << prefix + u"%E4%B8%AD"_qs;
    QTest::newRow("empty term still searches") << QString() << prefix;
}

void TestSearchLaunch::address()
{
    QFETCH(QString, term);
    QFETCH(QString, address);
    Search(term);
    QCOMPARE(m_browser->navigations, QStringList{address});
}

void TestSearchLaunch::resets_the_earlier_search()
{
    // An earlier search that went past its first page, queued pages and is pacing.
    Search(u"old"_qs);
    m_browser->Complete(Links({{"http://www.bing.com/search?q=old&first=11", "2"},
                               {"http://pan.baidu.com/share/link?shareid=1", "old share"}}));
    m_form->Timer1Timer();
    m_browser->Complete(Links({{"http://www.bing.com/search?q=old&first=21", "3"}}));
    QVERIFY(m_form->InSecondQuery);
    QVERIFY(m_form->Timer1()->Enabled());
    Control<QListWidget>(*m_form, "ListBox_Link")->addItem(u"http://www.bing.com/x&first=99"_qs);

    Search(u"new"_qs);

    QVERIFY(!m_form->InSecondQuery);
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Link")->count(), 0);
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Title")->count(), 0);
    QVERIFY(!Control<QPushButton>(*m_form, "Button_Search1")->isEnabled());
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);
    QCOMPARE(m_browser->navigations.last(),
             u"http://www.bing.com/search?q=site:pan.baidu.com/ %6E%65%77"_qs);

    // The new first page is harvested and its page links are queued again.
    m_browser->Complete(Links({{"http://www.bing.com/search?q=new&first=11", "2"},
                               {"http://pan.baidu.com/share/link?shareid=7", "new share"}}));
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Link")->count(), 1);
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Title")->item(0)->text(),
             u"new share<|>http://pan.baidu.com/share/link?shareid=7"_qs);
}

void TestSearchLaunch::navigation_error_is_swallowed()
{
    MessageBoxWatcher watcher;
    m_browser->failingNavigations = 1;
    Search(u"a"_qs);

    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(m_browser->navigations.isEmpty());
    auto *button = Control<QPushButton>(*m_form, "Button_Search1");
    QVERIFY(!button->isEnabled());
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);

    // Editing the term lets the user try again.
    QTest::keyClicks(Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit(), u"b"_qs);
    QVERIFY(button->isEnabled());
}

// A page of the earlier search whose links are read after the new search started must not
// land in the new search's lists, nor arm the timer for it.
void TestSearchLaunch::late_links_of_an_earlier_search_are_dropped()
{
    m_browser->holdLinks = true;
    Search(u"first"_qs);
    m_browser->Complete(Links({{"http://www.bing.com/search?q=first&first=11", "2"},
                               {"http://pan.baidu.com/share/link?shareid=1", "first's share"}}));

    Search(u"second"_qs);
    m_browser->ReleaseLinks();
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Title")->count(), 0);
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Link")->count(), 0);
    QVERIFY(!m_form->Timer1()->Enabled());

    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=2", "second's share"}}));
    m_browser->ReleaseLinks();
    auto *titles = Control<QListWidget>(*m_form, "ListBox_Title");
    QCOMPARE(titles->count(), 1);
    QCOMPARE(titles->item(0)->text(), u"second's share<|>http://pan.baidu.com/share/link?shareid=2"_qs);
    QCOMPARE(StatusText(*m_form, 1), u"共[1个资源]"_qs);
    QVERIFY(m_form->Timer1()->Enabled());
}

void TestSearchLaunch::Press(const QString &how)
{
    auto *button = Control<QPushButton>(*m_form, "Button_Search1");
    if (how == u"click") {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == u"enter") {
        QTest::keyClick(Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit(), Qt::Key_Return);
    } else {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
}

void TestSearchLaunch::presses_during_a_search_start_nothing_data()
{
    QTest::addColumn<QStringList>("presses");

    // The accessibility press clicks a moment later, when the button is already disabled.
    QTest::newRow("accessibility press, then a click before it lands")
        << QStringList{u"accessibility"_qs, u"click"_qs};
    QTest::newRow("accessibility press, then Enter before it lands")
        << QStringList{u"accessibility"_qs, u"enter"_qs};
    QTest::newRow("click, then Enter and an accessibility press")
        << QStringList{u"click"_qs, u"enter"_qs, u"accessibility"_qs};
}

void TestSearchLaunch::presses_during_a_search_start_nothing()
{
    QFETCH(QStringList, presses);
    QLineEdit *edit = Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    TypeText(edit, u"same"_qs);
    auto *button = Control<QPushButton>(*m_form, "Button_Search1");
    QVERIFY(button->isEnabled());

    for (const QString &how : std::as_const(presses)) {
        Press(how);
        if (QTest::currentTestFailed())
            return;
    }
    // Long past the delayed click of an accessibility press.
    QTest::qWait(400);

    QCOMPARE(m_browser->navigations,
             QStringList{u"http://www.bing.com/search?q=site:pan.baidu.com/ %73%61%6D%65"_qs});
    QVERIFY(!button->isEnabled());
    // The one search is still the running one: its page is read and arms the timer.
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    QCOMPARE(Items(Control<QListWidget>(*m_form, "ListBox_Title")),
             QStringList{u"one<|>http://pan.baidu.com/share/link?shareid=1"_qs});
    QVERIFY(m_form->Timer1()->Enabled());
}

void TestSearchLaunch::download_begin_shows_searching()
{
    PressSearch(*m_form);
    m_browser->Complete(Links({}));
    QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);
    m_browser->Begin();
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);
}

// The browser has nowhere to keep its files and is never started: the window says so, and no
// press, edit or key starts a search.
void TestSearchLaunch::no_search_without_a_browser()
{
    MessageBoxWatcher watcher;
    m_form->SearchUnavailable();
    auto *button = Control<QPushButton>(*m_form, "Button_Search1");
    QVERIFY(!button->isEnabled());
    QCOMPARE(StatusText(*m_form, 1), u"无法创建内置浏览器的私有文件夹，不能查询"_qs);

    QLineEdit *edit = Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit();
    edit->setFocus();
    TypeText(edit, u"term"_qs);
    QVERIFY(!button->isEnabled());
    for (const QString &how : {u"click"_qs, u"enter"_qs, u"accessibility"_qs}) {
        Press(how);
        if (QTest::currentTestFailed())
            return;
    }
    QTest::qWait(400);
    QVERIFY(m_browser->navigations.isEmpty());
    QVERIFY(!button->isEnabled());
    QCOMPARE(StatusText(*m_form, 0), QString());
    QCOMPARE(StatusText(*m_form, 1), u"无法创建内置浏览器的私有文件夹，不能查询"_qs);
    QVERIFY(watcher.boxes().isEmpty());
}

QTEST_MAIN(TestSearchLaunch)
#include "tst_search_launch.moc"
