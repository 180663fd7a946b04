/*
 * Checks how a search result is read for a share's status and code, how a code is put into a share
 * address, how a code is found in free text, and how an item's name is taken from a live share's
 * title. Each *_data slot builds named rows of inputs and expected outputs, and Qt Test runs the
 * slot of the same name once per row, with QFETCH reading that row's columns. The last pair of
 * slots feeds one set of addresses to SiteFacts::IsShareHostAddress, AddressWithCode and
 * ClueFromResult and expects the same host verdict from all three. The only data shared between
 * slots is the constant strings in the unnamed namespace.
 */
#include "ShareCodes.h"
#include "SiteFacts.h"

#include <QUrl>

#include <QTest>

// Registers ShareStatus as a metatype so that addColumn<ShareStatus> and QFETCH can hold it in a
// row's QVariant.
Q_DECLARE_METATYPE(ShareStatus)

// What a search result tells of its share, and the address that opens it with its code.
class TestShareCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clue_from_result_data();
    void clue_from_result();
    void address_with_code_data();
    void address_with_code();
    void code_in_text_data();
    void code_in_text();
    void shared_item_name_data();
    void shared_item_name();
    void one_host_rule_for_every_use_data();
    void one_host_rule_for_every_use();
};

namespace {

// A share address in the short-id form with no query, so that rows can append "?pwd=" themselves
// and expect the result exactly.
const QString Today = u"https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQr-St_u"_qs;
// Ends in the live-share suffix, which rows expect to give Open and which SharedItemName strips to
// leave the item's name.
const QString LiveTitle = u"高等数学 第七版.pdf_免费高速下载|百度网盘-分享无限制"_qs;
// Holds neither the live suffix nor a gone or code-page sentence, so rows that use it get their
// status only from the address or the result text.
const QString Neutral = u"高等数学 第七版 PDF 网盘资源"_qs;

} // namespace

