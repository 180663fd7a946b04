#include "FakeBrowser.h"
#include "FormAccess.h"
#include "RecordItem.h"
#include "RecordMenu.h"
#include "ShareChecker.h"
#include "ShareDetails.h"
#include "ShareStatus.h"
#include "Unit1.h"

#include <QAccessible>
#include <QAction>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ShareVisit)
Q_DECLARE_METATYPE(ShareStatus)

namespace {

const QString LiveTitle = u"资料.zip_免费高速下载|百度网盘-分享无限制"_qs;
const QString PausedReason = u"未检查：网盘要求验证，已暂停检查"_qs;

QString ShareAddress(int n)
{
    return u"https://pan.baidu.com/s/1share%1"_qs.arg(n);
}

ShareVisit Page(const QString &title, const QString &text = {})
{
    ShareVisit visit;
    visit.outcome = ShareVisit::Outcome::Loaded;
    visit.title = title;
    visit.text = text;
    return visit;
}

ShareVisit UnknownPage()
{
    return Page(u"百度安全验证"_qs);
}

ShareVisit Ended(ShareVisit::Outcome outcome, int httpStatus = 0)
{
    ShareVisit visit;
    visit.outcome = outcome;
    visit.httpStatus = httpStatus;
    if (outcome == ShareVisit::Outcome::Failed)
        visit.error = u"Connection refused"_qs;
    return visit;
}

// The kinds of visit a table names: "unknown", "time-out", "away" (a redirect off the share
// hosts), "403", "429", "500", "network", "live", "gone", "code".
ShareVisit VisitOfKind(const QString &kind)
{
    using O = ShareVisit::Outcome;
    if (kind == u"unknown")
        return UnknownPage();
    if (kind == u"time-out")
        return Ended(O::TimedOut);
    if (kind == u"away")
        return Ended(O::Refused);
    if (kind == u"network")
        return Ended(O::Failed);
    if (kind == u"live")
        return Page(LiveTitle);
    if (kind == u"gone")
        return Page(u"百度网盘-链接不存在"_qs);
    if (kind == u"code")
        return Page(u"百度网盘 请输入提取码"_qs);
    bool isNumber = false;
    const int status = kind.toInt(&isNumber);
    Q_ASSERT(isNumber);
    ShareVisit error = Page(u"百度安全验证"_qs);
    error.outcome = O::HttpError;
    error.httpStatus = status;
    return error;
}

// A browser whose share checks the test answers: it notes each address asked and when, and
// keeps the answer's callback until the test gives it.
class ScriptedChecks : public FakeBrowser
{
public:
    ScriptedChecks() { clock.start(); }

    void CheckShare(const QString &address, ShareCheckCallback callback) override
    {
        checked.append(address);
        startedMs.append(clock.elapsed());
        pending = std::move(callback);
    }
    void DropShareChecks() override
    {
        ++drops;
        pending = nullptr;
    }
    // Answers the check under way; false when none is.
    bool Answer(const ShareVisit &visit)
    {
        if (!pending)
            return false;
        const ShareCheckCallback callback = std::exchange(pending, nullptr);
        callback(visit);
        return true;
    }
    // Waits for the next check to start and answers it.
    bool AnswerNext(const ShareVisit &visit)
    {
        // Generous: in the window, checks wait for the walk's last tick.
        return QTest::qWaitFor([this] { return bool(pending); }, 20000) && Answer(visit);
    }

    QStringList checked;
    QList<qint64> startedMs;
    ShareCheckCallback pending;
    int drops = 0;
    QElapsedTimer clock;
};

// A record as the harvest lists it, with the engine's word on its share.
void AddRecord(QListWidget *list, const QString &address, const QString &code = {},
               ShareStatus status = ShareStatus::Unknown)
{
    list->addItem(new RecordItem(u"title<|>"_qs + address, address, ShareClue{status, code}));
}

QString ToolTip(const QListWidget &list, int row)
{
    return list.item(row)->data(Qt::ToolTipRole).toString();
}

ShareStatus StatusOf(const QListWidget &list, int row)
{
    return ShareStatus(list.item(row)->data(RecordRoles::Status).toInt());
}

} // namespace

