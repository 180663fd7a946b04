/*
 * Drives TForm1's harvest of each loaded page and its paced walk through further result pages,
 * with a FakeBrowser standing in for the web view. Complete hands the form a LinkSnapshot of
 * links, whether the document was read and facts such as a result list or a captcha; the browser's
 * navigations list records each address the form loads, and busy, holdLinks and failingNavigations
 * change how it answers. Share links become records "text<|>address" in ListBox_Title, result-page
 * links queue in ListBox_Link, status panel 1 shows the total and panel 0 the progress.
 * Timer1Timer loads the next queued page, while a human check page opens HumanCheckWindow and
 * holds the search.
 */
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "MessageBoxWatcher.h"
#include "PacingTimer.h"
#include "Unit1.h"
#include "UrlCatcher.h"

#include <QDialog>
#include <QLabel>

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// LinkSnapshot is a column type in the data tables, so QTest needs it registered as a metatype.
Q_DECLARE_METATYPE(LinkSnapshot)

namespace {

// Result-page addresses carry a first= parameter, share addresses the share path; the expected
// queues and records below are built from these same constants.
const char *const Page11 = "http://www.bing.com/search?q=site%3apan.baidu.com&first=11&FORM=PERE";
const char *const Page21 = "http://www.bing.com/search?q=site%3apan.baidu.com&first=21&FORM=PERE1";
const char *const Share1 = "http://pan.baidu.com/share/link?shareid=1&uk=9";
const char *const Share2 = "http://pan.baidu.com/share/link?shareid=2&uk=9";
const char *const Page31 = "http://www.bing.com/search?q=site%3apan.baidu.com&first=31&FORM=PERE2";
// The address the check page reports; opening the check in the default browser must open exactly
// this.
const char *const CheckAddress = "http://www.bing.com/search?q=site%3apan.baidu.com%2f+x&first=11";

// Panel 0 texts: while a check waits, and after the check was given up.
const QString AskedForCheck = u"请完成人机验证..."_qs;
const QString StoppedByCheck = u"查询已停止：搜索引擎要求人机验证"_qs;

// The engine's human check as the browser reads it: no result list, the captcha box and the
// widget; its links would be harvested if it were taken for a result page.
LinkSnapshot HumanCheckPage()
{
    LinkSnapshot page = Links({{Share2, "planted"}, {Page31, "4"}});
    // The check page has no result list; the captcha and challenge facts are what set it apart.
    page.address = QString::fromLatin1(CheckAddress);
    page.facts.captchaBox = true;
    page.facts.challengeWidget = true;
    return page;
}

// Marks a page as a result list at the check's address, as the load after a passed check looks;
// plain Links pages elsewhere are harvested without this fact.
LinkSnapshot ResultPage(LinkSnapshot page)
{
    page.address = QString::fromLatin1(CheckAddress);
    page.facts.resultList = true;
    return page;
}

} // namespace

// Harvesting the links of each loaded page, and walking the queued result pages on the timer.
class TestHarvestAndPacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void harvest_data();
    void harvest();
    void total_counts_every_page_of_the_search();
    void a_share_under_a_new_text_on_a_later_page_is_listed_again();
    void many_links_with_case_variants();

    void rearm_waits_while_the_browser_is_busy();
    void busy_page_gets_its_tick_data();
    void busy_page_gets_its_tick();
    void busy_page_tick_is_dropped_by_a_new_search();
    void late_link_answers_data();
    void late_link_answers();
    void rearm_sets_the_interval_of_the_speed_data();
    void rearm_sets_the_interval_of_the_speed();
    void speed_change_takes_effect_at_the_next_idle_page();
    void timer_keeps_its_countdown_unless_really_changed();

    void queued_pages_are_walked_one_per_tick();
    void failed_continuation_drops_the_page();
    void timer_presses_the_hidden_continuation_button();

    void human_check_holds_the_search_until_passed_data();
    void human_check_holds_the_search_until_passed();
    void human_check_window_stays_for_reads_without_a_document();
    void giving_up_the_check_ends_the_search_data();
    void giving_up_the_check_ends_the_search();
    void human_check_page_opens_in_the_default_browser();
    void new_search_closes_a_check_left_open();

private:
    // Null until a check page has been completed; it is still found after being hidden.
    QDialog *CheckWindow() const { return m_form->findChild<QDialog *>(u"HumanCheckWindow"_qs); }
    // Harvests a first page that queues two more, and walks to the first of them.
    void WalkToSecondPage();

    QListWidget *Titles() const { return Control<QListWidget>(*m_form, "ListBox_Title"); }
    QListWidget *Queue() const { return Control<QListWidget>(*m_form, "ListBox_Link"); }
    QPushButton *SearchButton() const { return Control<QPushButton>(*m_form, "Button_Search1"); }

    FakeBrowser *m_browser = nullptr;
    TForm1 *m_form = nullptr;
};

