/*
 * These tests check that DeferredBrowser calls its factory only once: after the watched window's
 * first paint, or at once when a navigation, link read or share check needs a browser before that.
 * The Making factory counts its calls and records what it made through a QPointer, so a test can
 * see how many browsers were built and whether one still lives. Other tests check that signals
 * from the made browser reach the wrapper's listeners, that a failing factory shows one critical
 * box and leaves later searches throwing AppError, and that a window can search through the
 * wrapper.
 */
#include "AppError.h"
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "MessageBoxWatcher.h"
#include "Unit1.h"
#include "browser/DeferredBrowser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Notes the share checks it is asked for and dropped.
class CheckingBrowser : public FakeBrowser
{
public:
    // The callback runs before CheckShare returns, so the caller sees the Loaded answer straight
    // away.
    void CheckShare(const QString &address, ShareCheckCallback callback) override
    {
        checked.append(address);
        ShareVisit visit;
        visit.outcome = ShareVisit::Outcome::Loaded;
        visit.address = address;
        callback(visit);
    }
    // Counting drops lets a test tell whether a drop reached the made browser.
    void DropShareChecks() override { ++drops; }

    QStringList checked;
    int drops = 0;
};

} // namespace

// The browser that is made only once the window has been painted.
class TestDeferredBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void made_right_after_the_first_paint();
    void made_at_once_when_needed_before_the_paint_data();
    void made_at_once_when_needed_before_the_paint();
    void notifications_come_through();
    void a_browser_that_cannot_be_made_data();
    void a_browser_that_cannot_be_made();
    void the_window_searches_through_it();
    void share_checks_go_through();

private:
    // A factory that hands out one FakeBrowser and remembers it.
    DeferredBrowser::Factory Making(QPointer<FakeBrowser> *made, int *calls)
    {
        // Every call builds a new FakeBrowser, so a second creation shows up as calls == 2. The
        // QPointer becomes null if that browser is destroyed.
        return [made, calls]() -> Browser * {
            ++*calls;
            *made = new FakeBrowser;
            return *made;
        };
    }
};

void TestDeferredBrowser::made_right_after_the_first_paint()
{
    QPointer<FakeBrowser> made;
    int calls = 0;
    QWidget window;
    window.resize(200, 100);
    DeferredBrowser browser(Making(&made, &calls));
    browser.CreateAfterFirstPaint(&window);

    // Nothing is made before the window is on screen.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    QVERIFY(!browser.IsCreated());
    QVERIFY(!browser.Busy());
    QCOMPARE(browser.View(), nullptr);

    bool paintedBeforeMade = false;
    // The filter sees each paint before the window handles it. It marks a paint only while the
    // factory has not yet run, which shows that painting came first. It returns false so the paint
    // still happens.
    struct PaintWatch : QObject
    {
        bool *painted;
        const int *calls;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && *calls == 0)
                *painted = true;
            return false;
        }
    } watch;
    watch.painted = &paintedBeforeMade;
    watch.calls = &calls;
    window.installEventFilter(&watch);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Creation follows the paint through the event loop, so this polls rather than checks once.
    QTRY_VERIFY(browser.IsCreated());
    QVERIFY(paintedBeforeMade);
    QCOMPARE(calls, 1);

    // Later paints make nothing more.
    window.repaint();
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    // The made browser is a child of the wrapper and is still alive here.
    QCOMPARE(made->parent(), &browser);
}

void TestDeferredBrowser::made_at_once_when_needed_before_the_paint_data()
{
    QTest::addColumn<bool>("navigate"); // else a link read
    QTest::newRow("navigation") << true;
    QTest::newRow("link read") << false;
}