void TestShareCodes::clue_from_result_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("resultText");
    QTest::addColumn<ShareStatus>("status");
    QTest::addColumn<QString>("code");

    // Builds result text the way the engine lays it out: site name, breadcrumb, then title and
    // snippet. The title's words therefore appear in the result text too, and the live-title rows
    // below rely on that.
    const auto result = [](const QString &title, const QString &snippet) {
        return u"百度网盘 https://pan.baidu.com › s "_qs + title + u' ' + snippet;
    };

    QTest::newRow("live share open to everyone")
        << Today << LiveTitle << result(LiveTitle, u"网盘分享的文件"_qs) << ShareStatus::Open << QString();
    // Result text is empty, so the title alone decides. A title cut off with "..." after part of
    // the suffix still counts as live.
    QTest::newRow("live title cut short by the engine")
        << Today << u"高等数学 第七版.pdf_免费高速下载|百度网盘-分享..."_qs << QString()
        << ShareStatus::Open << QString();
    // The full live suffix is present, but only in the snippet, so the status stays Unknown.
    QTest::newRow("the live suffix in the snippet only is no title")
        << Today << Neutral << result(Neutral, LiveTitle) << ShareStatus::Unknown << QString();
    QTest::newRow("asks for a code")
        << Today << u"百度网盘 请输入提取码"_qs << result(u"百度网盘 请输入提取码"_qs, u"百度网盘为您提供文件的网络备份"_qs)
        << ShareStatus::NeedsCode << QString();
    // The code page's title gives NeedsCode, and a code in the snippet raises the status to
    // HasCode.
    QTest::newRow("asks for a code, the snippet gives it")
        << Today << u"百度网盘 请输入提取码"_qs << result(u"百度网盘 请输入提取码"_qs, u"提取码: ab12 资料"_qs)
        << ShareStatus::HasCode << u"ab12"_qs;
    QTest::newRow("gone: 链接不存在")
        << Today << u"百度网盘-链接不存在"_qs << result(u"百度网盘-链接不存在"_qs, QString())
        << ShareStatus::Gone << QString();
    QTest::newRow("never existed: 页面不存在")
        << u"https://pan.baidu.com/s/1pJ6xlXp"_qs << u"页面不存在"_qs
        << result(u"页面不存在"_qs, u"啊哦，你所访问的页面不存在了。"_qs) << ShareStatus::Gone << QString();
    // Each sentence appears only inside the snippet, under a Neutral title, and still gives Gone.
    // addRow puts the sentence into the row's name.
    for (const QString &sentence : {u"分享的文件已经被删除了"_qs, u"分享的文件已经被取消了"_qs,
                                    u"此链接分享内容可能因为涉及侵权、色情、反动、低俗等信息，无法访问！"_qs,
                                    u"链接错误没找到文件"_qs, u"该分享文件已过期"_qs}) {
        QTest::addRow("gone: %s", qPrintable(sentence))
            << Today << Neutral << result(Neutral, u"啊哦，"_qs + sentence + u"，请换个链接"_qs)
            << ShareStatus::Gone << QString();
    }
    QTest::newRow("gone sentence in the title alone")
        << Today << u"链接错误没找到文件"_qs << QString() << ShareStatus::Gone << QString();
    // The word 已失效 inside a live result does not override Open.
    QTest::newRow("已失效 in the snippet of a live title")
        << Today << LiveTitle << result(LiveTitle, u"分享者：某人 已失效的分享不会显示"_qs)
        << ShareStatus::Open << QString();
    // The item's name in a live title (which the result's text repeats) may hold any words.
    for (const QString &name : {u"页面不存在怎么办.pdf"_qs, u"该分享文件已过期怎么办.pdf"_qs,
                                u"请输入提取码 教程.mp4"_qs, u"链接不存在的原因 合集"_qs}) {
        // These rows expect Open even though the name holds a gone or code-page sentence, so the
        // live suffix outranks any such sentence in the title or the text.
        const QString title = name + u"_免费高速下载|百度网盘-分享无限制"_qs;
        QTest::addRow("live title whose name says %s", qPrintable(name))
            << Today << title << result(title, name + u" 网盘分享的文件"_qs) << ShareStatus::Open << QString();
    }
    QTest::newRow("live title cut short, its name saying gone")
        << Today << u"该分享文件已过期怎么办.pdf_免费高速下载|百度网盘-分享..."_qs << QString()
        << ShareStatus::Open << QString();
    // Status and code are separate: the live title sets Open, and the address's pwd still fills
    // the code.
    QTest::newRow("live title with a code in the address")
        << u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs << LiveTitle << result(LiveTitle, QString())
        << ShareStatus::Open << u"x7k2"_qs;
    QTest::newRow("已失效 alone proves nothing")
        << Today << Neutral << result(Neutral, u"链接已失效请留言"_qs) << ShareStatus::Unknown << QString();
    // Gone outranks HasCode in the status, yet the code from the snippet is still reported.
    QTest::newRow("gone, with a code")
        << Today << u"百度网盘-链接不存在"_qs << result(u"百度网盘-链接不存在"_qs, u"提取码：ab12"_qs)
        << ShareStatus::Gone << u"ab12"_qs;
    QTest::newRow("nothing says") << Today << Neutral << result(Neutral, u"网盘分享的文件"_qs)
                                  << ShareStatus::Unknown << QString();

    // Every form must give abcd. The labels are 提取码, 密码, 访问码, 提取密码, pwd and code; the separator is
    // a half- or full-width colon or '=', with spaces (including the ideographic U+3000) allowed
    // around it; brackets may enclose the pair. The bare "code:" label counts only after a share
    // link, as the rows near the end show.
    const QStringList forms{u"提取码: abcd"_qs, u"提取码：abcd"_qs, u"密码: abcd"_qs, u"访问码：abcd"_qs,
                            u"提取密码：abcd"_qs, u"[提取码：abcd]"_qs, u"pwd=abcd"_qs, u"PWD: abcd"_qs,
                            u"提取码 ： abcd"_qs, u"提取码：\u3000abcd"_qs, u"（密码：abcd）"_qs,
                            u"链接: https://pan.baidu.com/s/1AbCdEf code: abcd"_qs,
                            u"link: https://pan.baidu.com/s/1AbCdEf, CODE: abcd"_qs, u"提取 code: abcd"_qs};
    for (const QString &form : forms) {
        QTest::addRow("code written %s", qPrintable(form))
            << Today << Neutral << result(Neutral, u"资料下载 "_qs + form + u" 速存"_qs)
            << ShareStatus::HasCode << u"abcd"_qs;
    }
    // Capital letters are kept as written in the code.
    QTest::newRow("code in capitals")
        << Today << Neutral << result(Neutral, u"提取码：X7KQ"_qs) << ShareStatus::HasCode << u"X7KQ"_qs;
    // Exactly four ASCII letters or digits are taken when Chinese text follows with no space.
    QTest::newRow("code run into the text after it")
        << Today << Neutral << result(Neutral, u"提取码：ab12复制这段内容"_qs) << ShareStatus::HasCode << u"ab12"_qs;
    // The code appears both in the link's pwd and after a label. Both are the same, so there is no
    // conflict.
    QTest::newRow("the netdisk's own copy text")
        << Today << Neutral
        << result(Neutral, u"链接: https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQr-St_u?pwd=xip6 提取码: xip6 "
                           "复制这段内容后打开百度网盘手机App，操作更方便哦"_qs)
        << ShareStatus::HasCode << u"xip6"_qs;
    QTest::newRow("code in the title, no result around it")
        << Today << u"资料合集 提取码：ab12"_qs << QString() << ShareStatus::HasCode << u"ab12"_qs;
    // The code comes from the pwd query item of a netdisk address when the result text gives none.
    QTest::newRow("code in the address")
        << u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs << Neutral << result(Neutral, QString())
        << ShareStatus::HasCode << u"x7k2"_qs;
    QTest::newRow("code in a yun.baidu.com address")
        << u"http://yun.baidu.com/s/1AbCdEf?pwd=Q1w2"_qs << Neutral << QString()
        << ShareStatus::HasCode << u"Q1w2"_qs;
    // The older share/init form also carries pwd as a query item.
    QTest::newRow("code in an older address form")
        << u"https://pan.baidu.com/share/init?surl=AbCdEf&pwd=ab12"_qs << Neutral << QString()
        << ShareStatus::HasCode << u"ab12"_qs;
    QTest::newRow("the same code in the address and the snippet")
        << u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs << Neutral << result(Neutral, u"提取码: x7k2"_qs)
        << ShareStatus::HasCode << u"x7k2"_qs;
    // A pwd on any other host is ignored, even when the path imitates the netdisk's.
    QTest::newRow("pwd= on another host")
        << u"http://mirror.example/pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs << Neutral << QString()
        << ShareStatus::Unknown << QString();
    // The host must match whole; a longer host that starts with the netdisk's name does not count.
    QTest::newRow("pwd= on a host that only begins like the netdisk's")
        << u"https://pan.baidu.com.mirror.example/s/1AbCdEf?pwd=x7k2"_qs << Neutral << QString()
        << ShareStatus::Unknown << QString();
    // Two different codes cancel each other, leaving no code, and the status falls back to
    // NeedsCode from the code-page title.
    QTest::newRow("two different codes in one result")
        << Today << u"百度网盘 请输入提取码"_qs << result(Neutral, u"提取码: ab12 备用 提取码: cd34"_qs)
        << ShareStatus::NeedsCode << QString();
    // The address's code and the snippet's code differ, so neither is trusted. Under a Neutral
    // title the status is Unknown.
    QTest::newRow("a code in the address, another in the snippet")
        << u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2"_qs << Neutral << result(Neutral, u"提取码: cd34"_qs)
        << ShareStatus::Unknown << QString();
    // The same code under two labels counts once.
    QTest::newRow("the same code twice") << Today << Neutral
                                         << result(Neutral, u"提取码: ab12 密码: ab12"_qs)
                                         << ShareStatus::HasCode << u"ab12"_qs;
    // A code is exactly four characters: five are rejected, and so are three (next row), rather
    // than cut or padded.
    QTest::newRow("five characters are no code")
        << Today << Neutral << result(Neutral, u"提取码: abcde"_qs) << ShareStatus::Unknown << QString();
    QTest::newRow("three characters are no code")
        << Today << Neutral << result(Neutral, u"提取码: abc 资料"_qs) << ShareStatus::Unknown << QString();
    QTest::newRow("five characters in the address are no code")
        << u"https://pan.baidu.com/s/1AbCdEf?pwd=x7k2z"_qs << Neutral << QString()
        << ShareStatus::Unknown << QString();
    // Full-width letters are rejected, so only ASCII letters and digits make a code.
    QTest::newRow("full-width letters are no code")
        << Today << Neutral << result(Neutral, u"提取码：ａｂｃｄ"_qs) << ShareStatus::Unknown << QString();
    // Archive and other passwords: the record would open with the wrong code, and a visit that
    // finds the code page would call it 有提取码.
    for (const QString &password : {u"解压密码: 1234"_qs, u"解压缩密码：ab12"_qs, u"压缩包密码: ab12"_qs,
                                    u"rar密码：ab12"_qs, u"RAR 密码: ab12"_qs, u"zip密码：ab12"_qs,
                                    u"7z密码: ab12"_qs, u"解压 密码：ab12"_qs, u"压缩包 pwd: ab12"_qs,
                                    u"登录密码：ab12"_qs}) {
        // 密码 or pwd after an archive, login or similar word is not a share code, and the status
        // stays Unknown.
        QTest::addRow("no share code: %s", qPrintable(password))
            << Today << Neutral << result(Neutral, u"资料 "_qs + password + u" 速存"_qs)
            << ShareStatus::Unknown << QString();
    }
    // The archive password is set aside, so there is no two-codes conflict, and the share's code
    // is kept.
    QTest::newRow("an archive's password beside the share's code")
        << Today << Neutral << result(Neutral, u"提取码：x1y2 解压密码：ab12"_qs)
        << ShareStatus::HasCode << u"x1y2"_qs;
    // "code:" with no share link before it is not a label, so error and promo codes are skipped.
    QTest::newRow("code without a link is no share code: error code")
        << Today << Neutral << result(Neutral, u"error code: 2023 打不开怎么办"_qs)
        << ShareStatus::Unknown << QString();
    QTest::newRow("code without a link is no share code: promo code")
        << Today << Neutral << result(Neutral, u"资料 code: ab12"_qs) << ShareStatus::Unknown << QString();

    // Off the netdisk's hosts nothing a result says is the netdisk's word on a share.
    const QString elsewhere = u"https://elsewhere.example/go?to=pan.baidu.com/s/1x"_qs;
    QTest::newRow("elsewhere, with a live title")
        << elsewhere << LiveTitle << result(LiveTitle, QString()) << ShareStatus::Unknown << QString();
    QTest::newRow("elsewhere, with a code in its result")
        << elsewhere << Neutral << result(Neutral, u"提取码：ab12"_qs) << ShareStatus::Unknown << QString();
    QTest::newRow("elsewhere, with a gone title")
        << elsewhere << u"百度网盘-链接不存在"_qs << QString() << ShareStatus::Unknown << QString();
    // A non-standard port makes the host not the netdisk's, even with a live title and a pwd in
    // the query.
    QTest::newRow("the netdisk's host on another port")
        << u"https://pan.baidu.com:8443/x/pan.baidu.com/s/1x?pwd=ab12"_qs << LiveTitle << QString()
        << ShareStatus::Unknown << QString();
    // Port 443 with https is the scheme's own port, so the address counts as the netdisk's, with
    // its status and code.
    QTest::newRow("the netdisk's host on its standard port")
        << u"https://pan.baidu.com:443/s/1x?pwd=ab12"_qs << LiveTitle << QString()
        << ShareStatus::Open << u"ab12"_qs;
    // The label must be a whole word, so "passcode" does not match "code".
    QTest::newRow("a longer word ending in code is no label")
        << Today << Neutral << result(Neutral, u"passcode: abcd"_qs) << ShareStatus::Unknown << QString();
}

