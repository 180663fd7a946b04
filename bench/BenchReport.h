#pragma once

#include <QList>

#include <algorithm>
#include <cstdio>

// Prints the median of the samples against a target; true when the target is met.
inline bool Report(const char *what, QList<double> samplesMs, double targetMs)
{
    std::sort(samplesMs.begin(), samplesMs.end());
    const double median = samplesMs.at(samplesMs.size() / 2);
    const bool met = median <= targetMs;
    std::printf("%-52s median %8.3f ms  (min %8.3f, max %8.3f, n=%lld)  target <= %.1f ms  %s\n",
                what, median, samplesMs.first(), samplesMs.last(),
                static_cast<long long>(samplesMs.size()), targetMs, met ? "met" : "MISSED");
    return met;
}
