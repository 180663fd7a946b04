#pragma once

#include "FixedValues.h"

#include <QString>
#include <QStringView>

class QUrl;

// What the program knows of the sites it reads: their hosts and ports, the forms of their
// addresses and the words their pages use. Every rule that needs one of these facts asks here,
// so that each stands once. One section per site.
namespace SiteFacts {

// --- The search engine ------------------------------------------------------------------------

// The engine's hosts: FixedValues::SearchHost, cn.bing.com and any other host ending in this
// domain (the bare domain is none of them). Letter case does not matter.
inline const QString EngineDomain = QStringLiteral(".bing.com");

bool IsEngineHost(QStringView host);
// True for a web address (http or https, with a host) on one of the engine's hosts.
bool IsEngineAddress(const QUrl &url);

// --- The netdisk ------------------------------------------------------------------------------

// Share pages are served on two hosts (FixedValues::ShareHost and this one), over http or https
// on the standard ports only: an address naming any other port is not the netdisk's.
inline const QString SecondShareHost = QStringLiteral("yun.baidu.com");

// What makes an address a share page's for the harvest: it contains one of these, exactly and
// case-sensitively, wherever it stands ("pan.baidu.com/share/", and today's short form
// "pan.baidu.com/s/", as in "https://pan.baidu.com/s/1<id>").
inline const QString ShareMarker = FixedValues::ShareHost + QStringLiteral("/share/");
inline const QString ShortShareMarker = FixedValues::ShareHost + QStringLiteral("/s/");

// The query item of a share address that carries its extraction code ("?pwd=ab12").
inline const QString CodeKey = QStringLiteral("pwd");

// Where the netdisk sends a share that never existed.
inline const QString NotFoundPath = QStringLiteral("/error/404.html");

// True for an address the harvest takes for a share page's: it contains a share marker.
bool IsShareAddress(QStringView address);

// True for a web address on one of the netdisk's share hosts, by its host and port, never by
// other parts of the text: the only addresses that take a code, that have a status from their
// search result, and that a check visits. The text form reads the host without parsing (fast,
// and stricter than the parsed form: it takes no user name and no percent-encoded host, so an
// address it takes, the parsed form takes too); the parsed form is the one applied to every
// request the check page makes.
bool IsShareHostAddress(QStringView address);
inline bool IsShareHostAddress(const QString &address)
{
    return IsShareHostAddress(QStringView(address));
}
bool IsShareHostAddress(const QUrl &url);

// The page words. A share page's title is the page's own word on the share: a live share's
// title holds the shared item's name, which may hold any text (the phrases below among it), so
// a title of the live form is read before anything else.

// True for a live share's own page title: the item's name followed by
// "_免费高速下载|百度网盘-分享无限制" (blanks around the title aside).
bool IsLiveShareTitle(QStringView title);
// True for a live share's title as the search engine quotes it, which may be cut short after
// "免费高速下载|百度网盘".
bool IsQuotedLiveShareTitle(QStringView title);
// Where the ending of such a title begins (its last, should the name hold one too), its "_"
// included: the item's name is what comes before. -1 for a title of any other form.
qsizetype LiveTitleEndAt(QStringView title);

// A live share's page carries what the share holds as the JSON argument of this call in one of
// its scripts (its keys: "file_list", "ctime", "expiredType", "linkusername", "errno"), and
// says until when the share lasts in its text, after ShareExpiryLabel: ShareNeverExpires or a
// date.
inline const QString ShareDataCall = QStringLiteral("locals.mset(");
inline const QString ShareExpiryLabel = QStringLiteral("失效时间");
inline const QString ShareNeverExpires = QStringLiteral("永久有效");
// The netdisk's dates and times are Beijing time (this far ahead of UTC).
inline constexpr int NetdiskUtcOffsetSeconds = 8 * 3600;

// True when the text holds one of the phrases by which the page of a gone share says so (and the
// engine quotes in a result's title or snippet): "链接不存在", "分享的文件已经被删除了", ... "已失效"
// is not among them: live pages carry it in the sharer's corner.
bool SaysShareIsGone(QStringView text);

// What the page that asks for an extraction code says, in its title ("百度网盘 请输入提取码") and
// its prompt.
bool AsksForCode(QStringView text);

} // namespace SiteFacts
