// The window on an ordinary and on a double-density screen: this test runs once as it is and
// once with QT_SCALE_FACTOR=2. The pictures are the ones drawn for the density, and no text is
// cut off or pushed into its neighbour.

#include "FakeBrowser.h"
#include "FormAccess.h"
#include "RecordDelegate.h"
#include "Unit1.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

// Qt Test calls init before every test function and cleanup after it, and does so once per data
// row for the data-driven ones. Each row therefore gets a freshly shown form, and key presses or
// setText calls in one row never reach the next.
class TestHighDensity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void runs_at_the_density_asked_for();
    void banner_is_drawn_for_the_density();
    void window_icon_is_drawn_for_the_density_data();
    void window_icon_is_drawn_for_the_density();
    void texts_fit_their_controls_data();
    void texts_fit_their_controls();
    void status_texts_fit_their_panels_data();
    void status_texts_fit_their_panels();
    void search_caption_keeps_its_words_beside_the_boxes();
    void record_marks_are_drawn_for_the_density();

private:
    // The ratio is read from the shown form, not from the environment. The asset chosen and the
    // pixel sizes compared follow the screen the window really landed on;
    // runs_at_the_density_asked_for checks that this matches the requested factor.
    qreal Ratio() const { return m_form->devicePixelRatioF(); }

    TForm1 *m_form = nullptr;
};

void TestHighDensity::init()
{
    // The form gets a FakeBrowser, which record_marks_are_drawn_for_the_density later finds with
    // findChild and feeds results through Complete.
    m_form = new TForm1(new FakeBrowser);
    m_form->show();
    // Grabs and the device pixel ratio are only meaningful once the window is exposed on a screen,
    // so every test waits for that first.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestHighDensity::cleanup()
{
    // Deleting the form also deletes the widgets parented to it, so the next init starts from
    // nothing.
    delete m_form;
    m_form = nullptr;
}

void TestHighDensity::runs_at_the_density_asked_for()
{
    // Without QT_SCALE_FACTOR the default "1" gives 1.0, and with it the run expects 2. The size
    // is in device-independent pixels, so the same 683 by 578 is expected at both densities.
    QCOMPARE(Ratio(), qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_qs).toDouble());
    QCOMPARE(m_form->size(), QSize(683, 578));
}

// What the banner label paints is the drawing made for this density, pixel for pixel where the
// drawing is opaque, and not another size scaled up or down.
void TestHighDensity::banner_is_drawn_for_the_density()
{
    // grab paints the label at the widget's ratio. At ratio 2 the pixmap holds 1366 by 194 pixels
    // while its device-independent size stays 683 by 97.
    const QPixmap shown = Control<QLabel>(*m_form, "Image1")->grab();
    QCOMPARE(shown.devicePixelRatio(), Ratio());
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(683, 97));

    // Both sides are converted to ARGB32 so that pixel() yields comparable values whatever format
    // the grab and the file arrive in.
    const QImage painted = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    // At ratio 2 the reference is the double-size resource. At ratio 1 it is the artwork file from
    // the directory the build sets in SIFTERRA_ARTWORK_DIR.
    const QImage drawn
        = QImage(Ratio() > 1 ? u":/assets/banner@2x.png"_qs
                             : QStringLiteral(SIFTERRA_ARTWORK_DIR "/banner.png"))
              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(painted.size(), drawn.size());
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = drawn.pixel(x, y);
            // Only fully opaque pixels of the drawing are checked, because the shown colour of
            // partly transparent ones depends on what lies beneath the label.
            if (qAlpha(want) != 255)
                continue;
            ++compared;
            const QRgb got = painted.pixel(x, y);
            // Each channel may be off by up to 2 to absorb conversion rounding; a wanted red of
            // 200 passes for anything from 198 to 202.
            if (qAbs(qRed(got) - qRed(want)) > 2 || qAbs(qGreen(got) - qGreen(want)) > 2
                || qAbs(qBlue(got) - qBlue(want)) > 2)
                ++differing;
        }
    }
    // This stops a mostly transparent drawing from passing with little compared. At ratio 2, 1366
    // by 194 pixels means more than 132502 of them must be opaque.
    QVERIFY(compared > drawn.width() * drawn.height() / 2);
    QVERIFY2(differing == 0, qPrintable(u"%1 of %2 pixels differ"_qs.arg(differing).arg(compared)));
}

void TestHighDensity::window_icon_is_drawn_for_the_density_data()
{
    QTest::addColumn<int>("size");
    // Sizes whose double is drawn as well
    for (const int size : { 16, 32, 64, 128 })
        QTest::addRow("%d px", size) << size;
}

