/*
 * Builds the publisher's addresses by plain joining of the fixed hosts and tags. The version goes
 * straight after the product tag, with no separator and no escaping.
 */
#include "PublisherLinks.h"

#include "FixedValues.h"

using namespace FixedValues;

QString PromotionAddress()
{
    // The two halves are joined unchanged into one redirect address.
    return PromotionAddressHead + PromotionAddressTail;
}

QString InviteAddress(const QString &version)
{
    // With version "1.0", the last query field reads softname=vellomar1.0.
    return QStringLiteral("http://") + InviteHost + QStringLiteral("/disk/beinvited?uk=")
           + InviteAccountId + QStringLiteral("&qq=") + PublisherHost
           + QStringLiteral("&softname=") + ProductTag + version;
}

QString PublisherHomeAddress(const QString &version)
{
    return QStringLiteral("http://") + PublisherHost + QStringLiteral("/?qq=") + ProductTag + version;
}

QString SecondSiteAddress(const QString &version)
{
    return QStringLiteral("http://") + SecondSiteHost + QStringLiteral("/?qq=") + ProductTag + version;
}

QString PublisherDownloadsAddress(const QString &version)
{
    return QStringLiteral("http://") + PublisherHost + QStringLiteral("/XiaZai/?cls=12&qq=")
           + ProductTag + version;
}