void TestHarvestAndPacing::init()
{
    m_browser = new FakeBrowser;
    m_form = new TForm1(m_browser);
    // A search is started once here, so each test harvests into a running search; navigations is
    // then cleared so each test sees only the loads it causes.
    SearchButton()->click();
    m_browser->navigations.clear();
}

void TestHarvestAndPacing::cleanup()
{
    delete m_form;
}

void TestHarvestAndPacing::harvest_data()
{
    QTest::addColumn<bool>("afterFirstPage");
    QTest::addColumn<LinkSnapshot>("page");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("total");

    const QString s1 = QString::fromLatin1(Share1);
    const QString p11 = QString::fromLatin1(Page11);
    const QString p21 = QString::fromLatin1(Page21);
    // Panel 1's text before any harvest; rows that read no document expect it unchanged.
    const QString untouched = u"Tolvane QQ群:31415926"_qs;

    // An empty but read document still sets the total, here to 0.
    QTest::newRow("empty document: total refreshed")
        << false << Links({}) << QStringList() << QStringList() << u"共[0个资源]"_qs;
    // Shares become "text<|>address" records and result pages queue entries, both in page order;
    // the about link is neither.
    QTest::newRow("shares and pages sorted, other links ignored")
        << false
        << Links({{Page11, "2"},
                  {"http://www.bing.com/about", "About"},
                  {Share1, "电影"},
                  {Share2, "音乐"},
                  {Page21, "3"}})
        << QStringList{u"电影<|>"_qs + s1, u"音乐<|>"_qs + QString::fromLatin1(Share2)}
        << QStringList{p11, p21} << u"共[2个资源]"_qs;
    // Addresses differing only in letter case count once, keeping the first spelling of address
    // and text, so the record is "Movie" with Share1 and only Page11 is queued.
    QTest::newRow("repeats differing only in letter case are kept once")
        << false
        << Links({{Share1, "Movie"},
                  {Share1, "MOVIE"},
                  {"http://pan.baidu.com/share/link?SHAREID=1&uk=9", "movie"},
                  {Page11, "2"},
                  {"http://www.bing.com/SEARCH?q=site%3apan.baidu.com&first=11&FORM=PERE", "2"}})
        << QStringList{u"Movie<|>"_qs + s1} << QStringList{p11} << u"共[1个资源]"_qs;
    // Within one page an address is recorded once, under its first text.
    QTest::newRow("same address under two texts on one page gives one record")
        << false << Links({{Share1, "a"}, {Share1, "b"}})
        << QStringList{u"a<|>"_qs + s1} << QStringList() << u"共[1个资源]"_qs;
    // An engine address holding both the share marker and the page marker is queued and recorded.
    QTest::newRow("an engine link with both markers is queued and recorded")
        << false << Links({{"http://www.bing.com/search?q=pan.baidu.com/share/x&first=11", "both"}})
        << QStringList{u"both<|>http://www.bing.com/search?q=pan.baidu.com/share/x&first=11"_qs}
        << QStringList{u"http://www.bing.com/search?q=pan.baidu.com/share/x&first=11"_qs}
        << u"共[1个资源]"_qs;
    // The page marker queues only engine addresses; a share address holding it is just recorded.
    QTest::newRow("a share elsewhere holding the page-link marker is only recorded")
        << false << Links({{"http://pan.baidu.com/share/x?a=1&first=11", "both"}})
        << QStringList{u"both<|>http://pan.baidu.com/share/x?a=1&first=11"_qs} << QStringList()
        << u"共[1个资源]"_qs;
    // Of the three page links only the https engine address is queued: the forum host is not the
    // engine, and the host with an encoded space cannot be loaded.
    QTest::newRow("page links on other hosts or that cannot be loaded are not queued")
        << false
        << Links({{"http://forum.example/viewthread?tid=9&first=2", "thread"},
                  {"http://a%20b.bing.com/search?q=x&first=11", "2"},
                  {"https://cn.bing.com/search?q=x&first=21", "3"}})
        << QStringList() << QStringList{u"https://cn.bing.com/search?q=x&first=21"_qs}
        << u"共[0个资源]"_qs;
    // Two entries with the same wrapped address: the first's text is only the host, the second,
    // flagged true, gives the heading; the record takes the heading as its title and the share's
    // own address in place of the wrapper.
    QTest::newRow("wrapped short share: its own address, titled by its heading")
        << false
        << LinkSnapshot{{{u"https://www.bing.com/ck/a?!&&p=1&u=a1aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFi&ntb=1"_qs,
                          u"pan.baidu.com"_qs},
                         {u"https://www.bing.com/ck/a?!&&p=1&u=a1aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFi&ntb=1"_qs,
                          u"标题"_qs, true}},
                        true}
        << QStringList{u"标题<|>https://pan.baidu.com/s/1Ab"_qs} << QStringList()
        << u"共[1个资源]"_qs;
    // A script address holding a marker and the record separator yields neither a record nor a
    // queue entry.
    QTest::newRow("script address carrying a separator and another address")
        << false << Links({{"javascript:void(0)//pan.baidu.com/share/<|>http://evil.example/js", "x"}})
        << QStringList() << QStringList() << u"共[0个资源]"_qs;
    // Markers are matched with their case, unlike the repeats above: an upper-case FIRST, host or
    // Share path is ignored.
    QTest::newRow("markers are case-sensitive")
        << false
        << Links({{"http://www.bing.com/search?q=x&FIRST=11", "2"},
                  {"http://PAN.BAIDU.COM/share/link?shareid=3", "upper host"},
                  {"http://pan.baidu.com/Share/link?shareid=4", "upper path"}})
        << QStringList() << QStringList() << u"共[0个资源]"_qs;
    // Of these only the https address is queued; file, chrome and javascript addresses are dropped
    // despite the marker.
    QTest::newRow("page links that are not web pages are never queued")
        << false
        << Links({{"file:///etc/passwd?q=1&first=11", "1"},
                  {"chrome://kill/?&first=11", "2"},
                  {"javascript:void(0)//&first=11", "3"},
                  {"https://www.bing.com/search?q=x&first=21", "4"}})
        << QStringList() << QStringList{u"https://www.bing.com/search?q=x&first=21"_qs}
        << u"共[0个资源]"_qs;
    // With InSecondQuery set, page links are no longer queued, while shares are still recorded.
    QTest::newRow("after the first page no page links are queued")
        << true << Links({{Page21, "3"}, {Share1, "later"}})
        << QStringList{u"later<|>"_qs + s1} << QStringList() << u"共[1个资源]"_qs;
    // Links read before the document became unreadable are kept, records and queue alike, but the
    // total is not refreshed.
    QTest::newRow("document unreadable midway: what was read stays, total untouched")
        << false << Links({{Share1, "read"}, {Page11, "2"}}, false)
        << QStringList{u"read<|>"_qs + s1} << QStringList{p11} << untouched;
    // No document: nothing recorded, queued or counted.
    QTest::newRow("no document at all: nothing, total untouched")
        << false << LinkSnapshot{{}, false} << QStringList() << QStringList() << untouched;
}

