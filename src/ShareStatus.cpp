/*
 * Maps each share status to the short Chinese word the user reads in the list and the details
 * window.
 */
#include "ShareStatus.h"

QString ShareStatusWord(ShareStatus status)
{
    switch (status) {
    case ShareStatus::Open:
        return QStringLiteral("可打开");
    case ShareStatus::NeedsCode:
        return QStringLiteral("需提取码");
    case ShareStatus::HasCode:
        return QStringLiteral("有提取码");
    case ShareStatus::Gone:
        return QStringLiteral("已失效");
    case ShareStatus::Undetermined:
        return QStringLiteral("无法确定");
    case ShareStatus::Unknown:
        // Shares the fallback with out-of-range values, so both read "未知".
        break;
    }
    return QStringLiteral("未知");
}