void TestHighDensity::window_icon_is_drawn_for_the_density()
{
    QFETCH(int, size);
    // Size 32 at ratio 2 asks for 64 device pixels, so it is compared with icons/64.png; at ratio
    // 1 it is compared with icons/32.png.
    const int pixels = qRound(size * Ratio());
    const QPixmap shown = m_form->windowIcon().pixmap(QSize(size, size), Ratio());
    QCOMPARE(shown.devicePixelRatio(), Ratio());
    QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With the ratio set to 1, size and comparison concern plain device pixels, the same way the
    // loaded file is measured.
    image.setDevicePixelRatio(1);
    const QImage drawn = QImage(u":/assets/icons/%1.png"_qs.arg(pixels))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A missing resource would otherwise show up only as a confusing size mismatch.
    QVERIFY(!drawn.isNull());
    QCOMPARE(image.size(), QSize(pixels, pixels));
    // Exact equality is required, since scaling another size would change pixel values.
    QCOMPARE(image, drawn);
}

void TestHighDensity::texts_fit_their_controls_data()
{
    QTest::addColumn<QString>("name");
    // Row names are object names looked up through Control. The Filter ones are only visible after
    // Ctrl+F.
    for (const char *name :
         { "Label3", "Edit_SoftVer", "Button_Search1", "ComboBox_WangSu", "Button2", "Label5",
           "Label6", "Label7", "Button1", "Button3", "Button4", "Label2", "Label4",
           // the filter bar's, shown on demand
           "FilterVideo", "FilterAudio", "FilterPicture", "FilterDocument", "FilterArchive",
           "FilterApplication", "FilterOpenOnly", "FilterClose" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The room a control leaves its text, against the width the text needs in the control's font.
void TestHighDensity::texts_fit_their_controls()
{
    QFETCH(QString, name);
    const QWidget *control = Control<QWidget>(*m_form, name.toLatin1().constData());
    // Ctrl+F shows the filter bar; without it the filter controls stay hidden and the visibility
    // check fails.
    if (name.startsWith(u"Filter")) {
        QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(control->isVisible());
    }
    QString text;
    int room = 0;
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        text = ShownText(label);
        room = label->contentsRect().width();
    } else if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        text = button->text();
        // A button's room is its width less the style's margin on each side; for example, width 75
        // with margin 6 leaves 63.
        room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
    } else if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        text = edit->text();
        room = edit->contentsRect().width();
    } else if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        text = combo->currentText();
        QStyleOptionComboBox option;
        // initFrom copies the combo's rectangle, font direction and state, so subControlRect
        // measures the edit field inside this combo.
        option.initFrom(combo);
        room = combo->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                    combo)
                   .width();
    }
    // A control of any other class leaves the text empty and room at 0, so this fails instead of
    // passing with nothing measured.
    QVERIFY(!text.isEmpty());
    const int needed = control->fontMetrics().horizontalAdvance(text);
    QVERIFY2(needed <= room,
             qPrintable(u"%1 needs %2 px, has %3"_qs.arg(text).arg(needed).arg(room)));
}

void TestHighDensity::status_texts_fit_their_panels_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("text");
    // These texts are set while the program runs, including a seven-digit count, so each is
    // written into its panel before it is measured.
    QTest::newRow("searching") << u"StatusPanel0"_qs << u"正在查询..."_qs;
    QTest::newRow("done") << u"StatusPanel0"_qs << u"查询完毕..."_qs;
    QTest::newRow("chat group") << u"StatusPanel1"_qs << u"Tolvane QQ群:31415926"_qs;
    QTest::newRow("large count") << u"StatusPanel1"_qs << u"共[1234567个资源]"_qs;
    QTest::newRow("filter count") << u"FilterCount"_qs << u"显示 1000 / 共 1000"_qs;
}

void TestHighDensity::status_texts_fit_their_panels()
{
    QFETCH(QString, panel);
    QFETCH(QString, text);
    if (panel.startsWith(u"Filter"))
        QTest::keyClick(m_form, Qt::Key_F, Qt::ControlModifier);
    auto *label = Control<QLabel>(*m_form, panel.toLatin1().constData());
    QVERIFY(label->isVisible());
    label->setText(text);
    const int needed = label->fontMetrics().horizontalAdvance(text);
    QVERIFY2(needed <= label->contentsRect().width(),
             qPrintable(u"%1 needs %2 px, has %3"_qs.arg(text).arg(needed).arg(
                 label->contentsRect().width())));
}

