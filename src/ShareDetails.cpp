/*
 * Reads what an open share page holds from its data scripts and visible text, and turns the result
 * into display text. PageData merges the JSON objects passed to the netdisk's data call.
 * ReadShareDetails checks errno, walks file_list through ReadEntry, counts folders, files and
 * their total size, keeps a limited number of named entries, and takes the sharer, share time and
 * expiry from the data and from ExpiryInText. Every number must be whole, from 0 to 2^53, given
 * either as a JSON number or as a text of digits. Any malformed entry makes the whole share
 * unreadable.
 */
#include "ShareDetails.h"

#include "SiteFacts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// An extension without its dot, compared case-insensitively by KindFromName.
struct KindOfExtension
{
    QStringView extension;
    FileKind kind;
};

// Searched in order, and the first match wins.
constexpr KindOfExtension Extensions[] = {
    {u"mp4", FileKind::Video},        {u"mkv", FileKind::Video},
    {u"avi", FileKind::Video},        {u"rmvb", FileKind::Video},
    {u"rm", FileKind::Video},         {u"wmv", FileKind::Video},
    {u"mov", FileKind::Video},        {u"flv", FileKind::Video},
    {u"m4v", FileKind::Video},        {u"mpg", FileKind::Video},
    {u"mpeg", FileKind::Video},       {u"ts", FileKind::Video},
    {u"webm", FileKind::Video},       {u"3gp", FileKind::Video},
    {u"vob", FileKind::Video},        {u"m2ts", FileKind::Video},
    {u"mts", FileKind::Video},        {u"f4v", FileKind::Video},
    {u"asf", FileKind::Video},        {u"mp3", FileKind::Audio},
    {u"flac", FileKind::Audio},       {u"wav", FileKind::Audio},
    {u"ape", FileKind::Audio},        {u"aac", FileKind::Audio},
    {u"m4a", FileKind::Audio},        {u"ogg", FileKind::Audio},
    {u"wma", FileKind::Audio},        {u"opus", FileKind::Audio},
    {u"amr", FileKind::Audio},        {u"aiff", FileKind::Audio},
    {u"jpg", FileKind::Picture},      {u"jpeg", FileKind::Picture},
    {u"png", FileKind::Picture},      {u"gif", FileKind::Picture},
    {u"bmp", FileKind::Picture},      {u"webp", FileKind::Picture},
    {u"tif", FileKind::Picture},      {u"tiff", FileKind::Picture},
    {u"psd", FileKind::Picture},      {u"heic", FileKind::Picture},
    {u"svg", FileKind::Picture},
    {u"pdf", FileKind::Document},     {u"doc", FileKind::Document},
    {u"docx", FileKind::Document},    {u"xls", FileKind::Document},
    {u"xlsx", FileKind::Document},    {u"ppt", FileKind::Document},
    {u"pptx", FileKind::Document},    {u"txt", FileKind::Document},
    {u"epub", FileKind::Document},    {u"mobi", FileKind::Document},
    {u"azw3", FileKind::Document},    {u"chm", FileKind::Document},
    {u"rtf", FileKind::Document},     {u"wps", FileKind::Document},
    {u"djvu", FileKind::Document},    {u"csv", FileKind::Document},
    {u"caj", FileKind::Document},     {u"md", FileKind::Document},
    {u"odt", FileKind::Document},     {u"ods", FileKind::Document},
    {u"odp", FileKind::Document},     {u"azw", FileKind::Document},
    {u"zip", FileKind::Archive},      {u"rar", FileKind::Archive},
    {u"7z", FileKind::Archive},       {u"tar", FileKind::Archive},
    {u"gz", FileKind::Archive},       {u"tgz", FileKind::Archive},
    {u"bz2", FileKind::Archive},      {u"xz", FileKind::Archive},
    {u"iso", FileKind::Archive},      {u"cab", FileKind::Archive},
    {u"zst", FileKind::Archive},
    {u"exe", FileKind::Application},  {u"msi", FileKind::Application},
    {u"apk", FileKind::Application},  {u"dmg", FileKind::Application},
    {u"deb", FileKind::Application},  {u"rpm", FileKind::Application},
    {u"ipa", FileKind::Application},  {u"appimage", FileKind::Application},
    {u"torrent", FileKind::Torrent},
};

} // namespace

