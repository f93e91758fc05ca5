#pragma once
// The classic frame-counted countdown timer and animation stage counter.
// Frames are the session's 32-bit frame counter, given by the caller; every
// step wraps as the classic engine's registers do.

#include <cstdint>

#include "util/save/saved.h"
#include "util/wrapping.h"

namespace zarnik::sim::entity {

struct CdTimer {
    // -1 marks a stopped timer.
    std::int32_t start_frame = -1;
    std::int32_t duration = 0;
    ZARNIK_SAVED(CdTimer, start_frame, duration)
    bool operator==(const CdTimer&) const = default;

    void start(std::int32_t frame, std::int32_t frames) {
        start_frame = frame;
        duration = frames;
    }
    // Frames left at `frame`; a stopped timer keeps its whole duration.
    std::int32_t remaining(std::int32_t frame) const {
        if (start_frame == -1) return duration;
        const std::int32_t elapsed = util::wrapping_sub(frame, start_frame);
        return duration > elapsed ? util::wrapping_sub(duration, elapsed) : 0;
    }
    bool expired(std::int32_t frame) const { return remaining(frame) == 0; }
};

struct StageClass {
    std::int32_t value = 0;
    // 1 when the last tick advanced the stage.
    std::uint8_t changed = 0;
    CdTimer timer;
    // Frames per step; 0 stops stepping.
    std::int32_t rate = 0;
    std::int32_t increment = 0;
    ZARNIK_SAVED(StageClass, value, changed, timer, rate, increment)
    bool operator==(const StageClass&) const = default;

    void tick(std::int32_t frame) {
        if (timer.remaining(frame) != 0) {
            changed = 0;
            return;
        }
        changed = rate != 0 ? 1 : 0;
        if (rate != 0) {
            value = util::wrapping_add(value, increment);
            timer.start(frame, rate);
        }
    }
    // Sets the stage and restarts its timer; `changed` and `increment` stay.
    void restart(std::int32_t new_value, std::int32_t frame, std::int32_t new_rate) {
        value = new_value;
        timer.start(frame, new_rate);
        rate = new_rate;
    }
};

}  // namespace zarnik::sim::entity
