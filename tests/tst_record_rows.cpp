#include "FakeBrowser.h"
#include "FormAccess.h"
#include "RecordDelegate.h"
#include "RecordItem.h"
#include "RecordMenu.h"
#include "ShareDetailsWindow.h"
#include "ShareStatus.h"
#include "UrlCatcher.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QTimeZone>
#include <QTreeWidget>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(ShareStatus)

namespace {

const QString Open = u"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQr-St_u"_qs;
const QString Asks = u"https://pan.baidu.com/s/1pJ6xlXp"_qs;
const QString Coded = u"https://pan.baidu.com/share/init?surl=Kj8hTt"_qs;
const QString Dead = u"https://pan.baidu.com/s/1deadDeadDeadDeadDead1"_qs;
const QString Plain = u"http://pan.baidu.com/share/link?shareid=5&uk=1"_qs;
const QString Mirror = u"http://mirror.example/pan.baidu.com/s/1m?pwd=ab12"_qs;
const QString LiveTitle = u"高等数学.pdf_免费高速下载|百度网盘-分享无限制"_qs;

// A result page as the browser reads it: each share's title link with its result's text.
LinkSnapshot ResultPage()
{
    LinkSnapshot page;
    page.links = {
        {Open, LiveTitle, true, LiveTitle + u" 网盘分享的文件"_qs},
        {Asks, u"百度网盘 请输入提取码"_qs, true, u"百度网盘 请输入提取码 百度网盘为您提供文件的网络备份"_qs},
        {Coded, u"线性代数\n习题解答"_qs, true, u"线性代数 习题解答 链接已分享 提取码：x1Y2 速存"_qs},
        {Dead, u"百度网盘-链接不存在"_qs, true, u"百度网盘-链接不存在 啊哦，你所访问的页面不存在了。"_qs},
        {Plain, u"其他资料"_qs, true, QString()},
        {Mirror, u"镜像"_qs, true, QString()},
    };
    return page;
}

QString Record(const QString &title, const QString &address)
{
    return title + u"<|>"_qs + address;
}

// Three files, two of them named in markup, as a visit would have read them.
ShareDetails ThreeFiles()
{
    ShareDetails details;
    details.entries = {{u"<b>x</b>"_qs, false, 512 * 1024, FileKind::Other},
                       {u"<img src=\"cover.png\">.jpg"_qs, false, 512 * 1024, FileKind::Picture},
                       {u"讲义.pdf"_qs, false, 512 * 1024, FileKind::Document}};
    details.entryCount = 3;
    details.totalFileSize = 3 * 512 * 1024;
    details.sharedAt = QDateTime(QDate(2015, 6, 28), QTime(12, 0), QTimeZone(8 * 3600)).toSecsSinceEpoch();
    details.neverExpires = true;
    details.sharer = u"偶尔**<i>帖子</i>"_qs;
    return details;
}

void GiveDetails(QListWidgetItem *item, const ShareDetails &details)
{
    item->setData(RecordRoles::Status, int(ShareStatus::Open));
    item->setData(RecordRoles::Checked, true);
    item->setData(RecordRoles::Details, QVariant::fromValue(details));
}

// The tooltip shown now, as the user sees it (its label's text without any markup it rendered).
QString ShownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    return {};
}

} // namespace

// The result list's rows: what each record says of its share, how it opens, its menu and mark.
class TestRecordRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void records_keep_their_text();
    void rows_tell_their_status_data();
    void rows_tell_their_status();
    void a_later_status_shows_at_once();
    void menu_opens_from_mouse_and_keyboard_data();
    void menu_opens_from_mouse_and_keyboard();
    void menu_copies_and_opens();
    void ctrl_c_copies_without_the_menu();
    void copy_all_leaves_out_dead_records();
    void copy_all_takes_each_title_whole_data();
    void copy_all_takes_each_title_whole();
    void hiding_dead_rows_keeps_them_counted();
    void each_status_has_a_shape_of_its_own();
    void dead_records_are_greyed();
    void visits_that_cannot_tell_keep_what_was_known();
    void a_record_tells_what_its_share_holds();
    void details_window_from_space_and_the_menu();
    void details_window_follows_its_record();
    void the_summary_shows_at_the_lists_right_edge();
    void a_sideways_scroll_leaves_no_copy_of_the_summary();

