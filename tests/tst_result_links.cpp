/*
 * Table-driven Qt tests for reading a result page's links: telling the engine's hosts apart from
 * look-alikes, undoing the click wrapper whose u parameter carries an a1-prefixed base64url
 * target, spotting share addresses and next-page links, and turning a page's links into one record
 * per share. Each test slot has a _data partner that adds columns and rows. QTest runs the test
 * slot once per row, and the slot reads the row's values with QFETCH. The helpers in the anonymous
 * namespace build wrapper addresses and links. Records are compared through their listed text.
 */
#include "FixedValues.h"
#include "ResultLinks.h"
#include "SiteFacts.h"

#include <QTest>

using Records = QList<ResultRecord>;
// Lets QTest keep a list of links as a column value, which page_records_data needs for its input
// column.
Q_DECLARE_METATYPE(QList<DocumentLink>)

namespace {

// The only %1 sits right after the a1 prefix of the u parameter, so Wrapped fills in the target
// text and leaves every other parameter fixed.
const QString Wrapper = u"https://www.bing.com/ck/a?!&&p=5f0c2e9a1b7d3c44&ptn=3&ver=2&hsh=4"
                        "&fclid=0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9&u=a1%1&ntb=1"_qs;
// https://pan.baidu.com/s/1AbCdEf?pwd=x7k2 in base64url
const QString ShortShareEncoded = u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMUFiQ2RFZj9wd2Q9eDdrMg"_qs;
// The expected result of unwrapping ShortShareEncoded, reused as the expected address in several
// unwrap and record rows.
const QString ShortShare = u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs;

QString Wrapped(const QString &encodedTarget)
{
    // For example, Wrapped of an empty string gives an address whose u parameter is just a1, which
    // the "nothing after a1" row relies on.
    return Wrapper.arg(encodedTarget);
}

// Records as they are listed, for readable failures.
QStringList Listed(const Records &records)
{
    QStringList listed;
    // Comparing string lists makes QCOMPARE print each record's listed text when the rows differ.
    for (const ResultRecord &record : records)
        listed.append(record.ListedText());
    return listed;
}

// inHeading defaults to false, so rows mark only the links that sit in a heading.
DocumentLink Link(const QString &href, const QString &text, bool inHeading = false)
{
    return {href, text, inHeading};
}

} // namespace

// Reading a result page's links: engine hosts, the click wrapper, share and page addresses,
// and one record per share.
class TestResultLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot runs before its test slot and supplies the rows that the test slot fetches.
    void engine_host_data();
    void engine_host();
    void unwrap_data();
    void unwrap();
    void share_address_data();
    void share_address();
    void page_link_data();
    void page_link();
    void page_records_data();
    void page_records();
};

void TestResultLinks::engine_host_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("engine");

    QTest::newRow("international host") << u"www.bing.com"_qs << true;
    QTest::newRow("Chinese host") << u"cn.bing.com"_qs << true;
    QTest::newRow("any host under the domain") << u"edge.ntp.bing.com"_qs << true;
    QTest::newRow("letter case does not matter") << u"CN.Bing.COM"_qs << true;
    // The test expects a match only for names with at least one label before the domain, in any
    // letter case. The bare domain, a longer name that merely ends in the same letters, and the
    // domain followed by more labels are all rejected.
    QTest::newRow("the bare domain is no host of the engine's") << u"bing.com"_qs << false;
    QTest::newRow("name merely ending in bing.com") << u"notbing.com"_qs << false;
    QTest::newRow("the domain inside another") << u"www.bing.com.evil.example"_qs << false;
    QTest::newRow("another host") << u"forum.example"_qs << false;
    // An empty host is expected to match nothing.
    QTest::newRow("no host") << QString() << false;
}

void TestResultLinks::engine_host()
{
    QFETCH(QString, host);
    QFETCH(bool, engine);
    QCOMPARE(SiteFacts::IsEngineHost(host), engine);
}

