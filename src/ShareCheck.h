#pragma once

#include "ShareStatus.h"
#include "browser/Browser.h"

#include <QString>

// What a visit to a share page says of the share.
struct ShareCheckResult
{
    // 可打开, 需提取码 or 已失效 when the visit tells; 无法确定 when it cannot.
    ShareStatus status = ShareStatus::Undetermined;
    // Why the visit could not tell, in the user's words ("超时"); else empty.
    QString reason;
    // The visit ended in what the netdisk does when it pushes back, or in no answer: a redirect
    // off the share hosts, HTTP 403 or 429, a page of no known kind (its verification page, for
    // one), a time-out. Several in a row mean the netdisk wants no more visits for now.
    bool pushback = false;

    bool Tells() const { return status != ShareStatus::Undetermined; }
};

// Reads a visit with the same words, in the same order, as a search result is read: a live
// share's title first (the item's name in it may say anything), then the phrases of a gone share
// (or the netdisk's "page not found"), then the code page's prompt or its signs. Never 有提取码:
// whether a code is known is the record's business, not the page's.
ShareCheckResult ClassifyShareVisit(const ShareVisit &visit);