void TestShareCodes::clue_from_result()
{
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(QString, resultText);
    QFETCH(ShareStatus, status);
    QFETCH(QString, code);

    const ShareClue clue = ClueFromResult(address, title, resultText);
    // Compared through ShareStatusWord so that a failing row prints words rather than raw enum
    // values.
    QCOMPARE(ShareStatusWord(clue.status), ShareStatusWord(status));
    QCOMPARE(clue.code, code);
}

// Rows expect pwd=<code> to be added to the query of a netdisk address. An existing pwd is
// replaced, other query items and the fragment keep their place, and any address off the netdisk's
// hosts, or any code that is not valid, leaves the address unchanged.
void TestShareCodes::address_with_code_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("opened");

    QTest::newRow("today's form") << Today << u"x1y2"_qs << Today + u"?pwd=x1y2"_qs;
    QTest::newRow("already with that code") << Today + u"?pwd=x1y2"_qs << u"x1y2"_qs
                                            << Today + u"?pwd=x1y2"_qs;
    // An existing pwd is replaced, not repeated.
    QTest::newRow("with another code") << Today + u"?pwd=aaaa"_qs << u"x1y2"_qs
                                       << Today + u"?pwd=x1y2"_qs;
    QTest::newRow("older short id over http") << u"http://pan.baidu.com/s/1pJ6xlXp"_qs << u"AB12"_qs
                                              << u"http://pan.baidu.com/s/1pJ6xlXp?pwd=AB12"_qs;
    QTest::newRow("init form keeps its query")
        << u"https://pan.baidu.com/share/init?surl=pJ6xlXp"_qs << u"ab12"_qs
        << u"https://pan.baidu.com/share/init?surl=pJ6xlXp&pwd=ab12"_qs;
    // The query's percent-encoding is kept byte for byte: the expected output is the input with
    // "&pwd=ab12" appended.
    QTest::newRow("link form keeps its query, encoding and all")
        << u"http://pan.baidu.com/share/link?shareid=77&uk=5&x=%E4%B8%AD"_qs << u"ab12"_qs
        << u"http://pan.baidu.com/share/link?shareid=77&uk=5&x=%E4%B8%AD&pwd=ab12"_qs;
    QTest::newRow("yun.baidu.com") << u"http://yun.baidu.com/s/1pJ6xlXp"_qs << u"ab12"_qs
                                   << u"http://yun.baidu.com/s/1pJ6xlXp?pwd=ab12"_qs;
    // The host match ignores case, and the host keeps its capitals in the output.
    QTest::newRow("host in capitals") << u"https://PAN.BAIDU.COM/s/1pJ6xlXp"_qs << u"ab12"_qs
                                      << u"https://PAN.BAIDU.COM/s/1pJ6xlXp?pwd=ab12"_qs;
    // pwd goes into the query, before the '#', so the fragment stays last.
    QTest::newRow("fragment stays last") << u"https://pan.baidu.com/s/1pJ6xlXp#list/path=%2F"_qs
                                         << u"ab12"_qs
                                         << u"https://pan.baidu.com/s/1pJ6xlXp?pwd=ab12#list/path=%2F"_qs;
    // A trailing '?' with an empty query gives "?pwd=", not "?&pwd=".
    QTest::newRow("empty query") << u"https://pan.baidu.com/s/1pJ6xlXp?"_qs << u"ab12"_qs
                                 << u"https://pan.baidu.com/s/1pJ6xlXp?pwd=ab12"_qs;
    QTest::newRow("no code") << Today << QString() << Today;
    // A five-character code is not valid, so the address comes back unchanged.
    QTest::newRow("no valid code") << Today << u"ab12c"_qs << Today;
    QTest::newRow("another host") << u"http://mirror.example/pan.baidu.com/s/1pJ6xlXp"_qs << u"ab12"_qs
                                  << u"http://mirror.example/pan.baidu.com/s/1pJ6xlXp"_qs;
    // The text before '@' is user info, so the host is mirror.example, and no code is added.
    QTest::newRow("the netdisk's name as user name")
        << u"http://pan.baidu.com@mirror.example/s/1pJ6xlXp"_qs << u"ab12"_qs
        << u"http://pan.baidu.com@mirror.example/s/1pJ6xlXp"_qs;
    QTest::newRow("a host that only begins like the netdisk's")
        << u"https://pan.baidu.com.mirror.example/s/1pJ6xlXp"_qs << u"ab12"_qs
        << u"https://pan.baidu.com.mirror.example/s/1pJ6xlXp"_qs;
    QTest::newRow("no web scheme") << u"ftp://pan.baidu.com/s/1pJ6xlXp"_qs << u"ab12"_qs
                                   << u"ftp://pan.baidu.com/s/1pJ6xlXp"_qs;
    QTest::newRow("another port") << u"https://pan.baidu.com:8443/s/1pJ6xlXp"_qs << u"ab12"_qs
                                  << u"https://pan.baidu.com:8443/s/1pJ6xlXp"_qs;
    // The standard port spelled out is accepted and kept in the output.
    QTest::newRow("the standard port spelled out") << u"http://pan.baidu.com:80/s/1pJ6xlXp"_qs << u"ab12"_qs
                                                   << u"http://pan.baidu.com:80/s/1pJ6xlXp?pwd=ab12"_qs;
}