// The background checks of the listed shares: what is visited, in what order and at what pace,
// what a visit's answer does to its record, when checking pauses, and that answers never reach
// a search or a checker that has gone.
class TestShareChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void only_records_on_the_share_hosts_are_visited_in_list_order();
    void answer_sets_the_record_data();
    void answer_sets_the_record();
    void what_a_live_share_holds_follows_each_visit();
    void one_check_at_a_time_starts_at_least_a_second_apart();
    void pushback_pauses_the_checks_data();
    void pushback_pauses_the_checks();
    void a_pause_holds_the_records_left_until_resumed();
    void a_known_page_between_unknown_ones_keeps_checking();
    void recheck_goes_ahead_of_the_queue();
    void drop_forgets_the_queue_and_late_answers();
    void answers_after_the_checker_or_its_records_went_are_ignored();
    void progress_counts_checks();
    void checks_wait_while_the_search_walks();

    void window_checks_harvested_records_and_shows_progress();
    void window_shows_the_pause_and_resumes();
    void window_new_search_drops_the_checks();
    void window_closing_mid_check();

private:
    QListWidget *m_list = nullptr;
    ScriptedChecks *m_browser = nullptr;
    ShareChecker *m_checker = nullptr;
};

void TestShareChecker::init()
{
    m_list = new QListWidget;
    m_browser = new ScriptedChecks;
    m_checker = new ShareChecker(m_browser, m_list);
    m_checker->SetWalking(false);
}

void TestShareChecker::cleanup()
{
    delete m_checker;
    delete m_browser;
    delete m_list;
}

void TestShareChecker::only_records_on_the_share_hosts_are_visited_in_list_order()
{
    const QStringList addresses = {
        u"https://elsewhere.example/pan.baidu.com/s/1abc"_qs,
        u"http://pan.baidu.com/share/link?shareid=1&uk=2"_qs,
        u"https://pan.baidu.com.elsewhere.example/s/1abc"_qs,
        u"https://yun.baidu.com/s/1pJ6xlXp"_qs,
        u"https://www.baidu.com/s?wd=pan.baidu.com"_qs,
        u"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv?pwd=x1y2"_qs,
        u"https://pan.baidu.com:8443/s/1AbCdEfGhIjKlMnOpQrStUv"_qs,
    };
    for (const QString &address : addresses)
        AddRecord(m_list, address);
    m_checker->EnqueueRows(0, m_list->count() - 1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked, (QStringList{addresses.at(1), addresses.at(3), addresses.at(5)}));
    // The others keep the engine's word and are not marked as checked.
    for (const int row : {0, 2, 4, 6}) {
        QCOMPARE(StatusOf(*m_list, row), ShareStatus::Unknown);
        QVERIFY(!m_list->item(row)->data(RecordRoles::Checked).toBool());
    }
    QCOMPARE(m_checker->Total(), 3);
}

