/*
 * Checks ReadShareDetails, which reads the JSON object passed to locals.mset in a share page's
 * scripts into a ShareDetails: its entries, counts, total size, share time, expiry and sharer. It
 * also checks the texts built from that: sizes, summaries, dates, and file kinds taken from a
 * category or a name. The helpers in the unnamed namespace write scripts in the page's shape and
 * build the details each row should give. Describe flattens either one into a single string, so
 * every row compares whole and a failure shows each field. A list that cannot be trusted gives
 * "none", while facts beside the list that cannot be read are left at zero or empty.
 */
#include "ShareDetails.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

// Registers FileKind so it can be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(FileKind)

namespace {

// One entry of a page's file list, as the netdisk writes it (with a few of the fields we do not
// read, so that they are seen to be stepped over).
QString Entry(const QString &name, int isdir, qint64 size, int category)
{
    // The .arg calls fill placeholders in order: name to %1 (used twice, in the name and the
    // path), isdir %2, size %3, category %4, and a hash-based fs_id %5. The name goes into the
    // JSON unescaped, so names holding quotes or control characters are written as raw entries
    // instead.
    return QStringLiteral(R"({"fs_id":%5,"server_filename":"%1","isdir":%2,"size":%3,"category":%4,)"
                          R"("server_mtime":1435400000,"path":"\/%1","thumbs":{"url1":"https:\/\/thumb.example\/1.jpg"}})")
        .arg(name)
        .arg(isdir)
        .arg(size)
        .arg(category)
        .arg(qHash(name) % 100000000);
}

// A live page's data script: the call, its JSON object, and the script's other statements.
QString Script(const QString &fields)
{
    // The mset call is followed by another statement, so the reader must find where the call's
    // object ends instead of taking the rest of the script.
    return QStringLiteral("locals.mset({%1});\n    locals.set('pageType', 'share');\n").arg(fields);
}

QString LivePage(const QStringList &entries, const QString &more = {})
{
    // The fixed ctime, expiredType 0 and linkusername are the values Expected assumes. Any "more"
    // text follows file_list inside the object, so it must begin with a comma.
    return Script(QStringLiteral(R"("errno":0,"request_id":"6f1e","ctime":1435492800,"expiredType":0,)"
                                 R"("linkusername":"偶尔**帖子","file_list":[%1]%2)")
                      .arg(entries.join(u','), more));
}

// Every field, so that two details compare whole and a failing row says what differs.
QString Describe(const std::optional<ShareDetails> &details)
{
    // An empty optional prints as "none", the text that rows expect when nothing may be shown.
    if (!details)
        return QStringLiteral("none");
    QStringList entries;
    for (const ShareEntry &entry : details->entries)
        entries.append(QStringLiteral("%1|%2|%3|%4")
                           .arg(entry.name)
                           .arg(entry.isFolder ? u"folder"_qs : u"file"_qs)
                           .arg(entry.size)
                           .arg(FileKindWord(entry.kind)));
    // Chained .arg calls fill %1 to %6 one at a time; the last call fills %7 with the sharer and
    // %8 with the joined entries.
    return QStringLiteral("count %1, folders %2, total %3, shared %4, never %5, expires %6, sharer [%7]; %8")
        .arg(details->entryCount)
        .arg(details->folderCount)
        .arg(details->totalFileSize)
        .arg(details->sharedAt)
        .arg(details->neverExpires)
        .arg(details->expiresAt)
        .arg(details->sharer, entries.join(u"; "_qs));
}

// A negative count means "use the number of entries". folderCount and totalFileSize are summed
// from the entries given, and the share time, the never-expires flag (expiredType 0) and the
// sharer match LivePage's fixed fields.
ShareDetails Expected(const QList<ShareEntry> &entries, qint64 count = -1)
{
    ShareDetails details;
    details.entries = entries;
    details.entryCount = count < 0 ? entries.size() : count;
    for (const ShareEntry &entry : entries) {
        if (entry.isFolder)
            ++details.folderCount;
        details.totalFileSize += entry.size;
    }
    details.sharedAt = 1435492800;
    details.neverExpires = true;
    details.sharer = u"偶尔**帖子"_qs;
    return details;
}

// Sizes use 1024-based units, the same units SizeText shows.
constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
constexpr qint64 GB = 1024 * MB;

qint64 BeijingTime(int year, int month, int day, int hour = 0, int minute = 0)
{
    // A fixed UTC+8 offset, so the expected times do not depend on the machine's time zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600)).toSecsSinceEpoch();
}

} // namespace

