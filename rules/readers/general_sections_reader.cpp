#include "rules/readers/general_sections_reader.h"

#include <bit>
#include <string>

#include "rules/model/general_rules.h"
#include "util/classic/string_routines.h"
#include "util/classic/x87_masked.h"

namespace zarnik::rules::readers {

namespace {

using util::classic::MaskedX87Chop53;
using Reader = ini_read::Reader;

auto load(double v) { return MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(v)); }

std::int32_t at_least_one(std::int32_t v) { return v < 2 ? 1 : v; }

std::int32_t fixed_of(Reader s, std::string_view key, double def) {
    return model::general_conversions::real_to_fixed_16_16(ini_read::read_double(s, key, def));
}

}  // namespace

model::DifficultyRules difficulty_read_pass(Reader s) {
    model::DifficultyRules d;
    d.firepower = ini_read::read_double(s, "FirePower", d.firepower);
    d.ground_speed = ini_read::read_double(s, "Groundspeed", d.ground_speed);
    d.air_speed = ini_read::read_double(s, "Airspeed", d.air_speed);
    d.armor = ini_read::read_double(s, "Armor", d.armor);
    d.rof = ini_read::read_double(s, "ROF", d.rof);
    d.cost = ini_read::read_double(s, "Cost", d.cost);
    d.build_time = ini_read::read_double(s, "BuildTime", d.build_time);
    d.repair_delay = ini_read::read_double(s, "RepairDelay", d.repair_delay);
    d.build_delay = ini_read::read_double(s, "BuildDelay", d.build_delay);
    d.destroy_walls = ini_read::read_bool(s, "DestroyWalls", d.destroy_walls);
    return d;
}

model::PrismSupportRules prism_support_read_pass(const model::PrismSupportRules& current, Reader s) {
    model::PrismSupportRules p = current;
    auto percent = load(static_cast<double>(current.modifier));
    if (ini_read::ozzar(s)) percent = MaskedX87Chop53::div(percent, load(100.0));
    const double def = std::bit_cast<double>(MaskedX87Chop53::store_f64_masked_chop(percent));
    const double read = ini_read::read_double(s, "PrismSupportModifier", def);
    // The classic truncating conversion keeps the low 32 bits of the product:
    // repeated layers without the key wrap instead of overflowing.
    p.modifier = MaskedX87Chop53::ftol_i32_low_masked(MaskedX87Chop53::mul(load(read), load(100.0)));
    if (ini_read::get(s, "PrismSupportModifier")) {
        const auto scope = ini_read::ozzar_scope(s);
        (void)s.value("PrismSupportModifier");  // noted as an Ozzar read
        p.moltar_modifier = p.modifier;
    }
    p.max = ini_read::read_int(s, "PrismSupportMax", p.max);
    p.delay = ini_read::read_int(s, "PrismSupportDelay", p.delay);
    p.duration = ini_read::read_int(s, "PrismSupportDuration", p.duration);
    return p;
}

model::ProductionRules production_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::ProductionRules r;
    const Reader s = ini_read::section_of(ini, "General", context);
    r.build_speed = ini_read::read_double(s, "BuildSpeed", r.build_speed);
    r.wall_build_speed_coefficient = ini_read::read_double(s, "WallBuildSpeedCoefficient", r.wall_build_speed_coefficient);
    r.multiple_factory = ini_read::read_double_to_float(s, "MultipleFactory", r.multiple_factory);
    r.low_power_penalty_modifier = ini_read::read_double_to_float(s, "LowPowerPenaltyModifier", r.low_power_penalty_modifier);
    r.min_low_power_production_speed =
        ini_read::read_double_to_float(s, "MinLowPowerProductionSpeed", r.min_low_power_production_speed);
    r.max_low_power_production_speed =
        ini_read::read_double_to_float(s, "MaxLowPowerProductionSpeed", r.max_low_power_production_speed);
    return r;
}

model::ElevationModel elevation_model_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::ElevationModel e;
    const Reader s = ini_read::section_of(ini, "ElevationModel", context);
    e.elevation_increment = ini_read::read_int(s, "ElevationIncrement", e.elevation_increment);
    e.elevation_increment_bonus = ini_read::read_double(s, "ElevationIncrementBonus", e.elevation_increment_bonus);
    e.elevation_bonus_cap = ini_read::read_double(s, "ElevationBonusCap", e.elevation_bonus_cap);
    return e;
}