// What a visit adds to the engine's word: a visit that tells sets the status; one that cannot
// tell leaves what was known standing, and says why.
void TestShareChecker::answer_sets_the_record_data()
{
    QTest::addColumn<ShareStatus>("engine"); // what the search result said
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("visit");      // see VisitOfKind
    QTest::addColumn<ShareStatus>("status");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("toolTip");    // without the code and address lines
    QTest::addColumn<QString>("description");

    using S = ShareStatus;
    QTest::newRow("live, nothing said") << S::Unknown << QString() << u"live"_qs << S::Open << true
                                        << u"可打开"_qs << u"可打开"_qs;
    QTest::newRow("gone, the engine said open") << S::Open << QString() << u"gone"_qs << S::Gone << true
                                                << u"已失效"_qs << u"已失效"_qs;
    QTest::newRow("live, the engine said gone") << S::Gone << QString() << u"live"_qs << S::Open << true
                                                << u"可打开"_qs << u"可打开"_qs;
    QTest::newRow("asks for a code, none known") << S::Open << QString() << u"code"_qs << S::NeedsCode
                                                 << true << u"需提取码"_qs << u"需提取码"_qs;
    QTest::newRow("asks for a code, code known") << S::HasCode << u"x1y2"_qs << u"code"_qs << S::HasCode
                                                 << true << u"有提取码"_qs << u"有提取码 x1y2"_qs;
    QTest::newRow("live, code known") << S::HasCode << u"x1y2"_qs << u"live"_qs << S::Open << true
                                      << u"可打开"_qs << u"可打开"_qs;

    // Visits that cannot tell, against each word of the engine.
    QTest::newRow("time-out, the engine said gone")
        << S::Gone << QString() << u"time-out"_qs << S::Gone << false
        << u"已失效（据搜索结果）\n检查未成功：超时"_qs << u"已失效"_qs;
    QTest::newRow("time-out, the engine gave a code")
        << S::HasCode << u"x1y2"_qs << u"time-out"_qs << S::HasCode << false
        << u"有提取码（据搜索结果）\n检查未成功：超时"_qs << u"有提取码 x1y2"_qs;
    QTest::newRow("time-out, nothing said")
        << S::Unknown << QString() << u"time-out"_qs << S::Undetermined << false
        << u"无法确定\n检查未成功：超时"_qs << u"无法确定"_qs;
    QTest::newRow("redirected away, the engine said open")
        << S::Open << QString() << u"away"_qs << S::Open << false
        << u"可打开（据搜索结果）\n检查未成功：网盘转到了别处，没有跟过去"_qs << u"可打开"_qs;
    QTest::newRow("HTTP 500, the engine asked for a code")
        << S::NeedsCode << QString() << u"500"_qs << S::NeedsCode << false
        << u"需提取码（据搜索结果）\n检查未成功：网盘答复 HTTP 500"_qs << u"需提取码"_qs;
    QTest::newRow("HTTP 403, the engine said gone")
        << S::Gone << QString() << u"403"_qs << S::Gone << false
        << u"已失效（据搜索结果）\n检查未成功：网盘答复 HTTP 403"_qs << u"已失效"_qs;
    QTest::newRow("network error, nothing said")
        << S::Unknown << QString() << u"network"_qs << S::Undetermined << false
        << u"无法确定\n检查未成功：网络错误：Connection refused"_qs << u"无法确定"_qs;
    QTest::newRow("an unknown page, the engine said open")
        << S::Open << QString() << u"unknown"_qs << S::Open << false
        << u"可打开（据搜索结果）\n检查未成功：网盘给出的不是已知的分享页面（可能是验证页）"_qs << u"可打开"_qs;
}

void TestShareChecker::answer_sets_the_record()
{
    QFETCH(ShareStatus, engine);
    QFETCH(QString, code);
    QFETCH(QString, visit);
    QFETCH(ShareStatus, status);
    QFETCH(bool, checked);
    QFETCH(QString, toolTip);
    QFETCH(QString, description);

    AddRecord(m_list, ShareAddress(1), code, engine);
    m_checker->EnqueueRows(0, 0);
    QVERIFY(m_browser->AnswerNext(VisitOfKind(visit)));

    const QListWidgetItem *item = m_list->item(0);
    QCOMPARE(ShareStatusWord(StatusOf(*m_list, 0)), ShareStatusWord(status));
    QCOMPARE(item->data(RecordRoles::Checked).toBool(), checked);
    QString expectedTip = toolTip;
    if (!code.isEmpty())
        expectedTip += u"\n提取码："_qs + code;
    expectedTip += u"\n双击打开："_qs + RecordOpenAddress(item);
    QCOMPARE(ToolTip(*m_list, 0), expectedTip);
    QCOMPARE(item->data(Qt::AccessibleDescriptionRole).toString(), description);
    // The record itself is left as it was, its code included.
    QCOMPARE(item->text(), u"title<|>"_qs + ShareAddress(1));
    QCOMPARE(item->data(RecordRoles::Code).toString(), code);
    QCOMPARE(item->data(RecordRoles::Address).toString(), ShareAddress(1));
}

