#include "HumanCheck.h"

#include <QTest>

Q_DECLARE_METATYPE(LinkSnapshot)

namespace {

const QString CheckAddress =
    QStringLiteral("https://www.bing.com/search?q=site%3Apan.baidu.com%2F+ebook&form=QBLH");
const QString ChallengeScript =
    QStringLiteral("https://challenges.cloudflare.com/turnstile/v0/api.js?render=explicit");

// What the engine's check shows of itself: the header's search form, the captcha box with its
// heading, the widget with its script, and the form that sends the answer to be verified.
LinkSnapshot CheckPage(const QString &address = CheckAddress,
                       const QString &heading = QStringLiteral("One last step"))
{
    LinkSnapshot page;
    page.address = address;
    const QUrl url(address);
    const QString origin = url.scheme() + QStringLiteral("://") + url.host();
    page.links = {{origin + QStringLiteral("/?FORM=Z9FD1"), QStringLiteral("Microsoft Bing")},
                  {origin + QStringLiteral("/images?FORM=Z9LH"), QStringLiteral("图片")}};
    page.facts.captchaBox = true;
    page.facts.challengeWidget = true;
    page.facts.scriptSources = {origin + QStringLiteral("/rp/header.js"), ChallengeScript};
    page.facts.headings = {heading, heading + QStringLiteral(" Please solve the challenge below to continue")};
    page.facts.formTargets = {origin + QStringLiteral("/search"),
                              origin + QStringLiteral("/challenge/verify")};
    return page;
}

// A page of results: the result list and its links, and the header's search form.
LinkSnapshot ResultPage()
{
    LinkSnapshot page;
    page.address = CheckAddress;
    page.links = {{QStringLiteral("https://pan.baidu.com/s/1abcdEF"), QStringLiteral("资料一")},
                  {QStringLiteral("https://www.bing.com/search?q=x&first=11"), QStringLiteral("2")}};
    page.facts.resultList = true;
    page.facts.scriptSources = {QStringLiteral("https://www.bing.com/rp/header.js")};
    page.facts.headings = {QStringLiteral("资料一")};
    page.facts.formTargets = {QStringLiteral("https://www.bing.com/search")};
    return page;
}

// A page with the captcha box and nothing else of a check.
LinkSnapshot BareBox()
{
    LinkSnapshot page;
    page.address = CheckAddress;
    page.facts.captchaBox = true;
    page.facts.headings = {QStringLiteral("Enter the characters you see")};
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
};

void TestHumanCheck::recognises_the_engine_check_data()
{
    QTest::addColumn<LinkSnapshot>("page");
    QTest::addColumn<bool>("check");

    QTest::newRow("the check on the international host") << CheckPage() << true;
    QTest::newRow("the check on the Chinese host, in Chinese")
        << CheckPage(QStringLiteral("https://cn.bing.com/search?q=site%3Apan.baidu.com%2F+x"),
                     QStringLiteral("最后一步"))
        << true;
    QTest::newRow("the check on another of the engine's hosts")
        << CheckPage(QStringLiteral("https://www2.bing.com/search?q=x")) << true;
    QTest::newRow("the check over plain http, host in capitals")
        << CheckPage(QStringLiteral("http://WWW.BING.COM/search?q=x")) << true;
    QTest::newRow("the verify address answering with the check again")
        << CheckPage(QStringLiteral("https://www.bing.com/challenge/verify?token=1")) << true;

    QTest::newRow("a result page") << ResultPage() << false;
    LinkSnapshot resultsWithBox = CheckPage();
    resultsWithBox.facts.resultList = true;
    QTest::newRow("results beside a captcha box and widget") << resultsWithBox << false;

    QTest::newRow("the same page on a stranger's host")
        << CheckPage(QStringLiteral("https://forum.example/search?q=x")) << false;
    QTest::newRow("a host that only ends in bing.com")
        << CheckPage(QStringLiteral("https://notbing.com/search?q=x")) << false;
    QTest::newRow("the engine's name before a stranger's domain")
        << CheckPage(QStringLiteral("https://www.bing.com.forum.example/search?q=x")) << false;
    QTest::newRow("a local file") << CheckPage(QStringLiteral("file:///tmp/www.bing.com/search"))
                                  << false;
    QTest::newRow("no document") << LinkSnapshot{} << false;

    QTest::newRow("a captcha box and nothing else") << BareBox() << false;
    LinkSnapshot bareWidget;
    bareWidget.address = CheckAddress;
    bareWidget.facts.challengeWidget = true;
    QTest::newRow("the widget and nothing else") << bareWidget << false;

    LinkSnapshot boxAndHeading = BareBox();
    boxAndHeading.facts.headings = {QStringLiteral("ONE LAST STEP")};
    QTest::newRow("the box under its heading, in capitals") << boxAndHeading << true;
    LinkSnapshot boxAndForm = BareBox();
    boxAndForm.facts.formTargets = {QStringLiteral("https://www.bing.com/challenge/verify")};
    QTest::newRow("the box with a form to the verify address") << boxAndForm << true;
    LinkSnapshot boxAndLink = BareBox();
    boxAndLink.links = {{QStringLiteral("https://www.bing.com/challenge/verify?x=1"),
                         QStringLiteral("Verify")}};
    QTest::newRow("the box with a link to the verify address") << boxAndLink << true;
    LinkSnapshot widgetAndScript = bareWidget;
    widgetAndScript.facts.scriptSources = {ChallengeScript};
    QTest::newRow("the widget with its script") << widgetAndScript << true;
    LinkSnapshot boxAndWidget = BareBox();
    boxAndWidget.facts.challengeWidget = true;
    QTest::newRow("the box holding the widget") << boxAndWidget << true;

    LinkSnapshot boxAndStrangeVerify = BareBox();
    boxAndStrangeVerify.facts.formTargets = {QStringLiteral("https://forum.example/challenge/verify")};
    QTest::newRow("the box with a form to a stranger's verify address") << boxAndStrangeVerify << false;
    LinkSnapshot widgetAndLookalikeScript = bareWidget;
    widgetAndLookalikeScript.facts.scriptSources = {
        QStringLiteral("https://challenges.cloudflare.com.forum.example/api.js"),
        QStringLiteral("https://forum.example/challenges.cloudflare.com/api.js")};
    QTest::newRow("the widget with look-alike scripts") << widgetAndLookalikeScript << false;
    LinkSnapshot boxAndOtherPath = BareBox();
    boxAndOtherPath.facts.formTargets = {QStringLiteral("https://www.bing.com/challenge/verify/help"),
                                         QStringLiteral("https://www.bing.com/search?q=/challenge/verify")};
    QTest::newRow("the box with forms near the verify address") << boxAndOtherPath << false;

    LinkSnapshot signsWithoutBox = CheckPage();
    signsWithoutBox.facts.captchaBox = false;
    signsWithoutBox.facts.challengeWidget = false;
    QTest::newRow("heading, script and verify form without box or widget") << signsWithoutBox << false;
    LinkSnapshot headingOnlyInLinks = BareBox();
    headingOnlyInLinks.facts.headings.clear();
    headingOnlyInLinks.links = {{QStringLiteral("https://www.bing.com/help"), QStringLiteral("One last step")}};
    QTest::newRow("the heading's words only as a link's text") << headingOnlyInLinks << false;
}

void TestHumanCheck::recognises_the_engine_check()
{
    QFETCH(LinkSnapshot, page);
    QFETCH(bool, check);
    QCOMPARE(IsHumanCheck(page), check);
}

QTEST_GUILESS_MAIN(TestHumanCheck)
#include "tst_human_check.moc"