void TestHarvestAndPacing::harvest()
{
    QFETCH(bool, afterFirstPage);
    QFETCH(LinkSnapshot, page);
    QFETCH(QStringList, records);
    QFETCH(QStringList, queue);
    QFETCH(QString, total);

    // Setting the flag directly stands for having walked on to a later page.
    m_form->InSecondQuery = afterFirstPage;
    m_browser->Complete(page);

    QCOMPARE(Items(Titles()), records);
    QCOMPARE(Items(Queue()), queue);
    QCOMPARE(StatusText(*m_form, 1), total);
    // The timer is armed whatever the harvest did.
    QVERIFY(m_form->Timer1()->Enabled());
    // Panel 0 reports done after every row of the table, the unreadable ones included.
    QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);
}

void TestHarvestAndPacing::total_counts_every_page_of_the_search()
{
    m_browser->Complete(Links({{Share1, "one"}, {Page11, "2"}}));
    QCOMPARE(StatusText(*m_form, 1), u"共[1个资源]"_qs);
    // The tick loads Page11, the queued page.
    m_form->Timer1Timer();
    // The second page repeats the first one's share and adds one.
    m_browser->Complete(Links({{Share1, "ONE"}, {Share2, "two"}}));
    // The total counts records across the search: Share1 comes again under "ONE", only a case
    // variant of "one", so no record is added and the total is 1 plus Share2, 2.
    QCOMPARE(StatusText(*m_form, 1), u"共[2个资源]"_qs);
    // A further harvest of the same page changes nothing.
    m_browser->Complete(Links({{Share1, "ONE"}, {Share2, "two"}}));
    QCOMPARE(Titles()->count(), 2);
}