// What a live share page's data says the share holds, read without running it, and the texts
// that show it.
class TestShareDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void page_data_data();
    void page_data();
    void expiry_data();
    void expiry();
    void size_text_data();
    void size_text();
    void summary_data();
    void summary();
    void dates();
    void kind_from_name_data();
    void kind_from_name();
    void entry_kind_data();
    void entry_kind();
};

void TestShareDetails::page_data_data()
{
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("expected");

    const ShareEntry folder{u"数学分析"_qs, true, 0, FileKind::Other};
    // The extra fields are ones the reader does not use. A folder keeps size 0 and kind Other.
    QTest::newRow("the live page's shape: one folder")
        << QStringList{LivePage({Entry(u"数学分析"_qs, 1, 0, 6)},
                                u",\"share_type\":0,\"self\":0,\"photo\":\"https:\\/\\/ss0.example\\/a.jpg\""_qs)}
        << Describe(Expected({folder}));

    // Categories 1 to 5 and 7 decide the kind whatever the name. Category 6 with no extension
    // gives Other.
    QTest::newRow("files of each kind by category")
        << QStringList{LivePage({Entry(u"第01集.mkv"_qs, 0, 700 * MB, 1), Entry(u"主题曲.flac"_qs, 0, 30 * MB, 2),
                                 Entry(u"封面.jpg"_qs, 0, 512 * KB, 3), Entry(u"讲义.pdf"_qs, 0, 2 * MB, 4),
                                 Entry(u"播放器.exe"_qs, 0, 40 * MB, 5), Entry(u"种子.torrent"_qs, 0, 20 * KB, 7),
                                 Entry(u"说明"_qs, 0, 1023, 6)})}
        << Describe(Expected({{u"第01集.mkv"_qs, false, 700 * MB, FileKind::Video},
                              {u"主题曲.flac"_qs, false, 30 * MB, FileKind::Audio},
                              {u"封面.jpg"_qs, false, 512 * KB, FileKind::Picture},
                              {u"讲义.pdf"_qs, false, 2 * MB, FileKind::Document},
                              {u"播放器.exe"_qs, false, 40 * MB, FileKind::Application},
                              {u"种子.torrent"_qs, false, 20 * KB, FileKind::Torrent},
                              {u"说明"_qs, false, 1023, FileKind::Other}}));

    // The netdisk files archives under "other"; without a category the name tells.
    QTest::newRow("kinds from names where the category says nothing")
        << QStringList{LivePage({Entry(u"全集.part1.RAR"_qs, 0, GB, 6), Entry(u"音乐.mp3"_qs, 0, 5 * MB, 0),
                                 uR"({"server_filename":"图集.zip","isdir":0,"size":1024})"_qs,
                                 Entry(u"视频.mp4"_qs, 1, 0, 6)})}
        << Describe(Expected({{u"全集.part1.RAR"_qs, false, GB, FileKind::Archive},
                              {u"音乐.mp3"_qs, false, 5 * MB, FileKind::Audio},
                              {u"图集.zip"_qs, false, 1024, FileKind::Archive},
                              {u"视频.mp4"_qs, true, 0, FileKind::Other}}));

    // folderCount counts both folders, and only the file adds to the total size.
    QTest::newRow("folders and files together")
        << QStringList{LivePage({Entry(u"第一部"_qs, 1, 0, 6), Entry(u"第二部"_qs, 1, 0, 6),
                                 Entry(u"目录.txt"_qs, 0, 2 * KB, 4)})}
        << Describe(Expected({{u"第一部"_qs, true, 0, FileKind::Other}, {u"第二部"_qs, true, 0, FileKind::Other},
                              {u"目录.txt"_qs, false, 2 * KB, FileKind::Document}}));

    // Numbers given as digit strings are accepted as their values.
    QTest::newRow("numbers given as their digits in text")
        << QStringList{Script(uR"("errno":"0","ctime":"1435492800","expiredType":"0","linkusername":"偶尔**帖子",)"
                              uR"("file_list":[{"server_filename":"a.mp4","isdir":"0","size":"1536","category":"1"}])"_qs)}
        << Describe(Expected({{u"a.mp4"_qs, false, 1536, FileKind::Video}}));

    // Calls from every script are merged, with later keys replacing earlier ones. The later
    // file_list replaces the first one whole, and the "var x" statement is skipped.
    QTest::newRow("several data calls: later keys over earlier ones")
        << QStringList{Script(uR"("errno":0,"file_list":[{"server_filename":"old.txt","isdir":0,"size":1}])"_qs),
                       u"var x = 1;\nlocals.mset({\"ctime\":1435492800,\"expiredType\":0,\"linkusername\":\"偶尔**帖子\"});\n"
                       "locals.mset({\"file_list\":[{\"server_filename\":\"new.txt\",\"isdir\":0,\"size\":2}]});"_qs}
        << Describe(Expected({{u"new.txt"_qs, false, 2, FileKind::Document}}));

    // The reader must follow JSON strings and escapes to find the end of the call, since the name
    // holds closing braces, brackets and quotes.
    QTest::newRow("braces, brackets and quotes inside names")
        << QStringList{LivePage({uR"({"server_filename":"a}]) \"b\" {[.txt","isdir":0,"size":3,"category":4})"_qs})}
        << Describe(Expected({{u"a}]) \"b\" {[.txt"_qs, false, 3, FileKind::Document}}));

    // Markup in a name is a name: kept as typed, for the views to show as plain text.
    QTest::newRow("markup in names")
        << QStringList{LivePage({Entry(u"<img src=x onerror=alert(1)>.jpg"_qs, 0, 10, 3),
                                 Entry(u"<b>x</b>"_qs, 1, 0, 6)})}
        << Describe(Expected({{u"<img src=x onerror=alert(1)>.jpg"_qs, false, 10, FileKind::Picture},
                              {u"<b>x</b>"_qs, true, 0, FileKind::Other}}));

    // The tab, newline, NUL, U+0085 and the direction marks U+202E, U+2066 and U+200F are removed.
    // The cleaned name ends in .exe, so with no category the kind is Application.
    QTest::newRow("control and direction characters dropped")
        << QStringList{LivePage({uR"({"server_filename":"ev\u202eil\tna\nme\u0000\u2066.\u200fexe\u0085","isdir":0,"size":5})"_qs})}
        << Describe(Expected({{u"evilname.exe"_qs, false, 5, FileKind::Application}}));

    const QString longName = QString(300, u'长') + u".mp4"_qs;
    // 300 characters plus ".mp4" are cut to 255, losing the extension; the kind still comes from
    // category 1.
    QTest::newRow("a long name is cut to 255 characters")
        << QStringList{LivePage({Entry(longName, 0, 1, 1)})}
        << Describe(Expected({{QString(255, u'长'), false, 1, FileKind::Video}}));
    // Characters outside the basic plane count once and are never cut in half.
    const QString wide = QString::fromUcs4(U"\U0001F3AC").repeated(300);
    // Each character here takes two UTF-16 units, so 255 characters are 510 units. Keeping
    // left(510) shows the cut counts characters and keeps each pair whole.
    QTest::newRow("a long name of wide characters")
        << QStringList{LivePage({Entry(wide, 0, 1, 1)})}
        << Describe(Expected({{wide.left(510), false, 1, FileKind::Video}}));

    QStringList many;
    QList<ShareEntry> kept;
    // Entry i has size i. Only the first 500 are expected to be kept in entries.
    for (int i = 0; i < 5000; ++i) {
        many.append(uR"({"server_filename":"f%1.txt","isdir":0,"size":%2})"_qs.arg(i).arg(i));
        if (i < 500)
            kept.append({u"f%1.txt"_qs.arg(i), false, i, FileKind::Document});
    }
    // Expected sets entryCount to 5000 but sums only the 500 kept sizes, so the total is set again
    // on the next line: 0 + 1 + … + 4999 = 12,497,500.
    ShareDetails huge = Expected(kept, 5000);
    huge.totalFileSize = 5000LL * 4999 / 2; // every listed file counts
    QTest::newRow("a huge list: 500 kept, every entry counted") << QStringList{LivePage(many)} << Describe(huge);

    // No scripts at all give no details.
    QTest::newRow("no data script") << QStringList() << u"none"_qs;
    // A plain assignment is not the data call, even with a file_list.
    QTest::newRow("a script without the data call")
        << QStringList{u"window.yunData = {\"file_list\": []};"_qs} << u"none"_qs;
    // The trailing comma inside the list makes the JSON invalid, and the whole read fails.
    QTest::newRow("malformed JSON")
        << QStringList{Script(uR"("errno":0,"file_list":[{"server_filename":"a","isdir":0,"size":1},])"_qs)}
        << u"none"_qs;
    // Unquoted keys and single-quoted strings form a script object literal, which JSON parsing
    // rejects.
    QTest::newRow("a script object literal, not JSON")
        << QStringList{u"locals.mset({errno: 0, file_list: [{server_filename: 'a', isdir: 0, size: 1}]});"_qs}
        << u"none"_qs;
    // Keeping 60 characters stops the call inside its object.
    QTest::newRow("a data call cut short")
        << QStringList{LivePage({Entry(u"a.txt"_qs, 0, 1, 4)}).left(60)} << u"none"_qs;
    QTest::newRow("a page without file_list")
        << QStringList{Script(uR"("errno":0,"ctime":1435492800,"expiredType":0,"linkusername":"x")"_qs)} << u"none"_qs;
    QTest::newRow("file_list not a list")
        << QStringList{Script(uR"("errno":0,"file_list":{"server_filename":"a","isdir":0,"size":1})"_qs)} << u"none"_qs;
    // An empty list gives no details at all, not details with zero entries.
    QTest::newRow("an empty file_list") << QStringList{LivePage({})} << u"none"_qs;
    // Any errno other than 0 discards the page.
    QTest::newRow("errno not 0")
        << QStringList{Script(uR"("errno":-9,"file_list":[{"server_filename":"a","isdir":0,"size":1}])"_qs)}
        << u"none"_qs;

    // One entry that cannot be read makes the list untrustworthy: nothing is shown rather than
    // a count or a total that is wrong.
    const auto oneBad = [](const QString &bad) {
        // The good entry comes first, so a single bad entry after it must still discard the whole
        // list.
        return QStringList{LivePage({Entry(u"good.txt"_qs, 0, 1, 4), bad})};
    };
    QTest::newRow("a size given as text that is no number") << oneBad(uR"({"server_filename":"a","isdir":0,"size":"1 GB"})"_qs) << u"none"_qs;
    QTest::newRow("a negative size") << oneBad(uR"({"server_filename":"a","isdir":0,"size":-1})"_qs) << u"none"_qs;
    QTest::newRow("a fractional size") << oneBad(uR"({"server_filename":"a","isdir":0,"size":1.5})"_qs) << u"none"_qs;
    // 1e300 is far past 2^53, beyond which a JSON number, read as a double, no longer holds every
    // integer exactly.
    QTest::newRow("a size past what JSON holds exactly")
        << oneBad(uR"({"server_filename":"a","isdir":0,"size":1e300})"_qs) << u"none"_qs;
    QTest::newRow("a file without a size") << oneBad(uR"({"server_filename":"a","isdir":0})"_qs) << u"none"_qs;
    QTest::newRow("isdir neither 0 nor 1") << oneBad(uR"({"server_filename":"a","isdir":2,"size":1})"_qs) << u"none"_qs;
    QTest::newRow("a name that is no text") << oneBad(uR"({"server_filename":12,"isdir":0,"size":1})"_qs) << u"none"_qs;
    // The name is empty once its control and direction characters are removed, so the entry is
    // bad.
    QTest::newRow("a name of control characters only")
        << oneBad(uR"({"server_filename":"\u0001\u202e","isdir":0,"size":1})"_qs) << u"none"_qs;
    QTest::newRow("a category that is no number")
        << oneBad(uR"({"server_filename":"a","isdir":0,"size":1,"category":"video"})"_qs) << u"none"_qs;
    QTest::newRow("an entry that is no object") << oneBad(u"\"a.txt\""_qs) << u"none"_qs;
    // The extra key nests 5000 arrays, past the parser's depth limit, so the read fails even
    // though file_list itself is valid.
    QTest::newRow("nested past the parser's depth")
        << QStringList{Script(uR"("errno":0,"file_list":[{"server_filename":"a","isdir":0,"size":1}],"a":)"_qs
                              + QString(5000, u'[') + QString(5000, u']'))}
        << u"none"_qs;
    // Padding of ShareDataLimits::ScriptText characters pushes the script past the read limit.
    QTest::newRow("data past the read limit")
        << QStringList{Script(u"\"pad\":\""_qs + QString(ShareDataLimits::ScriptText, u'x') + u"\","_qs
                              + uR"("errno":0,"file_list":[{"server_filename":"a","isdir":0,"size":1}])"_qs)}
        << u"none"_qs;

    // Facts beside the list that cannot be read are left unknown; the list still shows.
    ShareDetails unknownFacts = Expected({{u"a.txt"_qs, false, 1, FileKind::Document}});
    // Zero, false and an empty sharer are the values for facts that cannot be read.
    unknownFacts.sharedAt = 0;
    unknownFacts.neverExpires = false;
    unknownFacts.sharer.clear();
    QTest::newRow("date, expiry and sharer malformed")
        << QStringList{Script(uR"("errno":0,"ctime":"yesterday","expiredType":null,"linkusername":7,)"
                              uR"("file_list":[{"server_filename":"a.txt","isdir":0,"size":1}])"_qs)}
        << Describe(unknownFacts);
    ShareDetails cleanSharer = Expected({{u"a.txt"_qs, false, 1, FileKind::Document}});
    cleanSharer.sharer = u"偶尔**帖子"_qs;
    // A direction mark and a trailing newline are removed from the sharer, as from names.
    QTest::newRow("the sharer's name cleaned")
        << QStringList{Script(uR"("errno":0,"ctime":1435492800,"expiredType":0,"linkusername":"偶尔\u202e**帖子\n",)"
                              uR"("file_list":[{"server_filename":"a.txt","isdir":0,"size":1}])"_qs)}
        << Describe(cleanSharer);
}

