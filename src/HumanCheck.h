#pragma once

#include "browser/Browser.h"

// Tells the search engine's human check from its result pages.
//
// The engine answers some searches with a check instead of results. The check comes from the
// usual search address and looks like a result page at the top, but it has no result list and
// holds a captcha box or a third-party challenge widget. No single sign decides: a page counts
// as a check when it comes from the engine's own hosts (www.bing.com, cn.bing.com or another
// host ending in ".bing.com"), has no result list, holds the captcha box or the widget, and
// shows at least one more sign of a check: the other of the two, the widget's script from
// challenges.cloudflare.com, a "One last step" ("最后一步") heading, or a form, link or the
// document's own address at the engine's "/challenge/verify".
bool IsHumanCheck(const LinkSnapshot &document);
