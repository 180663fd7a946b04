/*
 * GUI tests for the main window TForm1, which is built around a FakeBrowser and shown until active
 * in init before each test, then deleted in cleanup. Tests find controls by object name through
 * Control and Find and check the layout, texts, tab order and the hidden search parts. They then
 * drive keys and the mouse with QTest to check the Enter rules: the search button takes Enter only
 * after the search box has had focus, while a focused button or a selected record takes Enter
 * itself. UrlCatcher and MessageBoxWatcher, made on the stack, collect opened addresses and shown
 * boxes, and a search shows as one navigation recorded by FakeBrowser. The last tests cover
 * ErrorBoxText and RunGuarded.
 */
#include "ErrorBox.h"
#include "AppError.h"
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "MessageBoxWatcher.h"
#include "UrlCatcher.h"
#include "Unit1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window_frame();
    void controls_data();
    void controls();
    void speed_box();
    void status_bar();
    void hidden_working_parts();
    void keyboard_order();

    void typing_enables_the_search_button();
    void double_click_empties_the_search_box();
    void enter_runs_the_default_button_data();
    void enter_runs_the_default_button();
    void enter_presses_the_focused_button_data();
    void enter_presses_the_focused_button();
    void enter_in_the_result_list_data();
    void enter_in_the_result_list();
    void other_buttons_double_clicking_the_search_box_leave_it();
    void changelog_has_a_sunken_frame();
    void link_labels_draw_in_the_text_colour();
    void search_box_never_gets_items();
    void exit_button_closes_the_window();

    void error_box_text_data();
    void error_box_text();
    void error_leaving_a_handler_shows_the_box_and_the_program_goes_on();

private:
    // Shorthand for Control<QWidget> on the current form, used wherever only QWidget members are
    // read.
    QWidget *Find(const char *name) const { return Control<QWidget>(*m_form, name); }

    // Handed to the form at construction; tests read its navigations and call Complete to feed it
    // a loaded page.
    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
};

