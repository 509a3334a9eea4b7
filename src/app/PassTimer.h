#pragma once
// The browser build's measure of the main loop: over each period of two seconds, the ticks and
// the frames drawn per second and how long the passes that ran ticks took (their ticks, render and
// present), mean and longest.

#include <cstdint>

namespace romp {

class PassTimer {
public:
    static constexpr std::int64_t kPeriodNanoseconds = 2'000'000'000;

    struct Report {
        double ticksPerSecond = 0.0;
        double framesPerSecond = 0.0;
        double meanMilliseconds = 0.0; // per pass that ran ticks
        double maxMilliseconds = 0.0;
        std::int64_t totalTicks = 0; // since the first pass
    };

    // Records a pass that ran `ticks` ticks (and drew a frame when it ran any) in `passNanoseconds`,
    // ending at `nowNanoseconds`. True when a period ended with this pass: `report` then holds it.
    // The first pass only starts the first period.
    bool record(int ticks, std::int64_t passNanoseconds, std::int64_t nowNanoseconds);

    Report report;

private:
    bool started_ = false;
    std::int64_t periodStart_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t busyNanoseconds_ = 0;
    std::int64_t longestNanoseconds_ = 0;
    std::int64_t totalTicks_ = 0;
};

} // namespace romp
