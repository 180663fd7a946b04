#pragma once

#include <QString>
#include <Qt>

// What is known of whether a listed share will open, and the item data roles under which a
// record in the result list keeps it.
enum class ShareStatus {
    Unknown,      // "未知": nothing says
    Open,         // "可打开": a live share open to everyone
    NeedsCode,    // "需提取码": it asks for an extraction code and none is known
    HasCode,      // "有提取码": it asks for a code, and the code is known
    Gone,         // "已失效": the share was deleted, cancelled, expired or never existed
    Undetermined, // "无法确定": neither the engine nor a visit says anything (a visit could not tell)
};

// The status as the user reads it, e.g. "可打开".
QString ShareStatusWord(ShareStatus status);

namespace RecordRoles {
// The address the record was built from (as stored by the harvest).
inline constexpr int Address = Qt::UserRole;
// The record's ShareStatus, stored as an int.
inline constexpr int Status = Qt::UserRole + 1;
// The extraction code known for the share (four letters or digits), or empty.
inline constexpr int Code = Qt::UserRole + 2;
// True once a visit to the share told the status; false while it comes from the engine's words
// (or from nobody). A later visit that cannot tell leaves it as it is.
inline constexpr int Checked = Qt::UserRole + 3;
// Why the last visit could not tell, or why the share was not visited ("检查未成功：超时",
// "未检查：…"), shown in the record's tooltip; empty after a visit that told.
inline constexpr int Reason = Qt::UserRole + 4;
// What a visit read of the share's contents (a ShareDetails), or nothing while not known.
inline constexpr int Details = Qt::UserRole + 5;
} // namespace RecordRoles
