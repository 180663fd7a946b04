#include "FakeBrowser.h"
#include "FormAccess.h"
#include "Unit1.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

// What a screen reader finds in the window, read through Qt's accessibility interfaces.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controls_are_named_data();
    void controls_are_named();
    void every_reachable_control_has_a_name_data();
    void every_reachable_control_has_a_name();
    void combo_boxes_keep_their_names();
    void speed_box_tells_its_choice_data();
    void speed_box_tells_its_choice();
    void search_box_tells_its_text();
    void hidden_parts_are_not_exposed();
    void result_items_carry_their_records();
    void result_items_tell_their_status();
    void link_labels_are_links_that_can_be_pressed();
    void filter_bar_controls_are_named_data();
    void filter_bar_controls_are_named();
    void filter_bar_tells_its_count_and_toggles();

private:
    QList<QAccessibleInterface *> Tree() const;

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
};

void TestAccessibility::init()
{
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestAccessibility::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

// Every interface under the window, depth first, as an assistive tool walks it.
QList<QAccessibleInterface *> TestAccessibility::Tree() const
{
    QList<QAccessibleInterface *> all;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(m_form)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        if (!node || !node->isValid())
            continue;
        all.append(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    return all;
}

void TestAccessibility::controls_are_named_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("search box") << u"ComboBox_Search"_qs << u"请输入查询内容"_qs;
    QTest::newRow("speed box") << u"ComboBox_WangSu"_qs << u"网络速度"_qs;
    QTest::newRow("result list") << u"ListBox_Title"_qs << u"网盘资源列表"_qs;
    QTest::newRow("version field") << u"Edit_SoftVer"_qs << u"版本"_qs;
    QTest::newRow("changelog") << u"Memo1"_qs << u"更新说明"_qs;
    QTest::newRow("first link label") << u"Label2"_qs << u"Quessel"_qs;
    QTest::newRow("second link label") << u"Label4"_qs << u"更多免费实用软件"_qs;
    QTest::newRow("search button") << u"Button_Search1"_qs << u"查询"_qs;
    QTest::newRow("exit button") << u"Button4"_qs << u"退出"_qs;
}

void TestAccessibility::controls_are_named()
{
    QFETCH(QString, control);
    QFETCH(QString, name);

    QWidget *widget = Control<QWidget>(*m_form, control.toLatin1().constData());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The interface is part of the window's tree, not an orphan.
    QVERIFY(Tree().contains(accessible));
}

void TestAccessibility::every_reachable_control_has_a_name_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("filterBar");
    QTest::newRow("查询选项") << 0 << false;
    QTest::newRow("查询选项 with the filter bar") << 0 << true;
    QTest::newRow("关于我们") << 1 << false;
}

// Whatever the keyboard can reach, on either tab, says what it is; the search box's text field
// answers with the box's name.
void TestAccessibility::every_reachable_control_has_a_name()
{
    QFETCH(int, tab);
    QFETCH(bool, filterBar);
    Control<QTabWidget>(*m_form, "PageControl1")->setCurrentIndex(tab);
    if (filterBar) {
        QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Control<QWidget>(*m_form, "FilterBar")->isVisible());
    }

    int reachable = 0;
    for (QAccessibleInterface *node : Tree()) {
        const QAccessible::State state = node->state();
        if (!state.focusable || state.invisible)
            continue;
        // A control that hands its focus on (the tabbed pages to their tab bar) is met there.
        if (const auto *widget = qobject_cast<QWidget *>(node->object()); widget && widget->focusProxy())
            continue;
        ++reachable;
        QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(node->object() ? node->object()->objectName()
                                                 + u" ("_qs
                                                 + QString::fromLatin1(
                                                     node->object()->metaObject()->className())
                                                 + u')'
                                           : u"an item"_qs));
    }
    QVERIFY(reachable >= 5);
}

// A combo box keeps its name whatever it shows; what it shows is its value.
void TestAccessibility::combo_boxes_keep_their_names()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    TypeText(search->lineEdit(), u"电影"_qs);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(search);
    QCOMPARE(box->text(QAccessible::Name), u"请输入查询内容"_qs);
    QCOMPARE(box->text(QAccessible::Value), u"电影"_qs);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(search->lineEdit());
    QCOMPARE(field->text(QAccessible::Name), u"请输入查询内容"_qs);
    QCOMPARE(box->indexOfChild(field), 1);
    QCOMPARE(box->child(1), field);

    auto *speed = Control<QComboBox>(*m_form, "ComboBox_WangSu");
    speed->setCurrentIndex(2);
    QAccessibleInterface *speedBox = QAccessible::queryAccessibleInterface(speed);
    QCOMPARE(speedBox->text(QAccessible::Name), u"网络速度"_qs);
    QCOMPARE(speedBox->text(QAccessible::Value), u"很慢"_qs);
    QCOMPARE(speedBox->role(), QAccessible::ComboBox);
    // Its list is there to pick from, hidden until opened.
    QAccessibleInterface *choices = speedBox->child(0);
    QVERIFY(choices);
    QVERIFY(choices->state().invisible);
    speedBox->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(speed->view()->isVisible());
    QVERIFY(speedBox->state().expanded);
    speed->hidePopup();
}

