#pragma once
// What an Ozzar superweapon does when it fires, one record per kind of effect,
// and the rules-wide drop-pod settings. The field orders are save formats.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "rules/model/mission_type.h"
#include "rules/model/superweapon_records.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

using OptionalI32 = std::optional<std::int32_t>;
using Texts = std::vector<std::string>;

struct OzzarChronosphereRules {
    bool kill_organic = false, kill_teleporters = false, kill_cargo = false, affect_undeployable = false,
         affect_unwarpable = false, affect_iron_curtain = false, blow_unplaceable = false,
         reconsider_buildings = false;
    TriText blast_src, blast_dest;
    friend bool operator==(const OzzarChronosphereRules&, const OzzarChronosphereRules&) = default;
    ZARNIK_SAVED(OzzarChronosphereRules, kill_organic, kill_teleporters, kill_cargo, affect_undeployable,
                 affect_unwarpable, affect_iron_curtain, blow_unplaceable, reconsider_buildings, blast_src, blast_dest)
};

struct OzzarNukeRules {
    std::optional<std::string> payload, psi_warning;
    TriText take_off;
    bool silo_launch = false;
    friend bool operator==(const OzzarNukeRules&, const OzzarNukeRules&) = default;
    ZARNIK_SAVED(OzzarNukeRules, payload, psi_warning, take_off, silo_launch)
};

struct OzzarSuperWeaponLighting {
    bool enabled = false;
    OptionalI32 ambient, red, green, blue;
    friend bool operator==(const OzzarSuperWeaponLighting&, const OzzarSuperWeaponLighting&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponLighting, enabled, ambient, red, green, blue)
};

struct OzzarMutateRules {
    std::optional<bool> explosion;
    bool ignore_cyborg = false, ignore_not_human = false, kill_natural = false;
    friend bool operator==(const OzzarMutateRules&, const OzzarMutateRules&) = default;
    ZARNIK_SAVED(OzzarMutateRules, explosion, ignore_cyborg, ignore_not_human, kill_natural)
};

struct OzzarDominatorRules {
    bool capture = false;
    OptionalI32 fire_at_percentage;
    std::int32_t first_anim_height = 0, second_anim_height = 0;
    TriText first_anim, second_anim, control_anim;
    bool ripple = false, capture_mind_controlled = false, capture_perma_mind_controlled = false,
         capture_immune_to_psionics = false, permanent_capture = false;
    friend bool operator==(const OzzarDominatorRules&, const OzzarDominatorRules&) = default;
    ZARNIK_SAVED(OzzarDominatorRules, capture, fire_at_percentage, first_anim_height, second_anim_height, first_anim,
                 second_anim, control_anim, ripple, capture_mind_controlled, capture_perma_mind_controlled,
                 capture_immune_to_psionics, permanent_capture)
};

struct OzzarSpyPlaneRules {
    std::optional<std::string> plane;
    std::int32_t count = 0;
    MissionType mission = MissionType::None;
    friend bool operator==(const OzzarSpyPlaneRules&, const OzzarSpyPlaneRules&) = default;
    ZARNIK_SAVED(OzzarSpyPlaneRules, plane, count, mission)
};

struct OzzarLightningRules {
    OptionalI32 duration, hit_delay, scatter_delay;
    std::int32_t scatter_count = 0;
    OptionalI32 separation;
    std::int32_t cloud_height = 0;
    OptionalI32 radar_outage;
    std::int32_t debris_min = 0, debris_max = 0;
    std::optional<bool> print_text;
    bool ignore_lightning_rod = false;
    TriText bolt_explosion;
    std::optional<Texts> clouds, bolts, debris, sounds;
    HouseMask radar_outage_affects = 0;
    friend bool operator==(const OzzarLightningRules&, const OzzarLightningRules&) = default;
    ZARNIK_SAVED(OzzarLightningRules, duration, hit_delay, scatter_delay, scatter_count, separation, cloud_height,
                 radar_outage, debris_min, debris_max, print_text, ignore_lightning_rod, bolt_explosion, clouds, bolts,
                 debris, sounds, radar_outage_affects)
};

struct OzzarEMPulseRules {
    bool linked = false, target_self = false;
    std::int32_t pulse_delay = 0;
    TriText pulse_ball;
    Texts cannons;
    std::int32_t max_count = 0;
    friend bool operator==(const OzzarEMPulseRules&, const OzzarEMPulseRules&) = default;
    ZARNIK_SAVED(OzzarEMPulseRules, linked, target_self, pulse_delay, pulse_ball, cannons, max_count)
};