private:
    QListWidget *Titles() const { return Control<QListWidget>(*m_form, "ListBox_Title"); }
    RecordMenu *Menu() const { return Titles()->findChild<RecordMenu *>(); }
    QAccessibleInterface *Row(int row) const;
    void Select(int row);
    // The darkest pixel of the list's viewport in `rect`, and of a row's text, as grey levels.
    int DarkestPixel(const QRect &rect) const;
    int DarkestTextPixel(int row) const;

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
    UrlCatcher *m_desktop = nullptr;
};

void TestRecordRows::init()
{
    // It makes a list of its own, and runs on a display where no window manager activates it.
    if (QTest::currentTestFunction() == QByteArrayView("a_sideways_scroll_leaves_no_copy_of_the_summary"))
        return;
    m_desktop = new UrlCatcher;
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    PressSearch(*m_form);
    m_browser->Complete(ResultPage());
    QCOMPARE(Titles()->count(), 6);
    QApplication::clipboard()->setText(u"before"_qs, QClipboard::Clipboard);
}

void TestRecordRows::cleanup()
{
    QToolTip::hideText();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    delete std::exchange(m_form, nullptr);
    delete std::exchange(m_desktop, nullptr);
}

QAccessibleInterface *TestRecordRows::Row(int row) const
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(Titles());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        if (item && item->role() == QAccessible::ListItem
            && item->text(QAccessible::Name) == Titles()->item(row)->text())
            return item;
    }
    return nullptr;
}

void TestRecordRows::Select(int row)
{
    Titles()->setFocus();
    Titles()->setCurrentRow(row);
    QCOMPARE(Titles()->selectedItems(), QList<QListWidgetItem *>{Titles()->item(row)});
}

void TestRecordRows::records_keep_their_text()
{
    QCOMPARE(Items(Titles()),
             (QStringList{Record(LiveTitle, Open), Record(u"百度网盘 请输入提取码"_qs, Asks),
                          Record(u"线性代数\n习题解答"_qs, Coded), Record(u"百度网盘-链接不存在"_qs, Dead),
                          Record(u"其他资料"_qs, Plain), Record(u"镜像"_qs, Mirror)}));
    QCOMPARE(StatusText(*m_form, 1), u"共[6个资源]"_qs);
}

void TestRecordRows::rows_tell_their_status_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("opened");

    QTest::newRow("可打开") << 0 << u"可打开"_qs << u"可打开（据搜索结果）\n双击打开："_qs + Open << Open;
    QTest::newRow("需提取码") << 1 << u"需提取码"_qs << u"需提取码（据搜索结果）\n双击打开："_qs + Asks << Asks;
    QTest::newRow("有提取码") << 2 << u"有提取码 x1Y2"_qs
                          << u"有提取码（据搜索结果）\n提取码：x1Y2\n双击打开："_qs + Coded + u"&pwd=x1Y2"_qs
                          << Coded + u"&pwd=x1Y2"_qs;
    QTest::newRow("已失效") << 3 << u"已失效"_qs << u"已失效（据搜索结果）\n双击打开："_qs + Dead << Dead;
    QTest::newRow("未知") << 4 << u"未知"_qs << u"未知\n双击打开："_qs + Plain << Plain;
    QTest::newRow("a code on another host opens nothing but the address")
        << 5 << u"未知"_qs << u"未知\n双击打开："_qs + Mirror << Mirror;
}

void TestRecordRows::rows_tell_their_status()
{
    QFETCH(int, row);
    QFETCH(QString, description);
    QFETCH(QString, toolTip);
    QFETCH(QString, opened);

    QAccessibleInterface *item = Row(row);
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name), Titles()->item(row)->text());
    QCOMPARE(item->text(QAccessible::Description), description);
    QCOMPARE(Titles()->model()->index(row, 0).data(Qt::ToolTipRole).toString(), toolTip);

    const QPoint at = Titles()->visualItemRect(Titles()->item(row)).center();
    QTest::mouseClick(Titles()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Titles()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl(opened)});
    // Enter opens the same.
    QTest::keyClick(Titles(), Qt::Key_Return);
    QCOMPARE(m_desktop->opened, (QList<QUrl>{QUrl(opened), QUrl(opened)}));
}

