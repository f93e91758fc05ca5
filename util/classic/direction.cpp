#include "util/classic/direction.h"

#include <array>

#include "util/fatal.h"
#include "util/classic/x87.h"

namespace zarnik::util::classic::direction {
namespace {

// The classic sector bounds: near tan 22.5 and tan 67.5 degrees, but not the
// correctly rounded values.
constexpr X87Value kSlopeT1{0x1A8279A061EB64, -2, false};  // 0.4142135683284123
constexpr X87Value kSlopeT2{0x13504F2E96FC59, 1, false};   // 2.414213527662963

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// |v| exactly, -2^31 included.
X87Value magnitude(std::int32_t v) {
    return X87Chop53::load_i32(v).with_sign(false);
}

bool below(const X87Value& a, const X87Value& b) { return X87Chop53::compare(a, b) == X87Ordering::Less; }

}  // namespace

std::optional<std::uint8_t> direction_from_delta(std::int32_t dx, std::int32_t dy) {
    // Rows dy = -1, 0, 1; columns dx = -1, 0, 1; 8 marks no direction.
    static constexpr std::array<std::array<std::uint8_t, 3>, 3> kByStep = {{
        {7, 0, 1},
        {6, 8, 2},
        {5, 4, 3},
    }};
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return std::nullopt;
    const std::uint8_t d = kByStep[static_cast<std::size_t>(dy + 1)][static_cast<std::size_t>(dx + 1)];
    if (d == 8) return std::nullopt;
    return d;
}

std::uint8_t direction_from_projected(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const std::int32_t dx = wrapping_sub(x1, x0);
    const std::int32_t dyu = wrapping_sub(y0, y1);  // positive when the target is higher on screen
    if (dx == 0) return dyu > 0 ? 0 : 4;
    if (dyu == 0) return dx > 0 ? 2 : 6;

    auto slope = X87Chop53::div(magnitude(dyu), magnitude(dx));
    ZARNIK_ASSERT(slope.has_value(), "a non-zero divisor");
    const X87Value m = slope->with_sign((dyu < 0) != (dx < 0));

    const X87Value minus_t1 = kSlopeT1.with_sign(true);
    const X87Value minus_t2 = kSlopeT2.with_sign(true);

    const bool east = dx > 0;
    if (!below(m, minus_t1) && below(m, kSlopeT1)) return east ? 2 : 6;
    if (!below(m, kSlopeT1) && below(m, kSlopeT2)) return east ? 1 : 5;
    if (!below(m, minus_t2) && below(m, minus_t1)) return east ? 3 : 7;
    return dyu > 0 ? 0 : 4;
}

}  // namespace zarnik::util::classic::direction
