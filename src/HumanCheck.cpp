#include "HumanCheck.h"

#include "ResultLinks.h"
#include "WebAddress.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString ChallengeScriptHost = QStringLiteral("challenges.cloudflare.com");
const QString VerifyPath = QStringLiteral("/challenge/verify");
const QStringView LastStepHeadings[] = {u"One last step", u"最后一步"};

bool IsEngineAddress(const QUrl &url)
{
    return IsWebAddress(url) && IsEngineHost(url.host());
}

bool IsVerifyAddress(const QString &address)
{
    const QUrl url(address);
    return IsEngineAddress(url) && url.path() == VerifyPath;
}

bool LoadsChallengeScript(const DocumentFacts &facts)
{
    return std::any_of(facts.scriptSources.cbegin(), facts.scriptSources.cend(),
                       [](const QString &source) {
                           return HasWebScheme(source) && QUrl(source).host() == ChallengeScriptHost;
                       });
}

bool HasLastStepHeading(const DocumentFacts &facts)
{
    return std::any_of(facts.headings.cbegin(), facts.headings.cend(), [](const QString &text) {
        return std::any_of(std::cbegin(LastStepHeadings), std::cend(LastStepHeadings),
                           [&text](QStringView heading) {
                               return text.contains(heading, Qt::CaseInsensitive);
                           });
    });
}

bool PointsAtVerify(const LinkSnapshot &document)
{
    if (IsVerifyAddress(document.address))
        return true;
    const QStringList &targets = document.facts.formTargets;
    if (std::any_of(targets.cbegin(), targets.cend(), IsVerifyAddress))
        return true;
    return std::any_of(document.links.cbegin(), document.links.cend(),
                       [](const DocumentLink &link) { return IsVerifyAddress(link.href); });
}

} // namespace

bool IsHumanCheck(const LinkSnapshot &document)
{
    const DocumentFacts &facts = document.facts;
    if (facts.resultList || !IsEngineAddress(QUrl(document.address)))
        return false;
    if (!facts.captchaBox && !facts.challengeWidget)
        return false;
    const int signs = int(facts.captchaBox) + int(facts.challengeWidget)
                      + int(LoadsChallengeScript(facts)) + int(HasLastStepHeading(facts))
                      + int(PointsAtVerify(document));
    return signs >= 2;
}
