/*
 * Two address tests: a parsed one that needs a valid URL with an http or https scheme and a host,
 * and a prefix-only one that parses nothing.
 */
#include "WebAddress.h"

#include <QUrl>

bool IsWebAddress(const QString &address)
{
    return IsWebAddress(QUrl(address));
}

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool HasWebScheme(QStringView address)
{
    return address.startsWith(u"http://", Qt::CaseInsensitive)
        || address.startsWith(u"https://", Qt::CaseInsensitive);
}