// A visit that finds the share live reads what it holds; one that finds it otherwise makes an
// earlier reading untrue; one that cannot tell leaves it.
void TestShareChecker::what_a_live_share_holds_follows_each_visit()
{
    ShareVisit live = Page(LiveTitle, u"失效时间：永久有效"_qs);
    live.dataScripts = {u"locals.mset({\"errno\":0,\"file_list\":[{\"server_filename\":\"资料.zip\",\"isdir\":0,\"size\":2048}]});"_qs};
    ShareVisit timedOut;
    timedOut.outcome = ShareVisit::Outcome::TimedOut;
    const auto details = [this] { return m_list->item(0)->data(RecordRoles::Details); };

    AddRecord(m_list, ShareAddress(1));
    m_checker->EnqueueRows(0, 0);
    QVERIFY(m_browser->AnswerNext(live));
    QVERIFY(details().canConvert<ShareDetails>());
    const ShareDetails read = details().value<ShareDetails>();
    QCOMPARE(ShareSummary(read), u"1 个文件 · 2 KB"_qs);
    QVERIFY(read.neverExpires);

    m_checker->Recheck(0);
    QVERIFY(m_browser->AnswerNext(timedOut));
    QCOMPARE(details().value<ShareDetails>(), read);

    m_checker->Recheck(0);
    QVERIFY(m_browser->AnswerNext(Page(u"百度网盘-链接不存在"_qs)));
    QVERIFY(!details().isValid());

    m_checker->Recheck(0);
    QVERIFY(m_browser->AnswerNext(live));
    QVERIFY(details().isValid());
    // Live, but its data cannot be read this time: nothing is shown rather than the old reading.
    live.dataScripts = {u"locals.mset({\"errno\":0,\"file_list\":[{\"server_filename\":1}]});"_qs};
    m_checker->Recheck(0);
    QVERIFY(m_browser->AnswerNext(live));
    QCOMPARE(StatusOf(*m_list, 0), ShareStatus::Open);
    QVERIFY(!details().isValid());
}

void TestShareChecker::one_check_at_a_time_starts_at_least_a_second_apart()
{
    for (int n = 0; n < 4; ++n)
        AddRecord(m_list, ShareAddress(n));
    m_checker->EnqueueRows(0, 3);
    QTRY_COMPARE(m_browser->checked.size(), 1);
    // An unanswered check holds the next one back, however long it takes.
    QTest::qWait(1500);
    QCOMPARE(m_browser->checked.size(), 1);
    // Answered at once, the next ones still keep their distance.
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_browser->checked.size(), 4);
    for (int i = 1; i < 4; ++i)
        QVERIFY2(m_browser->startedMs.at(i) - m_browser->startedMs.at(i - 1) >= 1000,
                 qPrintable(u"start %1 came %2 ms after the one before"_qs.arg(i).arg(
                     m_browser->startedMs.at(i) - m_browser->startedMs.at(i - 1))));
}

void TestShareChecker::pushback_pauses_the_checks_data()
{
    QTest::addColumn<QStringList>("visits"); // the answers, in order; see VisitOfKind
    QTest::addColumn<bool>("paused");

    QTest::newRow("three unknown pages") << QStringList{u"unknown"_qs, u"unknown"_qs, u"unknown"_qs} << true;
    QTest::newRow("three time-outs") << QStringList{u"time-out"_qs, u"time-out"_qs, u"time-out"_qs} << true;
    QTest::newRow("three redirects away") << QStringList{u"away"_qs, u"away"_qs, u"away"_qs} << true;
    QTest::newRow("three HTTP 403") << QStringList{u"403"_qs, u"403"_qs, u"403"_qs} << true;
    QTest::newRow("three HTTP 429") << QStringList{u"429"_qs, u"429"_qs, u"429"_qs} << true;
    QTest::newRow("one of each kind") << QStringList{u"away"_qs, u"429"_qs, u"time-out"_qs} << true;
    QTest::newRow("after a live share") << QStringList{u"live"_qs, u"403"_qs, u"unknown"_qs, u"away"_qs} << true;
    QTest::newRow("a told visit breaks the row")
        << QStringList{u"away"_qs, u"403"_qs, u"gone"_qs, u"time-out"_qs, u"unknown"_qs, u"live"_qs} << false;
    QTest::newRow("an HTTP 500 breaks the row")
        << QStringList{u"away"_qs, u"time-out"_qs, u"500"_qs, u"403"_qs, u"403"_qs, u"live"_qs} << false;
    QTest::newRow("network errors are no pushback")
        << QStringList{u"network"_qs, u"network"_qs, u"network"_qs, u"network"_qs, u"live"_qs, u"live"_qs} << false;
}

