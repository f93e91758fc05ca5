#include "core/sim/entity/timer.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace zarnik::sim::entity {
namespace {

TEST(CdTimer, RemainingCountsDownFromTheStartAndStopsAtZero) {
    CdTimer t;
    t.start(100, 30);
    struct Case { std::int32_t frame, remaining; };
    for (const Case c : {Case{100, 30}, Case{129, 1}, Case{130, 0}, Case{5000, 0}, Case{90, 40}}) {
        EXPECT_EQ(t.remaining(c.frame), c.remaining) << c.frame;
    }
    EXPECT_TRUE(t.expired(130));
    EXPECT_FALSE(t.expired(129));
}

TEST(CdTimer, StoppedTimerKeepsItsDurationAndWrapsWithoutOverflow) {
    const CdTimer stopped{-1, 5};
    EXPECT_EQ(stopped.remaining(0), 5);
    EXPECT_EQ(stopped.remaining(std::numeric_limits<std::int32_t>::max()), 5);
    EXPECT_FALSE(stopped.expired(123));
    EXPECT_TRUE((CdTimer{-1, 0}).expired(123));
    // Elapsed wraps across the frame counter's sign and the difference
    // wraps instead of overflowing.
    const CdTimer late{std::numeric_limits<std::int32_t>::max(), 10};
    EXPECT_EQ(late.remaining(std::numeric_limits<std::int32_t>::min()), 9);
    const CdTimer huge{10, std::numeric_limits<std::int32_t>::max()};
    EXPECT_EQ(huge.remaining(0), std::numeric_limits<std::int32_t>::min() + 9);
}

TEST(StageClass, StepsOncePerRateAndReportsTheStep) {
    StageClass s{0, 0, CdTimer{0, 4}, 4, 1};
    const std::uint8_t changed[] = {0, 0, 0, 1, 0, 0, 0, 1};
    const std::int32_t values[] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (std::int32_t frame = 1; frame <= 8; ++frame) {
        s.tick(frame);
        EXPECT_EQ(s.changed, changed[frame - 1]) << frame;
        EXPECT_EQ(s.value, values[frame - 1]) << frame;
    }
    EXPECT_EQ(s.timer, (CdTimer{8, 4}));

    StageClass down{0, 1, CdTimer{0, 1}, 1, -3};
    down.tick(1);
    EXPECT_EQ(down.value, -3);
    StageClass still{7, 1, CdTimer{0, 1}, 0, 1};
    still.tick(50);
    EXPECT_EQ(still.changed, 0);
    EXPECT_EQ(still.value, 7);
    EXPECT_EQ(still.timer, (CdTimer{0, 1}));
    StageClass wraps{std::numeric_limits<std::int32_t>::max(), 0, CdTimer{0, 1}, 1, 1};
    wraps.tick(1);
    EXPECT_EQ(wraps.value, std::numeric_limits<std::int32_t>::min());
}

TEST(StageClass, RestartKeepsChangedAndIncrement) {
    StageClass s{3, 1, CdTimer{0, 2}, 2, 5};
    s.restart(9, 40, 6);
    EXPECT_EQ(s, (StageClass{9, 1, CdTimer{40, 6}, 6, 5}));
}

}  // namespace
}  // namespace zarnik::sim::entity
