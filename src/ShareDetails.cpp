#include "ShareDetails.h"

namespace {

struct KindOfExtension
{
    QStringView extension;
    FileKind kind;
};

constexpr KindOfExtension Extensions[] = {
    {u"mp4", FileKind::Video},        {u"mkv", FileKind::Video},
    {u"avi", FileKind::Video},        {u"rmvb", FileKind::Video},
    {u"rm", FileKind::Video},         {u"wmv", FileKind::Video},
    {u"mov", FileKind::Video},        {u"flv", FileKind::Video},
    {u"m4v", FileKind::Video},        {u"mpg", FileKind::Video},
    {u"mpeg", FileKind::Video},       {u"ts", FileKind::Video},
    {u"webm", FileKind::Video},       {u"3gp", FileKind::Video},
    {u"vob", FileKind::Video},        {u"mp3", FileKind::Audio},
    {u"flac", FileKind::Audio},       {u"wav", FileKind::Audio},
    {u"ape", FileKind::Audio},        {u"aac", FileKind::Audio},
    {u"m4a", FileKind::Audio},        {u"ogg", FileKind::Audio},
    {u"wma", FileKind::Audio},        {u"opus", FileKind::Audio},
    {u"jpg", FileKind::Picture},      {u"jpeg", FileKind::Picture},
    {u"png", FileKind::Picture},      {u"gif", FileKind::Picture},
    {u"bmp", FileKind::Picture},      {u"webp", FileKind::Picture},
    {u"tif", FileKind::Picture},      {u"tiff", FileKind::Picture},
    {u"psd", FileKind::Picture},      {u"heic", FileKind::Picture},
    {u"pdf", FileKind::Document},     {u"doc", FileKind::Document},
    {u"docx", FileKind::Document},    {u"xls", FileKind::Document},
    {u"xlsx", FileKind::Document},    {u"ppt", FileKind::Document},
    {u"pptx", FileKind::Document},    {u"txt", FileKind::Document},
    {u"epub", FileKind::Document},    {u"mobi", FileKind::Document},
    {u"azw3", FileKind::Document},    {u"chm", FileKind::Document},
    {u"rtf", FileKind::Document},     {u"wps", FileKind::Document},
    {u"djvu", FileKind::Document},    {u"csv", FileKind::Document},
    {u"zip", FileKind::Archive},      {u"rar", FileKind::Archive},
    {u"7z", FileKind::Archive},       {u"tar", FileKind::Archive},
    {u"gz", FileKind::Archive},       {u"tgz", FileKind::Archive},
    {u"bz2", FileKind::Archive},      {u"xz", FileKind::Archive},
    {u"iso", FileKind::Archive},      {u"cab", FileKind::Archive},
    {u"exe", FileKind::Application},  {u"msi", FileKind::Application},
    {u"apk", FileKind::Application},  {u"dmg", FileKind::Application},
    {u"deb", FileKind::Application},  {u"rpm", FileKind::Application},
    {u"ipa", FileKind::Application},  {u"appimage", FileKind::Application},
    {u"torrent", FileKind::Torrent},
};

} // namespace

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