void TestMainWindow::init()
{
    // A fresh browser and form for every test, so navigations, focus and the search button's state
    // never carry over between tests.
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    // Key and mouse clicks only reach the form once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestMainWindow::cleanup()
{
    delete m_form;
    // Cleared after deletion; init sets it again before the next test.
    m_form = nullptr;
}

void TestMainWindow::window_frame()
{
    QCOMPARE(m_form->windowTitle(), u"Sifterra[非百度官方]"_qs);
    QCOMPARE(m_form->size(), QSize(683, 578));
    // Equal minimum and maximum sizes fix the window at 683 by 578, so it cannot be resized; the
    // maximize button is left out to match.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowSystemMenuHint);
    // The first tab is the current one when the window opens.
    QCOMPARE(Control<QTabWidget>(*m_form, "PageControl1")->currentWidget(), Find("TabSheet1"));
    QVERIFY(!m_form->windowIcon().isNull());
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Each row is named after its control and holds the control's object name, the object name of
    // its parent, its expected geometry and its shown text; an empty text means the control shows
    // none.
    const auto row = [](const char *name, const char *parent, QRect geometry, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry
                            << text;
    };
    row("Image1", "TForm1", {0, 0, 683, 97}, {});
    row("Label3", "TForm1", {530, 7, 32, 15}, u"ver:"_qs);
    row("Edit_SoftVer", "TForm1", {562, 8, 113, 23}, u"1.1.20130325"_qs);
    row("PageControl1", "TForm1", {0, 97, 683, 425}, {});
    row("GroupBox3", "TabSheet1", {0, 0, 675, 61}, {});
    // QString(45, u' ') puts 45 spaces between the two phrases, so one label runs across both the
    // search box and the speed box.
    row("Label1", "GroupBox3", {16, 26, 402, 12},
        u"请输入查询内容"_qs + QString(45, u' ') + u"网络速度"_qs);
    row("ComboBox_Search", "GroupBox3", {106, 22, 177, 23}, {});
    row("Button_Search1", "GroupBox3", {289, 20, 75, 25}, u"查询"_qs);
    row("Button_Search2", "GroupBox3", {289, 46, 75, 25}, u"二次查询"_qs);
    row("ComboBox_WangSu", "GroupBox3", {425, 22, 63, 23}, u"中等"_qs);
    row("Button2", "GroupBox3", {498, 20, 167, 25}, u"免费获取百度网盘"_qs);
    row("GroupBox2", "TabSheet1", {0, 63, 675, 331}, u"网盘资源列表"_qs);
    row("ListBox_Title", "GroupBox2", {2, 14, 671, 315}, {});
    row("GroupBox1", "TabSheet2", {0, 0, 675, 394}, {});
    row("Label5", "GroupBox1", {104, 64, 108, 12}, u"Sifterra"_qs);
    row("Label6", "GroupBox1", {104, 88, 138, 12}, u"Tolvane www.tolvane.example"_qs);
    row("Label7", "GroupBox1", {104, 112, 90, 12}, u"hello@tolvane.example"_qs);
    row("Memo1", "GroupBox1", {104, 144, 481, 185},
        u"1.1.20130325更新\n1.增加了网速选项\n2.改进了查询算法"_qs);
    row("Button1", "TForm1", {440, 528, 75, 25}, u"升级"_qs);
    row("Button3", "TForm1", {522, 528, 75, 25}, u"关于"_qs);
    row("Button4", "TForm1", {603, 528, 75, 25}, u"退出"_qs);
    row("Label2", "TForm1", {24, 536, 45, 15}, u"Quessel"_qs);
    row("Label4", "TForm1", {120, 536, 120, 15}, u"更多免费实用软件"_qs);
    row("StatusBar1", "TForm1", {0, 559, 683, 19}, {});
    // The last two controls sit outside the window: x 772 and 789 both lie right of its 683-pixel
    // width.
    row("ListBox_Link", "TForm1", {772, 33, 125, 58}, {});
    row("WebBrowser1", "TForm1", {789, 8, 499, 140}, {});
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    const QWidget *control = Find(name.toLatin1().constData());
    // The parent is compared by object name, so tab pages and group boxes must carry names as
    // well.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->height(), geometry.height());
    // Labels grow to fit their text, as auto-sized labels do; nothing else may change size.
    if (qobject_cast<const QLabel *>(control))
        QVERIFY2(control->width() >= geometry.width(), qPrintable(name));
    else
        QCOMPARE(control->width(), geometry.width());

    // The shown text is read according to the widget's type; a control of none of the listed types
    // leaves it empty, which matches the rows whose expected text is empty.
    QString shown;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        shown = ShownText(label);
    else if (const auto *button = qobject_cast<const QPushButton *>(control))
        shown = button->text();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        shown = edit->text();
    else if (const auto *group = qobject_cast<const QGroupBox *>(control))
        shown = group->title();
    else if (const auto *combo = qobject_cast<const QComboBox *>(control))
        shown = combo->currentText();
    else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        shown = memo->toPlainText();
    QCOMPARE(shown, text);
}

void TestMainWindow::speed_box()
{
    auto *speed = Control<QComboBox>(*m_form, "ComboBox_WangSu");
    // Three speed items, with the middle one selected at start.
    QCOMPARE(speed->count(), 3);
    QCOMPARE(speed->itemText(0), u"极快"_qs);
    QCOMPARE(speed->itemText(1), u"中等"_qs);
    QCOMPARE(speed->itemText(2), u"很慢"_qs);
    QCOMPARE(speed->currentIndex(), 1);
    QVERIFY(!speed->isEditable());

    // Typing picks an item at most; it never adds text of its own.
    speed->setFocus();
    QTest::keyClicks(speed, u"xyz"_qs);
    QCOMPARE(speed->count(), 3);
    // None of x, y or z picks an item, so the selection stays on the middle one and no item is
    // added.
    QCOMPARE(speed->currentText(), u"中等"_qs);
}

void TestMainWindow::status_bar()
{
    // StatusText reads a panel's text by index: panel 0 is empty and panel 1 holds the contact
    // line.
    QCOMPARE(StatusText(*m_form, 0), QString());
    QCOMPARE(StatusText(*m_form, 1), u"Tolvane QQ群:31415926"_qs);
    QCOMPARE(Find("StatusPanel0")->width(), 180);
    // Panel 1 starts at or after panel 0's right edge, so the two panels never overlap.
    QVERIFY(Find("StatusPanel1")->geometry().left() >= Find("StatusPanel0")->geometry().right());
    QCOMPARE(Find("StatusPanel0")->parentWidget(), Find("StatusBar1"));
}

// The working parts of the search are hidden, so that neither the eye nor a screen reader
// meets them; the keyboard never reaches them either.
void TestMainWindow::hidden_working_parts()
{
    // isHidden tests the widget's own hidden flag, while isVisible is also false under a hidden
    // ancestor; the form is shown, so both checks must pass.
    for (const char *name : {"Button_Search2", "ListBox_Link", "WebBrowser1"}) {
        const QWidget *part = Find(name);
        QVERIFY2(part->isHidden(), name);
        QVERIFY2(!part->isVisible(), name);
    }
    // Only the list and the browser are also required to refuse focus; the hidden button is
    // checked for visibility alone.
    for (const char *name : {"ListBox_Link", "WebBrowser1"})
        QCOMPARE(Find(name)->focusPolicy(), Qt::NoFocus);
}

// Tab walks the visible controls in the design's order; the hidden parts never take focus.
void TestMainWindow::keyboard_order()
{
    // The order is not left to right: the search button comes before the box it serves, and the
    // link labels and the tab control come last.
    const QStringList expected{u"Button_Search1"_qs, u"ComboBox_Search"_qs, u"Button2"_qs,
                               u"ComboBox_WangSu"_qs, u"ListBox_Title"_qs, u"Button4"_qs,
                               u"Button3"_qs, u"Edit_SoftVer"_qs, u"Button1"_qs, u"Label2"_qs,
                               u"Label4"_qs, u"PageControl1"_qs};
    // Starting on the search button, each pass records the focused control and then presses Tab,
    // for as many steps as there are expected names.
    Find("Button_Search1")->setFocus();
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Composite controls focus an inner part: name the control it belongs to.
        while (focus->objectName().isEmpty() || focus->objectName().startsWith(u"qt_"_qs))
            focus = focus->parentWidget();
        visited.append(focus->objectName());
        // Tab is sent to the inner focused part, not to the named control, so it is handled as the
        // user's key would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

void TestMainWindow::typing_enables_the_search_button()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    auto *button = Find("Button_Search1");
    // Disabled first, so an enabled button afterwards can only come from the edit.
    button->setEnabled(false);

    // Only the user's edits count.
    search->setEditText(u"set by the program"_qs);
    // setEditText is a change made by the program and must leave the button disabled.
    QVERIFY(!button->isEnabled());

    search->lineEdit()->setFocus();
    // One typed character is a user edit and enables the button.
    QTest::keyClicks(search->lineEdit(), u"x"_qs);
    QVERIFY(button->isEnabled());
}

void TestMainWindow::double_click_empties_the_search_box()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    auto *button = Find("Button_Search1");
    // The button is disabled only after the text is in, so its state after the double-click shows
    // only what the double-click did.
    TypeText(search->lineEdit(), u"电影"_qs);
    button->setEnabled(false);

    QTest::mouseDClick(search->lineEdit(), Qt::LeftButton);
    QCOMPARE(search->currentText(), QString());
    // The box is left with no text and no items.
    QCOMPARE(search->count(), 0);
    QVERIFY(!button->isEnabled()); // emptying the box is not an edit
}