// Only the text after the last dot counts: "a.tar.gz" is an archive, ".mp4" is a video, and
// "README" or "file." is Other.
FileKind KindFromName(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 >= name.size())
        return FileKind::Other;
    const QStringView extension = name.sliced(dot + 1);
    for (const KindOfExtension &known : Extensions) {
        if (extension.compare(known.extension, Qt::CaseInsensitive) == 0)
            return known.kind;
    }
    return FileKind::Other;
}

// Categories 1 to 5 and 7 decide the kind directly; any other value, 0 included, falls back to the
// name's extension.
FileKind EntryKind(int category, QStringView name)
{
    switch (category) {
    case 1:
        return FileKind::Video;
    case 2:
        return FileKind::Audio;
    case 3:
        return FileKind::Picture;
    case 4:
        return FileKind::Document;
    case 5:
        return FileKind::Application;
    case 7:
        return FileKind::Torrent;
    default:
        return KindFromName(name);
    }
}

// Other, and any value not listed, reads as 其他.
QString FileKindWord(FileKind kind)
{
    switch (kind) {
    case FileKind::Video:
        return QStringLiteral("视频");
    case FileKind::Audio:
        return QStringLiteral("音频");
    case FileKind::Picture:
        return QStringLiteral("图片");
    case FileKind::Document:
        return QStringLiteral("文档");
    case FileKind::Archive:
        return QStringLiteral("压缩包");
    case FileKind::Application:
        return QStringLiteral("软件");
    case FileKind::Torrent:
        return QStringLiteral("种子");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("其他");
}

namespace {

// The largest whole number a JSON number holds exactly; sizes beyond it are not believed.
constexpr qint64 LargestWhole = qint64(1) << 53;

// A fixed UTC offset, so share times and expiry dates read the same wherever the program runs.
const QTimeZone NetdiskTime(SiteFacts::NetdiskUtcOffsetSeconds);

// Characters a name never shows: controls (line breaks among them), line and paragraph
// separators, the marks, embeddings, overrides and isolates that reorder text, and halves of
// characters.
bool Dropped(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
        return true;
    if (c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069))
        return true;
    // CleanName joins valid surrogate pairs before asking, so only unpaired halves reach this
    // test.
    return QChar::isSurrogate(c);
}

// The name as shown: dropped characters left out, cut to `limit` characters.
QString CleanName(QStringView name, int limit)
{
    QString clean;
    // Reserves for the shorter of the name and twice the limit, because each kept character takes
    // at most two UTF-16 units.
    clean.reserve(qMin<qsizetype>(name.size(), qsizetype(limit) * 2));
    int kept = 0;
    // The limit counts kept characters, not units: with a limit of 3, "a\nbcd" becomes "abc".
    for (qsizetype i = 0; i < name.size() && kept < limit; ++i) {
        char32_t c = name.at(i).unicode();
        // A valid pair is read as one character, so a character outside the BMP counts once toward
        // the limit.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (Dropped(c))
            continue;
        clean.append(QStringView(QChar::fromUcs4(c)));
        ++kept;
    }
    return clean;
}

// A whole number from 0 to LargestWhole, given as a JSON number or as its decimal digits in a
// text (the netdisk's pages quote some of their numbers).
std::optional<qint64> WholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Rejects NaN, infinities, negatives, fractions and anything above 2^53; for example, 1.5
        // and -1 both give nothing.
        if (!std::isfinite(number) || number < 0 || number > double(LargestWhole)
            || number != std::floor(number))
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        const QString text = value.toString();
        // At most 16 digits, enough for 2^53; "9007199254740993" passes this test but is refused
        // below as larger than LargestWhole.
        if (text.isEmpty() || text.size() > 16)
            return std::nullopt;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const qint64 number = text.toLongLong();
        return number <= LargestWhole ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

// 0 or 1 (as a number, a text or a truth value).
std::optional<bool> Flag(const QJsonValue &value)
{
    // A truth value, or 0 or 1 as a number or digit text; 2 or "yes" gives nothing.
    if (value.isBool())
        return value.toBool();
    const std::optional<qint64> number = WholeNumber(value);
    if (!number || *number > 1)
        return std::nullopt;
    return *number == 1;
}

bool Present(const QJsonValue &value)
{
    // A missing key reads as undefined, and an explicit null counts as missing too.
    return !value.isUndefined() && !value.isNull();
}

// One entry of the page's file list; nothing when any of its facts is malformed. Only the
// entries kept are named.
std::optional<ShareEntry> ReadEntry(const QJsonValue &value, bool kept)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("server_filename"));
    const std::optional<bool> folder = Flag(object.value(QLatin1String("isdir")));
    // A name that is a non-empty string and a readable folder flag are required of every entry,
    // kept or not.
    if (!name.isString() || name.toString().isEmpty() || !folder)
        return std::nullopt;

    ShareEntry entry;
    entry.isFolder = *folder;
    // Only files need a size; folders keep the default size, which the total never adds.
    if (!entry.isFolder) {
        const std::optional<qint64> size = WholeNumber(object.value(QLatin1String("size")));
        if (!size)
            return std::nullopt;
        entry.size = *size;
    }
    // A missing category stays 0, which makes the kind come from the name.
    int category = 0;
    const QJsonValue given = object.value(QLatin1String("category"));
    if (Present(given)) {
        const std::optional<qint64> number = WholeNumber(given);
        if (!number)
            return std::nullopt;
        // Capped so the conversion to int stays in range; every value above 7 still goes to the
        // name.
        category = int(qMin<qint64>(*number, 1000));
    }
    if (kept) {
        entry.name = CleanName(name.toString(), ShareDataLimits::NameLength);
        // A name made only of dropped characters makes the entry, and with it the whole share,
        // unreadable.
        if (entry.name.isEmpty())
            return std::nullopt;
        // A folder's name says nothing of what it holds.
        entry.kind = entry.isFolder ? FileKind::Other : EntryKind(category, entry.name);
    }
    return entry;
}

