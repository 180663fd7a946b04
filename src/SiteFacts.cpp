#include "SiteFacts.h"

#include "WebAddress.h"

#include <QStringMatcher>
#include <QUrl>

namespace SiteFacts {

namespace {

// A live share's page title ends so; the engine may quote it cut short after its first words.
constexpr QStringView LiveTitleEnd = u"_免费高速下载|百度网盘-分享无限制";
constexpr qsizetype QuotedLiveTitleWords = 11; // "免费高速下载|百度网盘", after the "_"

// The code page's prompt, which its title repeats: "百度网盘 请输入提取码".
constexpr QStringView CodePrompt = u"请输入提取码";

constexpr QStringView GonePhraseList[] = {
    u"链接不存在",       // the title of a share's page once it is gone: "百度网盘-链接不存在"
    u"页面不存在",       // the page a share that never existed is sent to
    u"分享的文件已经被删除了",
    u"分享的文件已经被取消了",
    u"此链接分享内容可能因为涉及侵权",
    u"链接错误没找到文件",
    u"该分享文件已过期",
};

// The web schemes and their standard ports: the only ports the netdisk serves its shares on.
struct WebScheme
{
    QStringView name;
    int port;
    QStringView portSuffix; // the port as an address may spell it out after the host
};
constexpr WebScheme WebSchemes[] = {{u"http", 80, u":80"}, {u"https", 443, u":443"}};

// Letter case aside; the exact spelling, by far the most common, is tried first, as ignoring
// letter case costs many times more.
bool SameName(QStringView name, QStringView expected)
{
    return name.size() == expected.size()
        && (name == expected || name.compare(expected, Qt::CaseInsensitive) == 0);
}

const WebScheme *SchemeNamed(QStringView name)
{
    for (const WebScheme &scheme : WebSchemes) {
        if (SameName(name, scheme.name))
            return &scheme;
    }
    return nullptr;
}

bool IsShareHost(QStringView host)
{
    return SameName(host, FixedValues::ShareHost) || SameName(host, SecondShareHost);
}

// Searched for with precomputed tables: thousands of result texts are read in one harvest, nearly
// all of them holding none of the phrases.
struct Matchers
{
    // One bit for each phrase's first character (by its low six bits): one pass over a text
    // passes over nearly every character without comparing any phrase.
    quint64 goneStarts = 0;
    QStringMatcher codePrompt{CodePrompt.data(), CodePrompt.size()};
    QStringMatcher quotedLiveTitle{LiveTitleEnd.data() + 1, QuotedLiveTitleWords};
    QStringMatcher shareMarker{ShareMarker};
    QStringMatcher shortShareMarker{ShortShareMarker};

    Matchers()
    {
        for (const QStringView phrase : GonePhraseList)
            goneStarts |= quint64(1) << (phrase.front().unicode() & 63);
    }
};

const Matchers &TheMatchers()
{
    static const Matchers matchers;
    return matchers;
}

} // namespace

bool IsEngineHost(QStringView host)
{
    return host.endsWith(EngineDomain, Qt::CaseInsensitive);
}

bool IsEngineAddress(const QUrl &url)
{
    return IsWebAddress(url) && IsEngineHost(url.host());
}

bool IsShareAddress(QStringView address)
{
    const Matchers &m = TheMatchers();
    return m.shareMarker.indexIn(address) >= 0 || m.shortShareMarker.indexIn(address) >= 0;
}

bool IsShareHostAddress(QStringView address)
{
    // "http://" or "https://", the host, maybe the scheme's standard port, then "/", "?", "#" or
    // nothing.
    const qsizetype schemeEnd = address.indexOf(u':');
    const WebScheme *scheme = schemeEnd > 0 ? SchemeNamed(address.first(schemeEnd)) : nullptr;
    if (!scheme || !address.sliced(schemeEnd).startsWith(u"://"))
        return false;
    QStringView rest = address.sliced(schemeEnd + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.first(end);
    if (authority.endsWith(scheme->portSuffix))
        authority.chop(scheme->portSuffix.size());
    return IsShareHost(authority);
}

bool IsShareHostAddress(const QUrl &url)
{
    // QUrl gives the host in lower case and apart from any user name ("pan.baidu.com@x.example"
    // is on x.example).
    const WebScheme *scheme = SchemeNamed(url.scheme());
    return url.isValid() && scheme && IsShareHost(url.host())
        && url.port(scheme->port) == scheme->port;
}

bool IsLiveShareTitle(QStringView title)
{
    title = title.trimmed();
    return title.size() > LiveTitleEnd.size() && title.endsWith(LiveTitleEnd);
}

bool IsQuotedLiveShareTitle(QStringView title)
{
    return TheMatchers().quotedLiveTitle.indexIn(title) >= 0;
}

qsizetype LiveTitleEndAt(QStringView title)
{
    const qsizetype words = title.lastIndexOf(LiveTitleEnd.sliced(1, QuotedLiveTitleWords));
    return words > 0 && title.at(words - 1) == LiveTitleEnd.front() ? words - 1 : words;
}

bool SaysShareIsGone(QStringView text)
{
    const quint64 starts = TheMatchers().goneStarts;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (!(starts & (quint64(1) << (c & 63))))
            continue;
        const QStringView rest = text.sliced(at);
        for (const QStringView phrase : GonePhraseList) {
            if (phrase.front() == c && rest.startsWith(phrase))
                return true;
        }
    }
    return false;
}

bool AsksForCode(QStringView text)
{
    return TheMatchers().codePrompt.indexIn(text) >= 0;
}

} // namespace SiteFacts