// Pushback or no answer several times in a row: no further share page is asked for this search,
// and the records left say why.
void TestShareChecker::pushback_pauses_the_checks()
{
    QFETCH(QStringList, visits);
    QFETCH(bool, paused);

    const int records = 7;
    for (int n = 0; n < records; ++n)
        AddRecord(m_list, ShareAddress(n), {}, ShareStatus::Open);
    m_checker->EnqueueRows(0, records - 1);
    for (const QString &visit : std::as_const(visits))
        QVERIFY(m_browser->AnswerNext(VisitOfKind(visit)));
    QCOMPARE(m_checker->Paused(), paused);
    QTest::qWait(1300);
    if (!paused) {
        QCOMPARE(m_browser->checked.size(), visits.size() + 1);
        return;
    }
    QCOMPARE(m_browser->checked.size(), visits.size());
    QVERIFY(!m_checker->Running());
    for (int row = int(visits.size()); row < records; ++row) {
        QCOMPARE(StatusOf(*m_list, row), ShareStatus::Open);
        QVERIFY(!m_list->item(row)->data(RecordRoles::Checked).toBool());
        QCOMPARE(m_list->item(row)->data(RecordRoles::Reason).toString(), PausedReason);
        QVERIFY2(ToolTip(*m_list, row).startsWith(u"可打开（据搜索结果）\n"_qs + PausedReason), qPrintable(ToolTip(*m_list, row)));
    }
}

void TestShareChecker::a_pause_holds_the_records_left_until_resumed()
{
    for (int n = 0; n < 6; ++n)
        AddRecord(m_list, ShareAddress(n), {}, ShareStatus::Gone);
    m_checker->EnqueueRows(0, 0);
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    m_checker->EnqueueRows(1, 4);
    QVERIFY(m_browser->AnswerNext(UnknownPage()));
    QVERIFY(m_browser->AnswerNext(UnknownPage()));
    // Row 0, checked already, is asked for again while the third check runs: the pause comes
    // before its turn.
    QTRY_VERIFY(m_browser->pending);
    m_checker->Recheck(0);
    QVERIFY(m_browser->Answer(UnknownPage()));
    QVERIFY(m_checker->Paused());
    QCOMPARE(m_browser->checked, (QStringList{ShareAddress(0), ShareAddress(1), ShareAddress(2), ShareAddress(3)}));
    // The earlier visit's word is kept, and still said to be a visit's.
    QCOMPARE(StatusOf(*m_list, 0), ShareStatus::Open);
    QVERIFY(m_list->item(0)->data(RecordRoles::Checked).toBool());
    QVERIFY2(ToolTip(*m_list, 0).startsWith(u"可打开\n"_qs + PausedReason), qPrintable(ToolTip(*m_list, 0)));
    // The engine's 已失效 stands, for the records visited in vain and for those left.
    for (int row = 1; row < 5; ++row)
        QCOMPARE(StatusOf(*m_list, row), ShareStatus::Gone);
    QCOMPARE(m_list->item(4)->data(RecordRoles::Reason).toString(), PausedReason);
    // Records found later in the same search are held back too, and counted.
    m_checker->EnqueueRows(5, 5);
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked.size(), 4);
    QCOMPARE(m_list->item(5)->data(RecordRoles::Reason).toString(), PausedReason);
    QCOMPARE(m_checker->Total(), 7);
    QCOMPARE(m_checker->Done(), 4);

    // 重新检查 still visits, even while paused.
    m_checker->Recheck(5);
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_browser->checked.last(), ShareAddress(5));
    QCOMPARE(StatusOf(*m_list, 5), ShareStatus::Open);
    QCOMPARE(m_list->item(5)->data(RecordRoles::Reason).toString(), QString());
    QVERIFY(m_checker->Paused());
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked.size(), 5);

    // Resumed, the records left are visited in their order, and their reason goes.
    m_checker->Resume();
    QVERIFY(!m_checker->Paused());
    QCOMPARE(m_list->item(4)->data(RecordRoles::Reason).toString(), QString());
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(m_browser->AnswerNext(Page(u"百度网盘-链接不存在"_qs)));
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked.mid(5), (QStringList{ShareAddress(0), ShareAddress(4)}));
    QCOMPARE(StatusOf(*m_list, 4), ShareStatus::Gone);
    QVERIFY(m_list->item(4)->data(RecordRoles::Checked).toBool());
    QVERIFY(!m_checker->Running());
    QCOMPARE(m_checker->Done(), m_checker->Total());

    // A new search checks afresh.
    m_checker->Drop();
    m_list->clear();
    AddRecord(m_list, ShareAddress(9));
    m_checker->EnqueueRows(0, 0);
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_browser->checked.last(), ShareAddress(9));
}