void TestShareCodes::address_with_code()
{
    QFETCH(QString, address);
    QFETCH(QString, code);
    QFETCH(QString, opened);
    QCOMPARE(AddressWithCode(address, code), opened);
}

void TestShareCodes::code_in_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("empty") << QString() << QString();
    // A label at the very end, with nothing after it, gives no code.
    QTest::newRow("label at the very end") << u"提取码："_qs << QString();
    QTest::newRow("code at the very end") << u"提取码：Zz99"_qs << u"Zz99"_qs;
    QTest::newRow("code at the very start after the label") << u"pwd=ab12"_qs << u"ab12"_qs;
    // A label inside a longer word, such as xpwd, does not count.
    QTest::newRow("a label inside a word") << u"xpwd=ab12"_qs << QString();
    // A label with no separator after it gives no code.
    QTest::newRow("no separator") << u"提取码ab12"_qs << QString();
    // Two different codes give none, as in the result rows.
    QTest::newRow("two codes") << u"密码: ab12, pwd: cd34"_qs << QString();
    QTest::newRow("code after a link") << u"https://pan.baidu.com/s/1x code:ab12"_qs << u"ab12"_qs;
    QTest::newRow("code after a word") << u"error code: 2023"_qs << QString();
    // 解压密码 is an archive password, so only the first code counts and there is no conflict.
    QTest::newRow("a share's code and an archive's password") << u"密码: ab12 解压密码: cd34"_qs << u"ab12"_qs;
}

