#include "LinkScript.h"

#include <QFile>
#include <QHash>

namespace LinkScript {

namespace {

// What the script gives for each link: its address, its text, whether it is in a heading, and
// which search result's text is its own; and for each result: its text without its title, the
// number of the link whose text the title is (or -1), and where the title stood.
constexpr qsizetype LinkEntries = 4;
constexpr qsizetype ResultEntries = 3;
// How much of a result's text the script keeps.
constexpr qsizetype ResultTextChars = 400;

// The script is a function of whether to read the links; it is built in, so it is always there.
QString ScriptCalledWith(const char *withLinks)
{
    QFile file(QStringLiteral(":/browser/LinkScript.js"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The link script is missing from the program");
    return QString::fromUtf8(file.readAll()) + QLatin1String("(") + QLatin1String(withLinks)
        + QLatin1String(")");
}

// White space as the script's regular expressions know it (\s).
bool IsScriptSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
           || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The script's collapse(): every run of white space one blank, none at either end.
QString CollapseLikeScript(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (IsScriptSpace(c.unicode())) {
            blank = !collapsed.isEmpty();
            continue;
        }
        if (blank)
            collapsed += u' ';
        blank = false;
        collapsed += c;
    }
    return collapsed;
}

// A result's text as the page shows it, cut short: the text sent, with the title put back.
QString ResultTextOf(const QVariantList &results, qsizetype result, const QList<DocumentLink> &links)
{
    const qsizetype at = result * ResultEntries;
    if (result < 0 || at + ResultEntries > results.size())
        return QString();
    const QString rest = results.at(at).toString();
    const qsizetype title = results.at(at + 1).toLongLong();
    const qsizetype where = results.at(at + 2).toLongLong();
    if (title < 0 || title >= links.size() || where < 0 || where > rest.size())
        return rest.left(ResultTextChars);
    return (rest.left(where) + CollapseLikeScript(links.at(title).text) + rest.mid(where))
        .left(ResultTextChars);
}

} // namespace

const QString &ReadLinks()
{
    static const QString script = ScriptCalledWith("true");
    return script;
}

const QString &ReadFacts()
{
    static const QString script = ScriptCalledWith("false");
    return script;
}

LinkSnapshot SnapshotFromResult(const QVariant &result)
{
    LinkSnapshot snapshot;
    // No answer at all: the page went away or its script could not run.
    if (result.typeId() != QMetaType::QVariantMap) {
        snapshot.complete = false;
        return snapshot;
    }
    const QVariantMap answer = result.toMap();
    const QVariant links = answer.value(QStringLiteral("links"));
    if (links.typeId() != QMetaType::QVariantList) {
        snapshot.complete = false;
        return snapshot;
    }
    snapshot.address = answer.value(QStringLiteral("address")).toString();
    snapshot.facts = FactsFromResult(answer.value(QStringLiteral("facts")));

    const QVariantList values = links.toList();
    snapshot.links.reserve(values.size() / LinkEntries);
    // Entries left over mean the script stopped at an unreadable link.
    snapshot.complete = values.size() % LinkEntries == 0;
    QList<qsizetype> resultOfLink;
    resultOfLink.reserve(values.size() / LinkEntries);
    for (qsizetype i = 0; i + LinkEntries <= values.size(); i += LinkEntries) {
        const QVariant &href = values.at(i);
        const QVariant &text = values.at(i + 1);
        const QVariant &inHeading = values.at(i + 2);
        const QVariant &result = values.at(i + 3);
        const bool resultIsNumber = result.typeId() == QMetaType::Double
                                    || result.typeId() == QMetaType::Int
                                    || result.typeId() == QMetaType::LongLong;
        if (href.typeId() != QMetaType::QString || text.typeId() != QMetaType::QString
            || inHeading.typeId() != QMetaType::Bool || !resultIsNumber) {
            snapshot.complete = false;
            break;
        }
        snapshot.links.append({href.toString(), text.toString(), inHeading.toBool()});
        resultOfLink.append(result.toLongLong());
    }

    // Each result's text once, for all its links.
    const QVariantList results = answer.value(QStringLiteral("results")).toList();
    QHash<qsizetype, QString> resultTexts;
    for (qsizetype i = 0; i < snapshot.links.size(); ++i) {
        const qsizetype result = resultOfLink.at(i);
        if (result < 0)
            continue;
        auto found = resultTexts.constFind(result);
        if (found == resultTexts.cend())
            found = resultTexts.insert(result, ResultTextOf(results, result, snapshot.links));
        snapshot.links[i].resultText = *found;
    }
    return snapshot;
}

DocumentFacts FactsFromResult(const QVariant &result)
{
    const QVariantMap read = result.toMap();
    const auto flag = [&read](const char *name) {
        return read.value(QLatin1String(name)).toBool();
    };
    DocumentFacts facts;
    facts.resultList = flag("resultList");
    facts.captchaBox = flag("captchaBox");
    facts.challengeWidget = flag("challengeWidget");
    return facts;
}

bool BeganBefore(const QVariant &result, qint64 msSinceEpoch)
{
    const QVariant since = result.toMap().value(QStringLiteral("since"));
    bool known = false;
    const double began = since.toDouble(&known);
    return known && began > 0 && began < double(msSinceEpoch);
}

} // namespace LinkScript