void TestShareChecker::a_known_page_between_unknown_ones_keeps_checking()
{
    for (int n = 0; n < 6; ++n)
        AddRecord(m_list, ShareAddress(n));
    m_checker->EnqueueRows(0, 5);
    for (const ShareVisit &visit : {UnknownPage(), UnknownPage(), Page(LiveTitle), UnknownPage(),
                                    UnknownPage(), Page(u"百度网盘-链接不存在"_qs)})
        QVERIFY(m_browser->AnswerNext(visit));
    QVERIFY(!m_checker->Paused());
    QCOMPARE(m_browser->checked.size(), 6);
    QCOMPARE(StatusOf(*m_list, 5), ShareStatus::Gone);
}

void TestShareChecker::recheck_goes_ahead_of_the_queue()
{
    for (int n = 0; n < 4; ++n)
        AddRecord(m_list, ShareAddress(n));
    m_checker->EnqueueRows(0, 1);
    QVERIFY(m_browser->AnswerNext(Page(u"百度网盘-链接不存在"_qs)));
    // Row 0 is checked, row 1 waits; rows 2 and 3 were never queued.
    m_checker->EnqueueRows(2, 3);
    m_checker->Recheck(0);
    m_checker->Recheck(3);
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_browser->checked,
             (QStringList{ShareAddress(0), ShareAddress(3), ShareAddress(0), ShareAddress(1), ShareAddress(2)}));
    QCOMPARE(StatusOf(*m_list, 0), ShareStatus::Open);
    // The record asked for again was queued already: it is visited once more, not twice.
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked.size(), 5);
}

void TestShareChecker::drop_forgets_the_queue_and_late_answers()
{
    for (int n = 0; n < 3; ++n)
        AddRecord(m_list, ShareAddress(n), {}, ShareStatus::NeedsCode);
    m_checker->EnqueueRows(0, 2);
    QTRY_VERIFY(m_browser->pending);
    const Browser::ShareCheckCallback late = m_browser->pending;
    const int dropsBefore = m_browser->drops;
    m_checker->Drop();
    QCOMPARE(m_browser->drops, dropsBefore + 1);
    QVERIFY(!m_checker->Running());
    late(Page(LiveTitle));
    QCOMPARE(StatusOf(*m_list, 0), ShareStatus::NeedsCode);
    QVERIFY(!m_list->item(0)->data(RecordRoles::Checked).toBool());
    QTest::qWait(1500);
    QCOMPARE(m_browser->checked.size(), 1);
}

void TestShareChecker::answers_after_the_checker_or_its_records_went_are_ignored()
{
    AddRecord(m_list, ShareAddress(0));
    AddRecord(m_list, ShareAddress(1));
    m_checker->EnqueueRows(0, 1);
    QTRY_VERIFY(m_browser->pending);
    // The records go (the list is cleared) while the check runs: its answer lands nowhere and
    // the next record, gone too, is not visited.
    m_list->clear();
    QVERIFY(m_browser->Answer(Page(LiveTitle)));
    QTest::qWait(1300);
    QCOMPARE(m_browser->checked.size(), 1);
    QVERIFY(!m_checker->Running());

    AddRecord(m_list, ShareAddress(2));
    m_checker->EnqueueRows(0, 0);
    QTRY_VERIFY(m_browser->pending);
    const Browser::ShareCheckCallback late = m_browser->pending;
    delete std::exchange(m_checker, nullptr);
    // The checker told the browser to let its check go, and its answer finds no checker.
    QVERIFY(!m_browser->pending);
    late(Page(LiveTitle));
    QCOMPARE(StatusOf(*m_list, 0), ShareStatus::Unknown);
}

void TestShareChecker::progress_counts_checks()
{
    QSignalSpy progress(m_checker, &ShareChecker::ProgressChanged);
    for (int n = 0; n < 3; ++n)
        AddRecord(m_list, ShareAddress(n));
    AddRecord(m_list, u"https://elsewhere.example/pan.baidu.com/s/1abc"_qs);
    m_checker->EnqueueRows(0, 3);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(m_checker->Total(), 3);
    QCOMPARE(m_checker->Done(), 0);
    QVERIFY(m_checker->Running());
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_checker->Done(), 1);
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(m_checker->Done(), 3);
    QVERIFY(!m_checker->Running());
    // Nothing left: the browser may let its check page go.
    QVERIFY(m_browser->drops > 0);
    m_checker->Drop();
    QCOMPARE(m_checker->Total(), 0);
    QCOMPARE(m_checker->Done(), 0);
}

