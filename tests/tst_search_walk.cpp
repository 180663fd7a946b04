#include "FakeBrowser.h"
#include "FormAccess.h"
#include "PacingTimer.h"
#include "Unit1.h"

#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

const QString Search = u"http://www.bing.com/search?q=site:pan.baidu.com/ %78"_qs;
const QString Page11 = u"http://www.bing.com/search?q=x&first=11"_qs;
const QString Page21 = u"http://www.bing.com/search?q=x&first=21"_qs;
const QString Share1 = u"https://pan.baidu.com/s/1one"_qs;
const QString Share2 = u"https://pan.baidu.com/s/1two"_qs;
const QString Planted = u"https://pan.baidu.com/s/1planted"_qs;

const QString Searching = u"正在查询..."_qs;
const QString Done = u"查询完毕..."_qs;
const QString Reading = u"正在读取结果..."_qs;
const QString AskedForCheck = u"请完成人机验证..."_qs;
const QString Stopped = u"查询已停止：搜索引擎要求人机验证"_qs;

QString Record(const QString &text, const QString &share)
{
    return text + u"<|>"_qs + share;
}

LinkSnapshot Document(const QString &address, QList<DocumentLink> links)
{
    LinkSnapshot document;
    document.address = address;
    document.links = std::move(links);
    return document;
}

// The documents a row's steps name. Every check and every stranger's page carries a planted
// share and a page link, which must never be listed or walked.
QHash<QString, LinkSnapshot> Documents()
{
    QHash<QString, LinkSnapshot> documents;
    LinkSnapshot first = Document(Search, {{Share1, u"one"_qs}, {Page11, u"2"_qs}, {Page21, u"3"_qs}});
    first.facts.resultList = true;
    documents.insert(u"results1"_qs, first);
    LinkSnapshot second = Document(Page11, {{Share2, u"two"_qs}});
    second.facts.resultList = true;
    documents.insert(u"results2"_qs, second);
    LinkSnapshot third = Document(Page21, {});
    third.facts.resultList = true;
    documents.insert(u"results3"_qs, third);
    // A first page without further pages.
    LinkSnapshot lone = Document(Search, {{Share1, u"one"_qs}});
    lone.facts.resultList = true;
    documents.insert(u"lone"_qs, lone);

    LinkSnapshot check = Document(u"https://www.bing.com/search?q=x"_qs,
                                  {{Planted, u"planted"_qs}, {u"https://www.bing.com/search?q=y&first=51"_qs, u"6"_qs}});
    check.facts.captchaBox = true;
    check.facts.challengeWidget = true;
    documents.insert(u"check"_qs, check);
    // Another vendor's widget, another language, verified by script: only the box is the same.
    LinkSnapshot foreign = Document(u"https://www.bing.com/search?q=x"_qs, {{Planted, u"planted"_qs}});
    foreign.facts.captchaBox = true;
    documents.insert(u"foreign"_qs, foreign);

    documents.insert(u"verify"_qs, Document(u"https://www.bing.com/challenge/verify?t=1"_qs,
                                            {{Planted, u"planted"_qs}}));
    documents.insert(u"privacy"_qs, Document(u"https://www.bing.com/privacy"_qs,
                                             {{Planted, u"planted"_qs}}));
    LinkSnapshot stranger = Document(u"https://stranger.example/search?q=x"_qs,
                                     {{Planted, u"planted"_qs}, {u"https://www.bing.com/search?q=y&first=51"_qs, u"6"_qs}});
    stranger.facts.resultList = true;
    documents.insert(u"stranger"_qs, stranger);
    documents.insert(u"failed"_qs, LinkSnapshot{});
    return documents;
}

} // namespace

// The walk through the result pages, step by step against a scripted browser: each row is what
// the browser, the timer and the user do, and what the user sees at the end.
class TestSearchWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void walk_data();
    void walk();

private:
    void Step(const QString &step);
    QDialog *CheckWindow() const { return m_form->findChild<QDialog *>(u"HumanCheckWindow"_qs); }
    QTimer *WalkTimer(const QString &name) const { return m_form->findChild<QTimer *>(name); }
    bool CheckShown() const { return CheckWindow() && CheckWindow()->isVisible(); }

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
    QHash<QString, LinkSnapshot> m_documents = Documents();
};

