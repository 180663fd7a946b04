#include "WebAddress.h"

#include "FixedValues.h"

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

bool IsShareHostAddress(const QString &address)
{
    return IsShareHostAddress(QUrl(address));
}

bool IsShareHostAddress(const QUrl &url)
{
    // QUrl gives the host in lower case and apart from any user name ("pan.baidu.com@x.example"
    // is on x.example). The netdisk serves on the standard ports only.
    const QString host = url.host();
    const int standardPort = url.scheme() == u"https" ? 443 : 80;
    return IsWebAddress(url)
        && (host == FixedValues::ShareHost || host == FixedValues::SecondShareHost)
        && url.port(standardPort) == standardPort;
}
