/*
 * Exercises the result list's filter bar on a TForm1 driven by a FakeBrowser, whose completed page
 * fills the list with the eight records of ResultPage. init runs one search and completes it
 * before each test, so every test starts with eight rows, the bar hidden and the clipboard holding
 * the marker "before"; cleanup closes any popup left open and deletes the form. Tests open the bar
 * by OpenBar or another way, type words with Type and toggle the kind and open-only buttons by
 * object name. They then read which rows are still visible through ShownRows, along with the bar's
 * count label, the status total and where the focus went. Records are named by their row index in
 * ResultPage, so every expected Rows list depends on its order.
 */
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "RecordMenu.h"
#include "ShareDetails.h"
#include "ShareStatus.h"
#include "UrlCatcher.h"
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using Rows = QList<int>;

namespace {

// Suffix added to the titles of records 0, 1 and 6, the three the list below marks 可打开, and to two
// of the records that arrive later; a word found only in it, such as 免费, matches every record that
// carries it.
const QString LiveEnd = u"_免费高速下载|百度网盘-分享无限制"_qs;

// Builds a share address by appending id to a fixed prefix, so Share("song") is the address of
// record 1; tests compare opened and copied addresses against the same call.
QString Share(const char *id)
{
    return u"https://pan.baidu.com/s/1"_qs + QLatin1String(id);
}

// The result text falls back to the title when none is given, so only records 2 and 4 carry text
// beyond their title.
DocumentLink Result(const char *id, const QString &title, const QString &resultText = QString())
{
    return {Share(id), title, true, resultText.isEmpty() ? title : resultText};
}

// One share of each kind and status:
//   0 video, 可打开          1 audio, 可打开         2 document, 有提取码    3 no kind, 需提取码
//   4 archive, 已失效        5 archive, 未知 (full-width title)  6 application, 可打开
//   7 picture, 未知
LinkSnapshot ResultPage()
{
    LinkSnapshot page;
    // A record's row in the list follows this order, and every Rows value below names records by
    // that index.
    page.links = {
        Result("avatar", u"阿凡达.mkv"_qs + LiveEnd),
        Result("song", u"周杰伦 晴天.MP3"_qs + LiveEnd),
        Result("maths", u"高等数学.pdf"_qs, u"高等数学.pdf 链接已分享 提取码：x1Y2"_qs),
        Result("asks", u"百度网盘 请输入提取码"_qs),
        Result("dead", u"资料合集.rar"_qs, u"资料合集.rar 百度网盘-链接不存在"_qs),
        Result("python", u"Ｐｙｔｈｏｎ 教程.zip"_qs),
        Result("tools", u"绿色软件.exe"_qs + LiveEnd),
        Result("photos", u"风景图片 photos.jpg"_qs),
    };
    return page;
}

// Builds details holding one entry of the given name and kind; set on a record's Details role it
// stands for a visit that read the share, after which the entry's kind and name take part in the
// filter.
ShareDetails DetailsOf(const QString &name, FileKind kind)
{
    ShareDetails details;
    ShareEntry entry;
    entry.name = name;
    entry.kind = kind;
    details.entries = {entry};
    details.entryCount = 1;
    return details;
}

} // namespace

// The filter bar over the result list: how it opens and closes, what it lets through as the user
// types and presses, with records that arrive and change meanwhile, and what the keys and the
// record menu then act on.
class TestFilterBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opens_from_every_way_data();
    void opens_from_every_way();
    void every_caption_is_whole_and_no_wider();
    void every_row_stays_within_reach();
    void words_filter_as_typed_data();
    void words_filter_as_typed();
    void kinds_and_open_only_data();
    void kinds_and_open_only();
    void combines_with_hiding_dead_records();
    void records_arriving_and_changing_while_filtered();
    void a_new_search_keeps_the_bar_and_its_words();
    void escape_and_close_clear_the_filter_data();
    void escape_and_close_clear_the_filter();
    void down_and_enter_go_to_the_first_shown_record_data();
    void down_and_enter_go_to_the_first_shown_record();
    void tab_walks_the_bar();
    void open_and_copy_act_on_shown_records_data();
    void open_and_copy_act_on_shown_records();
    void copy_all_takes_the_shown_records();