void TestShareDetails::page_data()
{
    QFETCH(QStringList, scripts);
    QFETCH(QString, expected);
    // Both sides pass through Describe, so "none" and full details compare the same way.
    QCOMPARE(Describe(ReadShareDetails(scripts)), expected);
}

void TestShareDetails::expiry_data()
{
    QTest::addColumn<QString>("expiredType"); // the field as the data gives it, or empty for none
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<bool>("never");
    QTest::addColumn<qint64>("expiresAt");
    QTest::addColumn<QString>("text");

    // expiredType 0 means never, with or without the page's words, and the text is 永久有效.
    QTest::newRow("0: for ever") << u"0"_qs << u"失效时间：永久有效"_qs << true << qint64(0) << u"永久有效"_qs;
    QTest::newRow("0 without the page's words") << u"0"_qs << QString() << true << qint64(0) << u"永久有效"_qs;
    // The page text is the second argument. The date and time after 失效时间 are read as Beijing time.
    QTest::newRow("a date and time in the page's text")
        << u"1"_qs << u"分享者 偶尔**帖子\n失效时间：2025-07-01 12:30\n保存到网盘"_qs << false
        << BeijingTime(2025, 7, 1, 12, 30) << u"有效期至 2025-07-01"_qs;
    // Any non-zero type means it expires. A Chinese date with no time is read as midnight.
    QTest::newRow("a date in Chinese") << u"7"_qs << u"失效时间: 2025年7月1日"_qs << false
                                       << BeijingTime(2025, 7, 1) << u"有效期至 2025-07-01"_qs;
    // With no date given, the expiry stays 0 and the text stays empty.
    QTest::newRow("it expires, the text does not say when") << u"1"_qs << u"7天后失效"_qs << false << qint64(0) << QString();
    // With no expiredType, the page's words alone can say never.
    QTest::newRow("no type, the page's words say for ever") << QString() << u"失效时间：永久有效"_qs << true
                                                            << qint64(0) << u"永久有效"_qs;
    // A date that cannot exist is not read, so the expiry stays 0.
    QTest::newRow("an impossible date") << u"1"_qs << u"失效时间：2025-13-45"_qs << false << qint64(0) << QString();
    // When the data and the page's words disagree, neither is believed.
    QTest::newRow("the data and the words disagree") << u"1"_qs << u"失效时间：永久有效"_qs << false << qint64(0)
                                                     << QString();
    QTest::newRow("nothing known") << QString() << QString() << false << qint64(0) << QString();
}

