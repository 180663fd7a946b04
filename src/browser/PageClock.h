#pragma once

#include <QtGlobal>

// Telling a page's documents apart by when they began loading.
namespace PageClock {

// The pages' clocks and the program's are the same wall clock, read at slightly different
// moments; a document that began loading more than this long before the program asked for a
// page is an older one.
inline constexpr qint64 SlackMs = 1000;

} // namespace PageClock