private:
    // Each accessor looks its control up by object name on every call, so it returns whatever
    // widget the form holds under that name at that moment.
    QListWidget *Titles() const { return Control<QListWidget>(*m_form, "ListBox_Title"); }
    QWidget *Bar() const { return Control<QWidget>(*m_form, "FilterBar"); }
    QLineEdit *Field() const { return Control<QLineEdit>(*m_form, "FilterText"); }
    QPushButton *Button(const QString &name) const
    {
        return Control<QPushButton>(*m_form, name.toLatin1().constData());
    }
    // The label reads "显示 shown / 共 total", e.g. "显示 1 / 共 8" when one of eight records is left.
    QString Count() const { return Control<QLabel>(*m_form, "FilterCount")->text(); }
    // The record menu is a child of the list; its actions are triggered directly or through the
    // popup it shows on the Menu key.
    RecordMenu *Menu() const { return Titles()->findChild<RecordMenu *>(); }
    Rows ShownRows() const;
    void OpenBar();
    void Type(const QString &text);
    void Select(int row);
    QString CopiedBy(const std::function<void()> &copy);

    // m_desktop->opened lists the URLs the form opened and stays empty when nothing was opened;
    // m_browser->navigations lists the addresses it loaded.
    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
    UrlCatcher *m_desktop = nullptr;
};

void TestFilterBar::init()
{
    m_desktop = new UrlCatcher;
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    // The window must be active for key clicks and shortcuts such as Ctrl+F to reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // One search completed with ResultPage fills the list with the eight records every test starts
    // from.
    PressSearch(*m_form);
    m_browser->Complete(ResultPage());
    QCOMPARE(Titles()->count(), 8);
    QVERIFY(Bar()->isHidden());
    // A marker: acted() and copyAll read a clipboard still holding "before" as nothing copied.
    QApplication::clipboard()->setText(u"before"_qs, QClipboard::Clipboard);
}

void TestFilterBar::cleanup()
{
    // A record menu that a failed test left open is still the active popup; it is closed before
    // the form it belongs to is deleted.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    delete m_form;
    delete m_desktop;
}

// Hidden rows are how the filter, and the hiding of dead records, leave a record out, so the
// visible rows in ascending order are what the tests compare; an empty list means every row is
// hidden.
Rows TestFilterBar::ShownRows() const
{
    Rows shown;
    for (int row = 0; row < Titles()->count(); ++row) {
        if (!Titles()->isRowHidden(row))
            shown.append(row);
    }
    return shown;
}

void TestFilterBar::OpenBar()
{
    // Ctrl+F goes to the list whether or not it has the focus; afterwards the bar must be shown
    // with its field focused.
    QTest::keyClick(Titles(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), Field());
}

void TestFilterBar::Type(const QString &text)
{
    Field()->setFocus();
    // TypeText sends the characters one at a time, so the filter sees each step of the typing; the
    // compare afterwards holds only if the field started empty, which is why
    // records_arriving_and_changing_while_filtered clears it before typing again.
    TypeText(Field(), text);
    QCOMPARE(Field()->text(), text);
}

void TestFilterBar::Select(int row)
{
    Titles()->setFocus();
    // Making the row current also selects it; the check ensures exactly that one row is selected
    // before an action runs on it.
    Titles()->setCurrentRow(row);
    QCOMPARE(Titles()->selectedItems(), QList<QListWidgetItem *>{Titles()->item(row)});
}

void TestFilterBar::opens_from_every_way_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+F in the search box") << u"ctrl+f search box"_qs;
    QTest::newRow("Ctrl+F in the list") << u"ctrl+f list"_qs;
    QTest::newRow("Ctrl+F on the other tab") << u"ctrl+f other tab"_qs;
    QTest::newRow("/ in the list") << u"slash"_qs;
    QTest::newRow("筛选… in the record menu") << u"menu"_qs;
}