void TestShareDetails::expiry()
{
    QFETCH(QString, expiredType);
    QFETCH(QString, pageText);
    QFETCH(bool, never);
    QFETCH(qint64, expiresAt);
    QFETCH(QString, text);

    // An empty column leaves the expiredType field out of the JSON entirely.
    const QString type = expiredType.isEmpty() ? QString() : u"\"expiredType\":%1,"_qs.arg(expiredType);
    const std::optional<ShareDetails> details = ReadShareDetails(
        {Script(u"\"errno\":0,"_qs + type + uR"("file_list":[{"server_filename":"a","isdir":0,"size":1}])"_qs)}, pageText);
    QVERIFY(details);
    QCOMPARE(details->neverExpires, never);
    QCOMPARE(details->expiresAt, expiresAt);
    QCOMPARE(ExpiryText(*details), text);
}

void TestShareDetails::size_text_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // Bytes under 1 KB show as a whole number of B.
    QTest::newRow("nothing") << qint64(0) << u"0 B"_qs;
    QTest::newRow("1023 B") << qint64(1023) << u"1023 B"_qs;
    QTest::newRow("1 KB") << KB << u"1 KB"_qs;
    // One decimal is shown, and a whole value such as 1.0 drops its ".0".
    QTest::newRow("1.5 KB") << KB + KB / 2 << u"1.5 KB"_qs;
    // 1,048,575 bytes is 1023.999 KB, which rounds to 1024 KB. The rows expect "1 MB", so rounding
    // happens before the unit is chosen.
    QTest::newRow("just under 1 MB shows as 1 MB") << MB - 1 << u"1 MB"_qs;
    // 99.96 × 1024 truncates to 102,359 bytes, which is 99.96 KB and rounds to "100 KB".
    QTest::newRow("99.96 KB rounds to 100 KB") << qint64(99.96 * KB) << u"100 KB"_qs;
    QTest::newRow("700 MB") << 700 * MB << u"700 MB"_qs;
    QTest::newRow("1.5 GB") << GB + GB / 2 << u"1.5 GB"_qs;
    QTest::newRow("3.2 GB") << qint64(3.2 * GB) << u"3.2 GB"_qs;
    QTest::newRow("12.3 GB") << qint64(12.34 * GB) << u"12.3 GB"_qs;
    QTest::newRow("1 TB") << 1024 * GB << u"1 TB"_qs;
    // 2^53 bytes is 8 × 1024^5, the largest total a JSON size can hold exactly.
    QTest::newRow("the largest total") << (qint64(1) << 53) << u"8 PB"_qs;
}