void TestSearchWalk::init()
{
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestSearchWalk::cleanup()
{
    delete m_form;
}

// Steps: "search"; "begin"; "complete:<document>"; "parsed:<document>" (the document of a load
// under way is parsed); "busy" / "idle"; "hold" (link reads wait), "giveup" (they are given up
// on), "release" (the page answers, late where given up), "release-last" (only the last read
// held answers); "refuse" (the next navigation is refused outright); "tick"; "stop" (停止查询
// clicked); "enter-stop" (Enter on a focused 停止查询); "back" (返回 clicked), "alt-left" (Alt+Left
// in the check's window), "page-back" (the page's own way back: its menu, a mouse button, a
// script); "bound" (the page's bound is reached now), "deadline" (the due tick's deadline is
// reached now); "wait:<ms>". And what the user sees on the way: "status:<text>" (panel 0),
// "back-enabled:<yes|no>" (返回), "bound-within:<ms>" (the page is left within that time).
void TestSearchWalk::Step(const QString &step)
{
    const QString name = step.section(u':', 0, 0);
    const QString argument = step.section(u':', 1);
    if (name == u"search") {
        PressSearch(*m_form);
    } else if (name == u"begin") {
        m_browser->Begin();
    } else if (name == u"complete") {
        QVERIFY2(m_documents.contains(argument), qPrintable(argument));
        m_browser->Complete(m_documents.value(argument));
    } else if (name == u"parsed") {
        QVERIFY2(m_documents.contains(argument), qPrintable(argument));
        m_browser->Parsed(m_documents.value(argument));
    } else if (name == u"busy" || name == u"idle") {
        m_browser->busy = name == u"busy";
    } else if (name == u"hold") {
        m_browser->holdLinks = true;
    } else if (name == u"giveup") {
        m_browser->GiveUpLinks();
    } else if (name == u"release") {
        m_browser->holdLinks = false;
        m_browser->ReleaseLinks();
    } else if (name == u"release-last") {
        m_browser->ReleaseLastLinks();
    } else if (name == u"refuse") {
        m_browser->failingNavigations = 1;
    } else if (name == u"tick") {
        m_form->Timer1Timer();
    } else if (name == u"stop" || name == u"enter-stop" || name == u"back") {
        QVERIFY(CheckShown());
        const char *button = name == u"back" ? "Button_Back" : "Button_StopSearch";
        auto *control = Control<QPushButton>(*CheckWindow(), button);
        if (name == u"enter-stop") {
            CheckWindow()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(CheckWindow()));
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
        }
    } else if (name == u"alt-left") {
        QVERIFY(CheckShown());
        CheckWindow()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(CheckWindow()));
        QTest::keyClick(CheckWindow(), Qt::Key_Left, Qt::AltModifier);
    } else if (name == u"page-back") {
        m_browser->GoBack();
    } else if (name == u"bound" || name == u"deadline") {
        QTimer *timer = WalkTimer(name == u"bound" ? u"PageBound"_qs : u"TickDeadline"_qs);
        QVERIFY(timer && timer->isActive());
        timer->stop();
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    } else if (name == u"wait") {
        QTest::qWait(argument.toInt());
    } else if (name == u"status") {
        QCOMPARE(StatusText(*m_form, 0), argument);
    } else if (name == u"back-enabled") {
        QVERIFY(CheckShown());
        QCOMPARE(Control<QPushButton>(*CheckWindow(), "Button_Back")->isEnabled(), argument == u"yes");
    } else if (name == u"bound-within") {
        QTimer *timer = WalkTimer(u"PageBound"_qs);
        QVERIFY(timer && timer->isActive());
        QVERIFY2(timer->remainingTime() <= argument.toInt(),
                 qPrintable(QString::number(timer->remainingTime())));
    } else {
        QFAIL(qPrintable(u"unknown step "_qs + step));
    }
}

