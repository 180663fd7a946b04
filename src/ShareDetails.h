#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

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
};
Q_DECLARE_METATYPE(ShareDetails)

// The kind a file's name gives by its extension (letter case aside); Other when it gives none.
FileKind KindFromName(QStringView name);

// The kind of an entry: from the netdisk's category (1 video, 2 audio, 3 picture, 4 document,
// 5 application, 7 torrent) where it names one, else from the entry's name: a missing category
// (0) and the catch-all "other" (6, which the netdisk gives archives too) say nothing.
FileKind EntryKind(int category, QStringView name);
