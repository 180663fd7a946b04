/*
 * Checks SplitByDelimiter row by row: each row gives a text, a delimiter and the pieces expected.
 * The expected pieces show that each match cuts the text but removes only the delimiter's first
 * character, so with "<|>" the tail "|>" stays at the front of the next piece. An empty text gives
 * no pieces, while a leading or trailing match gives an empty piece or a piece holding just the
 * tail.
 */
#include "GetLinks.h"

#include <QTest>

class TestGetLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_by_delimiter_data();
    void split_by_delimiter();
};

void TestGetLinks::split_by_delimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("empty text gives no pieces") << QString() << u"<|>"_qs << QStringList();
    QTest::newRow("no delimiter: the whole text")
        << u"abc"_qs << u"<|>"_qs << QStringList{u"abc"_qs};
    QTest::newRow("record: the delimiter's tail stays on the next piece")
        << u"T<|>A"_qs << u"<|>"_qs << QStringList{u"T"_qs, u"|>A"_qs};
    QTest::newRow("ends with the delimiter")
        << u"T<|>"_qs << u"<|>"_qs << QStringList{u"T"_qs, u"|>"_qs};
    QTest::newRow("starts with the delimiter")
        << u"<|>A"_qs << u"<|>"_qs << QStringList{QString(), u"|>A"_qs};
    QTest::newRow("two delimiters")
        << u"a<|>b<|>c"_qs << u"<|>"_qs << QStringList{u"a"_qs, u"|>b"_qs, u"|>c"_qs};
    QTest::newRow("delimiters back to back")
        << u"a<|><|>b"_qs << u"<|>"_qs << QStringList{u"a"_qs, u"|>"_qs, u"|>b"_qs};
    QTest::newRow("case-sensitive")
        << u"aXb"_qs << u"x"_qs << QStringList{u"aXb"_qs};
    QTest::newRow("single-character delimiter")
        << u"a,b,"_qs << u","_qs << QStringList{u"a"_qs, u"b"_qs, QString()};
}

void TestGetLinks::split_by_delimiter()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, pieces);
    // Compared as whole lists, so an extra or missing empty piece fails the row.
    QCOMPARE(SplitByDelimiter(text, delimiter), pieces);
}

QTEST_GUILESS_MAIN(TestGetLinks)
#include "tst_get_links.moc"
