#include "HumanCheck.h"

#include "ResultLinks.h"
#include "WebAddress.h"

#include <QUrl>

namespace {

bool IsEngineDocument(const LinkSnapshot &document)
{
    const QUrl url(document.address);
    return IsWebAddress(url) && IsEngineHost(url.host());
}

} // namespace

bool IsHumanCheck(const LinkSnapshot &document)
{
    const DocumentFacts &facts = document.facts;
    if (facts.resultList || !IsEngineDocument(document))
        return false;
    return facts.captchaBox || facts.challengeWidget;
}

bool IsSearchResults(const LinkSnapshot &document)
{
    return document.facts.resultList && IsEngineDocument(document);
}
