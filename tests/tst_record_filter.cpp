/*
 * Tests the record filter through its free functions. FoldForFilter folds text for matching.
 * MakeRecordFilter builds a filter from typed words, pressed kinds and an open-only flag.
 * FactsPass tests that filter against the FilterFacts that FilterFactsOf builds from a record's
 * text, title and optional details. RecordShown then joins the filter with a record's status and
 * the hide-dead setting. Each slot is data-driven: its _data twin adds named columns and rows, and
 * the slot QFETCHes them by the same names.
 */
#include "RecordFilter.h"

#include <QTest>

// These declarations let ShareStatus, and ShareEntry inside QList columns, travel through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ShareStatus)
Q_DECLARE_METATYPE(ShareEntry)

namespace {

// Appended to titles below, so kind tests must find a name's extension before this suffix.
const QString LiveEnd = u"_免费高速下载|百度网盘-分享无限制"_qs;

// Only name and kind are set; every other ShareEntry field keeps its default.
ShareEntry Entry(const QString &name, FileKind kind)
{
    ShareEntry entry;
    entry.name = name;
    entry.kind = kind;
    return entry;
}

// A record's facts as the list gives them: its text is its title, the separator and an address.
FilterFacts Facts(const QString &title, const QList<ShareEntry> &entries = {}, bool detailsKnown = false)
{
    // Details stay empty except for entries, so only names and kinds can decide a match.
    ShareDetails details;
    details.entries = entries;
    // Every record carries the same address, so a typed word can match it too; see the "1abc" row.
    const QString text = title + u"<|>https://pan.baidu.com/s/1AbC"_qs;
    // || binds tighter than ?:, so details are passed when either holds; with no entries and
    // detailsKnown false the facts get nullptr, and kinds come from the title alone.
    return FilterFactsOf(text, title, detailsKnown || !entries.isEmpty() ? &details : nullptr);
}

} // namespace

// The filter's rules: words in any letter case and width, kinds by entries or by extension,
// and how the filter and 隐藏已失效的资源 decide together whether a row shows.
class TestRecordFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls each x_data slot before x and runs x once per row it added.
    void folding_data();
    void folding();
    void words_data();
    void words();
    void kinds_data();
    void kinds();
    void rows_shown_data();
    void rows_shown();
};

void TestRecordFilter::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("Latin capitals") << u"PDF Vol"_qs << u"pdf vol"_qs;
    // Full-width letters, digits and the full stop all fold to their ASCII forms, then to lower
    // case.
    QTest::newRow("full-width letters and digits") << u"ＭＰ４ Ｖｏｌ．２"_qs << u"mp4 vol.2"_qs;
    QTest::newRow("full-width brackets") << u"（１０８０Ｐ）"_qs << u"(1080p)"_qs;
    QTest::newRow("the ideographic space is a blank") << u"高清　电影"_qs << u"高清 电影"_qs;
    QTest::newRow("full-width yen sign") << u"￥９９"_qs << u"¥99"_qs;
    // Each half-width kana plus its voiced mark becomes one character, so the folded text is
    // shorter than the input: seven characters in, five out.
    QTest::newRow("half-width katakana, voiced") << u"ｶﾞｲﾄﾞﾌﾞｯｸ"_qs << u"ガイドブック"_qs;
    QTest::newRow("Chinese stays as it is") << u"高等数学习题"_qs << u"高等数学习题"_qs;
    QTest::newRow("accented capitals") << u"ÄÖÜ Été"_qs << u"äöü été"_qs;
    // Lower-casing goes letter by letter, so a word-final Σ becomes σ, never ς.
    QTest::newRow("Greek, final sigma") << u"ΣΊΣΥΦΟΣ"_qs << u"σίσυφοσ"_qs;
    // Folding works on whole code points, so surrogate-pair capitals lower-case too.
    QTest::newRow("outside the basic plane") << u"𐐀𐐁 ok"_qs << u"𐐨𐐩 ok"_qs;
    // Only width and case fold; circled digits, ligatures and superscripts stay as they are.
    QTest::newRow("other compatibility forms stay") << u"① ﬁ ²"_qs << u"① ﬁ ²"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestRecordFilter::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FoldForFilter(text), folded);
}