void TestShareChecker::checks_wait_while_the_search_walks()
{
    // A new checker waits for a search's walk to end.
    ShareChecker fresh(m_browser, m_list);
    AddRecord(m_list, ShareAddress(9));
    fresh.EnqueueRows(0, 0);
    QTest::qWait(1500);
    QVERIFY(m_browser->checked.isEmpty());
    fresh.Drop();
    m_list->clear();

    for (int n = 0; n < 3; ++n)
        AddRecord(m_list, ShareAddress(n));
    m_checker->SetWalking(true);
    m_checker->EnqueueRows(0, 0);
    QTest::qWait(1500);
    QVERIFY(m_browser->checked.isEmpty());
    QVERIFY(m_checker->Running());
    m_checker->SetWalking(false);
    QVERIFY(m_browser->AnswerNext(Page(LiveTitle)));
    // A walk that starts while a check runs lets that check end, and holds the next.
    m_checker->EnqueueRows(1, 2);
    QTRY_VERIFY(m_browser->pending);
    m_checker->SetWalking(true);
    QVERIFY(m_browser->Answer(Page(LiveTitle)));
    QTest::qWait(1500);
    QCOMPARE(m_browser->checked, (QStringList{ShareAddress(0), ShareAddress(1)}));
}

// --- In the window ----------------------------------------------------------------------------

void TestShareChecker::window_checks_harvested_records_and_shows_progress()
{
    auto *browser = new ScriptedChecks;
    TForm1 form(browser);
    form.show();
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    QProgressBar *bar = nullptr;
    for (QProgressBar *candidate : form.findChildren<QProgressBar *>()) {
        if (candidate->accessibleName() == u"进度"_qs)
            bar = candidate;
    }
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    Control<QPushButton>(form, "Button_Search1")->click();
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"},
                             {"https://elsewhere.example/pan.baidu.com/s/1abc", "elsewhere"},
                             {"http://pan.baidu.com/share/link?shareid=2&uk=3", "two"},
                             {"http://www.bing.com/search?q=x&first=11", "2"}}));
    QCOMPARE(titles->count(), 3);
    // While the walk runs, the bar counts its result pages: the first of the two known.
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), u"查询 1/2"_qs);
    form.Timer1Timer();
    QCOMPARE(bar->text(), u"查询 2/2"_qs);
    // The result pages come first: nothing is checked before the walk's last tick.
    QTest::qWait(1000);
    QVERIFY(browser->checked.isEmpty());
    browser->Complete(Links({{"https://pan.baidu.com/s/1three", "three"}}));
    QCOMPARE(titles->count(), 4);
    form.Timer1Timer();
    QCOMPARE(bar->text(), u"检查 0/3"_qs);
    QVERIFY(browser->AnswerNext(Page(u"百度网盘-链接不存在"_qs)));
    QCOMPARE(bar->text(), u"检查 1/3"_qs);
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(!bar->isVisible());
    QCOMPARE(browser->checked, (QStringList{u"https://pan.baidu.com/s/1one"_qs,
                                            u"http://pan.baidu.com/share/link?shareid=2&uk=3"_qs,
                                            u"https://pan.baidu.com/s/1three"_qs}));
    QCOMPARE(StatusOf(*titles, 0), ShareStatus::Gone);
    QCOMPARE(StatusOf(*titles, 2), ShareStatus::Open);
    QVERIFY(!titles->item(1)->data(RecordRoles::Checked).toBool());
    // The panels keep their own texts.
    QCOMPARE(StatusText(form, 1), u"共[4个资源]"_qs);

    // Asked again for the selected record: it is visited once more.
    titles->setCurrentRow(0);
    form.RecheckSelectedRecord();
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(browser->checked.last(), u"https://pan.baidu.com/s/1one"_qs);
    QCOMPARE(StatusOf(*titles, 0), ShareStatus::Open);
}

