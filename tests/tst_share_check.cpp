#include "ShareCheck.h"
#include "SiteFacts.h"

#include <QTest>
#include <QUrl>

Q_DECLARE_METATYPE(ShareVisit)
Q_DECLARE_METATYPE(ShareStatus)

namespace {

const QString Share = u"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv"_qs;
const QString LiveTitle = u"旅行相册2019.zip_免费高速下载|百度网盘-分享无限制"_qs;

ShareVisit Page(const QString &title, const QString &text = {}, const QString &address = Share)
{
    ShareVisit visit;
    visit.outcome = ShareVisit::Outcome::Loaded;
    visit.address = address;
    visit.title = title;
    visit.text = text;
    return visit;
}

ShareVisit Ended(ShareVisit::Outcome outcome)
{
    ShareVisit visit;
    visit.outcome = outcome;
    visit.address = Share;
    return visit;
}

} // namespace

// Telling from a visit to a share page whether the share is there, open, asking for a code or
// gone, and which addresses a check may visit at all.
class TestShareCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void share_host_address_data();
    void share_host_address();
};

void TestShareCheck::classify_data()
{
    QTest::addColumn<ShareVisit>("visit");
    QTest::addColumn<ShareStatus>("status");
    QTest::addColumn<QString>("reasonHas"); // a piece of the reason; empty: no reason at all
    QTest::addColumn<bool>("pushback"); // pushback or no answer: counts towards a pause

    using S = ShareStatus;
    using O = ShareVisit::Outcome;
    QTest::newRow("live title") << Page(LiveTitle) << S::Open << QString() << false;
    QTest::newRow("live title with blanks around") << Page(u"  "_qs + LiveTitle + u"\n"_qs) << S::Open << QString() << false;
    QTest::newRow("live title, '已失效' in the sharer's corner")
        << Page(LiveTitle, u"分享者：某人 该用户的其他分享已失效"_qs) << S::Open << QString() << false;
    QTest::newRow("live title whose item names a gone sentence")
        << Page(u"该分享文件已过期.txt_免费高速下载|百度网盘-分享无限制"_qs, u"该分享文件已过期.txt"_qs)
        << S::Open << QString() << false;
    QTest::newRow("live title whose item asks for a code")
        << Page(u"请输入提取码 教程.mp4_免费高速下载|百度网盘-分享无限制"_qs, u"请输入提取码 教程.mp4"_qs)
        << S::Open << QString() << false;
    QTest::newRow("live title whose item says the page is missing")
        << Page(u"页面不存在怎么办.pdf_免费高速下载|百度网盘-分享无限制"_qs) << S::Open << QString() << false;
    QTest::newRow("the live ending alone is no item")
        << Page(u"_免费高速下载|百度网盘-分享无限制"_qs) << S::Undetermined << u"不是已知"_qs << true;

    QTest::newRow("code title") << Page(u"百度网盘 请输入提取码"_qs) << S::NeedsCode << QString() << false;
    QTest::newRow("the code page's prompt") << Page(u"百度网盘"_qs, u"请输入提取码："_qs) << S::NeedsCode << QString() << false;
    ShareVisit codeBox = Page(u"百度网盘"_qs);
    codeBox.accessCodeInput = true;
    codeBox.initPageType = true;
    QTest::newRow("code box and the init page type") << codeBox << S::NeedsCode << QString() << false;
    ShareVisit boxOnly = Page(u"百度网盘"_qs);
    boxOnly.accessCodeInput = true;
    QTest::newRow("a code box alone") << boxOnly << S::Undetermined << u"不是已知"_qs << true;
    ShareVisit initOnly = Page(u"百度网盘"_qs);
    initOnly.initPageType = true;
    QTest::newRow("the init page type alone") << initOnly << S::Undetermined << u"不是已知"_qs << true;

    QTest::newRow("gone title") << Page(u"百度网盘-链接不存在"_qs) << S::Gone << QString() << false;
    const char *const sentences[] = {
        "分享的文件已经被删除了",
        "分享的文件已经被取消了",
        "此链接分享内容可能因为涉及侵权、色情、反动、低俗等信息，无法访问！",
        "链接错误没找到文件",
        "该分享文件已过期",
    };
    for (const char *sentence : sentences) {
        QTest::addRow("gone: %s", sentence)
            << Page(u"百度网盘"_qs, u"啊哦，"_qs + QString::fromUtf8(sentence) + u" 请稍后"_qs)
            << S::Gone << QString() << false;
    }
    QTest::newRow("'已失效' alone proves nothing")
        << Page(u"百度网盘"_qs, u"已失效"_qs) << S::Undetermined << u"不是已知"_qs << true;
    QTest::newRow("redirected to the not-found page")
        << Page(u"页面不存在"_qs, u"啊哦，你所访问的页面不存在了。"_qs, u"https://pan.baidu.com/error/404.html"_qs)
        << S::Gone << QString() << false;
    QTest::newRow("not-found page by its address only")
        << Page(QString(), QString(), u"http://yun.baidu.com/error/404.html"_qs) << S::Gone << QString() << false;
    QTest::newRow("not-found page by its title and sentence")
        << Page(u"页面不存在"_qs, u"啊哦，你所访问的页面不存在了。"_qs, u"https://pan.baidu.com/s/1x"_qs)
        << S::Gone << QString() << false;
    QTest::newRow("the not-found title alone")
        << Page(u"页面不存在"_qs) << S::Gone << QString() << false;

    QTest::newRow("verification page") << Page(u"百度安全验证"_qs, u"请完成下方验证后继续操作"_qs)
                                       << S::Undetermined << u"不是已知"_qs << true;
    QTest::newRow("empty document") << Page(QString()) << S::Undetermined << u"不是已知"_qs << true;

    QTest::newRow("time-out") << Ended(O::TimedOut) << S::Undetermined << u"超时"_qs << true;
    QTest::newRow("refused redirect") << Ended(O::Refused) << S::Undetermined << u"别处"_qs << true;
    ShareVisit failed = Ended(O::Failed);
    failed.error = u"Connection refused"_qs;
    QTest::newRow("network error") << failed << S::Undetermined << u"网络错误：Connection refused"_qs << false;
    ShareVisit error500 = Page(u"百度网盘-链接不存在"_qs);
    error500.outcome = O::HttpError;
    error500.httpStatus = 500;
    QTest::newRow("HTTP 500, whatever its page says") << error500 << S::Undetermined << u"HTTP 500"_qs << false;
    for (const int refusal : {403, 429}) {
        ShareVisit refused = Page(u"百度安全验证"_qs);
        refused.outcome = O::HttpError;
        refused.httpStatus = refusal;
        QTest::addRow("HTTP %d pushes back", refusal)
            << refused << S::Undetermined << u"HTTP %1"_qs.arg(refusal) << true;
    }
    ShareVisit notFound404 = Page(u"页面不存在"_qs, {}, u"https://pan.baidu.com/error/404.html"_qs);
    notFound404.outcome = O::HttpError;
    notFound404.httpStatus = 404;
    QTest::newRow("the not-found page served as 404") << notFound404 << S::Gone << QString() << false;
}