void TestHarvestAndPacing::a_share_under_a_new_text_on_a_later_page_is_listed_again()
{
    m_browser->Complete(Links({{Share1, "site"}, {Page11, "2"}}));
    m_form->Timer1Timer();
    // Share1 comes under "title", a different text from "site" and not a case variant of it, so it
    // gets a second record.
    m_browser->Complete(LinkSnapshot{{{QString::fromLatin1(Share1), u"title"_qs, true}}, true});
    QCOMPARE(Items(Titles()),
             (QStringList{u"site<|>"_qs + QString::fromLatin1(Share1),
                          u"title<|>"_qs + QString::fromLatin1(Share1)}));
}

void TestHarvestAndPacing::many_links_with_case_variants()
{
    LinkSnapshot page;
    // Each of 5000 shares comes twice, the second time in capitals, so deduplication must hold
    // across a large page and keep the first spelling.
    for (int i = 0; i < 5000; ++i) {
        const QString share = u"http://pan.baidu.com/share/link?shareid=%1"_qs.arg(i);
        page.links.append({share, u"File %1"_qs.arg(i)});
        page.links.append({share, u"FILE %1"_qs.arg(i)});
    }
    m_browser->Complete(page);
    QCOMPARE(Titles()->count(), 5000);
    QCOMPARE(Titles()->item(4999)->text(),
             u"File 4999<|>http://pan.baidu.com/share/link?shareid=4999"_qs);
    QCOMPARE(StatusText(*m_form, 1), u"共[5000个资源]"_qs);

    // Clearing the list for a new search clears what it remembers too.
    SearchButton()->setEnabled(true);
    // The button stays disabled while a search runs; it is enabled by hand as editing the term
    // would.
    SearchButton()->click();
    m_browser->Complete(page);
    QCOMPARE(Titles()->count(), 5000);
}

void TestHarvestAndPacing::rearm_waits_while_the_browser_is_busy()
{
    m_browser->busy = true;
    // A busy browser's page is still harvested, but the timer is not armed and panel 0 stays on
    // searching.
    m_browser->Complete(Links({{Share1, "one"}}));
    QCOMPARE(Titles()->count(), 1);
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);

    m_browser->busy = false;
    // The next idle completion arms the timer, and panel 0 says done.
    m_browser->Complete(Links({{Share1, "one"}}));
    QVERIFY(m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);
}

void TestHarvestAndPacing::busy_page_gets_its_tick_data()
{
    QTest::addColumn<bool>("reloads");
    QTest::newRow("page still busy after its harvest") << false;
    // A page that reloads itself without pause is harvested again and again, always busy.
    QTest::newRow("page harvested again and again while busy") << true;
}

void TestHarvestAndPacing::busy_page_gets_its_tick()
{
    QFETCH(bool, reloads);
    const LinkSnapshot page = Links({{Share1, "one"}, {Page11, "2"}});
    Control<QComboBox>(*m_form, "ComboBox_WangSu")->setCurrentIndex(0); // 2 s
    m_browser->busy = true;
    m_browser->Complete(page);
    // The busy page leaves the timer off, yet a tick must still come for it.
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);

    // The tick is due within twice the interval; the bound only keeps a faulty build from
    // waiting for ever.
    QElapsedTimer waited;
    waited.start();
    // Polls every 100 ms; in the reloads row each poll completes the page again, so it is
    // harvested many times while busy.
    while (m_browser->navigations.isEmpty() && waited.elapsed() < 20000) {
        QTest::qWait(100);
        if (reloads)
            m_browser->Complete(page);
    }

    // One load of Page11 however often the page was harvested, and one record, not repeats.
    QCOMPARE(m_browser->navigations, QStringList{QString::fromLatin1(Page11)});
    QVERIFY(m_form->InSecondQuery);
    // The timer waits for that page's harvest.
    QVERIFY(!m_form->Timer1()->Enabled());
    // The 2000 ms of speed index 0 is kept for that page's rearm.
    QCOMPARE(m_form->Timer1()->Interval(), 2000);
    QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);
    QCOMPARE(Items(Titles()), QStringList{u"one<|>"_qs + QString::fromLatin1(Share1)});
}

void TestHarvestAndPacing::busy_page_tick_is_dropped_by_a_new_search()
{
    Control<QComboBox>(*m_form, "ComboBox_WangSu")->setCurrentIndex(0); // 2 s
    m_browser->busy = true;
    // A busy page queues Page11 and leaves its tick due.
    m_browser->Complete(Links({{Page11, "2"}}));
    SearchButton()->setEnabled(true);
    SearchButton()->click();
    m_browser->navigations.clear();

    // Past the old page's due tick: the new search, still waiting for its page, is left alone.
    QTest::qWait(5000);
    // 5 s is past twice the 2 s interval: no load, timer off, and the button still disabled while
    // the new search runs.
    QCOMPARE(m_browser->navigations, QStringList());
    QVERIFY(!m_form->Timer1()->Enabled());
    QVERIFY(!SearchButton()->isEnabled());
}

