#include "ResultLinks.h"

#include "FixedValues.h"
#include "SiteFacts.h"
#include "WebAddress.h"

#include <QByteArray>
#include <QHash>
#include <QStringDecoder>
#include <QStringMatcher>
#include <QUrl>
#include <QUrlQuery>

using namespace FixedValues;

namespace {

const QString WrapperPath = QStringLiteral("/ck/a");
const QString WrapperTargetKey = QStringLiteral("u");
const QString WrapperTargetPrefix = QStringLiteral("a1");

// The wrapped target, or a null string.
QString WrappedTarget(const QString &href)
{
    // Nearly every link is no wrapper: a substring test spares them the parsing.
    static const QStringMatcher wrapperPath(WrapperPath + QLatin1Char('?'));
    if (wrapperPath.indexIn(href) < 0)
        return {};
    const QUrl url(href);
    if (!SiteFacts::IsEngineAddress(url) || url.path() != WrapperPath)
        return {};
    const QString encoded =
        QUrlQuery(url).queryItemValue(WrapperTargetKey, QUrl::FullyDecoded);
    if (!encoded.startsWith(WrapperTargetPrefix))
        return {};
    const auto bytes = QByteArray::fromBase64Encoding(
        encoded.sliced(WrapperTargetPrefix.size()).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes.decoded);
    if (utf8.hasError())
        return {};
    const QUrl target(decoded);
    if (!IsWebAddress(target))
        return {};
    // Encoded the way the engine gives link addresses: no blanks, no "<" or ">".
    return target.toString(QUrl::FullyEncoded);
}

// A link's text as its record keeps it: cut at a character's edge, the cut marked.
QString RecordText(const QString &text)
{
    if (text.size() <= RecordTextLimit)
        return text;
    qsizetype end = RecordTextLimit - 1;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end) + QChar(0x2026);
}

} // namespace

QString UnwrapResultLink(const QString &href)
{
    QString target = WrappedTarget(href);
    return target.isNull() ? href : target;
}

bool IsPageLink(const QString &address)
{
    static const QStringMatcher pageLinkMarker(PageLinkMarker);
    if (pageLinkMarker.indexIn(address) < 0)
        return false;
    const QUrl url(address);
    return SiteFacts::IsEngineAddress(url);
}

QString ResultRecord::ListedText() const
{
    return text + RecordSeparator + address;
}

QList<ResultRecord> PageRecords(const QList<DocumentLink> &links)
{
    QList<ResultRecord> records;
    // Share ids are case-sensitive: only the very same address is the same share.
    QHash<QString, qsizetype> recordOf; // address -> its record's row + 1
    QList<bool> titled;                 // per record: its text came from a heading
    for (const DocumentLink &link : links) {
        QString address = UnwrapResultLink(link.href);
        // The engine has made every web link absolute, so its scheme is enough to tell a web
        // page; a "javascript:" link may carry anything after the marker.
        if (!SiteFacts::IsShareAddress(address) || !HasWebScheme(address))
            continue;
        qsizetype &row = recordOf[address];
        if (row == 0) {
            records.append({RecordText(link.text), std::move(address), link.resultText});
            titled.append(link.inHeading);
            row = records.size(); // counted from 1, so that 0 is "not seen yet"
        } else if (link.inHeading && !titled.at(row - 1)) {
            records[row - 1].text = RecordText(link.text);
            records[row - 1].resultText = link.resultText;
            titled[row - 1] = true;
        }
    }
    return records;
}
