#include "FakeBrowser.h"
#include "FirstFrame.h"
#include "Unit1.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace {

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

// Work held back from a window's start until its first frame is out: when it runs, and that it
// runs once.
class TestFirstFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_main_window_gets_the_program_icon_after_its_first_frame();
    void runs_once_right_after_the_first_frame();
    void every_step_of_a_window_runs();
};

// (First: the program's icon is the application's, and stays once given.)
void TestFirstFrame::the_main_window_gets_the_program_icon_after_its_first_frame()
{
    QVERIFY(QGuiApplication::windowIcon().isNull());
    TForm1 form(new FakeBrowser);
    // Not read while the window is made, nor handed to the window system as it maps.
    QVERIFY(form.windowIcon().isNull());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.windowIcon().availableSizes(),
             (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    // The windows that come later have it from the start.
    QCOMPARE(QGuiApplication::windowIcon().cacheKey(), form.windowIcon().cacheKey());
}

void TestFirstFrame::runs_once_right_after_the_first_frame()
{
    PaintCounter window;
    window.resize(200, 100);
    QList<int> paintsBefore;
    FirstFrame::Then(&window, [&] { paintsBefore.append(window.paints); });

    QCoreApplication::processEvents();
    QVERIFY(paintsBefore.isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Run as the first frame went out, after the window had painted it.
    QCOMPARE(paintsBefore.size(), 1);
    QVERIFY(paintsBefore.first() >= 1);

    // Not again when the window is painted, hidden and shown again.
    window.repaint();
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(paintsBefore.size(), 1);
}

// The window's own steps and its owner's (the icon, the web browser) wait for the same frame.
void TestFirstFrame::every_step_of_a_window_runs()
{
    PaintCounter window;
    window.resize(200, 100);
    QStringList ran;
    FirstFrame::Then(&window, [&] { ran.append(u"first"_qs); });
    FirstFrame::Then(&window, [&] { ran.append(u"second"_qs); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(ran, (QStringList{u"first"_qs, u"second"_qs}));

    // A step asked for once the frame is out waits for the next first frame of its own.
    FirstFrame::Then(&window, [&] { ran.append(u"later"_qs); });
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran.last(), u"later"_qs);
}

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