struct OzzarDropPodRules {
    OptionalI32 minimum, maximum;
    std::uint64_t veterancy = 0;  // f64 bits
    std::vector<TechnoTypeReference> types;
    friend bool operator==(const OzzarDropPodRules&, const OzzarDropPodRules&) = default;
    ZARNIK_SAVED(OzzarDropPodRules, minimum, maximum, veterancy, types)
};

namespace paradrop_owner {
struct Default {
    friend bool operator==(const Default&, const Default&) = default;
    ZARNIK_SAVED_UNIT(Default)
};
struct Side {
    std::uint32_t index = 0;
    friend bool operator==(const Side&, const Side&) = default;
    ZARNIK_SAVED_NEWTYPE(Side, index)
};
struct Country {
    std::string id;
    friend bool operator==(const Country&, const Country&) = default;
    ZARNIK_SAVED_NEWTYPE(Country, id)
};
}  // namespace paradrop_owner

struct OzzarParaDropOwner : std::variant<paradrop_owner::Default, paradrop_owner::Side, paradrop_owner::Country> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(OzzarParaDropOwner)
};

struct OzzarParaDropPlane {
    std::optional<std::string> aircraft;
    std::vector<TechnoTypeReference> types;
    std::vector<std::int32_t> counts;
    friend bool operator==(const OzzarParaDropPlane&, const OzzarParaDropPlane&) = default;
    ZARNIK_SAVED(OzzarParaDropPlane, aircraft, types, counts)
};

struct OzzarParaDropRules {
    std::vector<std::pair<OzzarParaDropOwner, std::vector<OzzarParaDropPlane>>> lists;
    friend bool operator==(const OzzarParaDropRules&, const OzzarParaDropRules&) = default;
    ZARNIK_SAVED(OzzarParaDropRules, lists)
};

struct OzzarSuperWeaponLaunch {
    bool radar_event = false;
    std::int32_t group = 0;
    std::pair<std::uint32_t, std::int32_t> range{};  // f32 bits, then a whole number
    OptionalI32 protect_duration, protect_power_outage, protect_fade_sound_time;
    std::int32_t sonar_delay = 0, battery_power = 0;
    Texts battery_keep_online, battery_overpower;
    std::string post_dependent;
    OzzarChronosphereRules chronosphere;
    TriText warhead;
    OptionalI32 damage;
    OzzarNukeRules nuke;
    OzzarSuperWeaponLighting lighting;
    OzzarMutateRules mutate;
    OptionalI32 deferment;
    OzzarDominatorRules dominator;
    OzzarSpyPlaneRules spy_plane;
    OzzarLightningRules lightning;
    OzzarEMPulseRules emp_pulse;
    OzzarDropPodRules drop_pod;
    OzzarParaDropRules paradrop;
    friend bool operator==(const OzzarSuperWeaponLaunch&, const OzzarSuperWeaponLaunch&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponLaunch, radar_event, group, range, protect_duration, protect_power_outage,
                 protect_fade_sound_time, sonar_delay, battery_power, battery_keep_online, battery_overpower,
                 post_dependent, chronosphere, warhead, damage, nuke, lighting, mutate, deferment, dominator,
                 spy_plane, lightning, emp_pulse, drop_pod, paradrop)
};

struct DropPodLocomotorRules {
    Texts anims;
    std::optional<std::string> weapon;
    std::int32_t height = 0, speed = 0;
    std::uint64_t angle = 0;  // f64 bits
    std::optional<std::string> puff, atmosphere_entry;
    friend bool operator==(const DropPodLocomotorRules&, const DropPodLocomotorRules&) = default;
    ZARNIK_SAVED(DropPodLocomotorRules, anims, weapon, height, speed, angle, puff, atmosphere_entry)
};

struct OzzarDropPodGlobalRules {
    TriText trailer;
    std::vector<TechnoTypeReference> types;
    std::int32_t minimum = 0, maximum = 0;
    DropPodLocomotorRules locomotor;
    friend bool operator==(const OzzarDropPodGlobalRules&, const OzzarDropPodGlobalRules&) = default;
    ZARNIK_SAVED(OzzarDropPodGlobalRules, trailer, types, minimum, maximum, locomotor)
};

}  // namespace zarnik::rules::model
