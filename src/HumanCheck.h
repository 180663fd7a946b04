#pragma once

#include "browser/Browser.h"

// Tells the search engine's human check from its result pages.
//
// The engine answers some searches with a check instead of results. The check comes from the
// usual search address and looks like a result page at the top, but it has no result list and
// holds a captcha box or a third-party challenge widget. Its heading, its wording and the
// widget's vendor change with the language and the season; the box and the widget's place do
// not. So a page counts as a check when it comes from the engine's own hosts (www.bing.com,
// cn.bing.com or another host ending in ".bing.com"), has no result list, and holds the captcha
// box or the widget. A page with a result list is never a check, whatever else it shows.
bool IsHumanCheck(const LinkSnapshot &document);

// True for a page of search results: an engine document with a result list. Only such a page
// ends a check: an in-between page, a help page or a failed load does not.
bool IsSearchResults(const LinkSnapshot &document);