void TestHarvestAndPacing::late_link_answers_data()
{
    QTest::addColumn<QString>("between"); // what happens between giving up and the late answer
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("total");

    const QString untouched = u"Tolvane QQ群:31415926"_qs;
    QTest::newRow("the search waits: the answer is harvested and arms the timer")
        << QString() << QStringList{u"one<|>"_qs + QString::fromLatin1(Share1)}
        << QStringList{QString::fromLatin1(Page11)} << u"共[1个资源]"_qs;
    QTest::newRow("a tick meanwhile leaves the page waiting for its answer")
        << u"tick"_qs << QStringList{u"one<|>"_qs + QString::fromLatin1(Share1)}
        << QStringList{QString::fromLatin1(Page11)} << u"共[1个资源]"_qs;
    // Only a new search in between drops the answer, leaving panel 1 at its untouched text.
    QTest::newRow("a new search started: the answer is dropped")
        << u"new search"_qs << QStringList() << QStringList() << untouched;
}

void TestHarvestAndPacing::late_link_answers()
{
    QFETCH(QString, between);
    QFETCH(QStringList, records);
    QFETCH(QStringList, queue);
    QFETCH(QString, total);

    // holdLinks keeps the page's answer back until ReleaseLinks; GiveUpLinks is called while it is
    // held, and per the checks below the page's harvest stays due.
    m_browser->holdLinks = true;
    m_browser->Complete(Links({{Share1, "one"}, {Page11, "2"}}));
    m_browser->GiveUpLinks();
    // The page's answer is still due: the walk waits for it, the timer off.
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(Titles()->count(), 0);

    // Another speed: the answer's harvest arms the timer with it.
    Control<QComboBox>(*m_form, "ComboBox_WangSu")->setCurrentIndex(2);
    if (between == u"new search") {
        SearchButton()->setEnabled(true);
        SearchButton()->click();
    } else if (between == u"tick") {
        // A tick while the answer is due loads nothing.
        m_form->Timer1Timer();
        QVERIFY(m_browser->navigations.isEmpty());
    }
    m_browser->ReleaseLinks();

    QCOMPARE(Items(Titles()), records);
    QCOMPARE(Items(Queue()), queue);
    QCOMPARE(StatusText(*m_form, 1), total);
    // A harvested answer arms the timer with 5000 ms, speed index 2's interval; the dropped one
    // leaves it off.
    const bool harvested = between != u"new search";
    QCOMPARE(m_form->Timer1()->Enabled(), harvested);
    if (harvested) {
        QCOMPARE(m_form->Timer1()->Interval(), 5000);
        QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);
    }
}

void TestHarvestAndPacing::rearm_sets_the_interval_of_the_speed_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("interval");
    // Speed index to interval: 0 gives 2000 ms, 1 gives 3000, 2 gives 5000.
    QTest::newRow("极快") << 0 << 2000;
    QTest::newRow("中等") << 1 << 3000;
    QTest::newRow("很慢") << 2 << 5000;
}

void TestHarvestAndPacing::rearm_sets_the_interval_of_the_speed()
{
    QFETCH(int, choice);
    QFETCH(int, interval);
    Control<QComboBox>(*m_form, "ComboBox_WangSu")->setCurrentIndex(choice);
    // An empty idle page is enough to rearm with the chosen interval.
    m_browser->Complete(Links({}));
    QCOMPARE(m_form->Timer1()->Interval(), interval);
    QVERIFY(m_form->Timer1()->Enabled());
}

void TestHarvestAndPacing::speed_change_takes_effect_at_the_next_idle_page()
{
    auto *speed = Control<QComboBox>(*m_form, "ComboBox_WangSu");
    m_browser->Complete(Links({{Page11, "2"}}));
    // Before any change, the rearm uses 3000 ms.
    QCOMPARE(m_form->Timer1()->Interval(), 3000);

    speed->setCurrentIndex(2);
    // Changing the speed alone leaves the running interval as it was.
    QCOMPARE(m_form->Timer1()->Interval(), 3000);

    m_browser->busy = true;
    m_browser->Complete(Links({}));
    // A busy page does not rearm, so the old interval stays.
    QCOMPARE(m_form->Timer1()->Interval(), 3000);

    m_browser->busy = false;
    m_browser->Complete(Links({}));
    // The next idle page rearms with the new speed's 5000 ms.
    QCOMPARE(m_form->Timer1()->Interval(), 5000);
}

