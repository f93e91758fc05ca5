#pragma once
// Spawned missiles (the V3 rocket, the dreadnought and cruise missiles, or a
// type's own missile under the Ozzar rules), airstrike settings and hunter
// seeker settings. The field orders are save formats.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::model {

enum class MissileFamily : std::uint8_t { V3Rocket, DMisl, CMisl };
ZARNIK_SAVED_ENUM(MissileFamily, V3Rocket, DMisl, CMisl)

struct MissileSpawnParams {
    std::string type_name;
    std::int32_t pause_frames = 0, tilt_frames = 0;
    std::uint32_t pitch_initial = 0, pitch_final = 0, turn_rate = 0;  // f32 bits
    std::int32_t raise_rate = 0;
    std::uint32_t acceleration = 0;  // f32 bits
    std::int32_t altitude = 0, damage = 0, elite_damage = 0, body_length = 0;
    bool lazy_curve = false;
    std::string warhead, elite_warhead;
    friend bool operator==(const MissileSpawnParams&, const MissileSpawnParams&) = default;
    ZARNIK_SAVED(MissileSpawnParams, type_name, pause_frames, tilt_frames, pitch_initial, pitch_final, turn_rate,
                 raise_rate, acceleration, altitude, damage, elite_damage, body_length, lazy_curve, warhead,
                 elite_warhead)

    // The fold of the simulation configuration hash.
    void hash_into(util::save::StateHasher& h) const;
};

struct MissileSpawnRules {
    MissileSpawnParams v3, dmisl, cmisl;
    friend bool operator==(const MissileSpawnRules&, const MissileSpawnRules&) = default;
    ZARNIK_SAVED(MissileSpawnRules, v3, dmisl, cmisl)

    // The family whose type name equals the name (ASCII case ignored), tested v3, dmisl, cmisl.
    std::optional<MissileFamily> family_of(std::string_view name) const;
    // V3Rocket for the v3 name, CMisl for the cmisl name, DMisl for any other.
    MissileFamily rocket_family(std::string_view name) const;
    const MissileSpawnParams& params(MissileFamily f) const;
};

struct AirstrikeSettings {
    std::int32_t normal_count = 0, elite_count = 0;
    std::optional<std::string> normal_type, elite_type;
    std::int32_t normal_recharge = 0, elite_recharge = 0;
    friend bool operator==(const AirstrikeSettings&, const AirstrikeSettings&) = default;
    ZARNIK_SAVED(AirstrikeSettings, normal_count, elite_count, normal_type, elite_type, normal_recharge,
                 elite_recharge)
};

struct HunterSeekerSettings {
    std::optional<std::string> unit_type;
    std::vector<std::string> buildings;
    std::int32_t max_count = 0;
    bool random_only = false;
    friend bool operator==(const HunterSeekerSettings&, const HunterSeekerSettings&) = default;
    ZARNIK_SAVED(HunterSeekerSettings, unit_type, buildings, max_count, random_only)
};

// The Ozzar custom missile of an aircraft type ("Missile." keys).
struct OzzarCustomMissile {
    MissileSpawnParams params;
    bool custom = false;  // "Missile.Custom"
    std::optional<std::string> weapon, elite_weapon, takeoff_anim, trailer_anim;
    std::int32_t trailer_separation = 3;
};

// The presentation of a rocket: weapons, take-off and trailer animations.
struct RocketTypeExt {
    std::optional<std::string> weapon, elite_weapon;
    std::optional<std::string> takeoff_anim = std::string("V3TAKOFF");
    std::optional<std::string> trailer_anim = std::string("V3TRAIL");
    std::int32_t trailer_separation = 3;
    friend bool operator==(const RocketTypeExt&, const RocketTypeExt&) = default;
};

}  // namespace zarnik::rules::model