void TestShareCodes::code_in_text()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(CodeInText(text), code);
}

void TestShareCodes::shared_item_name_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("a live share's title") << LiveTitle << u"高等数学 第七版.pdf"_qs;
    QTest::newRow("cut short by the engine") << u"阿凡达.mkv_免费高速下载|百度网盘-分享无..."_qs
                                             << u"阿凡达.mkv"_qs;
    // Only the last copy of the suffix is stripped, so a name that holds the suffix itself
    // survives.
    QTest::newRow("the end twice: the last one counts")
        << u"a_免费高速下载|百度网盘-分享无限制.txt_免费高速下载|百度网盘-分享无限制"_qs
        << u"a_免费高速下载|百度网盘-分享无限制.txt"_qs;
    // A title without the suffix is the whole name, trimmed of surrounding spaces.
    QTest::newRow("any other title is all name") << u" 资料.zip "_qs << u"资料.zip"_qs;
    QTest::newRow("the code page's title") << u"百度网盘 请输入提取码"_qs << u"百度网盘 请输入提取码"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestShareCodes::shared_item_name()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    // SharedItemName's result is turned into a QString with toString() before comparing.
    QCOMPARE(SharedItemName(title).toString(), name);
}

// Whether an address is the netdisk's decides whether it takes a code, whether its result gives
// it a status, and whether it is checked: every one of these asks the same rule (the checker's
// side is in the checker's own test).
void TestShareCodes::one_host_rule_for_every_use_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("netdisk");

    QTest::newRow("https") << u"https://pan.baidu.com/s/1x"_qs << true;
    QTest::newRow("the second host") << u"http://yun.baidu.com/share/link?shareid=1"_qs << true;
    QTest::newRow("host in capitals") << u"https://Pan.Baidu.Com/s/1x"_qs << true;
    // The scheme's default port spelled out still counts: 443 for https, 80 for http.
    QTest::newRow("https on 443") << u"https://pan.baidu.com:443/s/1x"_qs << true;
    QTest::newRow("http on 80") << u"http://pan.baidu.com:80/s/1x"_qs << true;
    QTest::newRow("https on 8443") << u"https://pan.baidu.com:8443/s/1x"_qs << false;
    // 443 is not http's default port, so this address is not the netdisk's.
    QTest::newRow("http on 443") << u"http://pan.baidu.com:443/s/1x"_qs << false;
    QTest::newRow("http on 8080") << u"http://yun.baidu.com:8080/s/1x"_qs << false;
    QTest::newRow("the host as a user name") << u"https://pan.baidu.com@elsewhere.example/s/1x"_qs << false;
    QTest::newRow("the host in the path") << u"https://elsewhere.example/pan.baidu.com/s/1x"_qs << false;
    QTest::newRow("a longer host") << u"https://pan.baidu.com.elsewhere.example/s/1x"_qs << false;
    QTest::newRow("not a web address") << u"ftp://pan.baidu.com/s/1x"_qs << false;
}