void TestHarvestAndPacing::timer_keeps_its_countdown_unless_really_changed()
{
    PacingTimer *timer = m_form->Timer1();
    // RemainingTime is -1 while the timer is stopped.
    QCOMPARE(timer->RemainingTime(), -1);
    m_browser->Complete(Links({}));
    QVERIFY(timer->Enabled());
    // 300 ms of the 3000 ms countdown pass.
    QTest::qWait(300);

    // Another idle page with the same speed: the countdown goes on.
    m_browser->Complete(Links({}));
    // The same interval and enabling an enabled timer do not restart it: with 300 ms gone no more
    // than 2700 remain, the bound of 2800 leaving slack.
    timer->SetInterval(3000);
    timer->SetEnabled(true);
    QVERIFY2(timer->RemainingTime() <= 2800, qPrintable(QString::number(timer->RemainingTime())));

    // A real change starts a new full countdown.
    timer->SetInterval(5000);
    // Over 3000 left of a 5000 countdown shows it restarted in full.
    QVERIFY2(timer->RemainingTime() > 3000, qPrintable(QString::number(timer->RemainingTime())));

    timer->SetEnabled(false);
    QCOMPARE(timer->RemainingTime(), -1);
    timer->SetInterval(2000);
    QCOMPARE(timer->RemainingTime(), -1); // changing the interval does not start it
}

void TestHarvestAndPacing::queued_pages_are_walked_one_per_tick()
{
    // Three page links on the first page, queued in this order.
    const QStringList pages{u"http://www.bing.com/search?q=a&first=11"_qs,
                            u"http://www.bing.com/search?q=a&first=21"_qs,
                            u"http://www.bing.com/search?q=a&first=31"_qs};
    LinkSnapshot first;
    for (const QString &page : pages)
        first.links.append({page, u"n"_qs});
    m_browser->Complete(first);
    QCOMPARE(Items(Queue()), pages);

    // Each tick loads the head of the queue and removes it: after tick 0 two remain, after tick 2
    // none.
    for (int tick = 0; tick < pages.size(); ++tick) {
        m_form->Timer1Timer();
        QVERIFY(m_form->InSecondQuery);
        QCOMPARE(m_browser->navigations.last(), pages.at(tick));
        QCOMPARE(Queue()->count(), pages.size() - tick - 1);
        // The timer waits for the page; a tick before it comes is no loss to it.
        QVERIFY(!m_form->Timer1()->Enabled());
        // The early tick adds no load; navigations keeps tick + 1 entries.
        m_form->Timer1Timer();
        QCOMPARE(m_browser->navigations.size(), tick + 1);
        QVERIFY(!SearchButton()->isEnabled());
        // Each follow-up page offers more page links; none is followed.
        m_browser->Complete(Links({{"http://www.bing.com/search?q=a&first=91", "9"}}));
        // The follow-up's harvest rearms the timer for the next tick.
        QVERIFY(m_form->Timer1()->Enabled());
    }
    QCOMPARE(m_browser->navigations, pages);

    // The queue is dry: the search ends and rests on the blank page.
    m_form->Timer1Timer();
    QVERIFY(!m_form->Timer1()->Enabled());
    QVERIFY(SearchButton()->isEnabled());
    QCOMPARE(m_browser->navigations.last(), u"about:blank"_qs);
    // Three pages plus the blank page.
    QCOMPARE(m_browser->navigations.size(), pages.size() + 1);
}

void TestHarvestAndPacing::failed_continuation_drops_the_page()
{
    // Records any message box the form shows; the failed load must show none.
    MessageBoxWatcher watcher;
    m_browser->Complete(Links({{Page11, "2"}, {Page21, "3"}}));
    // The next load fails: the tick drops Page11 from the queue, records no navigation and leaves
    // the timer armed for the next page.
    m_browser->failingNavigations = 1;
    m_form->Timer1Timer();
    QCOMPARE(Items(Queue()), QStringList{QString::fromLatin1(Page21)});
    QVERIFY(m_browser->navigations.isEmpty());
    QVERIFY(m_form->Timer1()->Enabled());

    // The next tick takes the next page, and the one after its harvest ends the search.
    m_form->Timer1Timer();
    QCOMPARE(m_browser->navigations, QStringList{QString::fromLatin1(Page21)});
    QCOMPARE(Queue()->count(), 0);
    m_browser->Complete(Links({}));
    m_form->Timer1Timer();
    QVERIFY(SearchButton()->isEnabled());
    QCOMPARE(m_browser->navigations.last(), u"about:blank"_qs);
    QVERIFY(watcher.boxes().isEmpty());
}

