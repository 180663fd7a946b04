#pragma once

#include "ShareStatus.h"
#include "browser/Browser.h"

#include <QString>

// What a visit to a share page says of the share.
struct ShareCheckResult
{
    ShareStatus status = ShareStatus::Undetermined;
    // Why the visit could not tell (for Undetermined), in the user's words; else empty.
    QString reason;
    // A page arrived but is none of the known kinds (the netdisk's own verification page,
    // for one): several in a row mean the netdisk is pushing back.
    bool unknownPage = false;
};

// Reads a visit: 可打开 for a live share's title, 需提取码 for the code page, 已失效 for a gone
// share (its title, its sentences, or the netdisk's "page not found"), and 无法确定 with a
// reason for a time-out, an error, or a page of no known kind. Never 有提取码: whether a code
// is known is the record's business, not the page's.
ShareCheckResult ClassifyShareVisit(const ShareVisit &visit);