void TestShareDetails::size_text()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeText(bytes), text);
}

void TestShareDetails::summary_data()
{
    QTest::addColumn<QStringList>("scripts");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("parts");

    QStringList twelve;
    // Eleven files of 273 MB (3003 MB, about 2.93 GB) plus one of 0.2 GB make about 3.13 GB, which
    // shows as "3.1 GB".
    for (int i = 0; i < 12; ++i)
        twelve.append(Entry(u"第%1集.mp4"_qs.arg(i + 1), 0, i < 11 ? 273 * MB : qint64(0.2 * GB), 1));
    QTest::newRow("files") << QStringList{LivePage(twelve)} << u"12 个文件 · 3.1 GB"_qs
                           << QStringList{u"12 个文件"_qs, u"3.1 GB"_qs};
    QTest::newRow("one file") << QStringList{LivePage({Entry(u"电影.mkv"_qs, 0, 700 * MB, 1)})}
                              << u"1 个文件 · 700 MB"_qs << QStringList{u"1 个文件"_qs, u"700 MB"_qs};
    // A single folder shows its name instead of a count.
    QTest::newRow("one folder") << QStringList{LivePage({Entry(u"数学分析"_qs, 1, 0, 6)})} << u"文件夹 数学分析"_qs
                                << QStringList{u"文件夹 数学分析"_qs};
    // A 30-character name is cut to 24 characters, followed by an ellipsis.
    QTest::newRow("one folder with a long name")
        << QStringList{LivePage({Entry(QString(30, u'卷'), 1, 0, 6)})} << u"文件夹 "_qs + QString(24, u'卷') + u"…"_qs
        << QStringList{u"文件夹 "_qs + QString(24, u'卷') + u"…"_qs};
    QTest::newRow("folders only") << QStringList{LivePage({Entry(u"上"_qs, 1, 0, 6), Entry(u"下"_qs, 1, 0, 6)})}
                                  << u"2 个文件夹"_qs << QStringList{u"2 个文件夹"_qs};
    // 1536 + 512 = 2048 bytes = "2 KB". Folders add no size, and parts appear as folders, then
    // files, then size.
    QTest::newRow("folders and files")
        << QStringList{LivePage({Entry(u"上"_qs, 1, 0, 6), Entry(u"a.txt"_qs, 0, 1536, 4), Entry(u"b.txt"_qs, 0, 512, 4)})}
        << u"1 个文件夹 · 2 个文件 · 2 KB"_qs << QStringList{u"1 个文件夹"_qs, u"2 个文件"_qs, u"2 KB"_qs};
}