void TestHarvestAndPacing::timer_presses_the_hidden_continuation_button()
{
    m_form->show();
    m_browser->Complete(Links({{Page11, "2"}}));
    // A short interval so that the real timer ticks soon; the wiring is what counts here.
    m_form->Timer1()->SetInterval(20);
    // The real tick goes through the hidden button and loads Page11.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->navigations.size(), 1, 10000);
    QCOMPARE(m_browser->navigations.first(), QString::fromLatin1(Page11));
    m_browser->Complete(Links({}));
    m_form->Timer1()->SetInterval(20);
    // After that page's harvest, the next tick finds the queue empty and loads the blank page.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->navigations.size(), 2, 10000);
    QCOMPARE(m_browser->navigations.at(1), u"about:blank"_qs);
    // The continuation button stays hidden throughout.
    QVERIFY(!Control<QPushButton>(*m_form, "Button_Search2")->isVisible());
    QVERIFY(!m_form->Timer1()->Enabled());
}

void TestHarvestAndPacing::WalkToSecondPage()
{
    // One share and two page links; the tick loads Page11 and leaves Page21 queued.
    m_browser->Complete(ResultPage(Links({{Share1, "one"}, {Page11, "2"}, {Page21, "3"}})));
    m_form->Timer1Timer();
    QCOMPARE(m_browser->navigations, QStringList{QString::fromLatin1(Page11)});
}

void TestHarvestAndPacing::human_check_holds_the_search_until_passed_data()
{
    QTest::addColumn<bool>("atFollowUpPage");
    QTest::newRow("the first result page is a check") << false;
    QTest::newRow("a follow-up page is a check") << true;
}

void TestHarvestAndPacing::human_check_holds_the_search_until_passed()
{
    QFETCH(bool, atFollowUpPage);
    // The fake page view lives hidden in parking; the form must move it into the check dialog
    // while the check shows and hand it back afterwards.
    QWidget parking;
    auto *page = new QWidget(&parking);
    page->setObjectName(u"page"_qs);
    page->hide();
    m_browser->view = page;
    QStringList records;
    QStringList queue;
    if (atFollowUpPage) {
        // At a follow-up page the records and the queue holding Page21 already exist and must
        // outlast the check.
        WalkToSecondPage();
        records = Items(Titles());
        queue = Items(Queue());
        QCOMPARE(queue, QStringList{QString::fromLatin1(Page21)});
    }
    // Taken now so the check can be shown to leave the total as it was.
    const QString total = StatusText(*m_form, 1);

    m_browser->Complete(HumanCheckPage());
    QDialog *window = CheckWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"人机验证"_qs);
    QVERIFY(window->findChild<QLabel *>()->text()
            == u"搜索引擎要求确认是真人在查询。请在下面的网页中完成验证，完成后查询会自动继续。"_qs);
    // The view is now inside the check dialog and shown.
    QCOMPARE(page->window(), window);
    QVERIFY(page->isVisible());
    // Everything in it is named for a screen reader.
    QVERIFY(!window->accessibleName().isEmpty());
    for (QWidget *control : window->findChildren<QWidget *>())
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    // The page gets at least 800 by 600 pixels.
    QVERIFY2(page->width() >= 800 && page->height() >= 600,
             qPrintable(u"%1 x %2"_qs.arg(page->width()).arg(page->height())));
    // Nothing of the check is harvested, and the search waits.
    QCOMPARE(Items(Titles()), records);
    QCOMPARE(Items(Queue()), queue);
    QCOMPARE(StatusText(*m_form, 1), total);
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), AskedForCheck);
    QVERIFY(!SearchButton()->isEnabled());

    // The verification's own load (a failed attempt shows the check again) changes nothing.
    m_browser->Begin();
    m_browser->Complete(HumanCheckPage());
    QVERIFY(window->isVisible());
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), AskedForCheck);
    QCOMPARE(Items(Titles()), records);

    // Passed: the results that follow are a page like any other.
    m_browser->Begin();
    m_browser->Complete(ResultPage(Links({{Share2, "two"}, {Page31, "4"}})));
    QVERIFY(!window->isVisible());
    // The view is back in parking and hidden.
    QCOMPARE(page->parentWidget(), &parking);
    QVERIFY(page->isHidden());
    QCOMPARE(Items(Titles()), records + QStringList{u"two<|>"_qs + QString::fromLatin1(Share2)});
    // Page links only from the first result page; the queue of a follow-up check is kept.
    QCOMPARE(Items(Queue()),
             atFollowUpPage ? queue : QStringList{QString::fromLatin1(Page31)});
    // One more than before: 2 at the follow-up page, one plus two, and 1 at the first page.
    QCOMPARE(StatusText(*m_form, 1), u"共[%1个资源]"_qs.arg(records.size() + 1));
    QVERIFY(m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), u"查询完毕..."_qs);

    // The walk resumes with the next queued page.
    m_form->Timer1Timer();
    QCOMPARE(m_browser->navigations.last(),
             QString::fromLatin1(atFollowUpPage ? Page21 : Page31));
    // The view dies with parking when the test returns, so the browser lets go of it first.
    m_browser->view = nullptr;
}

