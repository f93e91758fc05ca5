#include "util/classic/tangent_table.h"

#include <array>
#include <bit>
#include <limits>

#include "util/fatal.h"
#include "util/classic/sine_table.h"

namespace zarnik::util::classic::tangent_table {
namespace {

#include "util/classic/tangent_table_data.inc"

__extension__ typedef __int128 Int128;

constexpr std::size_t kTangentEntries = 4096;

// 2048/pi as the f64 value.
constexpr X87Value kTangentStepsPerRadian{0x145F306DC9C883, 9, false};

// The facing multiplier 2^76 + 0x1FF56BA1CF5DE585, a Q78 factor of about
// 0.25000762 that maps a 16-bit facing onto 16384 table steps.
constexpr Int128 kFacingMultiplier = (Int128{1} << 76) + Int128{0x1FF56BA1CF5DE585};

const std::array<std::uint32_t, kTangentEntries>& tangent_table() {
    static const std::array<std::uint32_t, kTangentEntries> table = [] {
        std::array<std::uint32_t, kTangentEntries> t{};
        // tan(pi - a) = -tan(a) and tan(a + pi) = tan(a), kept by truncation.
        for (std::size_t i = 0; i < 1024; ++i) {
            const std::uint32_t q = kTangentQuarter[i];
            t[i] = q;
            t[i + 2048] = q;
            if (i != 0) {
                t[2048 - i] = q | 0x80000000u;
                t[4096 - i] = q | 0x80000000u;
            }
        }
        // The classic table holds the x87's values at the multiples of 512.
        t[0] = 0x00000000;
        t[512] = 0x3F7FFFFF;
        t[1024] = 0x5A6816AA;
        t[1536] = 0xBF800000;
        t[2048] = 0xA50D3000;
        t[2560] = 0x3F7FFFFF;
        t[3072] = 0x599AB9C6;
        t[3584] = 0xBF800000;
        return t;
    }();
    return table;
}

// One axis of the facing step: trunc(coord + sign * value * distance) with the
// f32 value taken exactly as m * 2^-k.
std::int32_t step_axis(std::int32_t coord, float value, std::int32_t distance, bool subtract) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (distance == 0 || (field == 0 && fraction == 0)) return coord;
    ZARNIK_ASSERT(field != 0xFF, "trig table entries are finite");

    const Int128 m = field == 0 ? Int128{fraction} : Int128{fraction | 0x800000u};
    const int k = field == 0 ? 149 : 150 - static_cast<int>(field);
    const bool negative = (bits >> 31) != 0;
    Int128 delta = m * Int128{distance};
    if (negative != subtract) delta = -delta;

    // k stays within 23..149 for the table's entries; a value above 2^23
    // (k < 0) cannot occur but is handled exactly too.
    Int128 result;
    if (k >= 0) {
        const Int128 scale = Int128{1} << k;
        result = (Int128{coord} * scale + delta) / scale;
    } else {
        result = Int128{coord} + delta * (Int128{1} << -k);
    }
    ZARNIK_ASSERT(result >= std::numeric_limits<std::int32_t>::min() &&
                      result <= std::numeric_limits<std::int32_t>::max(),
                  "facing step world coordinate exceeds i32");
    return static_cast<std::int32_t>(result);
}

}  // namespace

X87Value native_tan_from_table(const X87Value& angle) {
    const X87Value p = X87Chop53::mul(angle, kTangentStepsPerRadian);
    auto truncated = X87Chop53::ftol_i64(p);
    const std::uint64_t raw = truncated ? static_cast<std::uint64_t>(*truncated) : 0;
    const std::size_t index = static_cast<std::size_t>(raw & (kTangentEntries - 1));
    auto value = X87Chop53::load_f32(tangent_table()[index]);
    ZARNIK_ASSERT(value.has_value(), "finite retail tangent entry");
    return *value;
}

std::optional<std::pair<float, float>> native_sin_cos_by_step(std::int32_t step) {
    if (step < -31 || step > 31) return std::nullopt;
    const TrigTable& table = TrigTable::embedded();
    const std::uint32_t s = static_cast<std::uint32_t>(step);
    // s <= 0: entry (-256 s) mod 8192; s > 0: entry 8194 - 256 s.
    const std::size_t index = step <= 0 ? static_cast<std::size_t>((0u - 256u * s) & 8191u)
                                        : static_cast<std::size_t>(8194u - 256u * s);
    return std::pair{table.entry(index), table.entry(index + 2048)};
}

WorldXY facing_step_world_xy(WorldXY origin, std::int16_t facing, std::int32_t distance) {
    const Int128 turned = Int128{16383} - Int128{facing};  // -16384 .. 49151
    const auto step = static_cast<std::int32_t>(turned * kFacingMultiplier / (Int128{1} << 78));
    const TrigTable& table = TrigTable::embedded();
    return {step_axis(origin.x, table.cos(step), distance, false),
            step_axis(origin.y, table.sin(step), distance, true)};
}

}  // namespace zarnik::util::classic::tangent_table
