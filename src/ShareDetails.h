#pragma once

#include "FixedValues.h" // ShareDataLimits

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What a live share holds, as its own page tells: its top-level entries (a shared folder is one
// entry; what is inside it is not listed), when it was shared, until when it lasts and who
// shared it. A record keeps it under RecordRoles::Details once a visit has read it.

// What kind of file an entry is, as the netdisk files it (or as its name's extension says).
enum class FileKind {
    Other,
    Video,
    Audio,
    Picture,
    Document,
    Archive,
    Application,
    Torrent,
};

struct ShareEntry
{
    QString name;
    bool isFolder = false;
    qint64 size = 0; // bytes; 0 for a folder
    FileKind kind = FileKind::Other;

    friend bool operator==(const ShareEntry &, const ShareEntry &) = default;
};

struct ShareDetails
{
    QList<ShareEntry> entries; // in the page's order, at most a few hundred
    // How many entries the page lists (it may list more than are kept in `entries`).
    qint64 entryCount = 0;
    // The sizes of the files among the entries added up (folders count nothing).
    qint64 totalFileSize = 0;
    qint64 sharedAt = 0;      // seconds since 1970, or 0 when not known
    bool neverExpires = false; // the share lasts for ever
    qint64 expiresAt = 0;     // seconds since 1970, or 0 when not known (or never)
    QString sharer;           // as the netdisk shows it (already masked), or empty
    // How many of the listed entries are folders (the rest are files).
    qint64 folderCount = 0;

    friend bool operator==(const ShareDetails &, const ShareDetails &) = default;
};
Q_DECLARE_METATYPE(ShareDetails)

// Reads what a live share page says it holds. `dataScripts` are the texts of the page's
// scripts that set its data (each from its first "locals.mset(" on); every call's argument is
// parsed as JSON, never run, and their keys taken together as the page would. `pageText` is
// the page's visible text, where the expiry date stands. Names are cleaned (control and
// direction characters dropped) and cut. Nothing when the data is missing, not what a live
// share carries, or malformed anywhere in its entries.
std::optional<ShareDetails> ReadShareDetails(const QStringList &dataScripts, QStringView pageText = {});

// A size for people: "1023 B", "1 KB", "1.5 GB", "700 MB" (units of 1024).
QString SizeText(qint64 bytes);

// The share in a few words, as its row shows it: "12 个文件 · 3.2 GB", "文件夹 数学分析",
// "2 个文件夹 · 3 个文件 · 1.2 GB". SummaryParts gives the same pieces apart, for a screen reader.
QStringList SummaryParts(const ShareDetails &details);
QString ShareSummary(const ShareDetails &details);

// "分享于 2015-06-28", or empty when not known. Dates are the netdisk's own, in Beijing time, as
// its pages show them.
QString SharedOnText(const ShareDetails &details);
// "永久有效", "有效期至 2025-07-01", or empty when not known.
QString ExpiryText(const ShareDetails &details);

// The kind as the user reads it (as the filter bar names it too): 视频, 音频, 图片, 文档, 压缩包,
// 软件, 种子, 其他.
QString FileKindWord(FileKind kind);

// The kind a file's name gives by its extension (letter case aside); Other when it gives none.
FileKind KindFromName(QStringView name);

// The kind of an entry: from the netdisk's category (1 video, 2 audio, 3 picture, 4 document,
// 5 application, 7 torrent) where it names one, else from the entry's name: a missing category
// (0) and the catch-all "other" (6, which the netdisk gives archives too) say nothing.
FileKind EntryKind(int category, QStringView name);