void TestHarvestAndPacing::human_check_window_stays_for_reads_without_a_document()
{
    m_browser->Complete(HumanCheckPage());
    QVERIFY(CheckWindow()->isVisible());
    // A load that failed, or a read the page never answered: no word on the check.
    m_browser->Complete(Links({}));
    m_browser->Complete(Links({}, false));
    QVERIFY(CheckWindow()->isVisible());
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), AskedForCheck);
}

void TestHarvestAndPacing::giving_up_the_check_ends_the_search_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("停止查询") << u"button"_qs;
    QTest::newRow("the close box") << u"close"_qs;
    QTest::newRow("Esc") << u"escape"_qs;
}

void TestHarvestAndPacing::giving_up_the_check_ends_the_search()
{
    QFETCH(QString, how);
    // The check comes on the follow-up page, with Page21 still queued.
    WalkToSecondPage();
    const QStringList records = Items(Titles());
    m_browser->Complete(HumanCheckPage());
    QDialog *window = CheckWindow();
    QVERIFY(window->isVisible());

    // Three ways of giving up, each to end the search the same way.
    if (how == u"button") {
        auto *stop = window->findChild<QPushButton *>(u"Button_StopSearch"_qs);
        QCOMPARE(stop->text(), u"停止查询"_qs);
        QTest::mouseClick(stop, Qt::LeftButton);
    } else if (how == u"close") {
        window->close();
    } else {
        QTest::keyClick(window, Qt::Key_Escape);
    }

    QVERIFY(!window->isVisible());
    QVERIFY(!m_form->Timer1()->Enabled());
    // The queue is emptied, the blank page loaded and the button enabled for a new search.
    QCOMPARE(Queue()->count(), 0);
    QCOMPARE(m_browser->navigations.last(), u"about:blank"_qs);
    QVERIFY(SearchButton()->isEnabled());
    QCOMPARE(StatusText(*m_form, 0), StoppedByCheck);
    // Records harvested before the check are kept.
    QCOMPARE(Items(Titles()), records);

    // Loads that still end after that are the stopped search's: nothing comes of them.
    m_browser->Complete(ResultPage(Links({{Share2, "late"}, {Page31, "4"}})));
    QCOMPARE(Items(Titles()), records);
    QCOMPARE(Queue()->count(), 0);
    QVERIFY(!m_form->Timer1()->Enabled());
    QCOMPARE(StatusText(*m_form, 0), StoppedByCheck);

    // A new search works as ever.
    SearchButton()->click();
    m_browser->Complete(ResultPage(Links({{Share2, "two"}})));
    QCOMPARE(Items(Titles()), QStringList{u"two<|>"_qs + QString::fromLatin1(Share2)});
    QVERIFY(m_form->Timer1()->Enabled());
}

void TestHarvestAndPacing::human_check_page_opens_in_the_default_browser()
{
    // desktop.opened lists what the button opens.
    UrlCatcher desktop;
    m_browser->Complete(HumanCheckPage());
    QDialog *window = CheckWindow();
    auto *open = window->findChild<QPushButton *>(u"Button_OpenInBrowser"_qs);
    QCOMPARE(open->text(), u"在浏览器中打开"_qs);
    QTest::mouseClick(open, Qt::LeftButton);
    // Exactly the check's own address is opened.
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl(QString::fromLatin1(CheckAddress))});
    // The window waits for the check to be passed (or given up).
    QVERIFY(window->isVisible());
    QCOMPARE(StatusText(*m_form, 0), AskedForCheck);
    QVERIFY(!m_form->Timer1()->Enabled());
}

void TestHarvestAndPacing::new_search_closes_a_check_left_open()
{
    m_browser->Complete(HumanCheckPage());
    // Editing the term enables the search button again.
    SearchButton()->setEnabled(true);
    // The new search closes the dialog and starts loading: a single navigation.
    SearchButton()->click();
    QVERIFY(!CheckWindow()->isVisible());
    QCOMPARE(StatusText(*m_form, 0), u"正在查询..."_qs);
    QCOMPARE(m_browser->navigations.size(), 1);
    m_browser->Complete(ResultPage(Links({{Share1, "one"}})));
    QCOMPARE(Titles()->count(), 1);
    QVERIFY(m_form->Timer1()->Enabled());
}

QTEST_MAIN(TestHarvestAndPacing)
#include "tst_harvest_and_pacing.moc"
