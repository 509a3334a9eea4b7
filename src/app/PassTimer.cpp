/*
 * Sums the ticks and busy time of the passes it is given until a period ends, then turns the sums
 * into rates for the report and clears them for the next period.
 */
#include "app/PassTimer.h"

#include <algorithm>

namespace romp {

bool PassTimer::record(int ticks, std::int64_t passNanoseconds, std::int64_t nowNanoseconds) {
    totalTicks_ += ticks;
    if (!started_) {
        started_ = true;
        periodStart_ = nowNanoseconds;
        return false;
    }
    if (ticks > 0) {
        ticks_ += ticks;
        ++frames_;
        busyNanoseconds_ += passNanoseconds;
        longestNanoseconds_ = std::max(longestNanoseconds_, passNanoseconds);
    }
    const std::int64_t elapsed = nowNanoseconds - periodStart_;
    if (elapsed < kPeriodNanoseconds) return false;

    // Dividing by the real elapsed time keeps the rates right when a period overruns: 120 ticks
    // over 2.5 s give 48 per second.
    const double seconds = static_cast<double>(elapsed) / 1e9;
    report.ticksPerSecond = static_cast<double>(ticks_) / seconds;
    report.framesPerSecond = static_cast<double>(frames_) / seconds;
    report.meanMilliseconds =
        frames_ > 0 ? static_cast<double>(busyNanoseconds_) / 1e6 / static_cast<double>(frames_) : 0.0;
    report.maxMilliseconds = static_cast<double>(longestNanoseconds_) / 1e6;
    report.totalTicks = totalTicks_;
    periodStart_ = nowNanoseconds;
    ticks_ = frames_ = busyNanoseconds_ = longestNanoseconds_ = 0;
    return true;
}

} // namespace romp
