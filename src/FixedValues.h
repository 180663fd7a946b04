#pragma once

#include <QString>
#include <QStringView>

// The program's fixed values: the search's address and markers, its limits and paces, and the
// addresses its buttons open. What it knows of the sites it reads is in SiteFacts.
namespace FixedValues {

inline const QString AppTitle = QStringLiteral("Sifterra");

// Searching
inline const QString SearchHost = QStringLiteral("www.bing.com");
inline const QString ShareHost = QStringLiteral("pan.baidu.com");
inline const QString SearchAddressPrefix =
    QStringLiteral("http://") + SearchHost + QStringLiteral("/search?q=site:") + ShareHost
    + QStringLiteral("/ ");

// Harvesting (what a share address is, SiteFacts says)
inline const QString PageLinkMarker = QStringLiteral("&first=");
inline const QString RecordSeparator = QStringLiteral("<|>");

// Checking shares: a check that has not ended after this long is given up; checks start at
// least this far apart.
inline constexpr int ShareCheckLimitMs = 15000;
inline constexpr int ShareCheckSpacingMs = 1000;

// Pause between two result pages for each choice of network speed.
struct SpeedInterval
{
    QStringView speed;
    int milliseconds;
};
inline constexpr SpeedInterval SpeedIntervals[] = {
    {u"极快", 2000},
    {u"中等", 3000},
    {u"很慢", 5000},
};

// The pause for a choice of network speed; `otherwise` for a text that is no choice.
inline int IntervalForSpeed(QStringView speed, int otherwise)
{
    for (const SpeedInterval &choice : SpeedIntervals) {
        if (speed == choice.speed)
            return choice.milliseconds;
    }
    return otherwise;
}

// The publisher and its links; the publisher is fictional, so its hosts are example domains.
inline const QString ProductTag = QStringLiteral("vellomar");
inline const QString PublisherHost = QStringLiteral("www.tolvane.example");
inline const QString SecondSiteHost = QStringLiteral("www.quessel.example");
inline const QString InviteHost = ShareHost;
inline const QString InviteAccountId = QStringLiteral("2718281828");
// A shopping site's affiliate redirect, kept in two halves (69 + 65 characters of the
// tracking value) that are joined when used.
inline const QString PromotionAddressHead =
    QStringLiteral("http://go.redirect.example/t?e="
                   "%3D%3DgYKQ2Z3t1V4JmbPZEc0x0Yx4WN1E2RwVXUnRHbrZ2TzRTT3lGZ1pXQ6pUYT90dX");
inline const QString PromotionAddressTail =
    QStringLiteral("sJmTuhkVxgTUr9WayMjQ5lUSyAVYkNXaxIWOTtWSPZ3YK9kWhJ1c0pkY3dGMaQ%3D");

// Characters of a link's text a record keeps: a result page's text is a stranger's, and one
// link can carry a whole page of it.
inline constexpr qsizetype RecordTextLimit = 1000;

} // namespace FixedValues

// A share page's data is a stranger's: this much of it is read, and no more.
namespace ShareDataLimits {
// Entries kept (the page's count and total size still cover every entry it lists).
inline constexpr int Entries = 500;
// Characters kept of a name (and of the sharer's name).
inline constexpr int NameLength = 255;
// Characters of the page's data scripts read, all together.
inline constexpr qsizetype ScriptText = 1 << 20;
} // namespace ShareDataLimits
