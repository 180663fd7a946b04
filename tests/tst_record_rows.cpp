#include "FakeBrowser.h"
#include "FormAccess.h"
#include "RecordDelegate.h"
#include "RecordItem.h"
#include "RecordMenu.h"
#include "ShareStatus.h"
#include "UrlCatcher.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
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
    void hiding_dead_rows_keeps_them_counted();
    void each_status_has_a_shape_of_its_own();
    void dead_records_are_greyed();
    void visits_that_cannot_tell_keep_what_was_known();

private:
    QListWidget *Titles() const { return Control<QListWidget>(*m_form, "ListBox_Title"); }
    RecordMenu *Menu() const { return Titles()->findChild<RecordMenu *>(); }
    QAccessibleInterface *Row(int row) const;
    void Select(int row);
    // The darkest pixel of the row's text, as a grey level.
    int DarkestTextPixel(int row) const;

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
    UrlCatcher *m_desktop = nullptr;
};

void TestRecordRows::init()
{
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
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    delete m_form;
    delete m_desktop;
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
    QCOMPARE(captions, (QStringList{u"打开"_qs, u"复制链接"_qs, u"复制全部链接"_qs, u"重新检查"_qs,
                                    u"筛选…"_qs, u"隐藏已失效的资源"_qs}));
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
    // Down to 复制链接, the second entry.
    QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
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

int TestRecordRows::DarkestTextPixel(int row) const
{
    QRect rect = Titles()->visualItemRect(Titles()->item(row));
    rect.setLeft(rect.left() + RecordDelegate::MarkWidth);
    const QImage image = Titles()->viewport()->grab(rect).toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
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

QTEST_MAIN(TestRecordRows)
#include "tst_record_rows.moc"
