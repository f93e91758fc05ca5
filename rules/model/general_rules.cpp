#include "rules/model/general_rules.h"

#include <bit>
#include <cmath>
#include <limits>

#include "rules/ini/classic_float.h"
#include "util/fatal.h"
#include "util/int128.h"
#include "util/classic/x87_masked.h"

namespace zarnik::rules::model {

std::array<std::optional<std::string>, kGeneralSoundCount> GeneralRules::default_sounds() {
    std::array<std::optional<std::string>, kGeneralSoundCount> s;
    s[static_cast<std::size_t>(GeneralSound::ChronoInSound)] = "ChronoMinerTeleport";
    s[static_cast<std::size_t>(GeneralSound::ChronoOutSound)] = "ChronoMinerTeleport";
    return s;
}

std::int32_t minutes_to_frames(double minutes) { return ini::classic_float::ftol_mul_low(minutes, 900.0); }

std::int32_t GeneralRules::path_delay_ticks() const { return minutes_to_frames(path_delay); }
std::int32_t GeneralRules::patrol_scan_frames() const { return minutes_to_frames(patrol_scan_interval); }
std::int32_t GeneralRules::placement_delay_frames() const { return minutes_to_frames(placement_delay); }
std::int32_t GeneralRules::fog_regrowth_interval_frames() const { return minutes_to_frames(fog_regrowth_interval); }
std::int32_t GeneralRules::shroud_growth_interval_frames() const {
    return minutes_to_frames(shroud_growth_interval);
}

AmbientChangeTerms ambient_change_terms(double rate, double step) {
    using util::classic::MaskedX87Chop53;
    const auto loaded = MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(rate));
    const auto zero = MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(0.0));
    const auto order = MaskedX87Chop53::compare(loaded, zero);
    AmbientChangeTerms t;
    t.enabled = order == util::classic::X87Ordering::Less || order == util::classic::X87Ordering::Greater;
    t.rate_frames = ini::classic_float::ftol_mul_low(rate, 900.0);
    t.step_percent = ini::classic_float::ftol_mul_low(step, 100.0);
    return t;
}

namespace general_conversions {

std::int32_t chance_threshold(double p) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(p) || p >= 1.0) return kMax;
    if (p <= 0.0) return 0;
    // p = m × 2^e exactly; the threshold is ceil(m × 2^(e + 61) / (2^30 + 1)).
    int exp = 0;
    const double frac = std::frexp(p, &exp);  // p = frac × 2^exp, frac in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));
    const int shift = exp - 53 + 61;
    constexpr util::u128 kDen = (util::u128{1} << 30) + 1;
    util::u128 q;
    if (shift >= 0) {
        const util::u128 num = util::u128{m} << shift;  // shift <= 61 since p < 1
        q = (num + kDen - 1) / kDen;
    } else if (-shift >= 64) {
        q = 1;  // m < 2^53 is far below the divisor: any positive value rounds up to 1
    } else {
        const util::u128 den = kDen << (-shift);
        q = (util::u128{m} + den - 1) / den;
    }
    return q > static_cast<util::u128>(kMax) ? kMax : static_cast<std::int32_t>(q);
}

std::int32_t to_fixed_16_16(float f) {
    if (std::isnan(f)) return 0;
    const double mag = std::fabs(static_cast<double>(f));
    if (mag < 0x1p-17) return 0;
    const double scaled = std::nearbyint(mag * 65536.0);  // ties to even in the default rounding mode
    const double value = std::signbit(f) ? -scaled : scaled;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t real_to_fixed_16_16(double x) {
    if (std::isnan(x)) util::fatal("NaN");
    return to_fixed_16_16(static_cast<float>(x));
}

std::int32_t cloak_delay_frames(double minutes) {
    const double v = std::trunc(minutes * 900.0);
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::uint16_t dump_rate_frames(double minutes) {
    const double v = minutes * 900.0;
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(std::ceil(v));
}

}  // namespace general_conversions
}  // namespace zarnik::rules::model