// A visit may later change what a record says: the row tells the new status at once.
void TestRecordRows::a_later_status_shows_at_once()
{
    QListWidgetItem *item = Titles()->item(4);
    const QImage before = Titles()->viewport()->grab(Titles()->visualItemRect(item)).toImage();

    item->setData(RecordRoles::Status, int(ShareStatus::HasCode));
    item->setData(RecordRoles::Code, u"Zz90"_qs);
    item->setData(RecordRoles::Checked, true);
    QCOMPARE(Row(4)->text(QAccessible::Description), u"有提取码 Zz90"_qs);
    QCOMPARE(item->data(Qt::ToolTipRole).toString(),
             u"有提取码\n提取码：Zz90\n双击打开："_qs + Plain + u"&pwd=Zz90"_qs);
    QCOMPARE(RecordOpenAddress(item), Plain + u"&pwd=Zz90"_qs);
    QTRY_VERIFY(Titles()->viewport()->grab(Titles()->visualItemRect(item)).toImage() != before);

    item->setData(RecordRoles::Status, int(ShareStatus::Undetermined));
    item->setData(RecordRoles::Reason, u"检查未成功：超时"_qs);
    QCOMPARE(Row(4)->text(QAccessible::Description), u"无法确定"_qs);
    QCOMPARE(item->data(Qt::ToolTipRole).toString(),
             u"无法确定\n检查未成功：超时\n提取码：Zz90\n双击打开："_qs + Plain + u"&pwd=Zz90"_qs);

    item->setData(RecordRoles::Status, int(ShareStatus::Gone));
    QCOMPARE(Row(4)->text(QAccessible::Description), u"已失效"_qs);

    // While dead records are hidden, one found dead later is hidden at once.
    Menu()->HideGone(true);
    QVERIFY(item->isHidden());
    QVERIFY(!Titles()->item(0)->isHidden());
    Titles()->item(0)->setData(RecordRoles::Status, int(ShareStatus::Gone));
    QVERIFY(Titles()->item(0)->isHidden());
    QCOMPARE(Titles()->count(), 6);
}

void TestRecordRows::menu_opens_from_mouse_and_keyboard_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("right-click") << u"mouse"_qs;
    QTest::newRow("Menu key") << u"menu key"_qs;
    QTest::newRow("Shift+F10") << u"shift+f10"_qs;
}

void TestRecordRows::menu_opens_from_mouse_and_keyboard()
{
    QFETCH(QString, way);
    Select(0);
    QListWidgetItem *target = Titles()->item(2);
    const QPoint at = Titles()->visualItemRect(target).center();
    if (way == u"mouse") {
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, Titles()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Titles()->viewport(), &click);
    } else {
        Titles()->setCurrentItem(target);
        if (way == u"menu key")
            QTest::keyClick(Titles(), Qt::Key_Menu);
        else
            QTest::keyClick(Titles(), Qt::Key_F10, Qt::ShiftModifier);
    }
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu, Menu()->Menu());
    QStringList captions;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            captions.append(action->text());
    }
    // 继续检查 only while checks are paused.
    QCOMPARE(captions, (QStringList{u"打开"_qs, u"查看详情"_qs, u"复制链接"_qs, u"复制全部链接"_qs,
                                    u"重新检查"_qs, u"筛选…"_qs, u"隐藏已失效的资源"_qs}));
    QVERIFY(Menu()->HideGoneAction()->isCheckable());
    // It acts on the record asked about, and opens beside it.
    QCOMPARE(Titles()->selectedItems(), QList<QListWidgetItem *>{target});
    const QRect row = Titles()->visualItemRect(target);
    const QPoint anchor =
        Titles()->viewport()->mapToGlobal(way == u"mouse" ? at : row.bottomLeft());
    const QRect shown = menu->geometry();
    // Below the anchor, or above it where the screen ends.
    QVERIFY2((shown.topLeft() - anchor).manhattanLength() <= 2
                 || (shown.bottomLeft() - anchor).manhattanLength() <= row.height() + 2,
             qPrintable(u"menu at %1,%2, anchor %3,%4"_qs.arg(shown.x()).arg(shown.y())
                            .arg(anchor.x()).arg(anchor.y())));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
}