void TestShareDetails::summary()
{
    QFETCH(QStringList, scripts);
    QFETCH(QString, summary);
    QFETCH(QStringList, parts);
    const std::optional<ShareDetails> details = ReadShareDetails(scripts);
    QVERIFY(details);
    // The summary is the parts joined with " · ", as every row's expected values show.
    QCOMPARE(ShareSummary(*details), summary);
    QCOMPARE(SummaryParts(*details), parts);
}

void TestShareDetails::dates()
{
    ShareDetails details;
    // Zero times in default details give empty texts.
    QCOMPARE(SharedOnText(details), QString());
    QCOMPARE(ExpiryText(details), QString());
    // The netdisk's day, whatever the user's time zone: 2015-06-28 00:30 in Beijing is still
    // the 27th in UTC.
    details.sharedAt = BeijingTime(2015, 6, 28, 0, 30);
    QCOMPARE(SharedOnText(details), u"分享于 2015-06-28"_qs);
    // 23:59 in Beijing still shows as the same day.
    details.expiresAt = BeijingTime(2025, 7, 1, 23, 59);
    QCOMPARE(ExpiryText(details), u"有效期至 2025-07-01"_qs);
}

void TestShareDetails::kind_from_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");

    // The extension after the last dot decides, in any letter case. A bare word, a trailing dot or
    // a trailing space gives Other, and a.mp4.txt is a Document because only the last extension
    // counts.
    const struct
    {
        const char *name;
        FileKind kind;
    } rows[] = {
        {"电影.mp4", FileKind::Video},     {"电影.MKV", FileKind::Video},   {"录像.m2ts", FileKind::Video},
        {"歌.mp3", FileKind::Audio},       {"歌.FLAC", FileKind::Audio},    {"图.jpeg", FileKind::Picture},
        {"图.HEIC", FileKind::Picture},    {"书.pdf", FileKind::Document},  {"论文.caj", FileKind::Document},
        {"书.epub", FileKind::Document},   {"a.part1.rar", FileKind::Archive}, {"a.tar.gz", FileKind::Archive},
        {"a.7z", FileKind::Archive},       {"装.exe", FileKind::Application}, {"装.apk", FileKind::Application},
        {"b.torrent", FileKind::Torrent},  {"说明", FileKind::Other},     {"结尾点.", FileKind::Other},
        {"mp4", FileKind::Other},          {"a.mp4.txt", FileKind::Document}, {"a.txt.mp4", FileKind::Video},
        {"a.unknown", FileKind::Other},    {"a.mp4 ", FileKind::Other},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.name) << row.kind;
}

