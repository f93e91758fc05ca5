#include "rules/readers/superweapon_targeting_reader.h"

#include <bit>

#include "util/text/ascii.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
using util::text::ascii::iequals;

namespace {

template <typename Parse>
auto read_mask(ir::Reader in, std::string_view key, Parse parse) -> decltype(parse(std::string_view{})) {
    auto scope = ir::ozzar_scope(in);
    auto value = ir::read_name(in, key, ir::kExtensionBuffer);
    if (!value) return std::nullopt;
    return parse(*value);
}

bool kind_is(std::optional<std::string_view> kind, std::string_view name) { return kind && iequals(*kind, name); }

std::uint8_t default_mode(std::optional<std::string_view> kind) {
    struct Entry {
        std::string_view name;
        std::uint8_t mode;
    };
    static constexpr Entry kModes[] = {
        {"MultiMissile", 1},     {"IronCurtain", 15},     {"Protect", 15},        {"LightningStorm", 2},
        {"ParaDrop", 4},         {"AmerParaDrop", 4},     {"SpyPlane", 4},        {"PsychicReveal", 4},
        {"UnitDelivery", 4},     {"PsychicDominator", 3}, {"GeneticConverter", 5}, {"ForceShield", 6},
        {"SonarPulse", 9},       {"GenericWarhead", 8},   {"HunterSeeker", 13},   {"DropPod", 19},
        {"Battery", 17},
    };
    for (const auto& e : kModes)
        if (kind_is(kind, e.name)) return e.mode;
    return 0;
}

void apply_kind_defaults(model::OzzarSuperWeaponTargetingState& s, std::optional<std::string_view> kind) {
    s.mode = default_mode(kind);
    if (kind_is(kind, "PsychicDominator") || kind_is(kind, "ChronoSphere")) s.affects_target = 24;
    if (kind_is(kind, "HunterSeeker")) s.affects_house = 4;
    if (kind_is(kind, "EMPulse")) {
        s.range_minimum = std::bit_cast<std::uint64_t>(0.0);
        s.range_maximum = std::bit_cast<std::uint64_t>(-1.0);
    }
    if (kind_is(kind, "SonarPulse")) {
        s.affects_house = 4;
        s.affects_target = 2;
        s.manual.target = 2;
        s.ai_target = 2;
    }
}

}  // namespace

std::optional<model::TargetMask> read_target_mask_ozzar(ir::Reader in, std::string_view key) {
    return read_mask(in, key, [](std::string_view v) { return model::read_target_mask(v); });
}

std::optional<model::HouseMask> read_house_mask_ozzar(ir::Reader in, std::string_view key) {
    return read_mask(in, key, [](std::string_view v) { return model::read_house_mask(v); });
}

bool read_targeting_pass(model::OzzarSuperWeaponTargetingState& s, ir::Reader in,
                         std::optional<std::string_view> kind) {
    auto scope = ir::ozzar_scope(in);
    const bool first = !s.initialized;
    if (first) apply_kind_defaults(s, kind);
    s.initialized = true;

    s.fire_into_shroud = ir::read_ozzar_bool(in, "SW.FireIntoShroud", s.fire_into_shroud);
    s.auto_fire = ir::read_ozzar_bool(in, "SW.AutoFire", s.auto_fire);
    s.manual_fire = ir::read_ozzar_bool(in, "SW.ManualFire", s.manual_fire);
    if (auto m = read_house_mask_ozzar(in, "SW.AffectsHouse")) s.affects_house = *m;
    s.use_ai_targeting = ir::read_ozzar_bool(in, "SW.UseAITargeting", s.use_ai_targeting);
    if (auto v = ir::read_name(in, "SW.AITargeting", ir::kExtensionBuffer))
        if (auto mode = model::ai_targeting_mode(*v)) s.mode = *mode;
    if (auto v = ir::read_name(in, "SW.AITargeting.Constraints", ir::kExtensionBuffer))
        if (auto c = model::ai_targeting_constraints(*v)) s.constraints = *c;
    if (auto v = ir::read_name(in, "SW.AITargeting.Preference", ir::kExtensionBuffer))
        if (auto p = model::ai_targeting_preference(*v)) s.preference = *p;
    if (auto m = read_target_mask_ozzar(in, "SW.AffectsTarget")) s.affects_target = *m;
    if (auto m = read_target_mask_ozzar(in, "SW.RequiresTarget")) s.manual.target = *m;
    if (auto m = read_house_mask_ozzar(in, "SW.RequiresHouse")) s.manual.house = *m;
    if (auto m = read_target_mask_ozzar(in, "SW.AIRequiresTarget")) s.ai_target = *m;
    if (auto m = read_house_mask_ozzar(in, "SW.AIRequiresHouse")) s.ai_house = *m;
    s.range_minimum = ir::read_ozzar_double_bits(in, "SW.RangeMinimum", s.range_minimum);
    s.range_maximum = ir::read_ozzar_double_bits(in, "SW.RangeMaximum", s.range_maximum);

    if (kind_is(kind, "ChronoSphere")) {
        if (!s.chrono_affect_buildings) s.affects_target = static_cast<model::TargetMask>(s.affects_target & ~32);
        if (auto m = read_target_mask_ozzar(in, "SW.AffectsTarget")) s.affects_target = *m;
    }
    if (kind_is(kind, "GeneticConverter")) s.affects_target = static_cast<model::TargetMask>(s.affects_target | 56);
    return first;
}

}  // namespace zarnik::rules::readers