void TestFilterBar::opens_from_every_way()
{
    QFETCH(QString, way);
    // Window size and list geometry are taken before opening, so the checks below can show the bar
    // lies over the list instead of shrinking it or the window.
    const QSize windowSize = m_form->size();
    const QRect listGeometry = Titles()->geometry();
    auto *tabs = Control<QTabWidget>(*m_form, "PageControl1");

    if (way == u"ctrl+f search box") {
        QWidget *box = Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    } else if (way == u"ctrl+f list") {
        Titles()->setFocus();
        QTest::keyClick(Titles(), Qt::Key_F, Qt::ControlModifier);
    } else if (way == u"ctrl+f other tab") {
        // Button3 is on tab 1; Ctrl+F there must bring back tab 0, as checked below.
        tabs->setCurrentIndex(1);
        QWidget *about = Control<QWidget>(*m_form, "Button3");
        about->setFocus();
        QTest::keyClick(about, Qt::Key_F, Qt::ControlModifier);
    } else if (way == u"slash") {
        Select(0);
        QTest::keyClick(Titles(), Qt::Key_Slash, Qt::NoModifier);
    } else {
        // The menu opens on the current record; Down moves through its actions until the filter
        // action is active, at most ten times, and Return triggers it.
        Select(0);
        QTest::keyClick(Titles(), Qt::Key_Menu);
        QTRY_VERIFY(Menu()->Menu()->isVisible());
        QCOMPARE(Menu()->FilterAction()->text(), u"筛选…"_qs);
        for (int i = 0; i < 10 && Menu()->Menu()->activeAction() != Menu()->FilterAction(); ++i)
            QTest::keyClick(Menu()->Menu(), Qt::Key_Down);
        QTest::keyClick(Menu()->Menu(), Qt::Key_Return);
        QTRY_VERIFY(!Menu()->Menu()->isVisible());
    }

    // QTRY waits because the menu's closing and the move of focus run through queued events.
    QTRY_COMPARE(QApplication::focusWidget(), Field());
    QVERIFY(Bar()->isVisible());
    QCOMPARE(tabs->currentIndex(), 0);
    // The key that opened the bar is not typed into it.
    QCOMPARE(Field()->text(), QString());
    QCOMPARE(Count(), u"显示 8 / 共 8"_qs);
    // Over the list's last rows, inside its frame; nothing else moves.
    QCOMPARE(m_form->size(), windowSize);
    QCOMPARE(Titles()->geometry(), listGeometry);
    QCOMPARE(Bar()->parentWidget(), Titles()->parentWidget());
    const int frame = Titles()->frameWidth();
    // The list's inner rectangle, its frame cut off each side: with a frame of 1, the bar's left
    // is the list's left plus 1 and its width the list's width minus 2.
    const QRect inside = listGeometry.adjusted(frame, frame, -frame, -frame);
    QCOMPARE(Bar()->geometry().bottom(), inside.bottom());
    QCOMPARE(Bar()->geometry().left(), inside.left());
    QCOMPARE(Bar()->geometry().width(), inside.width()); // no scroll bar with 8 records
    QVERIFY2(Bar()->height() <= 2 * 25, qPrintable(QString::number(Bar()->height())));
    // Every control of the bar is inside it, none cut off.
    for (QWidget *control : Bar()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible())
            QVERIFY2(Bar()->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
}

// The bar's buttons are as wide as their captions need, not as wide as the style makes a button
// (which would leave the field no room), and the count has room for its widest text.
void TestFilterBar::every_caption_is_whole_and_no_wider()
{
    OpenBar();
    const auto buttons = Bar()->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    // The seven toggles named in escape_and_close_clear_the_filter plus FilterClose.
    QCOMPARE(buttons.size(), 8);
    for (const QPushButton *button : buttons) {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        // A width passes from the caption's advance up to 24 pixels more; a caption 40 pixels wide
        // allows 40 to 64.
        QVERIFY2(button->width() >= text && button->width() <= text + 24,
                 qPrintable(u"%1: %2 for a caption of %3"_qs.arg(button->objectName())
                                .arg(button->width()).arg(text)));
    }
    const auto *count = Bar()->findChild<QLabel *>(u"FilterCount"_qs);
    QVERIFY(count);
    // Room for four-digit counts, the widest text the test asks the label to hold.
    QVERIFY(count->width() >= count->fontMetrics().horizontalAdvance(u"显示 8888 / 共 8888"_qs));
}

// The bar covers the list's last rows, but not for good: every record still scrolls into view
// above it, and the scroll bar stays whole.
void TestFilterBar::every_row_stays_within_reach()
{
    LinkSnapshot more;
    // Thirty records with addresses Share("more") followed by 0 to 29 bring the list to 38 rows,
    // enough to need a scroll bar.
    for (int i = 0; i < 30; ++i)
        more.links.append({Share("more") + QString::number(i), u"更多资料 %1"_qs.arg(i), true});
    m_browser->Complete(more);
    QCOMPARE(Titles()->count(), 38);
    OpenBar();

    // The bar stays inside the list's rectangle while the list can scroll.
    QVERIFY(Titles()->geometry().contains(Bar()->geometry()));
    QListWidgetItem *last = Titles()->item(37);
    // Scrolled to the last row, index 37, its bottom in the parent's coordinates must lie above
    // the bar's top, so the viewport is shortened by the bar while the bar is shown.
    Titles()->scrollToItem(last);
    const QRect row = Titles()->visualItemRect(last);
    const QPoint rowBottom = Titles()->viewport()->mapTo(Titles()->parentWidget(), row.bottomLeft());
    QVERIFY2(rowBottom.y() < Bar()->geometry().top(),
             qPrintable(u"row ends at %1, bar starts at %2"_qs.arg(rowBottom.y()).arg(Bar()->geometry().top())));
    QScrollBar *scroll = Titles()->verticalScrollBar();
    QVERIFY(scroll->isVisible());
    // Scrolled to the end, and the scroll bar's rectangle, mapped to the same parent coordinates,
    // does not touch the bar.
    QCOMPARE(scroll->value(), scroll->maximum());
    const QRect scrollArea(scroll->mapTo(Titles()->parentWidget(), QPoint(0, 0)), scroll->size());
    QVERIFY(!scrollArea.intersects(Bar()->geometry()));

    // Closed, the bar gives the rows back.
    QTest::keyClick(Field(), Qt::Key_Escape);
    QVERIFY(Bar()->isHidden());
    const QPoint viewportBottom =
        Titles()->viewport()->mapTo(Titles()->parentWidget(), Titles()->viewport()->rect().bottomLeft());
    // With the bar hidden, the viewport again reaches down to the list's inner bottom edge.
    QCOMPARE(viewportBottom.y(), Titles()->geometry().bottom() - Titles()->frameWidth());
}

// Matching ignores letter case and full or half width: "mp3" finds "MP3", "ｐｄｆ" finds ".pdf",
// "PYTHON" finds "Ｐｙｔｈｏｎ". Words split by spaces must all be present, so "免费 exe" leaves only
// record 6 though 0 and 1 hold 免费. Only the title is searched: record 4's result text holds 百度网盘,
// yet it is not among 0, 1, 3 and 6.
void TestFilterBar::words_filter_as_typed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Rows>("shown");

    QTest::newRow("nothing typed") << QString() << Rows{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("a Chinese word") << u"阿凡达"_qs << Rows{0};
    QTest::newRow("capitals for small letters") << u"mp3"_qs << Rows{1};
    QTest::newRow("full-width for half-width") << u"ｐｄｆ"_qs << Rows{2};
    QTest::newRow("half-width for full-width") << u"PYTHON"_qs << Rows{5};
    QTest::newRow("a word several records hold") << u"百度网盘"_qs << Rows{0, 1, 3, 6};
    QTest::newRow("every word must be there") << u"免费 exe"_qs << Rows{6};
    QTest::newRow("nothing holds it") << u"星球大战"_qs << Rows{};
}

void TestFilterBar::words_filter_as_typed()
{
    QFETCH(QString, typed);
    QFETCH(Rows, shown);

    OpenBar();
    Type(typed);
    QCOMPARE(ShownRows(), shown);
    // With 阿凡达 typed the label reads "显示 1 / 共 8"; with nothing typed, "显示 8 / 共 8".
    QCOMPARE(Count(), u"显示 %1 / 共 8"_qs.arg(shown.size()));
    // The total in the status bar counts every record, as before.
    QCOMPARE(StatusText(*m_form, 1), u"共[8个资源]"_qs);
}

// Kind toggles widen each other, video or audio giving 0 and 1, while 只看可打开 narrows whatever the
// kinds let through. Record 3 has no kind, so no kind toggle shows it. 只看可打开 lets through the 可打开
// and 有提取码 records 0, 1, 2 and 6, and leaves out 需提取码, 已失效 and 未知. That is why archive with it
// shows nothing: 4 is gone and 5 unknown. A second press turns a toggle off again.
void TestFilterBar::kinds_and_open_only_data()
{
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<Rows>("shown");

    QTest::newRow("视频") << QStringList{u"FilterVideo"_qs} << Rows{0};
    QTest::newRow("音频") << QStringList{u"FilterAudio"_qs} << Rows{1};
    QTest::newRow("图片") << QStringList{u"FilterPicture"_qs} << Rows{7};
    QTest::newRow("文档") << QStringList{u"FilterDocument"_qs} << Rows{2};
    QTest::newRow("压缩包") << QStringList{u"FilterArchive"_qs} << Rows{4, 5};
    QTest::newRow("软件") << QStringList{u"FilterApplication"_qs} << Rows{6};
    QTest::newRow("视频 or 音频") << QStringList{u"FilterVideo"_qs, u"FilterAudio"_qs} << Rows{0, 1};
    QTest::newRow("只看可打开") << QStringList{u"FilterOpenOnly"_qs} << Rows{0, 1, 2, 6};
    QTest::newRow("文档 and 只看可打开") << QStringList{u"FilterDocument"_qs, u"FilterOpenOnly"_qs}
                                    << Rows{2};
    QTest::newRow("压缩包 and 只看可打开") << QStringList{u"FilterArchive"_qs, u"FilterOpenOnly"_qs}
                                     << Rows{};
    QTest::newRow("pressed twice is not pressed") << QStringList{u"FilterVideo"_qs, u"FilterVideo"_qs}
                                                  << Rows{0, 1, 2, 3, 4, 5, 6, 7};
}

void TestFilterBar::kinds_and_open_only()
{
    QFETCH(QStringList, pressed);
    QFETCH(Rows, shown);

    OpenBar();
    for (const QString &name : pressed) {
        // With the keyboard, as a user tabbing through the bar would.
        Button(name)->setFocus();
        // Space on the focused button toggles it as a click would.
        QTest::keyClick(Button(name), Qt::Key_Space);
    }
    QCOMPARE(ShownRows(), shown);
    QCOMPARE(Count(), u"显示 %1 / 共 8"_qs.arg(shown.size()));
}

void TestFilterBar::combines_with_hiding_dead_records()
{
    OpenBar();
    // Hiding dead records takes record 4 out of view, while the label's total still counts all
    // eight.
    Menu()->HideGoneAction()->trigger();
    QCOMPARE(ShownRows(), (Rows{0, 1, 2, 3, 5, 6, 7}));
    QCOMPARE(Count(), u"显示 7 / 共 8"_qs);

    // The filter hides what it leaves out; the dead record stays hidden though it matches.
    QTest::keyClick(Button(u"FilterArchive"_qs), Qt::Key_Space);
    // Archive alone would show 4 and 5; with dead records hidden only 5 remains.
    QCOMPARE(ShownRows(), Rows{5});
    // Dead records shown again: the matching one comes back, the others stay filtered out.
    Menu()->HideGoneAction()->trigger();
    QCOMPARE(ShownRows(), (Rows{4, 5}));
    Menu()->HideGoneAction()->trigger();
    QCOMPARE(ShownRows(), Rows{5});

    // Closing the bar ends the filter, not the hiding of dead records.
    QTest::mouseClick(Button(u"FilterClose"_qs), Qt::LeftButton);
    QCOMPARE(ShownRows(), (Rows{0, 1, 2, 3, 5, 6, 7}));
    // The hiding stays checked after the bar closes, so record 4 stays out until it is turned off.
    QVERIFY(Menu()->HideGoneAction()->isChecked());
    Menu()->HideGoneAction()->trigger();
    QCOMPARE(ShownRows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(StatusText(*m_form, 1), u"共[8个资源]"_qs);
}

// While the search and the checks run, records arrive and their status and details change: the
// filter keeps applying.
void TestFilterBar::records_arriving_and_changing_while_filtered()
{
    OpenBar();
    // Open only plus the word 新 leaves none of the first eight.
    QTest::keyClick(Button(u"FilterOpenOnly"_qs), Qt::Key_Space);
    Type(u"新"_qs);
    QCOMPARE(ShownRows(), Rows{});

    LinkSnapshot next;
    // The three new records become rows 8, 9 and 10: row 8 is open and holds 新, row 9 holds 新 but
    // asks for a code, and row 10 is open but lacks 新, so only 8 shows.
    next.links = {Result("new1", u"新资料.txt"_qs + LiveEnd), Result("new2", u"新资料 百度网盘 请输入提取码"_qs),
                  Result("new3", u"别的.txt"_qs + LiveEnd)};
    m_browser->Complete(next);
    QCOMPARE(Titles()->count(), 11);
    QCOMPARE(ShownRows(), Rows{8});
    QCOMPARE(Count(), u"显示 1 / 共 11"_qs);
    QCOMPARE(StatusText(*m_form, 1), u"共[11个资源]"_qs);

    // A check finds the code of the second and the first gone.
    Titles()->item(9)->setData(RecordRoles::Code, u"Ab12"_qs);
    Titles()->item(9)->setData(RecordRoles::Status, int(ShareStatus::HasCode));
    QCOMPARE(ShownRows(), (Rows{8, 9}));
    Titles()->item(8)->setData(RecordRoles::Status, int(ShareStatus::Gone));
    QCOMPARE(ShownRows(), Rows{9});
    QCOMPARE(Count(), u"显示 1 / 共 11"_qs);

    // A visit reads what a share holds: its entries' kinds and names count from then on.
    Field()->clear();
    // With the word cleared and open only off, video alone shows only row 0.
    QTest::keyClick(Button(u"FilterOpenOnly"_qs), Qt::Key_Space);
    QTest::keyClick(Button(u"FilterVideo"_qs), Qt::Key_Space);
    QCOMPARE(ShownRows(), Rows{0});
    QListWidgetItem *asks = Titles()->item(3);
    // Row 3 had no kind; details holding a video entry give it one, so it shows beside row 0.
    asks->setData(RecordRoles::Details, QVariant::fromValue(DetailsOf(u"星际穿越.MP4"_qs, FileKind::Video)));
    QCOMPARE(ShownRows(), (Rows{0, 3}));
    // Entry names are searched too: 星际 is in no title, only in row 3's entry.
    Type(u"星际"_qs);
    QCOMPARE(ShownRows(), Rows{3});
    // New details replace the old: the entry is now a document, so the video toggle drops row 3
    // though 星际 still matches.
    asks->setData(RecordRoles::Details, QVariant::fromValue(DetailsOf(u"星际穿越.pdf"_qs, FileKind::Document)));
    QCOMPARE(ShownRows(), Rows{});
    QCOMPARE(Count(), u"显示 0 / 共 11"_qs);
}

void TestFilterBar::a_new_search_keeps_the_bar_and_its_words()
{
    OpenBar();
    Type(u"阿凡达"_qs);
    QTest::keyClick(Button(u"FilterVideo"_qs), Qt::Key_Space);
    QCOMPARE(ShownRows(), Rows{0});

    // A new search empties the list but leaves the bar open with its word and toggle; the label
    // reads 0 of 0 until results come.
    PressSearch(*m_form);
    QCOMPARE(Titles()->count(), 0);
    QVERIFY(Bar()->isVisible());
    QCOMPARE(Field()->text(), u"阿凡达"_qs);
    QVERIFY(Button(u"FilterVideo"_qs)->isChecked());
    QCOMPARE(Count(), u"显示 0 / 共 0"_qs);

    // The same page completed again is filtered at once by what the bar kept.
    m_browser->Complete(ResultPage());
    QCOMPARE(ShownRows(), Rows{0});
    QCOMPARE(Count(), u"显示 1 / 共 8"_qs);
}

void TestFilterBar::escape_and_close_clear_the_filter_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Esc in the text field") << u"escape field"_qs;
    QTest::newRow("Esc on a toggle") << u"escape toggle"_qs;
    QTest::newRow("a click on the close button") << u"click close"_qs;
    QTest::newRow("Enter on the close button") << u"enter close"_qs;
}

void TestFilterBar::escape_and_close_clear_the_filter()
{
    QFETCH(QString, way);
    OpenBar();
    Type(u"阿凡达"_qs);
    QTest::keyClick(Button(u"FilterVideo"_qs), Qt::Key_Space);
    QTest::keyClick(Button(u"FilterOpenOnly"_qs), Qt::Key_Space);
    QCOMPARE(ShownRows(), Rows{0});
    // While anything is filtered, the copy-all action's caption speaks of the shown links.
    QCOMPARE(Menu()->CopyAllAction()->text(), u"复制显示的链接"_qs);

    // Each of the four ways must end the filter in the same way.
    if (way == u"escape field") {
        QTest::keyClick(Field(), Qt::Key_Escape);
    } else if (way == u"escape toggle") {
        Button(u"FilterAudio"_qs)->setFocus();
        QTest::keyClick(Button(u"FilterAudio"_qs), Qt::Key_Escape);
    } else if (way == u"click close") {
        QTest::mouseClick(Button(u"FilterClose"_qs), Qt::LeftButton);
    } else {
        Button(u"FilterClose"_qs)->setFocus();
        QTest::keyClick(Button(u"FilterClose"_qs), Qt::Key_Return);
    }

    QVERIFY(Bar()->isHidden());
    QCOMPARE(ShownRows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(Menu()->CopyAllAction()->text(), u"复制全部链接"_qs);
    // Focus returns to the list for the three keyboard ways; the mouse click is left out of that
    // check.
    if (way != u"click close")
        QCOMPARE(QApplication::focusWidget(), Titles());
    // Opened again, it starts empty.
    OpenBar();
    QCOMPARE(Field()->text(), QString());
    // Closing cleared all seven toggles, so the reopened bar shows every record.
    for (const char *name : {"FilterVideo", "FilterAudio", "FilterPicture", "FilterDocument",
                             "FilterArchive", "FilterApplication", "FilterOpenOnly"})
        QVERIFY2(!Button(QLatin1String(name))->isChecked(), name);
    QCOMPARE(ShownRows(), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
}

void TestFilterBar::down_and_enter_go_to_the_first_shown_record_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestFilterBar::down_and_enter_go_to_the_first_shown_record()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The search box has had the focus, so Enter elsewhere would search.
    Control<QComboBox>(*m_form, "ComboBox_Search")->lineEdit()->setFocus();
    // Enabled so that a search could really start; the navigations copy shows that none did.
    Control<QPushButton>(*m_form, "Button_Search1")->setEnabled(true);
    const QStringList navigations = m_browser->navigations;

    OpenBar();
    // Archive leaves rows 4 and 5, so the first shown record is row 4, not row 0.
    QTest::keyClick(Button(u"FilterArchive"_qs), Qt::Key_Space);
    QCOMPARE(ShownRows(), (Rows{4, 5}));
    Field()->setFocus();
    // Keypad Enter carries KeypadModifier, as the real key does.
    QTest::keyClick(Field(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(QApplication::focusWidget(), Titles());
    QCOMPARE(Titles()->currentRow(), 4);
    // Focus moves to the list with row 4 current and the only one selected.
    QCOMPARE(Titles()->selectedItems(), QList<QListWidgetItem *>{Titles()->item(4)});
    // Neither a search nor an open.
    QCOMPARE(m_browser->navigations, navigations);
    QVERIFY(m_desktop->opened.isEmpty());
    // Down in the list goes on to the next record shown.
    QTest::keyClick(Titles(), Qt::Key_Down);
    // Down skips hidden rows: from row 4 the next shown is 5.
    QCOMPARE(Titles()->currentRow(), 5);
}

void TestFilterBar::tab_walks_the_bar()
{
    OpenBar();
    // From the field, Tab runs through the seven toggles in order, then the close button, then
    // leaves the bar for Button4.
    const QStringList expected{u"FilterVideo"_qs,    u"FilterAudio"_qs,       u"FilterPicture"_qs,
                               u"FilterDocument"_qs, u"FilterArchive"_qs,     u"FilterApplication"_qs,
                               u"FilterOpenOnly"_qs, u"FilterClose"_qs,       u"Button4"_qs};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // Each Tab goes to whichever widget has the focus, so a widget that keeps the Tab key
        // would break the walk.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);
    // Into the bar from the list, and back.
    Titles()->setFocus();
    // Tab from the list enters the bar at its field, and Shift+Tab from the field goes straight
    // back to the list.
    QTest::keyClick(Titles(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Field());
    QTest::keyClick(Field(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Titles());
}

void TestFilterBar::open_and_copy_act_on_shown_records_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Enter") << u"enter"_qs;
    QTest::newRow("double-click") << u"double-click"_qs;
    QTest::newRow("Ctrl+C") << u"ctrl+c"_qs;
    QTest::newRow("打开 in the record menu") << u"menu open"_qs;
    QTest::newRow("复制链接 in the record menu") << u"menu copy"_qs;
}

// The record selected before the filter hid it is acted on no more; a record shown is.
void TestFilterBar::open_and_copy_act_on_shown_records()
{
    QFETCH(QString, action);
    // Performs the way named by the data row on the list as it stands.
    const auto act = [&] {
        if (action == u"enter") {
            QTest::keyClick(Titles(), Qt::Key_Return);
        } else if (action == u"double-click") {
            // Where the first row is drawn, which is now the first record shown.
            const QPoint top = Titles()->visualItemRect(Titles()->item(ShownRows().first())).center();
            // A single click first, so the double-click lands on a row that the click has just
            // selected.
            QTest::mouseClick(Titles()->viewport(), Qt::LeftButton, {}, top);
            QTest::mouseDClick(Titles()->viewport(), Qt::LeftButton, {}, top);
        } else if (action == u"ctrl+c") {
            QTest::keyClick(Titles(), Qt::Key_C, Qt::ControlModifier);
        } else {
            QAction *chosen = action == u"menu open" ? Menu()->OpenAction() : Menu()->CopyAction();
            QTest::keyClick(Titles(), Qt::Key_Menu);
            QTRY_VERIFY(Menu()->Menu()->isVisible());
            // With nothing selected the action may be disabled; it is then not triggered, and the
            // menu is closed either way.
            if (chosen->isEnabled())
                chosen->trigger();
            Menu()->Menu()->close();
        }
    };
    // The three opening ways are read through the desktop catcher, the two copying ways through
    // the clipboard.
    const bool opens = action == u"enter" || action == u"double-click" || action == u"menu open";
    // Returns the last opened URL or the copied text; empty means nothing was acted on, no URL
    // opened or the clipboard still holding the marker.
    const auto acted = [&]() -> QString {
        if (opens)
            return m_desktop->opened.isEmpty() ? QString() : m_desktop->opened.last().toString();
        const QString copied = QApplication::clipboard()->text(QClipboard::Clipboard);
        return copied == u"before" ? QString() : copied;
    };

    // Record 0 is selected, then the word 晴天 hides it and leaves only record 1 shown; the hidden
    // record's selection is dropped.
    Select(0);
    OpenBar();
    Type(u"晴天"_qs);
    QCOMPARE(ShownRows(), Rows{1});
    QVERIFY(Titles()->selectedItems().isEmpty());
    Titles()->setFocus();
    act();
    if (action == u"double-click")
        QCOMPARE(acted(), Share("song")); // the click selects the record shown under it
    else
        QCOMPARE(acted(), QString());
    // In no way was the hidden avatar record opened or copied.
    QVERIFY(!acted().contains(u"avatar"));

    // A record shown and selected is acted on.
    Select(1);
    act();
    // Opening and copying give the same bare address: a single copy puts only the address on the
    // clipboard.
    QCOMPARE(acted(), Share("song"));
}

void TestFilterBar::copy_all_takes_the_shown_records()
{
    // The menu's caption for the copy, and what it copies.
    const auto copyAll = [this] {
        // Reset before each copy so a copy that puts nothing leaves the marker to show it.
        QApplication::clipboard()->setText(u"before"_qs, QClipboard::Clipboard);
        Menu()->CopyAllAction()->trigger();
        return Menu()->CopyAllAction()->text() + u'|'
               + QApplication::clipboard()->text(QClipboard::Clipboard);
    };
    // Each line of a copy is the record's title, a space and its address.
    const QString avatar = u"阿凡达.mkv"_qs + LiveEnd + u' ' + Share("avatar");
    const QString song = u"周杰伦 晴天.MP3"_qs + LiveEnd + u' ' + Share("song");
    // Record 2's line uses its title alone and adds its code to the address as a pwd query, the
    // code taken from its result text.
    const QString maths = u"高等数学.pdf "_qs + Share("maths") + u"?pwd=x1Y2"_qs;
    const QString asks = u"百度网盘 请输入提取码 "_qs + Share("asks");
    const QString python = u"Ｐｙｔｈｏｎ 教程.zip "_qs + Share("python");
    const QString tools = u"绿色软件.exe"_qs + LiveEnd + u' ' + Share("tools");
    const QString photos = u"风景图片 photos.jpg "_qs + Share("photos");
    // Lines are joined by newlines in list order; dead record 4 is never among them, filtered or
    // not.
    const QString everyLiveOne =
        QStringList{avatar, song, maths, asks, python, tools, photos}.join(u'\n');

    QCOMPARE(copyAll(), u"复制全部链接|"_qs + everyLiveOne);
    // An empty bar filters nothing: the menu still copies every live record.
    OpenBar();
    QCOMPARE(copyAll(), u"复制全部链接|"_qs + everyLiveOne);
    // Filtered: the records shown, the dead one among them left out as before.
    QTest::keyClick(Button(u"FilterArchive"_qs), Qt::Key_Space);
    // Archive shows 4 and 5; dead 4 is left out, so only python is copied, and the caption speaks
    // of shown links.
    QCOMPARE(copyAll(), u"复制显示的链接|"_qs + python);
    QTest::keyClick(Button(u"FilterArchive"_qs), Qt::Key_Space);
    QTest::keyClick(Button(u"FilterOpenOnly"_qs), Qt::Key_Space);
    // Open only shows 0, 1, 2 and 6.
    const QString openOnes = QStringList{avatar, song, maths, tools}.join(u'\n');
    QCOMPARE(copyAll(), u"复制显示的链接|"_qs + openOnes);
    Type(u"mkv"_qs);
    // "mkv" narrows the open ones to avatar.
    QCOMPARE(copyAll(), u"复制显示的链接|"_qs + avatar);
    Field()->setFocus();
    QTest::keyClick(Field(), Qt::Key_Escape);
    // Esc clears the filter, and copy-all returns to every live record and its caption.
    QCOMPARE(copyAll(), u"复制全部链接|"_qs + everyLiveOne);
}

QTEST_MAIN(TestFilterBar)
#include "tst_filter_bar.moc"