void TestShareDetails::kind_from_name()
{
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    // Compared through FileKindWord so that a failing row prints words.
    QCOMPARE(FileKindWord(KindFromName(name)), FileKindWord(kind));
}

void TestShareDetails::entry_kind_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");

    // Categories 1 to 5 and 7 win over the name; 6, 0 (missing) and unknown values fall back to
    // the name.
    QTest::newRow("1 video, whatever the name") << 1 << u"a.zip"_qs << FileKind::Video;
    QTest::newRow("2 audio") << 2 << u"a"_qs << FileKind::Audio;
    QTest::newRow("3 picture") << 3 << u"a"_qs << FileKind::Picture;
    QTest::newRow("4 document") << 4 << u"a"_qs << FileKind::Document;
    QTest::newRow("5 application") << 5 << u"a"_qs << FileKind::Application;
    QTest::newRow("6 other: the name tells") << 6 << u"a.zip"_qs << FileKind::Archive;
    QTest::newRow("7 torrent") << 7 << u"a"_qs << FileKind::Torrent;
    QTest::newRow("missing: the name tells") << 0 << u"a.mp3"_qs << FileKind::Audio;
    QTest::newRow("unknown category: the name tells") << 99 << u"a.exe"_qs << FileKind::Application;
    QTest::newRow("neither") << 0 << u"a"_qs << FileKind::Other;
}

void TestShareDetails::entry_kind()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(FileKindWord(EntryKind(category, name)), FileKindWord(kind));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication without any GUI.
QTEST_GUILESS_MAIN(TestShareDetails)
#include "tst_share_details.moc"
