/*
 * Table-driven tests for KindOfDocument, which sorts a LinkSnapshot (the address, links and facts
 * read from a loaded page) into one DocumentKind. The helpers below build snapshots of a full
 * check, a result page, a bare captcha box and the verify step. Each data function lists rows of a
 * snapshot and its expected answer, and the paired slot fetches each row and compares. Together
 * the rows fix the rules: the engine's hosts are matched by whole host, not by substring; a result
 * list outranks any sign of a check; and a snapshot without an address is counted as on the
 * engine, never off it.
 */
#include "EngineDocument.h"

#include <QTest>

// Registering both types lets QTest carry them as values in the data-table columns.
Q_DECLARE_METATYPE(LinkSnapshot)
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// The default address for every helper: a search on the engine's international host over https.
const QString CheckAddress =
    QStringLiteral("https://www.bing.com/search?q=site%3Apan.baidu.com%2F+ebook&form=QBLH");

// What the engine's check shows of itself: the header's links, the captcha box and the widget.
LinkSnapshot CheckPage(const QString &address = CheckAddress)
{
    LinkSnapshot page;
    page.address = address;
    const QUrl url(address);
    // The header links are built from the page's own scheme and host, so a check served from
    // another host links back to that host rather than to the default one.
    const QString origin = url.scheme() + QStringLiteral("://") + url.host();
    page.links = {{origin + QStringLiteral("/?FORM=Z9FD1"), QStringLiteral("Microsoft Bing")},
                  {origin + QStringLiteral("/images?FORM=Z9LH"), QStringLiteral("图片")}};
    // Both signs of a check are set here; rows that want only one of them build the snapshot by
    // hand or clear the other.
    page.facts.captchaBox = true;
    page.facts.challengeWidget = true;
    return page;
}

// A page of results: the result list and its links.
LinkSnapshot ResultPage(const QString &address = CheckAddress)
{
    LinkSnapshot page;
    page.address = address;
    // One share link and one paging link; neither is among the check's header links.
    page.links = {{QStringLiteral("https://pan.baidu.com/s/1abcdEF"), QStringLiteral("资料一")},
                  {QStringLiteral("https://www.bing.com/search?q=x&first=11"), QStringLiteral("2")}};
    // Only resultList is set, so this page carries no sign of a check.
    page.facts.resultList = true;
    return page;
}

// A page with the captcha box and nothing else of a check.
LinkSnapshot BareBox()
{
    LinkSnapshot page;
    page.address = CheckAddress;
    page.facts.captchaBox = true;
    return page;
}

// The page that a passed check leads to before the results: on the verify address, with no
// box and no results.
LinkSnapshot VerifyPage()
{
    LinkSnapshot page;
    // The verify step has an engine address but no links and no facts, so it is neither results
    // nor a check.
    page.address = QStringLiteral("https://www.bing.com/challenge/verify?token=1");
    return page;
}

} // namespace

// Telling the engine's human check from its result pages by what the loaded document shows.
class TestHumanCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognises_the_engine_check_data();
    void recognises_the_engine_check();
    void only_search_results_end_a_check_data();
    void only_search_results_end_a_check();
    void each_document_has_one_kind_data();
    void each_document_has_one_kind();
};

void TestHumanCheck::recognises_the_engine_check_data()
{
    QTest::addColumn<LinkSnapshot>("page");
    QTest::addColumn<bool>("check");

    QTest::newRow("the check on the international host") << CheckPage() << true;
    QTest::newRow("the check on the Chinese host")
        << CheckPage(QStringLiteral("https://cn.bing.com/search?q=site%3Apan.baidu.com%2F+x"))
        << true;
    QTest::newRow("the check on another of the engine's hosts")
        << CheckPage(QStringLiteral("https://www2.bing.com/search?q=x")) << true;
    // Scheme and letter case do not decide: plain http and a host in capitals still count as the
    // engine.
    QTest::newRow("the check over plain http, host in capitals")
        << CheckPage(QStringLiteral("http://WWW.BING.COM/search?q=x")) << true;
    // The verify address is a check when it shows the box and widget; its address alone does not
    // make it one.
    QTest::newRow("the verify address answering with the check again")
        << CheckPage(QStringLiteral("https://www.bing.com/challenge/verify?token=1")) << true;

    QTest::newRow("a result page") << ResultPage() << false;
    // A full check with a result list added is not a check: results win over both the box and the
    // widget.
    LinkSnapshot resultsWithBox = CheckPage();
    resultsWithBox.facts.resultList = true;
    QTest::newRow("results beside a captcha box and widget") << resultsWithBox << false;

    QTest::newRow("the same page on a stranger's host")
        << CheckPage(QStringLiteral("https://forum.example/search?q=x")) << false;
    // Host matching works on whole labels, so a host that merely ends in the engine's domain is a
    // stranger.
    QTest::newRow("a host that only ends in bing.com")
        << CheckPage(QStringLiteral("https://notbing.com/search?q=x")) << false;
    // Likewise a host that starts with the engine's name but ends in another domain is a stranger.
    QTest::newRow("the engine's name before a stranger's domain")
        << CheckPage(QStringLiteral("https://www.bing.com.forum.example/search?q=x")) << false;
    // A file URL has no host, so a path naming the engine does not put it on the engine.
    QTest::newRow("a local file") << CheckPage(QStringLiteral("file:///tmp/www.bing.com/search"))
                                  << false;
    // A default snapshot has an empty address and no facts set, so nothing in it marks a check.
    QTest::newRow("no document") << LinkSnapshot{} << false;

    // The box or the widget is enough on the engine's hosts: the check's wording, heading and
    // vendor change, so nothing else is asked of it.
    QTest::newRow("a captcha box and nothing else") << BareBox() << true;
    LinkSnapshot bareWidget;
    bareWidget.address = CheckAddress;
    bareWidget.facts.challengeWidget = true;
    QTest::newRow("the widget and nothing else") << bareWidget << true;
    LinkSnapshot boxElsewhere = BareBox();
    boxElsewhere.address = QStringLiteral("https://forum.example/challenge/verify");
    QTest::newRow("the box on a stranger's host") << boxElsewhere << false;
    LinkSnapshot resultsWithWidget = bareWidget;
    resultsWithWidget.facts.resultList = true;
    QTest::newRow("results with a sidebar that looks like a check") << resultsWithWidget << false;

    // Only the header links stay; without the box or the widget they are not enough for a check.
    LinkSnapshot signsWithoutBox = CheckPage();
    signsWithoutBox.facts.captchaBox = false;
    signsWithoutBox.facts.challengeWidget = false;
    QTest::newRow("the check's links without box or widget") << signsWithoutBox << false;
    QTest::newRow("the in-between page after a passed check") << VerifyPage() << false;
}

