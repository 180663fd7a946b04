#include "AppError.h"
#include "GetLinks.h"

#include <QTest>

class TestGetLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_by_delimiter_data();
    void split_by_delimiter();
    void record_address_data();
    void record_address();
    void record_without_separator_is_an_index_error();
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
    QCOMPARE(SplitByDelimiter(text, delimiter), pieces);
}

void TestGetLinks::record_address_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("address");

    const QString share = u"http://pan.baidu.com/share/link?shareid=1&uk=2"_qs;
    QTest::newRow("plain record") << u"资料<|>"_qs + share << share;
    QTest::newRow("empty link text") << u"<|>"_qs + share << share;
    QTest::newRow("link text holding the separator")
        << u"a<|>b<|>"_qs + share << share;
    QTest::newRow("link text ending in the separator's tail")
        << u"a|><|>"_qs + share << share;
    QTest::newRow("address with |> loses it")
        << u"t<|>http://pan.baidu.com/share/x|>y"_qs << u"http://pan.baidu.com/share/xy"_qs;
    QTest::newRow("record ending in the separator") << u"t<|>"_qs << QString();
}

void TestGetLinks::record_address()
{
    QFETCH(QString, record);
    QFETCH(QString, address);
    QCOMPARE(RecordAddress(record), address);
}

void TestGetLinks::record_without_separator_is_an_index_error()
{
    for (const QString &record : {QString(), u"no separator here"_qs, u"a|>b"_qs}) {
        try {
            RecordAddress(record);
            QFAIL(qPrintable(u"no error for "_qs + record));
        } catch (const AppError &error) {
            QCOMPARE(error.message(), u"List index out of bounds (1)"_qs);
        }
    }
}

QTEST_GUILESS_MAIN(TestGetLinks)
#include "tst_get_links.moc"