void TestRecordRows::menu_copies_and_opens()
{
    Select(2);
    QTest::keyClick(Titles(), Qt::Key_Menu);
    QTRY_VERIFY(Menu()->Menu()->isVisible());
    // Down to 复制链接, the third entry.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
    QCOMPARE(Menu()->Menu()->activeAction(), Menu()->CopyAction());
    QTest::keyClick(Menu()->Menu(), Qt::Key_Return);
    QTRY_VERIFY(!Menu()->Menu()->isVisible());
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), Coded + u"&pwd=x1Y2"_qs);
    QVERIFY(m_desktop->opened.isEmpty());

    QTest::keyClick(Titles(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(Menu()->Menu()->isVisible());
    QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
    QCOMPARE(Menu()->Menu()->activeAction(), Menu()->OpenAction());
    QTest::keyClick(Menu()->Menu(), Qt::Key_Return);
    QTRY_VERIFY(!Menu()->Menu()->isVisible());
    QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl(Coded + u"&pwd=x1Y2"_qs)});
}

void TestRecordRows::ctrl_c_copies_without_the_menu()
{
    // Nothing selected: nothing copied, not even the record the list has as current.
    Titles()->setFocus();
    Titles()->clearSelection();
    QTest::keyClick(Titles(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), u"before"_qs);

    Select(2);
    QTest::keyClick(Titles(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), Coded + u"&pwd=x1Y2"_qs);
    Select(5);
    QTest::keyClick(Titles(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), Mirror);
    QVERIFY(!Menu()->Menu()->isVisible());
}

void TestRecordRows::copy_all_leaves_out_dead_records()
{
    Menu()->CopyAllAction()->trigger();
    const QString expected = LiveTitle + u' ' + Open + u'\n' + u"百度网盘 请输入提取码 "_qs + Asks + u'\n'
                             + u"线性代数 习题解答 "_qs + Coded + u"&pwd=x1Y2\n"_qs + u"其他资料 "_qs + Plain
                             + u'\n' + u"镜像 "_qs + Mirror;
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), expected);
    // Hidden or not, a record that is not dead is copied.
    Menu()->HideGoneAction()->trigger();
    Menu()->CopyAllAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), expected);
}

// A record's title is its text up to the separator the harvest put before its address, whatever
// the title itself holds; an item whose text is not made so is all title.
void TestRecordRows::copy_all_takes_each_title_whole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << Record(u"电影"_qs, Open) << Open << u"电影"_qs;
    QTest::newRow("empty title") << Record(QString(), Open) << Open << QString();
    QTest::newRow("title holding the separator") << Record(u"a<|>b"_qs, Open) << Open << u"a<|>b"_qs;
    QTest::newRow("title of separators") << Record(u"<|><|>"_qs, Open) << Open << u"<|><|>"_qs;
    QTest::newRow("title holding the separator's tail") << Record(u"a|>b"_qs, Open) << Open << u"a|>b"_qs;
    QTest::newRow("title ending in the separator's head") << Record(u"a<|"_qs, Open) << Open << u"a<|"_qs;
    QTest::newRow("title ending in a separator") << Record(u"a<|>"_qs, Open) << Open << u"a<|>"_qs;
    const QString odd = u"http://mirror.example/pan.baidu.com/s/1x<|>y"_qs;
    QTest::newRow("address holding the separator") << Record(u"t<|>u"_qs, odd) << odd << u"t<|>u"_qs;
    QTest::newRow("text not made from the address") << u"t<|>"_qs + Plain << Open << u"t<|>"_qs + Plain;
}

void TestRecordRows::copy_all_takes_each_title_whole()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QListWidget list;
    auto *item = new QListWidgetItem(text, &list);
    item->setData(RecordRoles::Address, address);
    QCOMPARE(RecordTitle(item), title);
    QCOMPARE(AllLinksText(&list), title + u' ' + address);
}