// The argument of a call whose text starts at `from` (after its opening parenthesis): a JSON
// object, as the text between its braces; strings are stepped over, so braces in names count
// for nothing.
std::optional<QStringView> ObjectArgument(QStringView text, qsizetype from)
{
    qsizetype start = from;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start >= text.size() || text.at(start) != u'{')
        return std::nullopt;
    // Braces and brackets share one depth count, so nested arrays and objects balance together.
    qsizetype depth = 0;
    bool inString = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            // The returned text runs from the opening brace to its matching close; text that never
            // balances gives nothing.
            if (--depth == 0)
                return text.sliced(start, i + 1 - start);
        }
    }
    return std::nullopt;
}

// The keys every data call of the scripts sets, later calls over earlier ones, as running them
// would leave them; calls whose argument is no JSON object set nothing.
QJsonObject PageData(const QStringList &dataScripts)
{
    const QString &call = SiteFacts::ShareDataCall;
    QJsonObject data;
    // The budget is shared by all scripts: if the first takes all but 10 characters of it, only
    // the first 10 of the next are read.
    qsizetype budget = ShareDataLimits::ScriptText;
    for (const QString &script : dataScripts) {
        if (budget <= 0)
            break;
        const QStringView text = QStringView(script).left(budget);
        budget -= text.size();
        qsizetype at = text.indexOf(call);
        while (at >= 0) {
            const std::optional<QStringView> argument = ObjectArgument(text, at + call.size());
            // When no object follows the call name, the search resumes just past the name.
            qsizetype next = at + call.size();
            if (argument) {
                // Resuming after the argument keeps calls written inside it from being read again.
                next = argument->data() - text.data() + argument->size();
                // Text that is not valid JSON gives an empty object, so that call merges nothing.
                const QJsonDocument document = QJsonDocument::fromJson(argument->toUtf8());
                const QJsonObject object = document.object();
                // A key set again by a later call replaces the earlier value.
                for (auto key = object.begin(); key != object.end(); ++key)
                    data.insert(key.key(), key.value());
            }
            at = text.indexOf(call, next);
        }
    }
    return data;
}