void TestSearchWalk::walk_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("pages"); // where the browser was sent, in order
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("searchEnabled");
    QTest::addColumn<bool>("checkShown");
    QTest::addColumn<bool>("timerEnabled");

    const QString one = Record(u"one"_qs, Share1);
    const QString two = Record(u"two"_qs, Share2);
    const QString blank = u"about:blank"_qs;

    QTest::newRow("a whole walk")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"tick"_qs, u"complete:results3"_qs, u"tick"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21, blank} << Done << true
        << false << false;

    // The check's road.
    QTest::newRow("in-between page after passing: the check stays until the results")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"begin"_qs, u"complete:verify"_qs}
        << QStringList{} << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("in-between page, then the results")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"complete:verify"_qs,
                       u"complete:results1"_qs}
        << QStringList{one} << QStringList{Search} << Done << false << false << true;
    QTest::newRow("detour to a help page and back")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"back-enabled:no"_qs,
                       u"complete:privacy"_qs, u"back-enabled:yes"_qs, u"back"_qs,
                       u"back-enabled:no"_qs}
        << QStringList{} << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("a stranger's page is never harvested nor walked")
        << QStringList{u"search"_qs, u"complete:stranger"_qs, u"tick"_qs} << QStringList{}
        << QStringList{Search, blank} << Done << true << false << false;
    QTest::newRow("check late on page 2: ticks wait for it")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"tick"_qs, u"begin"_qs,
                       u"tick"_qs, u"complete:check"_qs}
        << QStringList{one} << QStringList{Search, Page11} << AskedForCheck << false << true
        << false;
    QTest::newRow("slow page 2 with a busy load keeps its records")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"tick"_qs, u"busy"_qs,
                       u"hold"_qs, u"complete:results2"_qs, u"tick"_qs, u"idle"_qs, u"release"_qs}
        << QStringList{one, two} << QStringList{Search, Page11} << Done << false << false << true;
    QTest::newRow("busy check: its late answer shows it")
        << QStringList{u"search"_qs, u"hold"_qs, u"complete:check"_qs, u"giveup"_qs, u"tick"_qs,
                       u"release"_qs}
        << QStringList{} << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("late answer after passing arms the timer")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"hold"_qs, u"complete:results1"_qs,
                       u"giveup"_qs, u"release"_qs}
        << QStringList{one} << QStringList{Search} << Done << false << false << true;
    QTest::newRow("foreign dress is a check")
        << QStringList{u"search"_qs, u"complete:foreign"_qs} << QStringList{}
        << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("slow widget: shown once parsed, the load let run")
        << QStringList{u"search"_qs, u"begin"_qs, u"busy"_qs, u"parsed:check"_qs}
        << QStringList{} << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("a parsed result page waits for its load's end")
        << QStringList{u"search"_qs, u"begin"_qs, u"parsed:results1"_qs} << QStringList{}
        << QStringList{Search} << Searching << false << false << false;
    QTest::newRow("redirect loop after passing: the status stays")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"begin"_qs, u"complete:failed"_qs,
                       u"begin"_qs}
        << QStringList{} << QStringList{Search} << AskedForCheck << false << true << false;
    QTest::newRow("Enter on a focused 停止查询")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:check"_qs,
                       u"enter-stop"_qs, u"tick"_qs, u"complete:results2"_qs}
        << QStringList{one} << QStringList{Search, Page11, blank} << Stopped << true << false
        << false;

    // The check's window goes forward only: no way back leads to a page before the check.
    QTest::newRow("返回 on the check itself: the page before is out of reach")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:check"_qs,
                       u"back-enabled:no"_qs, u"back"_qs, u"alt-left"_qs, u"page-back"_qs}
        << QStringList{one} << QStringList{Search, Page11} << AskedForCheck << false << true
        << false;
    QTest::newRow("the last search's pages are out of reach of the next one's check")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"tick"_qs, u"complete:results3"_qs, u"tick"_qs, u"search"_qs,
                       u"complete:check"_qs, u"back"_qs, u"page-back"_qs, u"page-back"_qs}
        << QStringList{} << QStringList{Search, Page11, Page21, blank, Search} << AskedForCheck
        << false << true << false;
    QTest::newRow("a read made before the check showed lists its shares, the check stays")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"hold"_qs,
                       u"complete:results2"_qs, u"giveup"_qs, u"complete:check"_qs,
                       u"release-last"_qs, u"release"_qs}
        << QStringList{one, two} << QStringList{Search, Page11} << AskedForCheck << false << true
        << false;

    // Every search ends: a page is left at its bound, whatever its reads do meanwhile.
    QTest::newRow("reads given up again and again never put the bound off")
        << QStringList{u"search"_qs, u"hold"_qs, u"complete:results1"_qs, u"giveup"_qs,
                       u"bound-within:10000"_qs, u"wait:200"_qs, u"begin"_qs,
                       u"complete:results1"_qs, u"giveup"_qs, u"bound-within:9850"_qs,
                       u"bound"_qs, u"status:"_qs + Reading}
        << QStringList{} << QStringList{Search, blank} << Reading << true << false << false;
    QTest::newRow("a page that never answers is left at its bound")
        << QStringList{u"search"_qs, u"begin"_qs, u"bound"_qs} << QStringList{}
        << QStringList{Search, blank} << Done << true << false << false;

    // The bounds end the wait, not the data.
    QTest::newRow("answer after the page's bound, last page")
        << QStringList{u"search"_qs, u"hold"_qs, u"complete:lone"_qs, u"giveup"_qs, u"bound"_qs,
                       u"status:"_qs + Reading, u"release"_qs}
        << QStringList{one} << QStringList{Search, blank} << Done << true << false << false;
    QTest::newRow("answer after the page's bound, a later page already asked for")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"hold"_qs,
                       u"complete:results2"_qs, u"giveup"_qs, u"bound"_qs, u"begin"_qs,
                       u"status:"_qs + Searching, u"release"_qs, u"complete:results3"_qs,
                       u"status:"_qs + Done, u"tick"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21, blank} << Done << true
        << false << false;
    QTest::newRow("answers of the search before are not this one's")
        << QStringList{u"search"_qs, u"hold"_qs, u"complete:lone"_qs, u"bound"_qs, u"search"_qs,
                       u"release"_qs}
        << QStringList{} << QStringList{Search, blank, Search} << Searching << false << false
        << false;

    // A harvested page that goes on to the check by itself.
    QTest::newRow("check reached after the harvest: shown once parsed")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"begin"_qs, u"parsed:check"_qs}
        << QStringList{one, two} << QStringList{Search, Page11} << AskedForCheck << false << true
        << false;
    QTest::newRow("check reached after the harvest: a tick in between waits for it")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"begin"_qs, u"tick"_qs, u"parsed:check"_qs}
        << QStringList{one, two} << QStringList{Search, Page11} << AskedForCheck << false << true
        << false;
    QTest::newRow("check reached after the harvest of the last page: the search waits for it")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"tick"_qs, u"complete:results3"_qs, u"begin"_qs, u"tick"_qs,
                       u"parsed:check"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21} << AskedForCheck << false
        << true << false;
    QTest::newRow("a harvested page going on to another result page: the tick comes once read")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"begin"_qs, u"tick"_qs, u"parsed:results3"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21} << Searching << false
        << false << false;
    QTest::newRow("a harvested page going on that is never read: the tick comes an interval later")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:results2"_qs,
                       u"begin"_qs, u"tick"_qs, u"deadline"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21} << Searching << false
        << false << false;

    // Cases that held before, kept.
    QTest::newRow("check on page 2, passed: the queue is kept")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:check"_qs,
                       u"complete:results2"_qs, u"tick"_qs}
        << QStringList{one, two} << QStringList{Search, Page11, Page21} << Done << false << false
        << false;
    QTest::newRow("a check twice")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"complete:results1"_qs, u"tick"_qs,
                       u"complete:check"_qs, u"complete:results2"_qs}
        << QStringList{one, two} << QStringList{Search, Page11} << Done << false << false
        << true;
    QTest::newRow("a new search while the check shows")
        << QStringList{u"search"_qs, u"complete:check"_qs, u"search"_qs, u"complete:results1"_qs}
        << QStringList{one} << QStringList{Search, Search} << Done << false << false << true;
    QTest::newRow("stop: what was found stays, late loads are not harvested")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"tick"_qs, u"complete:check"_qs,
                       u"stop"_qs, u"begin"_qs, u"complete:results2"_qs}
        << QStringList{one} << QStringList{Search, Page11, blank} << Stopped << true << false
        << false;
    QTest::newRow("a page the browser refuses re-arms at once")
        << QStringList{u"search"_qs, u"complete:results1"_qs, u"refuse"_qs, u"tick"_qs}
        << QStringList{one} << QStringList{Search} << Done << false << false << true;
}

void TestSearchWalk::walk()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, records);
    QFETCH(QStringList, pages);
    QFETCH(QString, status);
    QFETCH(bool, searchEnabled);
    QFETCH(bool, checkShown);
    QFETCH(bool, timerEnabled);

    Control<QComboBox>(*m_form, "ComboBox_Search")->setEditText(u"x"_qs);
    for (const QString &step : std::as_const(steps)) {
        Step(step);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(Items(Control<QListWidget>(*m_form, "ListBox_Title")), records);
    QCOMPARE(m_browser->navigations, pages);
    QCOMPARE(StatusText(*m_form, 0), status);
    QCOMPARE(Control<QPushButton>(*m_form, "Button_Search1")->isEnabled(), searchEnabled);
    QCOMPARE(CheckShown(), checkShown);
    QCOMPARE(m_form->Timer1()->Enabled(), timerEnabled);
    // The load limit is off exactly while the check shows.
    QCOMPARE(m_browser->loadLimit, !checkShown);
}

QTEST_MAIN(TestSearchWalk)
#include "tst_search_walk.moc"