void TestRecordRows::hiding_dead_rows_keeps_them_counted()
{
    Select(3);
    Menu()->HideGoneAction()->trigger();
    QVERIFY(Menu()->HideGoneAction()->isChecked());
    QVERIFY(Titles()->isRowHidden(3));
    for (int row : {0, 1, 2, 4, 5})
        QVERIFY(!Titles()->isRowHidden(row));
    // The hidden record is no longer the one Enter opens.
    QVERIFY(Titles()->selectedItems().isEmpty());
    QTest::keyClick(Titles(), Qt::Key_Return);
    QVERIFY(m_desktop->opened.isEmpty());

    // A later page's dead record is hidden as it comes; the total counts every record.
    LinkSnapshot next;
    next.links = {{u"https://pan.baidu.com/s/1later"_qs, u"资料"_qs, true, u"资料 该分享文件已过期"_qs},
                  {u"https://pan.baidu.com/s/1alive"_qs, u"活的"_qs, true, QString()}};
    m_browser->Complete(next);
    QCOMPARE(Titles()->count(), 8);
    QVERIFY(Titles()->isRowHidden(6));
    QVERIFY(!Titles()->isRowHidden(7));
    QCOMPARE(StatusText(*m_form, 1), u"共[8个资源]"_qs);

    Menu()->HideGoneAction()->trigger();
    for (int row = 0; row < Titles()->count(); ++row)
        QVERIFY(!Titles()->isRowHidden(row));
    QCOMPARE(StatusText(*m_form, 1), u"共[8个资源]"_qs);
}

// Drawn in one colour, every status still has a shape of its own; drawn at twice the density,
// the mark is drawn anew, not the single-density one enlarged.
void TestRecordRows::each_status_has_a_shape_of_its_own()
{
    const QList<ShareStatus> statuses{ShareStatus::Unknown, ShareStatus::Open, ShareStatus::NeedsCode,
                                      ShareStatus::HasCode, ShareStatus::Gone, ShareStatus::Undetermined};
    const auto draw = [](ShareStatus status, qreal ratio) {
        QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawShareMark(&painter, QRectF(0, 0, 16, 16), status, Qt::black);
        return image;
    };
    const auto differing = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 96;
        }
        return count;
    };
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const QImage one = draw(statuses.at(i), 1);
        QImage blank(one.size(), one.format());
        blank.fill(Qt::transparent);
        QVERIFY2(differing(one, blank) >= 12, qPrintable(ShareStatusWord(statuses.at(i))));
        for (qsizetype j = i + 1; j < statuses.size(); ++j) {
            QVERIFY2(differing(one, draw(statuses.at(j), 1)) >= 12,
                     qPrintable(ShareStatusWord(statuses.at(i)) + u" looks like "_qs
                                + ShareStatusWord(statuses.at(j))));
        }
        const QImage sharp = draw(statuses.at(i), 2);
        const QImage enlarged = one.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY2(differing(sharp, enlarged) >= 8, qPrintable(ShareStatusWord(statuses.at(i))));
    }
}