void TestRecordFilter::words_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    const QString maths = u"高等数学.pdf"_qs + LiveEnd;
    QTest::newRow("one word") << maths << QStringList() << u"数学"_qs << true;
    QTest::newRow("every word, in any order") << maths << QStringList() << u"pdf 高等"_qs << true;
    QTest::newRow("a word missing") << maths << QStringList() << u"高等 物理"_qs << false;
    QTest::newRow("capitals typed") << maths << QStringList() << u"PDF"_qs << true;
    QTest::newRow("full-width typed") << maths << QStringList() << u"ＰＤＦ"_qs << true;
    QTest::newRow("words apart at an ideographic space") << maths << QStringList() << u"高等　pdf"_qs
                                                         << true;
    QTest::newRow("full-width in the record") << u"Ｐｙｔｈｏｎ 教程 Ｖｏｌ．２"_qs << QStringList()
                                              << u"python vol.2"_qs << true;
    QTest::newRow("half-width kana in the record") << u"ｶﾞｲﾄﾞ 资料"_qs << QStringList() << u"ガイド"_qs
                                                   << true;
    // Folding turns the address's "1AbC" into "1abc", so words match the whole text and not just
    // the title.
    QTest::newRow("the address is part of the text") << maths << QStringList() << u"1abc"_qs << true;
    // Blanks alone split into no words, and a filter with no words passes everything.
    QTest::newRow("blanks alone leave nothing out") << maths << QStringList() << u" 　 "_qs << true;
    QTest::newRow("a word in an entry's name") << u"电影合集"_qs << QStringList{u"阿凡达.MKV"_qs}
                                               << u"阿凡达 mkv"_qs << true;
    QTest::newRow("one word in the text, one in an entry")
        << u"电影合集"_qs << QStringList{u"阿凡达.mkv"_qs, u"泰坦尼克号.mkv"_qs} << u"合集 泰坦尼克"_qs
        << true;
    QTest::newRow("a word in no entry") << u"电影合集"_qs << QStringList{u"阿凡达.mkv"_qs}
                                        << u"星球大战"_qs << false;
    // Each name is searched on its own: "cd" would match only if "abc" and "def" were joined.
    QTest::newRow("a word does not run from one name into the next")
        << u"合集"_qs << QStringList{u"abc"_qs, u"def"_qs} << u"cd"_qs << false;
}

void TestRecordFilter::words()
{
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    QList<ShareEntry> shareEntries;
    for (const QString &name : entries)
        shareEntries.append(Entry(name, FileKind::Other));
    // No kinds pressed and open-only off, so only the words decide.
    const RecordFilter filter = MakeRecordFilter(typed, 0, false);
    QCOMPARE(FactsPass(filter, Facts(title, shareEntries)), matches);
}

void TestRecordFilter::kinds_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<ShareEntry>>("entries");
    QTest::addColumn<bool>("detailsKnown");
    QTest::addColumn<KindSet>("pressed");
    QTest::addColumn<bool>("matches");

    // KindBit gives one kind's bit; kinds OR together, and KindSet(0) means none is pressed.
    const KindSet video = KindBit(FileKind::Video);
    const KindSet audio = KindBit(FileKind::Audio);
    const KindSet document = KindBit(FileKind::Document);
    const KindSet archive = KindBit(FileKind::Archive);
    const KindSet picture = KindBit(FileKind::Picture);
    const QString avatar = u"阿凡达.mkv"_qs + LiveEnd;
    const QList<ShareEntry> none;

    QTest::newRow("none pressed: every kind") << u"电影合集"_qs << none << false << KindSet(0) << true;
    QTest::newRow("by the title's extension") << avatar << none << false << video << true;
    QTest::newRow("by the title's extension, another kind") << avatar << none << false << audio
                                                            << false;
    QTest::newRow("either of two pressed") << avatar << none << false << (audio | video) << true;
    QTest::newRow("extension in capitals") << u"晴天.MP3"_qs + LiveEnd << none << false << audio
                                           << true;
    // The extension is still found when the suffix after it is cut off.
    QTest::newRow("a live title the engine cut short")
        << u"阿凡达.mkv_免费高速下载|百度网盘-分享无..."_qs << none << false << video << true;
    // A title without the suffix is read whole as a name, so ".zip" counts as archive.
    QTest::newRow("any other title is all name") << u"资料.zip"_qs << none << false << archive << true;
    QTest::newRow("a title without extension") << u"电影合集"_qs + LiveEnd << none << false << video
                                               << false;
    // This title has no extension, so it matches no pressed kind.
    QTest::newRow("the code page's title") << u"百度网盘 请输入提取码"_qs << none << false << document
                                           << false;
    // Once entries are known, the title's ".mkv" is ignored; only the entries' kinds count.
    QTest::newRow("entries decide over the title")
        << avatar << QList<ShareEntry>{Entry(u"讲义.pdf"_qs, FileKind::Document)} << true << video
        << false;
    QTest::newRow("an entry of the kind pressed")
        << avatar << QList<ShareEntry>{Entry(u"讲义.pdf"_qs, FileKind::Document)} << true << document
        << true;
    QTest::newRow("one of several entries")
        << u"合集"_qs
        << QList<ShareEntry>{Entry(u"a.mkv"_qs, FileKind::Video), Entry(u"b.mp3"_qs, FileKind::Audio)}
        << true << audio << true;
    // An entry's kind comes from its FileKind field, not from its name: "封面" has no extension.
    QTest::newRow("the netdisk's kind, whatever the name")
        << u"合集"_qs << QList<ShareEntry>{Entry(u"封面"_qs, FileKind::Picture)} << true << picture
        << true;
    // Kinds Other and Torrent never match a pressed kind.
    QTest::newRow("a folder alone is of no kind")
        << avatar << QList<ShareEntry>{Entry(u"阿凡达"_qs, FileKind::Other)} << true << video << false;
    QTest::newRow("a torrent is none of the kinds")
        << avatar << QList<ShareEntry>{Entry(u"阿凡达.torrent"_qs, FileKind::Torrent)} << true << video
        << false;
    // Details given but holding no entries: the title's extension decides.
    QTest::newRow("details without entries: the title") << u"资料.rar"_qs << none << true << archive
                                                        << true;
}

