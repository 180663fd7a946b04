#pragma once

#include "browser/Browser.h"

// What a document the hidden browser shows is to the search: read once, from its snapshot, for
// every rule of the walk to switch on.
//
// The engine answers some searches with a human check instead of results. The check comes from
// the usual search address and looks like a result page at the top, but it has no result list
// and holds a captcha box or a third-party challenge widget. Its heading, its wording and the
// widget's vendor change with the language and the season; the box and the widget's place do
// not. So a page counts as a check when it comes from the engine's own hosts (see SiteFacts),
// has no result list, and holds the captcha box or the widget. A page with a result list is never
// a check, whatever else it shows.
enum class DocumentKind {
    // A page of search results: on the engine's hosts, with a result list. Only such a page ends
    // a check.
    Results,
    HumanCheck,
    // Any other page of the engine's (an in-between page, a help page), and a snapshot without
    // an address: no document, or one that could not be read.
    OtherOnEngine,
    // A document at an address off the engine's hosts, which the browser should never have shown:
    // nothing of it is the search's.
    OffEngine,
};

DocumentKind KindOfDocument(const LinkSnapshot &document);
