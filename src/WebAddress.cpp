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
    // Read from the text, without a parser, for the harvest's hot loop; stricter than the
    // parser (an address it takes, the parser takes too), so an odd spelling is simply not
    // checked: "http://" or "https://", the host, maybe its standard port, then "/", "?", "#" or
    // nothing.
    QStringView rest(address);
    int standardPort = 0;
    if (rest.startsWith(u"http://", Qt::CaseInsensitive)) {
        rest = rest.mid(7);
        standardPort = 80;
    } else if (rest.startsWith(u"https://", Qt::CaseInsensitive)) {
        rest = rest.mid(8);
        standardPort = 443;
    } else {
        return false;
    }
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.left(end);
    const QString port = u':' + QString::number(standardPort);
    if (authority.endsWith(port))
        authority.chop(port.size());
    return authority.compare(FixedValues::ShareHost, Qt::CaseInsensitive) == 0
        || authority.compare(FixedValues::SecondShareHost, Qt::CaseInsensitive) == 0;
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