// The caption is one text whose blanks carry its second word to the left of the speed box; the
// first word must end before the search box, the second start after the search button.
void TestHighDensity::search_caption_keeps_its_words_beside_the_boxes()
{
    const auto *caption = Control<QLabel>(*m_form, "Label1");
    const QString text = caption->text();
    const QString secondWord = u"网络速度"_qs;
    const QFontMetrics metrics = caption->fontMetrics();
    // section(u' ', 0, 0) is the text before the first blank. chopped drops as many characters as
    // the second word has, so that advance marks where the second word begins, blanks included.
    // For example, a caption at x 10 whose prefix measures 300 puts the word at 310, which must be
    // at or past the button's right edge.
    const int firstEnds = caption->x() + metrics.horizontalAdvance(text.section(u' ', 0, 0));
    const int secondStarts
        = caption->x() + metrics.horizontalAdvance(text.chopped(secondWord.size()));
    const int secondEnds = caption->x() + metrics.horizontalAdvance(text);

    QVERIFY2(firstEnds <= Control<QWidget>(*m_form, "ComboBox_Search")->x(),
             qPrintable(QString::number(firstEnds)));
    const QWidget *button = Control<QWidget>(*m_form, "Button_Search1");
    QVERIFY2(secondStarts >= button->x() + button->width(),
             qPrintable(QString::number(secondStarts)));
    QVERIFY2(secondEnds <= Control<QWidget>(*m_form, "ComboBox_WangSu")->x(),
             qPrintable(QString::number(secondEnds)));
}

// The mark at the start of a result row is the vector drawing made at the screen's density,
// pixel for pixel, not a single-density picture enlarged.
void TestHighDensity::record_marks_are_drawn_for_the_density()
{
    // The cast relies on the browser given in init being the Browser child found here.
    auto *browser = static_cast<FakeBrowser *>(m_form->findChild<Browser *>());
    QVERIFY(browser);
    PressSearch(*m_form);
    // Two links complete the search. The loop below expects row 0 to carry the HasCode mark and
    // row 1 the Gone mark.
    browser->Complete(Links({{"https://pan.baidu.com/s/1code?pwd=Ab3d", "资料"},
                             {"https://pan.baidu.com/s/1dead", "百度网盘-链接不存在"}}));
    auto *list = Control<QListWidget>(*m_form, "ListBox_Title");
    QCOMPARE(list->count(), 2);
    // Clearing the selection and current row keeps highlight colours out of the grabbed box.
    list->clearSelection();
    list->setCurrentRow(-1);

    for (const auto &[row, status] : {std::pair{0, ShareStatus::HasCode}, std::pair{1, ShareStatus::Gone}}) {
        const QRect rect = list->visualItemRect(list->item(row));
        const int size = RecordDelegate::MarkSize;
        // The box sits MarkMargin in from the row's left edge and is centred vertically; a row 24
        // high with MarkSize 16 puts it 4 down.
        const QRect box(rect.left() + RecordDelegate::MarkMargin, rect.top() + (rect.height() - size) / 2,
                        size, size);
        const QPixmap grabbed = list->viewport()->grab(box);
        QCOMPARE(grabbed.devicePixelRatio(), Ratio());
        const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_ARGB32);

        QImage drawn(shown.size(), QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(Ratio());
        // The top-left grabbed pixel serves as the background. The mark is then drawn with the
        // same function, colour and ratio, so both images cover the same device pixels.
        drawn.fill(shown.pixel(0, 0));
        QPainter painter(&drawn);
        DrawShareMark(&painter, QRectF(0, 0, size, size), status, ShareMarkColor(status));
        painter.end();

        int marked = 0;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb want = drawn.pixel(x, y);
                const QRgb got = shown.pixel(x, y);
                // marked counts pixels the mark changed from the background.
                marked += want != drawn.pixel(0, 0);
                // A channel may differ by up to 8 to allow for antialiasing differences.
                differing += qAbs(qRed(got) - qRed(want)) > 8 || qAbs(qGreen(got) - qGreen(want)) > 8
                             || qAbs(qBlue(got) - qBlue(want)) > 8;
            }
        }
        // More than 20 changed pixels per device-independent pixel squared are required, which is
        // 80 at ratio 2, so a blank mark cannot pass.
        QVERIFY(marked > 20 * Ratio() * Ratio());
        // Up to one pixel in 50 may differ; a 16 by 16 box at ratio 2 has 1024 pixels and
        // tolerates 20.
        QVERIFY2(differing <= drawn.width() * drawn.height() / 50,
                 qPrintable(u"%1 of %2 pixels differ"_qs.arg(differing).arg(drawn.width() * drawn.height())));
    }
}

QTEST_MAIN(TestHighDensity)
#include "tst_high_density.moc"