void TestHumanCheck::recognises_the_engine_check()
{
    QFETCH(LinkSnapshot, page);
    QFETCH(bool, check);
    // Only the HumanCheck answer is compared here; which other kind a non-check gets is fixed by
    // each_document_has_one_kind.
    QCOMPARE(KindOfDocument(page) == DocumentKind::HumanCheck, check);
}

void TestHumanCheck::only_search_results_end_a_check_data()
{
    QTest::addColumn<LinkSnapshot>("page");
    QTest::addColumn<bool>("results");

    QTest::newRow("a result page") << ResultPage() << true;
    LinkSnapshot cnResults = ResultPage();
    // A later page, marked by first=11, on the Chinese host still counts as results.
    cnResults.address = QStringLiteral("https://cn.bing.com/search?q=x&first=11");
    QTest::newRow("a later result page on the Chinese host") << cnResults << true;
    QTest::newRow("the check itself") << CheckPage() << false;
    QTest::newRow("the in-between verify page") << VerifyPage() << false;
    LinkSnapshot privacy;
    privacy.address = QStringLiteral("https://www.bing.com/privacy");
    // An engine page with links but no result list is not a result page.
    privacy.links = {{QStringLiteral("https://www.bing.com/"), QStringLiteral("Bing")}};
    QTest::newRow("the engine's privacy statement") << privacy << false;
    LinkSnapshot strangerResults = ResultPage();
    strangerResults.address = QStringLiteral("https://forum.example/search?q=x");
    // A result list on a stranger's host is not the engine's results, so it cannot end a check.
    QTest::newRow("a result list on a stranger's host") << strangerResults << false;
    QTest::newRow("a failed load: no document") << LinkSnapshot{} << false;
}

void TestHumanCheck::only_search_results_end_a_check()
{
    QFETCH(LinkSnapshot, page);
    QFETCH(bool, results);
    // Only the Results answer is compared; a check or any other page gives false.
    QCOMPARE(KindOfDocument(page) == DocumentKind::Results, results);
}

// The walk reads a document's kind once and switches on it: a stranger's page is the one kind
// whose links the search never harvests, and a snapshot without an address is not one.
void TestHumanCheck::each_document_has_one_kind_data()
{
    QTest::addColumn<LinkSnapshot>("page");
    QTest::addColumn<DocumentKind>("kind");

    QTest::newRow("results") << ResultPage() << DocumentKind::Results;
    QTest::newRow("the check") << CheckPage() << DocumentKind::HumanCheck;
    QTest::newRow("the in-between verify page") << VerifyPage() << DocumentKind::OtherOnEngine;
    LinkSnapshot unread = ResultPage();
    // The links and the result list stay but the address is cleared: without an address the
    // snapshot falls to OtherOnEngine, not Results.
    unread.address.clear();
    QTest::newRow("links read without an address") << unread << DocumentKind::OtherOnEngine;
    QTest::newRow("no document") << LinkSnapshot{} << DocumentKind::OtherOnEngine;
    QTest::newRow("a result list on a stranger's host")
        << ResultPage(QStringLiteral("https://forum.example/search?q=x")) << DocumentKind::OffEngine;
    QTest::newRow("the check on a stranger's host")
        << CheckPage(QStringLiteral("https://forum.example/search?q=x")) << DocumentKind::OffEngine;
    // about:blank is OffEngine even though the snapshot also carries a result list.
    QTest::newRow("the blank page")
        << ResultPage(QStringLiteral("about:blank")) << DocumentKind::OffEngine;
}

void TestHumanCheck::each_document_has_one_kind()
{
    QFETCH(LinkSnapshot, page);
    QFETCH(DocumentKind, kind);
    // Both kinds are compared as ints, so on failure they are printed as plain numbers.
    QCOMPARE(int(KindOfDocument(page)), int(kind));
}

QTEST_GUILESS_MAIN(TestHumanCheck)
#include "tst_human_check.moc"