void TestAccessibility::speed_box_tells_its_choice_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("chosen");
    // -1: the box as the window opens.
    QTest::newRow("at start") << 0 << -1 << u"中等"_qs;
    QTest::newRow("chosen with the keyboard") << 1 << -1 << u"很慢"_qs;
    QTest::newRow("chosen by the program") << 0 << 0 << u"极快"_qs;
}

// A screen reader reads the box's name and the item it shows: that item is the one selected
// in the box's list, and the box's description, whether or not the list was ever opened.
void TestAccessibility::speed_box_tells_its_choice()
{
    QFETCH(int, downs);
    QFETCH(int, index);
    QFETCH(QString, chosen);

    auto *speed = Control<QComboBox>(*m_form, "ComboBox_WangSu");
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(speed);
    QVERIFY(box);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(speed, Qt::Key_Down);
    if (index >= 0)
        speed->setCurrentIndex(index);
    QCOMPARE(speed->currentText(), chosen);

    QCOMPARE(box->text(QAccessible::Name), u"网络速度"_qs);
    QCOMPARE(box->text(QAccessible::Description), chosen);
    QAccessibleInterface *choices = box->child(0);
    QVERIFY(choices);
    QStringList items;
    QStringList selected;
    for (int i = 0; i < choices->childCount(); ++i) {
        QAccessibleInterface *item = choices->child(i);
        if (!item || item->role() != QAccessible::ListItem)
            continue;
        items.append(item->text(QAccessible::Name));
        if (item->state().selected)
            selected.append(item->text(QAccessible::Name));
    }
    QCOMPARE(items, (QStringList{u"极快"_qs, u"中等"_qs, u"很慢"_qs}));
    QCOMPARE(selected, QStringList{chosen});
}

// The search box tells its text the same way; its text field holds it too.
void TestAccessibility::search_box_tells_its_text()
{
    auto *search = Control<QComboBox>(*m_form, "ComboBox_Search");
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(search);
    QVERIFY(box);
    QCOMPARE(box->text(QAccessible::Description), QString());
    TypeText(search->lineEdit(), u"电影"_qs);
    QCOMPARE(box->text(QAccessible::Name), u"请输入查询内容"_qs);
    QCOMPARE(box->text(QAccessible::Description), u"电影"_qs);
    QAccessibleInterface *field = box->child(1);
    QVERIFY(field && field->textInterface());
    QCOMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()), u"电影"_qs);
    // Emptied by a double-click, it tells that too.
    QTest::mouseDClick(search->lineEdit(), Qt::LeftButton);
    QCOMPARE(box->text(QAccessible::Description), QString());
}

// The search's working parts are hidden: a screen reader finds them, if at all, as invisible,
// and no other hidden control passes for a visible one.
void TestAccessibility::hidden_parts_are_not_exposed()
{
    // The page queue holds addresses while a search runs; it stays out of sight all the same.
    PressSearch(*m_form);
    m_browser->Complete(Links({{"http://www.bing.com/search?q=a&first=11", "2"}}));
    QCOMPARE(Control<QListWidget>(*m_form, "ListBox_Link")->count(), 1);

    for (const char *name : {"ListBox_Link", "WebBrowser1", "Button_Search2"}) {
        QAccessibleInterface *part =
            QAccessible::queryAccessibleInterface(Control<QWidget>(*m_form, name));
        QVERIFY2(part && part->state().invisible, name);
    }
    for (QAccessibleInterface *node : Tree()) {
        auto *widget = qobject_cast<QWidget *>(node->object());
        if (widget && !widget->isVisible())
            QVERIFY2(node->state().invisible, qPrintable(widget->objectName()));
        if (widget) {
            // Nothing exposed as showing lies outside the window.
            if (!node->state().invisible)
                QVERIFY2(m_form->rect().contains(widget->mapTo(m_form, QPoint(0, 0))),
                         qPrintable(widget->objectName()));
        }
        QVERIFY(node->role() != QAccessible::WebDocument || node->state().invisible);
    }
}

void TestAccessibility::result_items_carry_their_records()
{
    PressSearch(*m_form);
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "资料合集"},
                               {"http://pan.baidu.com/share/link?shareid=2", "second"}}));
    auto *list = Control<QListWidget>(*m_form, "ListBox_Title");
    const QStringList records = Items(list);
    QCOMPARE(records.size(), 2);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface *item = accessible->child(i);
        if (item && item->role() == QAccessible::ListItem)
            names.append(item->text(QAccessible::Name));
    }
    QCOMPARE(names, records);
}