void TestRecordFilter::kinds()
{
    QFETCH(QString, title);
    QFETCH(QList<ShareEntry>, entries);
    QFETCH(bool, detailsKnown);
    QFETCH(KindSet, pressed);
    QFETCH(bool, matches);

    const FilterFacts facts = Facts(title, entries, detailsKnown);
    QCOMPARE(FactsPass(MakeRecordFilter(QString(), pressed, false), facts), matches);
    // Words and kinds must both be met: a word every record holds (the separator) changes
    // nothing, a word it lacks leaves it out whatever its kind.
    QCOMPARE(FactsPass(MakeRecordFilter(u"<|>"_qs, pressed, false), facts), matches);
    // This word is in no title, entry or address below, so every row fails.
    QVERIFY(!FactsPass(MakeRecordFilter(u"星球大战"_qs, pressed, false), facts));
}

void TestRecordFilter::rows_shown_data()
{
    QTest::addColumn<ShareStatus>("status");
    QTest::addColumn<bool>("hideGone");
    QTest::addColumn<bool>("openOnly");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");

    const QList<ShareStatus> all{ShareStatus::Unknown, ShareStatus::Open,      ShareStatus::NeedsCode,
                                 ShareStatus::HasCode, ShareStatus::Gone,      ShareStatus::Undetermined};
    for (const ShareStatus status : all) {
        // Kept as a QByteArray so constData stays valid for the tag's %s.
        const QByteArray word = ShareStatusWord(status).toUtf8();
        // Only Open and HasCode count as openable; every other status fails open-only.
        const bool opens = status == ShareStatus::Open || status == ShareStatus::HasCode;
        const bool gone = status == ShareStatus::Gone;
        QTest::addRow("%s, nothing set", word.constData()) << status << false << false << QString() << true;
        // Hiding dead records hides only Gone.
        QTest::addRow("%s, dead hidden", word.constData()) << status << true << false << QString() << !gone;
        QTest::addRow("%s, 只看可打开", word.constData()) << status << false << true << QString() << opens;
        // Open-only already drops Gone, so adding hide-dead changes nothing.
        QTest::addRow("%s, both", word.constData()) << status << true << true << QString() << opens;
        QTest::addRow("%s, both, words that match", word.constData())
            << status << true << true << u"数学"_qs << opens;
        // "物理" is not in the record, so the row is hidden whatever its status.
        QTest::addRow("%s, dead hidden, words that do not match", word.constData())
            << status << true << false << u"物理"_qs << false;
    }
}

void TestRecordFilter::rows_shown()
{
    QFETCH(ShareStatus, status);
    QFETCH(bool, hideGone);
    QFETCH(bool, openOnly);
    QFETCH(QString, typed);
    QFETCH(bool, shown);

    // The title holds "数学", the word the matching row types.
    const FilterFacts facts = Facts(u"高等数学.pdf"_qs);
    const RecordFilter filter = MakeRecordFilter(typed, 0, openOnly);
    // Pressed kinds are 0, so the filter counts as on only with open-only set or words typed.
    QCOMPARE(filter.IsOn(), openOnly || !typed.isEmpty());
    // The facts come through a callable; the lambda returns a reference to the local, which lives
    // through the call.
    QCOMPARE(RecordShown(status, hideGone, filter, [&facts]() -> const FilterFacts & { return facts; }),
             shown);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRecordFilter)
#include "tst_record_filter.moc"