int TestRecordRows::DarkestPixel(const QRect &rect) const
{
    const QImage image = Titles()->viewport()->grab(rect).toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

int TestRecordRows::DarkestTextPixel(int row) const
{
    QRect rect = Titles()->visualItemRect(Titles()->item(row));
    rect.setLeft(rect.left() + RecordDelegate::MarkWidth);
    return DarkestPixel(rect);
}

void TestRecordRows::dead_records_are_greyed()
{
    Titles()->clearSelection();
    Titles()->setCurrentRow(-1);
    const int live = DarkestTextPixel(4);
    const int dead = DarkestTextPixel(3);
    QVERIFY2(live < 60, qPrintable(QString::number(live)));
    QVERIFY2(dead > live + 60, qPrintable(u"%1 against %2"_qs.arg(dead).arg(live)));
}

// The scripted browser visits no share: every check fails. What the search results said stays:
// the dead record stays grey, hidden and left out of the copies, the code stays in the
// description; only the record nobody said anything of becomes 无法确定.
void TestRecordRows::visits_that_cannot_tell_keep_what_was_known()
{
    Menu()->HideGoneAction()->trigger();
    const QString copiedBefore = [this] {
        Menu()->CopyAllAction()->trigger();
        return QApplication::clipboard()->text(QClipboard::Clipboard);
    }();
    m_form->Timer1Timer(); // the walk ends: the checks begin
    const auto visited = [this](int row) { return !Titles()->item(row)->data(RecordRoles::Reason).toString().isEmpty(); };
    QTRY_VERIFY_WITH_TIMEOUT(visited(0) && visited(1) && visited(2) && visited(3) && visited(4), 20000);

    const QList<ShareStatus> expected{ShareStatus::Open, ShareStatus::NeedsCode, ShareStatus::HasCode,
                                      ShareStatus::Gone, ShareStatus::Undetermined, ShareStatus::Unknown};
    for (int row = 0; row < Titles()->count(); ++row) {
        const QListWidgetItem *item = Titles()->item(row);
        QCOMPARE(ShareStatusWord(RecordStatus(item->data(RecordRoles::Status))), ShareStatusWord(expected.at(row)));
        QVERIFY(!item->data(RecordRoles::Checked).toBool());
    }
    QVERIFY(Titles()->isRowHidden(3));
    QCOMPARE(Row(2)->text(QAccessible::Description), u"有提取码 x1Y2"_qs);
    QCOMPARE(Titles()->item(3)->data(Qt::ToolTipRole).toString(),
             u"已失效（据搜索结果）\n检查未成功：网络错误：this browser does not visit shares\n双击打开："_qs + Dead);
    // The record elsewhere is never visited, and keeps saying nothing.
    QCOMPARE(Titles()->item(5)->data(Qt::ToolTipRole).toString(), u"未知\n双击打开："_qs + Mirror);
    Menu()->CopyAllAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), copiedBefore);
    Menu()->HideGoneAction()->trigger();
    Titles()->clearSelection();
    Titles()->setCurrentRow(-1);
    QVERIFY(DarkestTextPixel(3) > DarkestTextPixel(4) + 60);
}

// What a visit read of a live share: in the description, the tooltip and 复制全部链接, with page
// text shown as typed; the record's text, its name and the total stay as they were.
void TestRecordRows::a_record_tells_what_its_share_holds()
{
    QListWidgetItem *item = Titles()->item(0);
    GiveDetails(item, ThreeFiles());

    QCOMPARE(Row(0)->text(QAccessible::Name), Record(LiveTitle, Open));
    QCOMPARE(Row(0)->text(QAccessible::Description), u"可打开 3 个文件 1.5 MB"_qs);
    QCOMPARE(item->text(), Record(LiveTitle, Open));
    QCOMPARE(StatusText(*m_form, 1), u"共[6个资源]"_qs);
    const QString tip = u"可打开\n双击打开："_qs + Open
                        + u"\n3 个文件 · 1.5 MB\n分享于 2015-06-28 · 永久有效\n<b>x</b> — 512 KB\n"
                          "<img src=\"cover.png\">.jpg — 512 KB\n讲义.pdf — 512 KB"_qs;
    QCOMPARE(item->data(Qt::ToolTipRole).toString(), tip);

    // The tooltip as shown: the names as typed, nothing rendered.
    const QPoint at = Titles()->visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, Titles()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Titles()->viewport(), &help);
    QTRY_COMPARE(ShownToolTip(), tip);

    // Beyond ten entries the tooltip says how many there are.
    ShareDetails many;
    for (int i = 0; i < 12; ++i)
        many.entries.append({u"第%1集.mp4"_qs.arg(i + 1), false, 100 * 1024 * 1024, FileKind::Video});
    many.entryCount = 12;
    many.totalFileSize = 1200LL * 1024 * 1024;
    GiveDetails(Titles()->item(4), many);
    const QStringList lines = Titles()->item(4)->data(Qt::ToolTipRole).toString().split(u'\n');
    QCOMPARE(lines.at(2), u"12 个文件 · 1.2 GB"_qs);
    QCOMPARE(lines.at(3), u"第1集.mp4 — 100 MB"_qs);
    QCOMPARE(lines.at(12), u"第10集.mp4 — 100 MB"_qs);
    QCOMPARE(lines.at(13), u"……共 12 项"_qs);
    QCOMPARE(lines.size(), 14);

    Menu()->CopyAllAction()->trigger();
    const QStringList copied = QApplication::clipboard()->text(QClipboard::Clipboard).split(u'\n');
    QCOMPARE(copied.at(0), LiveTitle + u"（3 个文件 · 1.5 MB） "_qs + Open);
    QCOMPARE(copied.at(1), u"百度网盘 请输入提取码 "_qs + Asks);
    QCOMPARE(copied.at(3), u"其他资料（12 个文件 · 1.2 GB） "_qs + Plain);
}