void TestShareCodes::one_host_rule_for_every_use()
{
    QFETCH(QString, address);
    QFETCH(bool, netdisk);
    QCOMPARE(SiteFacts::IsShareHostAddress(address), netdisk);
    // The QString and QUrl overloads must agree on every row.
    QCOMPARE(SiteFacts::IsShareHostAddress(QUrl(address)), netdisk);
    // ab12 is a valid code, so AddressWithCode changes exactly the netdisk addresses.
    QCOMPARE(AddressWithCode(address, u"ab12"_qs) != address, netdisk);
    // Appends pwd=x1y2 with '&' when the address already has a query (the share/link row) and with
    // '?' otherwise.
    const QString withCode = address + (address.contains(u'?') ? u'&' : u'?') + u"pwd=x1y2"_qs;
    // Uses a live title and empty result text, so the status and code can come only from the
    // address and the host rule.
    const ShareClue clue = ClueFromResult(withCode, u"资料_免费高速下载|百度网盘-分享无限制"_qs, {});
    QCOMPARE(clue.status, netdisk ? ShareStatus::Open : ShareStatus::Unknown);
    QCOMPARE(clue.code, netdisk ? u"x1y2"_qs : QString());
}

// QTEST_APPLESS_MAIN creates no application object, since these checks only work with strings and
// URLs.
QTEST_APPLESS_MAIN(TestShareCodes)
#include "tst_share_codes.moc"