// After each record's name, a screen reader reads what its result says of the share; the name
// stays the record itself.
void TestAccessibility::result_items_tell_their_status()
{
    LinkSnapshot page;
    page.links = {{u"https://pan.baidu.com/s/1live"_qs, u"资料_免费高速下载|百度网盘-分享无限制"_qs},
                  {u"https://pan.baidu.com/s/1code?pwd=Ab3d"_qs, u"带码的资料"_qs},
                  {u"https://pan.baidu.com/s/1dead"_qs, u"百度网盘-链接不存在"_qs},
                  {u"https://pan.baidu.com/s/1ask"_qs, u"百度网盘 请输入提取码"_qs, true,
                   u"百度网盘 请输入提取码 分享的文件"_qs},
                  {u"https://pan.baidu.com/s/1none"_qs, u"什么都没说"_qs}};
    PressSearch(*m_form);
    m_browser->Complete(page);
    auto *list = Control<QListWidget>(*m_form, "ListBox_Title");
    QCOMPARE(list->count(), 5);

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
    QCOMPARE(names, Items(list));
    QCOMPARE(descriptions, (QStringList{u"可打开"_qs, u"有提取码 Ab3d"_qs, u"已失效"_qs, u"需提取码"_qs,
                                        u"未知"_qs}));
}

void TestAccessibility::link_labels_are_links_that_can_be_pressed()
{
    int followed = 0;
    auto *label = Control<QLabel>(*m_form, "Label4");
    connect(label, &QLabel::linkActivated, this, [&] { ++followed; });
    // The window opens the link's address; here only the signal is counted.
    disconnect(label, &QLabel::linkActivated, m_form, nullptr);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(accessible->role(), QAccessible::Link);
    QVERIFY(accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(followed, 1);
}

void TestAccessibility::filter_bar_controls_are_named_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");

    // -1: whatever role Qt gives a frame
    QTest::newRow("the bar") << u"FilterBar"_qs << u"筛选"_qs << -1;
    QTest::newRow("text field") << u"FilterText"_qs << u"筛选内容"_qs << int(QAccessible::EditableText);
    // Qt tells a push button that stays pressed as a check box: checked or not.
    QTest::newRow("视频") << u"FilterVideo"_qs << u"视频"_qs << int(QAccessible::CheckBox);
    QTest::newRow("音频") << u"FilterAudio"_qs << u"音频"_qs << int(QAccessible::CheckBox);
    QTest::newRow("图片") << u"FilterPicture"_qs << u"图片"_qs << int(QAccessible::CheckBox);
    QTest::newRow("文档") << u"FilterDocument"_qs << u"文档"_qs << int(QAccessible::CheckBox);
    QTest::newRow("压缩包") << u"FilterArchive"_qs << u"压缩包"_qs << int(QAccessible::CheckBox);
    QTest::newRow("软件") << u"FilterApplication"_qs << u"软件"_qs << int(QAccessible::CheckBox);
    QTest::newRow("只看可打开") << u"FilterOpenOnly"_qs << u"只看可打开"_qs << int(QAccessible::CheckBox);
    QTest::newRow("close button") << u"FilterClose"_qs << u"关闭筛选"_qs << int(QAccessible::Button);
}

void TestAccessibility::filter_bar_controls_are_named()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);

    // Hidden until asked for, and then part of the window's tree.
    QWidget *widget = Control<QWidget>(*m_form, control.toLatin1().constData());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible->state().invisible);
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!accessible->state().invisible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (role >= 0)
        QCOMPARE(int(accessible->role()), role);
    QVERIFY(Tree().contains(accessible));
}

// The count is read as the label's name, and with the text field, where the focus is while the
// user types. The toggles tell whether they are pressed.
void TestAccessibility::filter_bar_tells_its_count_and_toggles()
{
    PressSearch(*m_form);
    m_browser->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "电影.mkv"},
                               {"http://pan.baidu.com/share/link?shareid=2", "歌曲.mp3"},
                               {"http://pan.baidu.com/share/link?shareid=3", "电影合集"}}));
    QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    QAccessibleInterface *count =
        QAccessible::queryAccessibleInterface(Control<QWidget>(*m_form, "FilterCount"));
    auto *field = Control<QLineEdit>(*m_form, "FilterText");
    QAccessibleInterface *fieldInterface = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(count->role(), QAccessible::StaticText);
    QCOMPARE(count->text(QAccessible::Name), u"显示 3 / 共 3"_qs);
    QCOMPARE(fieldInterface->text(QAccessible::Description), u"显示 3 / 共 3"_qs);

    TypeText(field, u"电影"_qs);
    QCOMPARE(count->text(QAccessible::Name), u"显示 2 / 共 3"_qs);
    QCOMPARE(fieldInterface->text(QAccessible::Description), u"显示 2 / 共 3"_qs);

    auto *video = Control<QWidget>(*m_form, "FilterVideo");
    QAccessibleInterface *toggle = QAccessible::queryAccessibleInterface(video);
    QVERIFY(toggle->state().checkable);
    QVERIFY(!toggle->state().checked);
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(toggle->state().checked);
    QCOMPARE(count->text(QAccessible::Name), u"显示 1 / 共 3"_qs);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