void TestRecordRows::details_window_from_space_and_the_menu()
{
    // A title in markup, from a later result page.
    LinkSnapshot next;
    const QString address = u"https://pan.baidu.com/s/1markup"_qs;
    next.links = {{address, u"<i>斜体</i>资料"_qs, true, QString()}};
    m_browser->Complete(next);
    QCOMPARE(Titles()->count(), 7);
    GiveDetails(Titles()->item(6), ThreeFiles());

    Select(6);
    QTest::keyClick(Titles(), Qt::Key_Space);
    auto *window = m_form->findChild<ShareDetailsWindow *>();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->accessibleName(), u"分享详情"_qs);
    const auto label = [window](const char *name) { return Control<QLabel>(*window, name); };
    QCOMPARE(ShownText(label("Label_Title")), u"<i>斜体</i>资料"_qs);
    QCOMPARE(ShownText(label("Label_Summary")), u"可打开 · 3 个文件 · 1.5 MB"_qs);
    QCOMPARE(ShownText(label("Label_SharedOn")), u"分享于 2015-06-28"_qs);
    QCOMPARE(ShownText(label("Label_Expiry")), u"永久有效"_qs);
    QCOMPARE(ShownText(label("Label_Sharer")), u"分享者：偶尔**<i>帖子</i>"_qs);
    for (QLabel *line : window->findChildren<QLabel *>()) {
        QCOMPARE(line->textFormat(), Qt::PlainText);
        // A screen reader hears what is shown.
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), line->text());
    }
    QVERIFY(label("Label_Note")->isHidden());

    QTreeWidget *entries = window->Entries();
    QCOMPARE(entries->accessibleName(), u"文件列表"_qs);
    QCOMPARE(entries->topLevelItemCount(), 3);
    const QStringList expected[] = {{u"<b>x</b>"_qs, u"其他"_qs, u"512 KB"_qs},
                                    {u"<img src=\"cover.png\">.jpg"_qs, u"图片"_qs, u"512 KB"_qs},
                                    {u"讲义.pdf"_qs, u"文档"_qs, u"512 KB"_qs}};
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem *item = entries->topLevelItem(row);
        QCOMPARE((QStringList{item->text(0), item->text(1), item->text(2)}), expected[row]);
        // A long name's tooltip shows it whole, as typed.
        QTextDocument shown;
        shown.setHtml(item->toolTip(0));
        QCOMPARE(shown.toPlainText(), expected[row].first());
    }
    // The focus is in the list of files; Enter opens the share, as 打开 does.
    QTRY_VERIFY(entries->hasFocus());
    QCOMPARE(entries->currentItem(), entries->topLevelItem(0));
    QTest::keyClick(entries, Qt::Key_Return);
    QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl(address)});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->OpenButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->CopyButton());
    QTest::keyClick(window->CopyButton(), Qt::Key_Space);
    QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), address);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());

    // From the menu, for a record whose share asks for a code: nothing listed, and why.
    Select(2);
    QTest::keyClick(Titles(), Qt::Key_Menu);
    QTRY_VERIFY(Menu()->Menu()->isVisible());
    QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
    QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
    QCOMPARE(Menu()->Menu()->activeAction(), Menu()->DetailsAction());
    QTest::keyClick(Menu()->Menu(), Qt::Key_Return);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(ShownText(label("Label_Title")), u"线性代数\n习题解答"_qs);
    QCOMPARE(ShownText(label("Label_Summary")), u"有提取码"_qs);
    QVERIFY(window->Entries()->isHidden());
    QVERIFY(ShownText(label("Label_Note")).startsWith(u"还没有检查这个分享"_qs));
    QVERIFY(label("Label_SharedOn")->isHidden());
    QTest::mouseClick(window->OpenButton(), Qt::LeftButton);
    QCOMPARE(m_desktop->opened.last(), QUrl(Coded + u"&pwd=x1Y2"_qs));

    // Space with nothing selected opens nothing.
    window->close();
    Titles()->setFocus();
    Titles()->clearSelection();
    QTest::keyClick(Titles(), Qt::Key_Space);
    QTest::qWait(50);
    QVERIFY(!window->isVisible());
}

