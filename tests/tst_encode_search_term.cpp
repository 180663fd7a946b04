/*
 * This table-driven test checks EncodeSearchTerm. Every UTF-8 byte of the term, letters and digits
 * included, becomes %XX with two upper-case hex digits, and an empty term gives an empty result.
 */
#include "Unit1.h"

#include <QTest>

class TestEncodeSearchTerm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodes_every_utf8_byte_data();
    void encodes_every_utf8_byte();
};

void TestEncodeSearchTerm::encodes_every_utf8_byte_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("letters are encoded too") << u"ab"_qs << u"%61%62"_qs;
    QTest::newRow("digits and punctuation") << u"0.9-_~"_qs << u"%30%2E%39%2D%5F%7E"_qs;
    QTest::newRow("a blank never becomes a plus") << u"a b"_qs << u"%61%20%62"_qs;
    QTest::newRow("ampersand and plus") << u"&+"_qs << u"%26%2B"_qs;
    QTest::newRow("percent sign") << u"%"_qs << u"%25"_qs;
    // U+00FF is the UTF-8 bytes C3 BF, which shows the hex letters are upper-case.
    QTest::newRow("upper-case hex digits") << u"\u00ff"_qs << u"%C3%BF"_qs;
    QTest::newRow("CJK character, three bytes") << u"中"_qs << u"%E4%B8%AD"_qs;
    // In a QString this character is two UTF-16 units, yet it encodes as one four-byte UTF-8
    // sequence.
    QTest::newRow("outside the BMP, four bytes") << u"\U0001F600"_qs << u"%F0%9F%98%80"_qs;
    // Newline is byte 0x0A, so its code keeps the leading zero.
    QTest::newRow("control byte is zero-padded") << u"\n"_qs << u"%0A"_qs;
    QTest::newRow("empty term") << QString() << QString();
}

void TestEncodeSearchTerm::encodes_every_utf8_byte()
{
    QFETCH(QString, term);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeSearchTerm(term), encoded);
}

QTEST_GUILESS_MAIN(TestEncodeSearchTerm)
#include "tst_encode_search_term.moc"