void TestDeferredBrowser::made_at_once_when_needed_before_the_paint()
{
    QFETCH(bool, navigate);
    QPointer<FakeBrowser> made;
    int calls = 0;
    QWidget window;
    DeferredBrowser browser(Making(&made, &calls));
    browser.CreateAfterFirstPaint(&window);

    if (navigate) {
        browser.Navigate(u"http://www.bing.com/search?q=a"_qs);
        // Navigation creates the browser synchronously: it exists without any turn of the event
        // loop.
        QVERIFY(made);
        QCOMPARE(made->navigations, QStringList{u"http://www.bing.com/search?q=a"_qs});
    } else {
        LinkSnapshot read;
        bool answered = false;
        browser.ReadLinks([&](const LinkSnapshot &snapshot) {
            read = snapshot;
            answered = true;
        });
        QVERIFY(made);
        QVERIFY(answered);
    }
    made->busy = true;
    // Busy is answered by the made browser.
    QVERIFY(browser.Busy());

    // The first paint then makes no second browser.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The wait gives any paint-triggered creation time to run before the count is checked.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void TestDeferredBrowser::notifications_come_through()
{
    QPointer<FakeBrowser> made;
    int calls = 0;
    DeferredBrowser browser(Making(&made, &calls));
    browser.Create();
    QVERIFY(made);

    QSignalSpy begun(&browser, &Browser::DownloadBegin);
    QSignalSpy completed(&browser, &Browser::DownloadComplete);
    connect(&browser, &Browser::NewWindow, this, [](bool *cancel) { *cancel = true; });

    made->Begin();
    QCOMPARE(begun.size(), 1);
    made->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    QCOMPARE(completed.size(), 1);
    // The owner's answer to a new-window request reaches the real browser.
    QVERIFY(made->AskForNewWindow());

    LinkSnapshot read;
    // The read returns the links from the last Complete on the made browser.
    browser.ReadLinks([&](const LinkSnapshot &snapshot) { read = snapshot; });
    QCOMPARE(read.links.size(), 1);
    QCOMPARE(read.links.first().text, u"one"_qs);
}

void TestDeferredBrowser::a_browser_that_cannot_be_made_data()
{
    QTest::addColumn<bool>("throws"); // else the factory returns nothing
    QTest::newRow("factory throws") << true;
    QTest::newRow("factory returns nothing") << false;
}

// The error is shown over the window once; a search then fails as a search that cannot start.
void TestDeferredBrowser::a_browser_that_cannot_be_made()
{
    QFETCH(bool, throws);
    int calls = 0;
    // One row throws and the other returns null. Both must be treated as a browser that cannot be
    // made.
    DeferredBrowser browser([&]() -> Browser * {
        ++calls;
        if (throws)
            throw AppError(u"The web browser module was not found"_qs);
        return nullptr;
    });
    QWidget window;
    browser.CreateAfterFirstPaint(&window);

    MessageBoxWatcher watcher;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The box appears only after the paint-time attempt fails, so this polls.
    QTRY_COMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().first().icon, QMessageBox::Critical);
    if (throws)
        QCOMPARE(watcher.boxes().first().text, u"The web browser module was not found."_qs);
    QVERIFY(!browser.IsCreated());

    // Navigate tries the factory again. When that fails too, it throws AppError whichever way the
    // factory failed.
    QVERIFY_THROWS_EXCEPTION(AppError, browser.Navigate(u"http://www.bing.com/"_qs));
    QVERIFY(!browser.Busy());
    // One call comes from the first paint and one from Navigate, so a failed attempt does not stop
    // a later retry.
    QCOMPARE(calls, 2);
}

void TestDeferredBrowser::the_window_searches_through_it()
{
    QPointer<FakeBrowser> made;
    int calls = 0;
    auto *browser = new DeferredBrowser(Making(&made, &calls));
    TForm1 form(browser);
    // The form itself is the window whose first paint triggers creation, and the next lines wait
    // for that.
    browser->CreateAfterFirstPaint(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(made);

    auto *search = Control<QComboBox>(form, "ComboBox_Search");
    QTest::keyClicks(search->lineEdit(), u"a"_qs);
    QTest::mouseClick(Control<QPushButton>(form, "Button_Search1"), Qt::LeftButton);
    // A single search press leads to exactly one navigation on the made browser.
    QCOMPARE(made->navigations.size(), 1);
    made->Complete(Links({{"http://pan.baidu.com/share/link?shareid=1", "one"}}));
    // The list item joins the link text and its address with "<|>".
    QCOMPARE(Items(Control<QListWidget>(form, "ListBox_Title")),
             QStringList{u"one<|>http://pan.baidu.com/share/link?shareid=1"_qs});
}

void TestDeferredBrowser::share_checks_go_through()
{
    QPointer<CheckingBrowser> made;
    DeferredBrowser browser([&made]() -> Browser * { return made = new CheckingBrowser; });
    // Dropping checks makes no browser.
    browser.DropShareChecks();
    QVERIFY(!browser.IsCreated());

    QList<ShareVisit> answers;
    // A share check needs a browser, so it is created on demand here.
    browser.CheckShare(u"https://pan.baidu.com/s/1abc"_qs,
                       [&answers](const ShareVisit &visit) { answers.append(visit); });
    QVERIFY(made);
    QCOMPARE(made->checked, QStringList{u"https://pan.baidu.com/s/1abc"_qs});
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers.first().outcome == ShareVisit::Outcome::Loaded);
    browser.DropShareChecks();
    // Only the drop made after creation reaches the browser; the earlier one is not counted.
    QCOMPARE(made->drops, 1);
}

QTEST_MAIN(TestDeferredBrowser)
#include "tst_deferred_browser.moc"