void TestResultLinks::unwrap_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("unwrapped");

    // The rows before "bad base64" expect the decoded target. Every row from "bad base64" on
    // expects the href back unchanged, so a link that cannot be unwrapped is kept as given.
    QTest::newRow("short share address")
        << Wrapped(ShortShareEncoded) << ShortShare;
    QTest::newRow("old share address over http")
        << Wrapped(u"aHR0cDovL3Bhbi5iYWlkdS5jb20vc2hhcmUvbGluaz9zaGFyZWlkPTc3JnVrPTU"_qs)
        << u"http://pan.baidu.com/share/link?shareid=77&uk=5"_qs;
    // The target's bytes give "-" and "_", base64url's own digits.
    QTest::newRow("digits only base64url has")
        << Wrapped(u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMWE_cHdkPX5-Pj4_"_qs)
        << u"https://pan.baidu.com/s/1a?pwd=~~%3E%3E?"_qs;
    // Non-ASCII characters of the decoded target come back percent-encoded, with upper-case hex
    // digits.
    QTest::newRow("UTF-8 target, percent-encoded as link addresses are")
        << Wrapped(u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMei1hOaWmeWQiOmbhg"_qs)
        << u"https://pan.baidu.com/s/1%E8%B5%84%E6%96%99%E5%90%88%E9%9B%86"_qs;
    // The target's angle brackets and bar come back percent-encoded, so the record separator
    // cannot appear raw in an unwrapped address.
    QTest::newRow("target holding the record separator")
        << Wrapped(u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMXE8fD5odHRwOi8vZXZpbC5leGFtcGxlLw"_qs)
        << u"https://pan.baidu.com/s/1q%3C%7C%3Ehttp://evil.example/"_qs;
    // Trailing padding is accepted and gives the same target as the unpadded text.
    QTest::newRow("padded base64url")
        << Wrapped(ShortShareEncoded + u"=="_qs) << ShortShare;
    // The wrapper on the Chinese host over plain http unwraps too, with the u parameter ending the
    // address.
    QTest::newRow("Chinese host, plain http")
        << u"http://cn.bing.com/ck/a?!&&p=1&u=a1"_qs + ShortShareEncoded << ShortShare;

    // The asterisk is no base64 digit, so decoding fails and the href stays as it is.
    const QString bad = Wrapped(u"aHR0cHM6Ly9wYW4u*mFpZHUuY29tL3MvMUFi"_qs);
    QTest::newRow("bad base64") << bad << bad;
    // This holds the same target as the "digits only base64url has" row but written with standard
    // base64's own digits, and the test expects it to be left wrapped.
    const QString standardBase64 = Wrapped(u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMWE/cHdkPX5+Pj4/"_qs);
    QTest::newRow("plain base64 digits") << standardBase64 << standardBase64;
    // Here the decoded bytes are not valid UTF-8, so nothing is unwrapped.
    const QString badUtf8 = Wrapped(u"aHR0cHM6Ly9wYW4uYmFpZHUuY29tL3MvMf_-"_qs);
    QTest::newRow("bytes that are no UTF-8") << badUtf8 << badUtf8;
    const QString noU = u"https://www.bing.com/ck/a?!&&p=5f0c&ptn=3&ver=2&hsh=4&ntb=1"_qs;
    QTest::newRow("no u parameter") << noU << noU;
    // The u value must start with exactly a1; any other prefix leaves the link alone.
    const QString otherPrefix = u"https://www.bing.com/ck/a?!&&p=1&u=a2"_qs + ShortShareEncoded;
    QTest::newRow("u without the a1 prefix") << otherPrefix << otherPrefix;
    const QString empty = Wrapped(QString());
    QTest::newRow("nothing after a1") << empty << empty;
    // The decoded target's scheme decides too: a script target, an ftp target and a web target
    // without a host are all refused.
    const QString script = Wrapped(u"amF2YXNjcmlwdDphbGVydCgxKS8vcGFuLmJhaWR1LmNvbS9zLzF4"_qs);
    QTest::newRow("script target") << script << script;
    const QString ftp = Wrapped(u"ZnRwOi8vcGFuLmJhaWR1LmNvbS9zLzF4"_qs);
    QTest::newRow("ftp target") << ftp << ftp;
    const QString noHost = Wrapped(u"aHR0cHM6Ly8vcGFuLmJhaWR1LmNvbS9zLzF4"_qs);
    QTest::newRow("web target without a host") << noHost << noHost;
    // The wrapper's own address must also qualify. Its host must be an engine host under the same
    // rules as engine_host_data, and its path must be the click path. A search page that happens
    // to carry u is not unwrapped.
    const QString otherHost = u"https://tracker.example/ck/a?!&&p=1&u=a1"_qs + ShortShareEncoded;
    QTest::newRow("wrapper path on another host") << otherHost << otherHost;
    const QString lookalike = u"https://www.bing.com.evil.example/ck/a?u=a1"_qs + ShortShareEncoded;
    QTest::newRow("engine's name inside another host") << lookalike << lookalike;
    const QString otherPath = u"https://www.bing.com/ck/b?!&&p=1&u=a1"_qs + ShortShareEncoded;
    QTest::newRow("other path on the engine's host") << otherPath << otherPath;
    const QString search = u"https://www.bing.com/search?q=x&first=11&u=a1"_qs + ShortShareEncoded;
    QTest::newRow("page link carrying a u parameter") << search << search;
    QTest::newRow("share link as it is") << ShortShare << ShortShare;
}

void TestResultLinks::unwrap()
{
    QFETCH(QString, href);
    QFETCH(QString, unwrapped);
    QCOMPARE(UnwrapResultLink(href), unwrapped);
}

void TestResultLinks::share_address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("share");

    // The expected match is a case-sensitive search for the share marker anywhere in the address,
    // not a parse of host and path. That is why a marker inside a forum's query counts, while
    // upper case, a port or a missing slash after s do not.
    QTest::newRow("share link form") << u"http://pan.baidu.com/share/link?shareid=1&uk=2"_qs << true;
    QTest::newRow("share init form") << u"https://pan.baidu.com/share/init?surl=AbC"_qs << true;
    QTest::newRow("short form") << u"https://pan.baidu.com/s/1AbCdEf"_qs << true;
    QTest::newRow("short form with its code") << ShortShare << true;
    QTest::newRow("marker anywhere in the address")
        << u"http://forum.example/go?to=pan.baidu.com/s/1x"_qs << true;
    QTest::newRow("upper-case host") << u"https://PAN.BAIDU.COM/s/1AbC"_qs << false;
    QTest::newRow("a port between host and path") << u"https://pan.baidu.com:443/s/1AbC"_qs << false;
    QTest::newRow("upper-case short path") << u"https://pan.baidu.com/S/1AbC"_qs << false;
    QTest::newRow("short path without its slash") << u"https://pan.baidu.com/s"_qs << false;
    QTest::newRow("other page of the service") << u"https://pan.baidu.com/disk/home"_qs << false;
    QTest::newRow("path merely starting with s") << u"https://pan.baidu.com/search/1x"_qs << false;
    // The wrapper holds the share only in encoded form, so it must be unwrapped before it counts
    // as a share.
    QTest::newRow("wrapper of a share") << Wrapped(ShortShareEncoded) << false;
}

void TestResultLinks::share_address()
{
    QFETCH(QString, address);
    QFETCH(bool, share);
    QCOMPARE(SiteFacts::IsShareAddress(address), share);
}

void TestResultLinks::page_link_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("pageLink");

    // A page link is expected to need an http or https engine host that can be loaded and the
    // lower-case first marker. A marker on another host or in upper case, a file scheme and a
    // script scheme are all rejected.
    QTest::newRow("next page on the international host")
        << u"http://www.bing.com/search?q=site%3apan.baidu.com&first=11&FORM=PERE"_qs << true;
    QTest::newRow("next page on the Chinese host")
        << u"https://cn.bing.com/search?q=x&first=21"_qs << true;
    QTest::newRow("result on another host") << u"http://forum.example/viewthread?tid=9&first=2"_qs
                                            << false;
    QTest::newRow("share holding the marker") << u"http://pan.baidu.com/share/x?a=1&first=11"_qs
                                              << false;
    // The engine hands over a host with a blank in this form; the browser would refuse it.
    QTest::newRow("engine host that cannot be loaded")
        << u"http://a%20b.bing.com/search?q=x&first=11"_qs << false;
    QTest::newRow("marker in upper case") << u"http://www.bing.com/search?q=x&FIRST=11"_qs << false;
    QTest::newRow("engine page without the marker") << u"http://www.bing.com/search?q=x"_qs << false;
    QTest::newRow("local file") << u"file://www.bing.com/search?q=x&first=11"_qs << false;
    QTest::newRow("script") << u"javascript:void(0)//www.bing.com/?&first=11"_qs << false;
}

void TestResultLinks::page_link()
{
    QFETCH(QString, address);
    QFETCH(bool, pageLink);
    QCOMPARE(IsPageLink(address), pageLink);
}

void TestResultLinks::page_records_data()
{
    QTest::addColumn<QList<DocumentLink>>("links");
    QTest::addColumn<Records>("records");

    // Two distinct shares, one in the short form and one in the old link form, reused across rows.
    const QString a = u"https://pan.baidu.com/s/1AAAA"_qs;
    const QString b = u"http://pan.baidu.com/share/link?shareid=2&uk=9"_qs;

    // A share with a heading link takes the heading's text, even when a plain link to the same
    // share came first.
    QTest::newRow("site line first, title in a heading after it")
        << QList<DocumentLink>{Link(a, u"bilibili.com https://www.bilibili.com"_qs),
                               Link(a, u"资料合集 第一部"_qs, true)}
        << Records{{u"资料合集 第一部"_qs, a}};
    QTest::newRow("wrapped links of one result")
        << QList<DocumentLink>{Link(Wrapped(ShortShareEncoded), u"pan.baidu.com"_qs),
                               Link(Wrapped(ShortShareEncoded), u"电子书 合集"_qs, true)}
        << Records{{u"电子书 合集"_qs, ShortShare}};
    // Links are unwrapped before they are grouped, so these two make one record. With no heading,
    // the first link's text wins.
    QTest::newRow("wrapped and plain links to one share")
        << QList<DocumentLink>{Link(ShortShare, u"plain"_qs),
                               Link(Wrapped(ShortShareEncoded), u"wrapped"_qs)}
        << Records{{u"plain"_qs, ShortShare}};
    // Share ids are case-sensitive.
    QTest::newRow("ids differing in letter case are two shares")
        << QList<DocumentLink>{Link(a, u"first"_qs), Link(u"https://pan.baidu.com/s/1aaaa"_qs, u"lower"_qs, true),
                               Link(a, u"upper"_qs, true)}
        << Records{{u"upper"_qs, a}, {u"lower"_qs, u"https://pan.baidu.com/s/1aaaa"_qs}};
    // Unwrapping does not fold letter case, so the unwrapped share and its lower-case variant stay
    // two records.
    QTest::newRow("wrapped share and a case variant of it")
        << QList<DocumentLink>{Link(Wrapped(ShortShareEncoded), u"wrapped"_qs),
                               Link(u"https://pan.baidu.com/s/1abcdef?pwd=x7k2"_qs, u"variant"_qs, true)}
        << Records{{u"wrapped"_qs, ShortShare}, {u"variant"_qs, u"https://pan.baidu.com/s/1abcdef?pwd=x7k2"_qs}};
    QTest::newRow("no heading: the first link's text")
        << QList<DocumentLink>{Link(a, u"one"_qs), Link(a, u"two"_qs)} << Records{{u"one"_qs, a}};
    QTest::newRow("two headings: the first")
        << QList<DocumentLink>{Link(a, u"site"_qs), Link(a, u"h2"_qs, true), Link(a, u"h3"_qs, true)}
        << Records{{u"h2"_qs, a}};
    // Records follow the order in which each share first appears: b's plain link comes first, so
    // b's record leads although a's heading comes before b's heading.
    QTest::newRow("shares in the order of their first link")
        << QList<DocumentLink>{Link(b, u"B site"_qs), Link(a, u"A"_qs, true), Link(b, u"B"_qs, true)}
        << Records{{u"B"_qs, b}, {u"A"_qs, a}};
    // Grouping is by address, not by text.
    QTest::newRow("same text, other shares: one record each")
        << QList<DocumentLink>{Link(a, u"same"_qs), Link(b, u"same"_qs)}
        << Records{{u"same"_qs, a}, {u"same"_qs, b}};
    // Links that neither are shares nor unwrap to one give no record. This includes engine page
    // links and other pages of the share service.
    QTest::newRow("other links ignored")
        << QList<DocumentLink>{Link(u"https://www.bing.com/search?q=x&first=11"_qs, u"2"_qs),
                               Link(u"https://pan.baidu.com/disk/home"_qs, u"home"_qs, true),
                               Link(u"https://www.bilibili.com/"_qs, u"bilibili"_qs)}
        << Records{};
    // The share marker counts only in a web address, so a marker placed after a script scheme, or
    // in file, custom or data addresses, gives nothing.
    QTest::newRow("script link planting another address")
        << QList<DocumentLink>{Link(u"javascript:void(0)//pan.baidu.com/share/<|>http://evil.example/js"_qs,
                                    u"bait"_qs, true)}
        << Records{};
    QTest::newRow("addresses of other schemes")
        << QList<DocumentLink>{Link(u"file:///pan.baidu.com/s/1x"_qs, u"file"_qs),
                               Link(u"baiduyun://pan.baidu.com/share/x"_qs, u"custom"_qs),
                               Link(u"data:text/html,pan.baidu.com/s/1x"_qs, u"data"_qs)}
        << Records{};
    QTest::newRow("wrapper of a script target")
        << QList<DocumentLink>{Link(Wrapped(u"amF2YXNjcmlwdDphbGVydCgxKS8vcGFuLmJhaWR1LmNvbS9zLzF4"_qs),
                                    u"bait"_qs)}
        << Records{};
    // The marker makes this forum address a share, kept as given. Its first marker does not make
    // it a page link, because the host is not the engine's.
    QTest::newRow("result elsewhere holding the page-link marker")
        << QList<DocumentLink>{Link(u"http://forum.example/pan.baidu.com/s/1x?tid=9&first=2"_qs, u"forum"_qs)}
        << Records{{u"forum"_qs, u"http://forum.example/pan.baidu.com/s/1x?tid=9&first=2"_qs}};
    QTest::newRow("no links") << QList<DocumentLink>{} << Records{};
    // A page's text is a stranger's: a record keeps at most RecordTextLimit characters of it.
    const QString limitText(FixedValues::RecordTextLimit, u'字');
    // Text of exactly RecordTextLimit characters stays whole.
    QTest::newRow("a title of the limit is kept whole")
        << QList<DocumentLink>{Link(a, limitText)} << Records{{limitText, a}};
    // One character over the limit is cut to RecordTextLimit - 1 characters plus the ellipsis, so
    // the record holds exactly RecordTextLimit characters.
    QTest::newRow("a longer title is cut, the cut marked")
        << QList<DocumentLink>{Link(a, limitText + u"尾"_qs)}
        << Records{{limitText.first(FixedValues::RecordTextLimit - 1) + u"…"_qs, a}};
    // The heading's text replaces the earlier site text first, and only then is it cut, so even
    // 200000 characters end at the same limit.
    QTest::newRow("a heading's long title replaces the first, cut too")
        << QList<DocumentLink>{Link(a, u"site"_qs), Link(a, QString(200000, u'x'), true)}
        << Records{{QString(FixedValues::RecordTextLimit - 1, u'x') + u"…"_qs, a}};
    // "𝄞" is two UTF-16 units: the cut never keeps half of it.
    const QString kept(FixedValues::RecordTextLimit - 2, u'a');
    // The text holds RecordTextLimit + 2 UTF-16 units. A cut at RecordTextLimit - 1 units would
    // keep the first half of a surrogate pair, so the cut falls back to RecordTextLimit - 2 units
    // before the ellipsis.
    QTest::newRow("the cut never halves a character")
        << QList<DocumentLink>{Link(a, kept + u"𝄞𝄞"_qs)} << Records{{kept + u"…"_qs, a}};
}

void TestResultLinks::page_records()
{
    QFETCH(QList<DocumentLink>, links);
    QFETCH(Records, records);
    QCOMPARE(Listed(PageRecords(links)), Listed(records));
}

// These tests build no widgets, so the runner needs no GUI application.
QTEST_GUILESS_MAIN(TestResultLinks)
#include "tst_result_links.moc"
