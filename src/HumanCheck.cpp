#include "HumanCheck.h"

#include "ResultLinks.h"

#include <QUrl>

bool IsHumanCheck(const LinkSnapshot &document)
{
    const DocumentFacts &facts = document.facts;
    if (facts.resultList || !IsEngineAddress(QUrl(document.address)))
        return false;
    return facts.captchaBox || facts.challengeWidget;
}

bool IsSearchResults(const LinkSnapshot &document)
{
    return document.facts.resultList && IsEngineAddress(QUrl(document.address));
}