// A check that ends while the window shows its record shows at once; the window keeps what it
// showed once its record leaves the list.
void TestRecordRows::details_window_follows_its_record()
{
    Select(4);
    QTest::keyClick(Titles(), Qt::Key_Space);
    auto *window = m_form->findChild<ShareDetailsWindow *>();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(window->Entries()->isHidden());

    GiveDetails(Titles()->item(4), ThreeFiles());
    QVERIFY(!window->Entries()->isHidden());
    QCOMPARE(window->Entries()->topLevelItemCount(), 3);
    QCOMPARE(Control<QLabel>(*window, "Label_Summary")->text(), u"可打开 · 3 个文件 · 1.5 MB"_qs);

    // A new search empties the list: what was shown stays, and still opens its share.
    PressSearch(*m_form);
    QCOMPARE(Titles()->count(), 0);
    QCOMPARE(window->Entries()->topLevelItemCount(), 3);
    QTest::mouseClick(window->OpenButton(), Qt::LeftButton);
    QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl(Plain)});
}

// The summary is drawn in a muted colour at the right edge of what the list shows, over the end
// of a row wider than the list, and stays there as the list scrolls sideways.
void TestRecordRows::the_summary_shows_at_the_lists_right_edge()
{
    LinkSnapshot next;
    next.links = {{u"https://pan.baidu.com/s/1long"_qs, QString(90, u'长'), true, QString()}};
    m_browser->Complete(next);
    const int longRow = 6;
    Titles()->clearSelection();
    Titles()->setCurrentRow(-1);
    QVERIFY(Titles()->visualItemRect(Titles()->item(longRow)).width() > Titles()->viewport()->width());

    // The darkest pixel at the right end of what shows of a row, as a grey level.
    const auto rightEnd = [this](int row) {
        QRect rect = Titles()->visualItemRect(Titles()->item(row));
        rect.setLeft(Titles()->viewport()->width() - 40);
        rect.setRight(Titles()->viewport()->width() - 1);
        return DarkestPixel(rect);
    };
    QVERIFY2(rightEnd(longRow) < 60, "the long row's text reaches the right edge");
    QCOMPARE(rightEnd(4), 255);

    GiveDetails(Titles()->item(longRow), ThreeFiles());
    GiveDetails(Titles()->item(4), ThreeFiles());
    for (int row : {longRow, 4}) {
        QTRY_VERIFY2(rightEnd(row) > 60 && rightEnd(row) < 200,
                     qPrintable(u"row %1: %2"_qs.arg(row).arg(rightEnd(row))));
    }

    // Scrolled sideways, the summary is still at the edge, and nothing of it is left behind.
    QScrollBar *sideways = Titles()->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    sideways->setValue(sideways->maximum() / 2);
    QApplication::processEvents();
    QVERIFY(rightEnd(longRow) > 60 && rightEnd(longRow) < 200);
}

// On a display, scrolling sideways moves what was drawn by copying it: the summary, which stays
// at the edge, must not leave a copy of itself behind. (Offscreen, everything is drawn anew.)
void TestRecordRows::a_sideways_scroll_leaves_no_copy_of_the_summary()
{
    if (QGuiApplication::platformName() == u"offscreen")
        QSKIP("only a display copies what was drawn when a list scrolls");
    QListWidget list;
    list.resize(400, 200);
    list.setItemDelegate(new RecordDelegate(&list));
    for (int i = 0; i < 5; ++i) {
        auto *item = new QListWidgetItem(QString(60, u'长'), &list);
        GiveDetails(item, ThreeFiles());
    }
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *sideways = list.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 200);
    QTest::qWait(200);
    sideways->setValue(sideways->maximum() / 2);
    QTest::qWait(200);

    QWidget *viewport = list.viewport();
    const QPoint at = viewport->mapTo(&list, QPoint(0, 0));
    const QImage onScreen =
        list.screen()->grabWindow(list.winId(), at.x(), at.y(), viewport->width(), viewport->height()).toImage();
    const QImage drawnAfresh = viewport->grab().toImage();
    QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32), drawnAfresh.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestRecordRows)
#include "tst_record_rows.moc"