void TestMainWindow::enter_runs_the_default_button_data()
{
    QTest::addColumn<bool>("searchBoxHadFocus");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<bool>("searches");

    const auto none = Qt::KeyboardModifiers();
    // Before the search box has ever had focus there is no default button, so Enter in the list
    // starts no search.
    QTest::newRow("no default button before the search box had focus")
        << false << u"ListBox_Title"_qs << int(Qt::Key_Return) << none << true << false;
    QTest::newRow("Enter in the search box")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Return) << none << true << true;
    QTest::newRow("keypad Enter in the search box")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << true << true;
    // Enter with Shift, Ctrl or Alt held runs nothing; only bare Enter and keypad Enter run the
    // default button.
    QTest::newRow("Shift+Enter does nothing")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Return)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false;
    QTest::newRow("Ctrl+Enter does nothing")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Return)
        << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
    QTest::newRow("Alt+Enter does nothing")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Return)
        << Qt::KeyboardModifiers(Qt::AltModifier) << true << false;
    QTest::newRow("disabled search button does nothing")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Return) << none << false << false;
    // Once the search box has had focus, Enter pressed on another control still runs the search
    // button.
    QTest::newRow("another control once the search box had focus")
        << true << u"ListBox_Title"_qs << int(Qt::Key_Return) << none << true << true;
    QTest::newRow("a focused button takes Enter itself")
        << true << u"Button3"_qs << int(Qt::Key_Return) << none << true << false;
    // The result list is empty here, so no record can take Enter and the window's default rule
    // applies.
    QTest::newRow("empty result list once the search box had focus")
        << true << u"ListBox_Title"_qs << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << true << true;
    // Space in the search box is just typing and starts no search.
    QTest::newRow("other keys do nothing")
        << true << u"ComboBox_Search"_qs << int(Qt::Key_Space) << none << true << false;
}