// The expiry the page's text gives after "失效时间": for ever (true), a date (its time), or
// nothing known.
struct TextExpiry
{
    bool never = false;
    qint64 at = 0;
};

TextExpiry ExpiryInText(QStringView pageText)
{
    static const QRegularExpression Expiry(
        QRegularExpression::escape(SiteFacts::ShareExpiryLabel) + QStringLiteral("\\s*[：:]?\\s*(?:(")
        + QRegularExpression::escape(SiteFacts::ShareNeverExpires)
        + QStringLiteral(")|(\\d{4})\\s*[-/年.]\\s*(\\d{1,2})\\s*[-/月.]\\s*(\\d{1,2})\\s*日?"
                         "(?:\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?)"));
    // Only the first 20000 characters are searched.
    const QRegularExpressionMatch match = Expiry.match(pageText.left(20000));
    if (!match.hasMatch())
        return {};
    // Group 1 is the never-expires phrase; groups 2 to 4 hold the date and groups 5 to 7 the
    // optional time.
    if (match.hasCaptured(1))
        return {true, 0};
    // Missing time groups capture nothing and read as 0, so a bare date means midnight; an
    // impossible date such as month 13 gives nothing known.
    const QDate date(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    // The date is taken in the netdisk's own time zone, the same one DateText shows it in.
    return {false, QDateTime(date, time, NetdiskTime).toSecsSinceEpoch()};
}

QString DateText(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, NetdiskTime).toString(QStringLiteral("yyyy-MM-dd"));
}

// A folder's name in a summary: long names are cut.
QString ShortName(const QString &name)
{
    // Counts 24 characters and treats a surrogate pair as one, so a pair is never cut in half.
    constexpr int Kept = 24;
    qsizetype end = 0;
    for (int count = 0; count < Kept && end < name.size(); ++count)
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    // A name of 24 characters or fewer is returned whole, without the ellipsis.
    if (end >= name.size())
        return name;
    return name.left(end) + QStringLiteral("…");
}

} // namespace

std::optional<ShareDetails> ReadShareDetails(const QStringList &dataScripts, QStringView pageText)
{
    const QJsonObject data = PageData(dataScripts);
    const QJsonValue error = data.value(QLatin1String("errno"));
    // An errno that is present but not 0 means a failed page; one that cannot be read counts as an
    // error through value_or(-1). A missing errno is accepted.
    if (Present(error) && WholeNumber(error).value_or(-1) != 0)
        return std::nullopt;
    const QJsonValue list = data.value(QLatin1String("file_list"));
    // A missing or empty file list gives no details.
    if (!list.isArray() || list.toArray().isEmpty())
        return std::nullopt;

    ShareDetails details;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &value : entries) {
        // Decided before each read, so the first ShareDataLimits::Entries entries are kept and
        // named, and the rest are only counted.
        const bool kept = details.entries.size() < ShareDataLimits::Entries;
        const std::optional<ShareEntry> entry = ReadEntry(value, kept);
        if (!entry)
            return std::nullopt;
        ++details.entryCount;
        if (entry->isFolder)
            ++details.folderCount;
        else
            details.totalFileSize = qMin(details.totalFileSize + entry->size, LargestWhole);
        if (kept)
            details.entries.append(*entry);
    }

    // A missing or malformed share time stays 0, and SharedOnText then shows nothing.
    details.sharedAt = WholeNumber(data.value(QLatin1String("ctime"))).value_or(0);
    const QJsonValue sharer = data.value(QLatin1String("linkusername"));
    if (sharer.isString())
        details.sharer = CleanName(sharer.toString(), ShareDataLimits::NameLength);
    // The data says whether the share lasts for ever; only the page's text says until when.
    const std::optional<qint64> expiry = WholeNumber(data.value(QLatin1String("expiredType")));
    const TextExpiry text = ExpiryInText(pageText);
    // An expiredType of 0, or none at all with text that says for ever, means it never expires.
    // Otherwise the text's date is used, or 0 when the text gives none. A non-zero type with text
    // that says for ever sets neither.
    if (expiry == 0 || (!expiry && text.never))
        details.neverExpires = true;
    else if (!text.never)
        details.expiresAt = text.at;
    return details;
}