// The pause shows: the bar stays and says so (to screen readers too), the records left say why,
// and the record menu offers 继续检查 for as long as the pause lasts.
void TestShareChecker::window_shows_the_pause_and_resumes()
{
    auto *browser = new ScriptedChecks;
    TForm1 form(browser);
    form.show();
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    auto *menu = titles->findChild<RecordMenu *>();
    QVERIFY(menu);
    QProgressBar *bar = form.findChild<QProgressBar *>();
    QVERIFY(bar);
    QVERIFY(!menu->ResumeAction()->isVisible());

    auto *search = Control<QPushButton>(form, "Button_Search1");
    search->click();
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"}, {"https://pan.baidu.com/s/1two", "two"},
                             {"https://pan.baidu.com/s/1three", "three"}, {"https://pan.baidu.com/s/1four", "four"},
                             {"https://pan.baidu.com/s/1five", "five"}}));
    form.Timer1Timer();
    for (const QString &kind : {u"away"_qs, u"403"_qs, u"time-out"_qs})
        QVERIFY(browser->AnswerNext(VisitOfKind(kind)));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), u"检查已暂停"_qs);
    QAccessibleInterface *barAccess = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(barAccess);
    QCOMPARE(barAccess->text(QAccessible::Description), u"检查已暂停"_qs);
    QVERIFY(menu->ResumeAction()->isVisible());
    for (int row = 3; row < 5; ++row)
        QVERIFY2(ToolTip(*titles, row).startsWith(u"未知\n"_qs + PausedReason), qPrintable(ToolTip(*titles, row)));
    QTest::qWait(1300);
    QCOMPARE(browser->checked.size(), 3);
    QVERIFY(bar->isVisible());

    menu->ResumeAction()->trigger();
    QVERIFY(!menu->ResumeAction()->isVisible());
    QCOMPARE(bar->text(), u"检查 3/5"_qs);
    QCOMPARE(barAccess->text(QAccessible::Description), u"检查 3/5"_qs);
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QVERIFY(!bar->isVisible());
    QCOMPARE(StatusOf(*titles, 4), ShareStatus::Open);

    // Paused again, a new search starts afresh: no pause, nothing to resume.
    search->click();
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"}, {"https://pan.baidu.com/s/1two", "two"},
                             {"https://pan.baidu.com/s/1three", "three"}, {"https://pan.baidu.com/s/1four", "four"}}));
    form.Timer1Timer();
    for (int i = 0; i < 3; ++i)
        QVERIFY(browser->AnswerNext(UnknownPage()));
    QVERIFY(menu->ResumeAction()->isVisible());
    search->click();
    QVERIFY(!menu->ResumeAction()->isVisible());
    QVERIFY(bar->text() != u"检查已暂停"_qs);
    browser->Complete(Links({{"https://pan.baidu.com/s/1six", "six"}}));
    form.Timer1Timer();
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QCOMPARE(browser->checked.last(), u"https://pan.baidu.com/s/1six"_qs);
}

void TestShareChecker::window_new_search_drops_the_checks()
{
    auto *browser = new ScriptedChecks;
    TForm1 form(browser);
    auto *search = Control<QPushButton>(form, "Button_Search1");
    search->click();
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"}, {"https://pan.baidu.com/s/1two", "two"}}));
    QTRY_VERIFY_WITH_TIMEOUT(browser->pending, 20000);
    const Browser::ShareCheckCallback late = browser->pending;
    search->setEnabled(true);
    search->click();
    QVERIFY(!browser->pending);
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"}}));
    late(Page(LiveTitle));
    auto *titles = Control<QListWidget>(form, "ListBox_Title");
    QCOMPARE(titles->count(), 1);
    QVERIFY(!titles->item(0)->data(RecordRoles::Checked).toBool());
    // The new search checks its own record, and never the old second one.
    QVERIFY(browser->AnswerNext(Page(LiveTitle)));
    QTest::qWait(1300);
    QCOMPARE(browser->checked, (QStringList{u"https://pan.baidu.com/s/1one"_qs, u"https://pan.baidu.com/s/1one"_qs}));
    QVERIFY(titles->item(0)->data(RecordRoles::Checked).toBool());
}

void TestShareChecker::window_closing_mid_check()
{
    auto *browser = new ScriptedChecks;
    auto form = std::make_unique<TForm1>(browser);
    Control<QPushButton>(*form, "Button_Search1")->click();
    browser->Complete(Links({{"https://pan.baidu.com/s/1one", "one"}}));
    QTRY_VERIFY_WITH_TIMEOUT(browser->pending, 20000);
    const Browser::ShareCheckCallback late = browser->pending;
    form.reset(); // the browser goes with the window
    late(Page(LiveTitle));
    QTest::qWait(1200);
}

QTEST_MAIN(TestShareChecker)
#include "tst_share_checker.moc"
