#include "ShareCheck.h"

#include <QStringList>
#include <QUrl>

namespace {

// The title of a live share open to everyone ends so, after the shared item's name.
const QString LiveTitleEnd = QStringLiteral("_免费高速下载|百度网盘-分享无限制");
const QString CodeTitle = QStringLiteral("百度网盘 请输入提取码");
const QString GoneTitle = QStringLiteral("百度网盘-链接不存在");
// Where the netdisk sends a share that never existed, and what that page says.
const QString NotFoundPath = QStringLiteral("/error/404.html");
const QString NotFoundTitle = QStringLiteral("页面不存在");
const QString NotFoundSentence = QStringLiteral("啊哦，你所访问的页面不存在了");
// What the page of a gone share says. ("已失效" alone is no sign: live pages carry it in the
// sharer's corner.)
const QStringList GoneSentences = {
    QStringLiteral("分享的文件已经被删除了"),
    QStringLiteral("分享的文件已经被取消了"),
    QStringLiteral("此链接分享内容可能因为涉及侵权、色情、反动、低俗等信息，无法访问！"),
    QStringLiteral("链接错误没找到文件"),
    QStringLiteral("该分享文件已过期"),
};

ShareCheckResult Undetermined(const QString &reason, bool unknownPage = false)
{
    return {ShareStatus::Undetermined, reason, unknownPage};
}

ShareCheckResult Known(ShareStatus status)
{
    return {status, {}, false};
}

bool SaysGone(const QString &text)
{
    for (const QString &sentence : GoneSentences) {
        if (text.contains(sentence))
            return true;
    }
    return false;
}

} // namespace

ShareCheckResult ClassifyShareVisit(const ShareVisit &visit)
{
    switch (visit.outcome) {
    case ShareVisit::Outcome::TimedOut:
        return Undetermined(QStringLiteral("检查超时：网盘 15 秒内没有答复"));
    case ShareVisit::Outcome::Refused:
        return Undetermined(QStringLiteral("网盘转到了别处，没有跟过去"));
    case ShareVisit::Outcome::Failed:
        return Undetermined(visit.error.isEmpty()
                                ? QStringLiteral("网络错误")
                                : QStringLiteral("网络错误：%1").arg(visit.error));
    case ShareVisit::Outcome::HttpError:
    case ShareVisit::Outcome::Loaded:
        break;
    }

    // The netdisk's own "not found" page is a gone share whatever status it came with.
    if (QUrl(visit.address).path() == NotFoundPath)
        return Known(ShareStatus::Gone);
    if (visit.outcome == ShareVisit::Outcome::HttpError)
        return Undetermined(QStringLiteral("网盘答复 HTTP %1").arg(visit.httpStatus));

    // The title is the page's own word on the share; the item's name in a live title may hold
    // any text, so it is read before the page's sentences.
    const QString title = visit.title.simplified();
    if (title.endsWith(LiveTitleEnd) && title.size() > LiveTitleEnd.size())
        return Known(ShareStatus::Open);
    if (title == CodeTitle)
        return Known(ShareStatus::NeedsCode);
    if (title == GoneTitle)
        return Known(ShareStatus::Gone);

    if (SaysGone(visit.text) || (title == NotFoundTitle && visit.text.contains(NotFoundSentence)))
        return Known(ShareStatus::Gone);
    if (visit.accessCodeInput && visit.initPageType)
        return Known(ShareStatus::NeedsCode);
    return Undetermined(QStringLiteral("网盘给出的不是已知的分享页面（可能是验证页）"), true);
}