model::GarrisonRules garrison_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::GarrisonRules g;
    const Reader s = ini_read::section_of(ini, "CombatDamage", context);
    g.occupy_damage_multiplier = ini_read::read_double_to_float(s, "OccupyDamageMultiplier", g.occupy_damage_multiplier);
    g.occupy_rof_multiplier = ini_read::read_double_to_float(s, "OccupyROFMultiplier", g.occupy_rof_multiplier);
    g.occupy_weapon_range = ini_read::read_int(s, "OccupyWeaponRange", g.occupy_weapon_range);
    g.bunker_damage_multiplier = ini_read::read_double_to_float(s, "BunkerDamageMultiplier", g.bunker_damage_multiplier);
    g.bunker_rof_multiplier = ini_read::read_double_to_float(s, "BunkerROFMultiplier", g.bunker_rof_multiplier);
    g.bunker_weapon_range_bonus = ini_read::read_int(s, "BunkerWeaponRangeBonus", g.bunker_weapon_range_bonus);
    g.open_topped_damage_multiplier =
        ini_read::read_double_to_float(s, "OpenToppedDamageMultiplier", g.open_topped_damage_multiplier);
    g.open_topped_range_bonus = ini_read::read_int(s, "OpenToppedRangeBonus", g.open_topped_range_bonus);
    return g;
}

model::BridgeRules bridge_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::BridgeRules b;
    if (ini_read::has_section(ini, "CombatDamage")) {
        b.bridge_strength = ini_read::read_int(ini_read::section_of(ini, "CombatDamage", context), "BridgeStrength", 1000);
    }
    if (auto v = ini_read::read_name(ini_read::section_of(ini, "AudioVisual", context), "RepairBridgeSound", 128)) {
        std::string upper(*v);
        util::classic::detail::ascii_uppercase_in_place(upper.data(), upper.size());
        b.repair_bridge_sound = std::move(upper);
    }
    return b;
}

model::RadiationRules radiation_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::RadiationRules r;
    const Reader s = ini_read::section_of(ini, "Radiation", context);
    r.rad_duration_multiple = ini_read::read_int(s, "RadDurationMultiple", r.rad_duration_multiple);
    r.rad_application_delay = at_least_one(ini_read::read_int(s, "RadApplicationDelay", r.rad_application_delay));
    r.rad_level_max = ini_read::read_int(s, "RadLevelMax", r.rad_level_max);
    r.rad_level_delay = at_least_one(ini_read::read_int(s, "RadLevelDelay", r.rad_level_delay));
    r.rad_light_delay = at_least_one(ini_read::read_int(s, "RadLightDelay", r.rad_light_delay));
    r.rad_level_factor = ini_read::read_double(s, "RadLevelFactor", r.rad_level_factor);
    r.rad_light_factor = fixed_of(s, "RadLightFactor", 0.100006103515625);
    r.rad_tint_factor = fixed_of(s, "RadTintFactor", 1.0);
    const auto color = ini_read::read_color_rgb(s, "RadColor", {0, 0, 0});
    r.rad_color = {color.r, color.g, color.b};
    auto pellux = [&](auto&& f) { return ini_read::pellux_read(s, f); };
    r.use_global_rad_application_delay = pellux(
        [&] { return ini_read::read_bool(s, "UseGlobalRadApplicationDelay", r.use_global_rad_application_delay); });
    r.rad_application_delay_building = pellux(
        [&] { return ini_read::read_int(s, "RadApplicationDelay.Building", r.rad_application_delay_building); });
    r.rad_building_damage_max_count = pellux(
        [&] { return ini_read::read_int(s, "RadBuildingDamageMaxCount", r.rad_building_damage_max_count); });
    r.rad_site_warhead_detonate =
        pellux([&] { return ini_read::read_bool(s, "RadSiteWarhead.Detonate", r.rad_site_warhead_detonate); });
    r.rad_site_warhead_detonate_full = pellux(
        [&] { return ini_read::read_bool(s, "RadSiteWarhead.Detonate.Full", r.rad_site_warhead_detonate_full); });
    r.rad_has_owner = pellux([&] { return ini_read::read_bool(s, "RadHasOwner", r.rad_has_owner); });
    r.rad_has_invoker = pellux([&] { return ini_read::read_bool(s, "RadHasInvoker", r.rad_has_invoker); });
    return r;
}

}  // namespace zarnik::rules::readers