void TestMainWindow::enter_runs_the_default_button()
{
    QFETCH(bool, searchBoxHadFocus);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, buttonEnabled);
    QFETCH(bool, searches);

    UrlCatcher desktop; // a focused button opens its address there
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    // Focusing the search box first and then the target reproduces a box that had focus earlier;
    // row 471 shows the search button stays the default after focus moves on.
    if (searchBoxHadFocus)
        search->setFocus(Qt::OtherFocusReason);
    QWidget *target = Find(focus.toLatin1().constData());
    target->setFocus(Qt::OtherFocusReason);
    Find("Button_Search1")->setEnabled(buttonEnabled);
    QVERIFY(QApplication::focusWidget());

    // The key is sent to whatever widget holds focus, which may be an inner part of the named
    // control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    // A search shows as exactly one navigation of the fake browser; when none is expected the
    // count must stay at zero.
    QCOMPARE(m_browser->navigations.size(), searches ? 1 : 0);
    if (searches)
        QVERIFY(!Find("Button_Search1")->isEnabled()); // the search started
}

void TestMainWindow::enter_presses_the_focused_button_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("openedHost"); // empty: nothing opened
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("closes");

    const auto none = Qt::KeyboardModifiers();
    // Each row gives the focused button, the modifiers, the host of the address it should open,
    // the number of message boxes and whether the window closes.
    QTest::newRow("免费获取百度网盘") << u"Button2"_qs << none << u"pan.baidu.com"_qs << 0 << false;
    QTest::newRow("关于") << u"Button3"_qs << none << u"www.tolvane.example"_qs << 0 << false;
    // The upgrade button shows one message box before it opens its address.
    QTest::newRow("升级 shows its box, then opens")
        << u"Button1"_qs << none << u"go.redirect.example"_qs << 1 << false;
    // Exit opens nothing and closes the window.
    QTest::newRow("退出") << u"Button4"_qs << none << QString() << 0 << true;
    QTest::newRow("keypad Enter") << u"Button3"_qs << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << u"www.tolvane.example"_qs << 0 << false;
    QTest::newRow("Ctrl+Enter does nothing")
        << u"Button3"_qs << Qt::KeyboardModifiers(Qt::ControlModifier) << QString() << 0 << false;
}

// Enter on a focused button does what Space does, whether or not the search box has made the
// search button the default.
void TestMainWindow::enter_presses_the_focused_button()
{
    QFETCH(QString, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, openedHost);
    QFETCH(int, boxes);
    QFETCH(bool, closes);

    UrlCatcher desktop;
    MessageBoxWatcher watcher;
    // The search box takes focus first so that the search button is the default; the focused
    // button must still take Enter itself.
    Control<QComboBox>(*m_form, "ComboBox_Search")->setFocus(Qt::OtherFocusReason);
    QWidget *target = Find(button.toLatin1().constData());
    target->setFocus(Qt::OtherFocusReason);
    // Confirms focus really landed on the button before the key is pressed.
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_Return, modifiers);
    QCOMPARE(desktop.opened.size(), openedHost.isEmpty() ? 0 : 1);
    if (!openedHost.isEmpty())
        QCOMPARE(desktop.opened.first().host(), openedHost);
    QCOMPARE(watcher.boxes().size(), boxes);
    // Only the exit row hides the window; every other button leaves it shown.
    QCOMPARE(m_form->isVisible(), !closes);
    QVERIFY(m_browser->navigations.isEmpty()); // no search
}

