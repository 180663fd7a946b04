/*
 * Sorts a snapshot into a kind by tests in a fixed order; the first test that matches decides.
 */
#include "EngineDocument.h"

#include "SiteFacts.h"

#include <QUrl>

DocumentKind KindOfDocument(const LinkSnapshot &document)
{
    if (document.address.isEmpty())
        return DocumentKind::OtherOnEngine;
    if (!SiteFacts::IsEngineAddress(QUrl(document.address)))
        return DocumentKind::OffEngine;
    const DocumentFacts &facts = document.facts;
    // Tested before the check marks, so results win over any captcha.
    if (facts.resultList)
        return DocumentKind::Results;
    if (facts.captchaBox || facts.challengeWidget)
        return DocumentKind::HumanCheck;
    return DocumentKind::OtherOnEngine;
}
