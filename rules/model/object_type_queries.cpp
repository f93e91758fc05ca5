#include "rules/model/object_type_queries.h"

#include <algorithm>
#include <cmath>

#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

bool can_attack_move(const ObjectType& t) {
    if (t.category == ObjectCategory::Aircraft || t.category == ObjectCategory::Building) return false;
    if (t.prevent_attack_move || !t.primary) return false;
    return !util::classic::eq_ignore_ascii_case(*t.primary, "none") &&
           !util::classic::eq_ignore_ascii_case(*t.primary, "<none>");
}

bool is_1x1_with_undeploy(const ObjectType& t) {
    return t.undeploys_into.has_value() && t.foundation.dimensions() == std::pair<std::uint16_t, std::uint16_t>{1, 1};
}

bool band_selectable(const ObjectType& t) {
    if (t.mass_selectable) return *t.mass_selectable;
    return is_1x1_with_undeploy(t);
}

bool base_reservation_writer_eligible(const ObjectType& t) {
    const bool building = t.category == ObjectCategory::Building;
    if (t.ai_base_normal) return building && *t.ai_base_normal;
    if (!building) return false;
    if (!t.undeploys_into) return true;
    return !t.resource_gatherer && !is_1x1_with_undeploy(t);
}

std::int32_t building_sensor_range(const ObjectType& t, bool super_gap, bool use_range, std::int32_t range_leptons,
                                   bool ozzar, bool sensor_array_veto) {
    if (ozzar && t.radial_indicator_radius) return *t.radial_indicator_radius;
    if (t.psychic_detection_radius > 0) return t.psychic_detection_radius;
    if (t.gap_generator) return super_gap ? t.super_gap_radius_in_cells : t.gap_radius_in_cells;
    if (t.sensor_array) {
        if (ozzar) return t.sensors_sight;
        if (!sensor_array_veto) return static_cast<std::int8_t>(static_cast<std::uint8_t>(t.cloak_radius_in_cells));
    }
    if (t.cloak_generator) return static_cast<std::int8_t>(static_cast<std::uint8_t>(t.cloak_radius_in_cells));
    if (use_range && range_leptons > 0) return range_leptons / 256;
    return 0;
}

std::int32_t dock_contact_capacity(const ObjectType& t) { return std::clamp(t.number_of_docks, 1, 256); }

std::int32_t pip_max(const ObjectType& t, const RuleSet& rs) {
    if (t.category == ObjectCategory::Building) {
        const auto width = t.foundation.dimensions().first;
        const auto building_value = static_cast<std::int32_t>((std::uint32_t{width} * 60u) >> 3);
        if (t.pip_scale == PipScale::Power) return building_value;
        if (t.pip_scale == PipScale::Amberite) {
            const std::int32_t capacity = t.weeder ? rs.general.weed_capacity : t.storage;
            return capacity < 0 ? 0 : std::min(capacity, building_value);
        }
    }
    switch (t.pip_scale) {
        case PipScale::None: return 0;
        case PipScale::Ammo: return t.ammo;
        case PipScale::Amberite: return t.category == ObjectCategory::Infantry ? 3 : 5;
        case PipScale::Passengers: return t.passengers;
        case PipScale::Power: return 10;
        case PipScale::MindControl: break;
    }
    const WeaponType* primary = t.primary ? rs.weapon(*t.primary) : nullptr;
    if (!rs.ozzar_rules) return primary ? primary->damage : 0;
    auto controls = [&](const WeaponType* w) {
        if (!w || !w->warhead) return false;
        const WarheadType* wh = rs.warhead(*w->warhead);
        return wh && wh->mind_control;
    };
    if (controls(primary) && primary->damage > 0) return primary->damage;
    const WeaponType* secondary = t.secondary ? rs.weapon(*t.secondary) : nullptr;
    if (controls(secondary)) return secondary->damage;
    return 0;
}

float fly_pitch_angle_radians(const ObjectType& t) { return static_cast<float>(t.pitch_angle) / 65536.0f; }

float narrow_toward_zero(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 0x1p128) return 0.0f;
    float f = static_cast<float>(v);  // nearest
    if (std::fabs(static_cast<double>(f)) > std::fabs(v)) f = std::nextafter(f, 0.0f);
    return f;
}

float fly_roll_angle_f32(const ObjectType& t) { return narrow_toward_zero(t.roll_angle); }

}  // namespace zarnik::rules::model