void TestShareCheck::classify()
{
    QFETCH(ShareVisit, visit);
    QFETCH(ShareStatus, status);
    QFETCH(QString, reasonHas);
    QFETCH(bool, pushback);

    const ShareCheckResult result = ClassifyShareVisit(visit);
    QCOMPARE(ShareStatusWord(result.status), ShareStatusWord(status));
    if (reasonHas.isEmpty())
        QCOMPARE(result.reason, QString());
    else
        QVERIFY2(result.reason.contains(reasonHas), qPrintable(result.reason));
    QCOMPARE(result.pushback, pushback);
}

void TestShareCheck::share_host_address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("checked");

    QTest::newRow("today's form") << u"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQrStUv"_qs << true;
    QTest::newRow("older short id, http") << u"http://pan.baidu.com/s/1pJ6xlXp"_qs << true;
    QTest::newRow("init form") << u"https://pan.baidu.com/share/init?surl=AbCd"_qs << true;
    QTest::newRow("link form on yun") << u"http://yun.baidu.com/share/link?shareid=1&uk=2"_qs << true;
    QTest::newRow("host in capitals") << u"https://PAN.Baidu.COM/s/1pJ6xlXp"_qs << true;
    QTest::newRow("standard port spelled out") << u"https://pan.baidu.com:443/s/1pJ6xlXp"_qs << true;
    QTest::newRow("host in the path") << u"https://elsewhere.example/pan.baidu.com/s/1abc"_qs << false;
    QTest::newRow("host in the query") << u"https://elsewhere.example/?u=pan.baidu.com/s/1abc"_qs << false;
    QTest::newRow("host as user name") << u"https://pan.baidu.com@elsewhere.example/s/1abc"_qs << false;
    QTest::newRow("host as a subdomain") << u"https://pan.baidu.com.elsewhere.example/s/1abc"_qs << false;
    QTest::newRow("another baidu host") << u"https://www.baidu.com/s?wd=x"_qs << false;
    QTest::newRow("other port") << u"http://pan.baidu.com:8080/s/1abc"_qs << false;
    QTest::newRow("another https port") << u"https://pan.baidu.com:8443/s/1abc"_qs << false;
    QTest::newRow("ftp") << u"ftp://pan.baidu.com/s/1abc"_qs << false;
    QTest::newRow("no scheme") << u"pan.baidu.com/s/1abc"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("http port on https") << u"https://pan.baidu.com:80/s/1abc"_qs << false;
    QTest::newRow("host only") << u"http://pan.baidu.com"_qs << true;
    QTest::newRow("query right after the host") << u"http://yun.baidu.com?x=1"_qs << true;
    QTest::newRow("host with a trailing dot") << u"http://pan.baidu.com./s/1abc"_qs << false;
    QTest::newRow("scheme in capitals") << u"HTTPS://pan.baidu.com/s/1abc"_qs << true;
}

void TestShareCheck::share_host_address()
{
    QFETCH(QString, address);
    QFETCH(bool, checked);
    QCOMPARE(SiteFacts::IsShareHostAddress(address), checked);
    // The parsed form, which the browser applies to every request, agrees.
    QCOMPARE(SiteFacts::IsShareHostAddress(QUrl(address)), checked);
}

QTEST_GUILESS_MAIN(TestShareCheck)
#include "tst_share_check.moc"
