#include "rules/readers/small_rules.h"

#include "rules/model/airstrike_targets.h"

#include <algorithm>
#include <bit>

#include "rules/ini/ini_value.h"
#include "rules/readers/word_set.h"
#include "util/classic/x87_masked.h"

namespace zarnik::rules::readers {
namespace {

using util::classic::MaskedX87Chop53;

constexpr std::array<std::string_view, 32> kMissionSections{
    "Sleep",   "Attack",   "Move",    "QMove",        "Retreat",  "Guard",   "Sticky",  "Enter",
    "Capture", "Eaten",    "Harvest", "Area Guard",   "Return",   "Stop",    "Ambush",  "Hunt",
    "Unload",  "Sabotage", "Construction", "Selling", "Repair",   "Rescue",  "Missile", "Harmless",
    "Open",    "Patrol",   "Paradrop Approach", "Paradrop Overfly", "Wait", "Attack Move", "Spyplane Approach",
    "Spyplane Overfly"};

// Minutes to frames: the double product, converted toward zero the classic way.
std::int32_t frames_of(double minutes) {
    const double product = minutes * 900.0;
    return MaskedX87Chop53::ftol_i32_low_masked(MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(product)));
}

std::vector<std::int32_t> int_list(const ini_read::Reader& in, std::string_view key) {
    std::vector<std::int32_t> out;
    const auto value = ini_read::read_name(in, key, 512);
    if (!value) return out;
    for (auto piece : ini::ini_value::strtok(*value, ",").collect()) out.push_back(ini::ini_value::crt_atoi(piece));
    return out;
}

}  // namespace

RadarEventConfig RadarEventConfig::from_ini(const ini_read::File& rules, const ini_read::Context& context) {
    RadarEventConfig c;
    const ini_read::Reader in = ini_read::section_of(rules, "General", context);
    c.min_radius = ini_read::read_int(in, "RadarEventMinRadius", c.min_radius);
    c.speed = ini_read::read_double_to_float(in, "RadarEventSpeed", c.speed);
    c.rotation_speed = ini_read::read_double_to_float(in, "RadarEventRotationSpeed", c.rotation_speed);
    c.color_speed = ini_read::read_double_to_float(in, "RadarEventColorSpeed", c.color_speed);
    c.alt_min_radius = ini_read::read_int(in, "RadarEventMinRadius", c.alt_min_radius);
    c.alt_rotation_speed = ini_read::read_double_to_float(in, "RadarEventRotationSpeed", c.alt_rotation_speed);
    c.alt_color_speed = ini_read::read_double_to_float(in, "RadarEventColorSpeed", c.alt_color_speed);
    return c;
}

MissionControl MissionControl::from_ini(const ini_read::File& rules, const ini_read::Context& context) {
    MissionControl out;
    for (std::size_t m = 0; m < kMissionSections.size(); ++m) {
        MissionControlEntry e;
        e.rate = frames_of(0.016);
        e.aa_rate = e.rate;
        if (ini_read::has_section(rules, kMissionSections[m])) {
            const ini_read::Reader in = ini_read::section_of(rules, kMissionSections[m], context);
            e.no_threat = ini_read::read_bool(in, "NoThreat", e.no_threat);
            e.zombie = ini_read::read_bool(in, "Zombie", e.zombie);
            e.recruitable = ini_read::read_bool(in, "Recruitable", e.recruitable);
            e.paralyzed = ini_read::read_bool(in, "Paralyzed", e.paralyzed);
            e.retaliate = ini_read::read_bool(in, "Retaliate", e.retaliate);
            e.scatter = ini_read::read_bool(in, "Scatter", e.scatter);
            e.rate = frames_of(ini_read::read_double(in, "Rate", 0.016));
            const double aa = ini_read::read_double(in, "AARate", 0.0);
            e.aa_rate = aa != 0.0 ? frames_of(aa) : e.rate;  // a NaN is not 0
        }
        out.entries.emplace(static_cast<model::MissionType>(m), e);
    }
    return out;
}

void ThreatCoefficients::read_defaults(ini_read::Reader general) {
    static constexpr std::array<std::string_view, 5> kKeys{
        "MyEffectivenessCoefficientDefault", "TargetEffectivenessCoefficientDefault",
        "TargetSpecialThreatCoefficientDefault", "TargetStrengthCoefficientDefault",
        "TargetDistanceCoefficientDefault"};
    for (std::size_t i = 0; i < kKeys.size(); ++i) bits[i] = ini::read_double_bits(general, kKeys[i], bits[i]);
}

MindControlRules MindControlRules::from_ini(const ini_read::File& rules, std::int32_t projection_value,
                                            const ini_read::Context& context) {
    MindControlRules r;
    const ini_read::Reader combat = ini_read::section_of(rules, "CombatDamage", context);
    r.overload_count = int_list(combat, "OverloadCount");
    r.overload_damage = int_list(combat, "OverloadDamage");
    r.overload_frames = int_list(combat, "OverloadFrames");
    const ini_read::Reader general = ini_read::section_of(rules, "General", context);
    r.ai_capture_low_money = int_list(general, "AICaptureLowMoney");
    r.ai_capture_low_power = int_list(general, "AICaptureLowPower");
    r.ai_capture_wounded = int_list(general, "AICaptureWounded");
    r.ai_capture_normal = int_list(general, "AICaptureNormal");
    r.ai_capture_low_money_mark = ini_read::read_int(general, "AICaptureLowMoneyMark", 0);
    r.ai_capture_wounded_mark = ini_read::read_double_to_float(general, "AICaptureWoundedMark", 0.0F);
    r.projection_value = projection_value;
    return r;
}

std::optional<std::uint8_t> parse_airstrike_targets(std::string_view text) {
    auto targets = model::AirstrikeTargets::parse(text);
    if (!targets) return std::nullopt;
    return targets->bits;
}

std::optional<std::pair<model::ObjectCategory, std::string>> production_override(const model::SecretLabRules& lab) {
    static constexpr std::array<model::ObjectCategory, 3> kOrder{
        model::ObjectCategory::Infantry, model::ObjectCategory::Vehicle, model::ObjectCategory::Building};
    for (std::size_t i = 0; i < kOrder.size(); ++i)
        if (lab.overrides[i]) return std::pair(kOrder[i], *lab.overrides[i]);
    return std::nullopt;
}

}  // namespace zarnik::rules::readers
