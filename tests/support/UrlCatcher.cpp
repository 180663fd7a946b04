/*
 * Registers this object's Open slot as the desktop handler for each listed scheme on construction,
 * and removes those handlers on destruction.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

namespace {
const char *const Schemes[] = {"http", "https", "file", "smb", "ftp", "mailto", "javascript",
                               "data", "baiduyun", "tencent"};
}

UrlCatcher::UrlCatcher()
{
    for (const char *scheme : Schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char *scheme : Schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
