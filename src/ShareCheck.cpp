/*
 * Turns one visit to a share's page into a status: open, gone, needing a code, or undetermined
 * with a reason and a pushback flag. Timeouts, refused redirects and network failures are
 * undetermined before the page is looked at; after that, the checks run in a fixed order:
 * not-found path, HTTP error, then title and text wording.
 */
#include "ShareCheck.h"

#include "SiteFacts.h"

#include <QUrl>

namespace {

ShareCheckResult CannotTell(const QString &reason, bool pushback)
{
    return {ShareStatus::Undetermined, reason, pushback};
}

ShareCheckResult Tells(ShareStatus status)
{
    return {status, {}, false};
}

// The statuses by which a server turns a visitor away rather than fails.
bool IsRefusal(int httpStatus)
{
    return httpStatus == 403 || httpStatus == 429;
}

} // namespace

ShareCheckResult ClassifyShareVisit(const ShareVisit &visit)
{
    using namespace SiteFacts;
    switch (visit.outcome) {
    case ShareVisit::Outcome::TimedOut:
        return CannotTell(QStringLiteral("超时"), true);
    case ShareVisit::Outcome::Refused:
        return CannotTell(QStringLiteral("网盘转到了别处，没有跟过去"), true);
    case ShareVisit::Outcome::Failed:
        return CannotTell(visit.error.isEmpty() ? QStringLiteral("网络错误")
                                                : QStringLiteral("网络错误：%1").arg(visit.error),
                          false);
    case ShareVisit::Outcome::HttpError:
    case ShareVisit::Outcome::Loaded:
        break;
    }

    // The netdisk's own "not found" page is a gone share whatever status it came with.
    if (QUrl(visit.address).path() == NotFoundPath)
        return Tells(ShareStatus::Gone);
    // Comes after the not-found test, so a not-found page served with an error status is still
    // gone. For example, 429 sets pushback and 500 does not.
    if (visit.outcome == ShareVisit::Outcome::HttpError)
        return CannotTell(QStringLiteral("网盘答复 HTTP %1").arg(visit.httpStatus),
                          IsRefusal(visit.httpStatus));

    // A live title wins over any gone or code wording in the text, since it is tested first.
    if (IsLiveShareTitle(visit.title))
        return Tells(ShareStatus::Open);
    if (SaysShareIsGone(visit.title) || SaysShareIsGone(visit.text))
        return Tells(ShareStatus::Gone);
    // An access-code input counts only together with initPageType; either one alone falls through
    // to undetermined.
    if (AsksForCode(visit.title) || AsksForCode(visit.text)
        || (visit.accessCodeInput && visit.initPageType))
        return Tells(ShareStatus::NeedsCode);
    return CannotTell(QStringLiteral("网盘给出的不是已知的分享页面（可能是验证页）"), true);
}
