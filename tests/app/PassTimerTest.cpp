// The browser build's loop measure, fed hand-made pass times.

#include "app/PassTimer.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMs = 1'000'000; // nanoseconds

} // namespace

TEST(PassTimer, ReportsRatesAndPassTimesPerPeriod) {
    romp::PassTimer timer;
    // The first pass starts the period and is not counted.
    EXPECT_FALSE(timer.record(1, 50 * kMs, 0));
    // 2 s of passes 1/60 s apart, each one tick; every fourth pass ran none and drew nothing.
    std::int64_t now = 0;
    int reports = 0;
    for (int i = 1; i <= 160; ++i) {
        now = i * 2'000 * kMs / 160;
        const int ticks = (i % 4 == 0) ? 0 : 1;
        const std::int64_t took = (i == 7) ? 3 * kMs : kMs / 2;
        if (timer.record(ticks, took, now)) ++reports;
    }
    ASSERT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(timer.report.ticksPerSecond, 60.0);
    EXPECT_DOUBLE_EQ(timer.report.framesPerSecond, 60.0);
    // 119 passes of 0.5 ms and one of 3 ms.
    EXPECT_NEAR(timer.report.meanMilliseconds, (119 * 0.5 + 3.0) / 120, 1e-9);
    EXPECT_DOUBLE_EQ(timer.report.maxMilliseconds, 3.0);
    EXPECT_EQ(timer.report.totalTicks, 121);

    // The next period starts afresh: a catch-up pass of four ticks after 2.5 s of nothing.
    EXPECT_FALSE(timer.record(0, kMs, now + 1'000 * kMs));
    EXPECT_TRUE(timer.record(4, 2 * kMs, now + 2'500 * kMs));
    EXPECT_DOUBLE_EQ(timer.report.ticksPerSecond, 4 / 2.5);
    EXPECT_DOUBLE_EQ(timer.report.framesPerSecond, 1 / 2.5);
    EXPECT_DOUBLE_EQ(timer.report.meanMilliseconds, 2.0);
    EXPECT_DOUBLE_EQ(timer.report.maxMilliseconds, 2.0);
    EXPECT_EQ(timer.report.totalTicks, 125);
}

TEST(PassTimer, APeriodWithoutFramesReportsNoPassTime) {
    romp::PassTimer timer;
    timer.record(0, 0, 0);
    EXPECT_TRUE(timer.record(0, kMs, 2'000 * kMs));
    EXPECT_EQ(timer.report.framesPerSecond, 0.0);
    EXPECT_EQ(timer.report.meanMilliseconds, 0.0);
    EXPECT_EQ(timer.report.maxMilliseconds, 0.0);
}
