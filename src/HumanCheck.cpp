/*
 * Sorts a browser snapshot into a human check, a result page or neither, from the facts read off
 * the document and its address.
 */
#include "HumanCheck.h"

#include "SiteFacts.h"

#include <QUrl>

bool IsHumanCheck(const LinkSnapshot &document)
{
    const DocumentFacts &facts = document.facts;
    if (facts.resultList || !SiteFacts::IsEngineAddress(QUrl(document.address)))
        return false;
    return facts.captchaBox || facts.challengeWidget;
}

bool IsSearchResults(const LinkSnapshot &document)
{
    return document.facts.resultList && SiteFacts::IsEngineAddress(QUrl(document.address));
}