void TestMainWindow::enter_in_the_result_list_data()
{
    QTest::addColumn<bool>("searchBoxHadFocus");
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("opened");  // empty: nothing opened
    QTest::addColumn<bool>("searches");

    const auto none = Qt::KeyboardModifiers();
    // The second record's address; rows that select row 1 expect exactly this to open.
    const QString second = u"http://pan.baidu.com/share/link?shareid=2"_qs;
    QTest::newRow("selected record opens") << false << 1 << none << second << false;
    QTest::newRow("selected record opens, not the search")
        << true << 1 << none << second << false;
    QTest::newRow("keypad Enter opens")
        << true << 1 << Qt::KeyboardModifiers(Qt::KeypadModifier) << second << false;
    // With nothing selected, the list follows the window's rule: the search runs only if the
    // search box had focus.
    QTest::newRow("no record selected: the search runs") << true << -1 << none << QString() << true;
    QTest::newRow("no record selected, no default button")
        << false << -1 << none << QString() << false;
    QTest::newRow("Shift+Enter does nothing")
        << true << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier) << QString() << false;
}

// Enter on a selected record opens it as a double-click does and keeps the list; without a
// selection the list follows the window's Enter rule.
void TestMainWindow::enter_in_the_result_list()
{
    QFETCH(bool, searchBoxHadFocus);
    QFETCH(int, selectedRow);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, opened);
    QFETCH(bool, searches);

    UrlCatcher desktop;
    // A search is started, its navigation cleared so only the effect of Enter is counted, and a
    // page with two share links is fed back, which fills the list with two records.
    PressSearch(*m_form);
    m_browser->navigations.clear();
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"},
                               {"http://pan.baidu.com/share/link?shareid=2", "two"}}));
    // The term edited since: the search button takes Enter again.
    Control<QPushButton>(*m_form, "Button_Search1")->setEnabled(true);
    auto *list = Control<QListWidget>(*m_form, "ListBox_Title");
    // The records are kept to prove that Enter without a search leaves the list unchanged.
    const QStringList before = Items(list);
    QCOMPARE(before.size(), 2);

    if (searchBoxHadFocus)
        Control<QComboBox>(*m_form, "ComboBox_Search")->setFocus(Qt::OtherFocusReason);
    list->setFocus(Qt::OtherFocusReason);
    // The selection is cleared first so that rows with -1 have nothing selected; the count check
    // below confirms one row or none is selected before the key.
    list->clearSelection();
    if (selectedRow >= 0)
        list->setCurrentRow(selectedRow);
    QCOMPARE(list->selectedItems().size(), selectedRow >= 0 ? 1 : 0);

    // The key goes to the list itself, not to the application's focus widget.
    QTest::keyClick(list, Qt::Key_Return, modifiers);
    QCOMPARE(desktop.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(desktop.opened.first(), QUrl(opened));
    QCOMPARE(m_browser->navigations.size(), searches ? 1 : 0);
    // When no search ran, the list must still hold the same two records in the same order.
    if (!searches)
        QCOMPARE(Items(list), before);
}

void TestMainWindow::other_buttons_double_clicking_the_search_box_leave_it()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    TypeText(search->lineEdit(), u"电影"_qs);
    // Right and middle double-clicks must leave the text; only the left button empties the box.
    QTest::mouseDClick(search->lineEdit(), Qt::RightButton);
    QTest::mouseDClick(search->lineEdit(), Qt::MiddleButton);
    QCOMPARE(search->currentText(), u"电影"_qs);
}

void TestMainWindow::changelog_has_a_sunken_frame()
{
    auto *memo = Control<QPlainTextEdit>(*m_form, "Memo1");
    QVERIFY(memo->frameShape() != QFrame::NoFrame);
    QCOMPARE(memo->frameShadow(), QFrame::Sunken);
    // The frame is drawn inside the control, whose outer size stays that of its layout row.
    QVERIFY(memo->frameWidth() > 0);
    QCOMPARE(memo->size(), QSize(481, 185));
}