QString SizeText(qint64 bytes)
{
    // Negative byte counts show as "0 B".
    if (bytes < 1024)
        return QString::number(qMax<qint64>(bytes, 0)) + QStringLiteral(" B");
    static const char *const Units[] = {"KB", "MB", "GB", "TB", "PB"};
    constexpr int LastUnit = int(std::size(Units)) - 1;
    double value = double(bytes) / 1024;
    int unit = 0;
    // Division stops at PB, so the largest sizes show as large PB values.
    while (value >= 1024 && unit < LastUnit) {
        value /= 1024;
        ++unit;
    }
    // One decimal below 100, none from there; a value that rounds up to 1024 takes the next unit.
    int decimals = value < 100 ? 1 : 0;
    // 1536 bytes give 1.5 KB with one decimal; 153600 bytes give 150 KB with none.
    double shown = std::round(value * std::pow(10, decimals)) / std::pow(10, decimals);
    // 1048575 bytes are 1023.999 KB, which rounds to 1024; this turns it into 1.0 MB, and the
    // trailing ".0" is then dropped to give "1 MB".
    if (shown >= 1024 && unit < LastUnit) {
        shown = std::round(shown / 1024 * 10) / 10;
        ++unit;
        decimals = 1;
    }
    QString number = QString::number(shown, 'f', decimals);
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + QLatin1Char(' ') + QLatin1String(Units[unit]);
}

QStringList SummaryParts(const ShareDetails &details)
{
    const qint64 files = details.entryCount - details.folderCount;
    // A share that is one folder, and whose entry was kept, is named instead of counted.
    if (details.entryCount == 1 && details.folderCount == 1 && !details.entries.isEmpty())
        return {QStringLiteral("文件夹 ") + ShortName(details.entries.first().name)};
    QStringList parts;
    if (details.folderCount > 0)
        parts.append(QStringLiteral("%1 个文件夹").arg(details.folderCount));
    // A file count and total size appear only when there are files, so a share of folders alone
    // shows no size.
    if (files > 0) {
        parts.append(QStringLiteral("%1 个文件").arg(files));
        parts.append(SizeText(details.totalFileSize));
    }
    return parts;
}

QString ShareSummary(const ShareDetails &details)
{
    return SummaryParts(details).join(QStringLiteral(" · "));
}

QString SharedOnText(const ShareDetails &details)
{
    // A share time of 0 or less means none was read, so there is nothing to show.
    if (details.sharedAt <= 0)
        return {};
    return QStringLiteral("分享于 ") + DateText(details.sharedAt);
}

QString ExpiryText(const ShareDetails &details)
{
    if (details.neverExpires)
        return QStringLiteral("永久有效");
    // Without a known date and without never-expires, nothing is shown.
    if (details.expiresAt > 0)
        return QStringLiteral("有效期至 ") + DateText(details.expiresAt);
    return {};
}
