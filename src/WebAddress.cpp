#include "WebAddress.h"

#include <QUrl>

bool IsWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}