// The link labels draw their text as the window draws its own, not in the link colour.
void TestMainWindow::link_labels_draw_in_the_text_colour()
{
    auto *label = Control<QLabel>(*m_form, "Label2");
    const QColor text = m_form->palette().color(QPalette::WindowText);
    const QColor link = QApplication::palette().color(QPalette::Link);

    const QImage image = label->grab().toImage();
    const QColor background = label->palette().color(label->backgroundRole());
    // Antialiased ink lies between the background and the ink's colour: a grey for black text,
    // a pale blue for the usual link blue.
    const auto tint = [](QColor c) { return c.blue() - std::max(c.red(), c.green()); };
    // Without a link colour clearly bluer than the text, the two cannot be told apart, so the test
    // stops here with that message.
    QVERIFY2(tint(link) - tint(text) > 100, "the test needs a link colour bluer than the text");
    int inkLikeText = 0;
    int inkLikeLink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels within 40 of the background's lightness count as background and are skipped.
            if (std::abs(pixel.lightness() - background.lightness()) < 40)
                continue;
            // A pixel more than 40 bluer than the text counts as link ink; with black text,
            // (100,100,180) has tint 80 and counts.
            if (tint(pixel) - tint(text) > 40)
                ++inkLikeLink;
            else
                ++inkLikeText;
        }
    }
    // More than ten ink pixels are required, so a blank label cannot pass.
    QVERIFY2(inkLikeText > 10, "the label shows no text");
    QCOMPARE(inkLikeLink, 0);
    // Apart from its colour, the label still acts as a link: a pointing-hand cursor and reachable
    // by Tab.
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label->focusPolicy() & Qt::TabFocus);
}

void TestMainWindow::search_box_never_gets_items()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    search->setFocus();
    QTest::keyClicks(search->lineEdit(), u"abc"_qs);
    // An editable QComboBox normally inserts its text as an item on Return; here the box must keep
    // its text and stay without items.
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    QCOMPARE(search->count(), 0);
    QCOMPARE(search->currentText(), u"abc"_qs);
}

void TestMainWindow::exit_button_closes_the_window()
{
    // A left click on the exit button hides the window.
    QTest::mouseClick(Find("Button4"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
}

void TestMainWindow::error_box_text_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // A period is added only when the last character's code sorts above the period's, e.g. 'r'
    // ends the first row and gets one.
    QTest::newRow("letter gets a period") << u"Not enough timers available"_qs
                                          << u"Not enough timers available."_qs;
    // ')' and '!' sort below '.', and '.' itself is equal, so these messages stay as they are.
    QTest::newRow("closing parenthesis sorts below the period")
        << u"List index out of bounds (-1)"_qs << u"List index out of bounds (-1)"_qs;
    QTest::newRow("period already there") << u"Done."_qs << u"Done."_qs;
    QTest::newRow("exclamation mark sorts below the period") << u"Stop!"_qs << u"Stop!"_qs;
    // '/' is the character just above '.', so even it gets a period, as do digits and ideographs.
    QTest::newRow("slash sorts above the period") << u"a/"_qs << u"a/."_qs;
    QTest::newRow("digit sorts above the period") << u"Error 404"_qs << u"Error 404."_qs;
    QTest::newRow("ideograph sorts above the period") << u"出错"_qs << u"出错."_qs;
    // An empty message gets nothing added.
    QTest::newRow("empty message stays empty") << QString() << QString();
}

void TestMainWindow::error_box_text()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestMainWindow::error_leaving_a_handler_shows_the_box_and_the_program_goes_on()
{
    MessageBoxWatcher watcher;
    bool before = false;
    bool after = false;
    // The AppError leaves the lambda, yet the test goes on to set after, so RunGuarded catches it
    // and does not pass it on.
    RunGuarded(m_form, [&] {
        before = true;
        throw AppError(u"Not enough timers available"_qs);
    });
    after = true;

    QVERIFY(before);
    QVERIFY(after);
    // Exactly one box, titled with the name the window title begins with, its text carrying the
    // period that ErrorBoxText adds, a critical icon and one button.
    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().first();
    QCOMPARE(box.title, u"Sifterra"_qs);
    QCOMPARE(box.text, u"Not enough timers available."_qs);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);

    // The window still works after the box.
    QTest::keyClicks(Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit(), u"a"_qs);
    // Typing and then clicking the search button still gives one navigation, so the form keeps
    // working after the error.
    QTest::mouseClick(Find("Button_Search1"), Qt::LeftButton);
    QCOMPARE(m_browser->navigations.size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
