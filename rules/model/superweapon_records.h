#pragma once
// The Ozzar extension's records of a superweapon type: presentation,
// availability, charge, building requirements, targeting and influence, and
// the per-techno superweapon settings. The field orders are save formats.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/handles.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

// Relative to the owner: bit 1 owner, 2 allies, 4 enemies.
using HouseMask = std::uint8_t;
// Bit 1 land, 2 water, 4 empty, 8 infantry, 16 units, 32 buildings.
using TargetMask = std::uint8_t;

// Comma-separated words ORed together; none for an unknown word or one of
// more than 15 characters.
std::optional<HouseMask> read_house_mask(std::string_view text);
std::optional<TargetMask> read_target_mask(std::string_view text);
// The AI targeting words; none for an unknown word.
std::optional<std::uint8_t> ai_targeting_mode(std::string_view word);
std::optional<std::uint16_t> ai_targeting_constraints(std::string_view list);
std::optional<std::uint8_t> ai_targeting_preference(std::string_view word);

struct TechnoTypeReference {
    ObjectCategory category = ObjectCategory::Infantry;
    std::string id;
    friend bool operator==(const TechnoTypeReference&, const TechnoTypeReference&) = default;
    ZARNIK_SAVED(TechnoTypeReference, category, id)
};

// A name that no layer gave (nullopt), one set to no type, or a type name.
using TriText = std::optional<std::optional<std::string>>;

struct OzzarSuperWeaponEva {
    std::optional<std::string> ready, activated, detected;
    friend bool operator==(const OzzarSuperWeaponEva&, const OzzarSuperWeaponEva&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponEva, ready, activated, detected)
};

struct OzzarSuperWeaponMessages {
    std::string cannot_fire, insufficient_funds;
    bool firer_color = false;
    std::int32_t color_scheme = 0;
    std::string detected, ready, launch, activate, abort;
    friend bool operator==(const OzzarSuperWeaponMessages&, const OzzarSuperWeaponMessages&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponMessages, cannot_fire, insufficient_funds, firer_color, color_scheme, detected, ready,
                 launch, activate, abort)
};

struct OzzarSuperWeaponTexts {
    std::string preparing, hold, ready, charging, active;
    friend bool operator==(const OzzarSuperWeaponTexts&, const OzzarSuperWeaponTexts&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponTexts, preparing, hold, ready, charging, active)
};

struct OzzarSuperWeaponPresentation {
    TriText animation;
    std::int32_t height = 0;
    HouseMask visibility = 0;
    TriText sound, activation_sound;
    OzzarSuperWeaponMessages messages;
    OzzarSuperWeaponEva eva;
    OzzarSuperWeaponTexts texts;
    HouseMask timer_visibility = 0;
    friend bool operator==(const OzzarSuperWeaponPresentation&, const OzzarSuperWeaponPresentation&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponPresentation, animation, height, visibility, sound, activation_sound, messages, eva,
                 texts, timer_visibility)
};

enum class DeliveryOwner : std::uint8_t { Invoker, Neutral, Special, Civilian };
ZARNIK_SAVED_ENUM(DeliveryOwner, Invoker, Neutral, Special, Civilian)

struct UnitDeliveryRules {
    std::vector<TechnoTypeReference> types;
    DeliveryOwner owner = DeliveryOwner::Invoker;
    bool base_normal = false;
    std::optional<std::string> activation_sound;
    friend bool operator==(const UnitDeliveryRules&, const UnitDeliveryRules&) = default;
    ZARNIK_SAVED(UnitDeliveryRules, types, owner, base_normal, activation_sound)
};

struct SuperWeaponBuildingRequirements {
    std::vector<std::string> auxiliary, negative;
    friend bool operator==(const SuperWeaponBuildingRequirements&, const SuperWeaponBuildingRequirements&) = default;
    ZARNIK_SAVED(SuperWeaponBuildingRequirements, auxiliary, negative)
    // One auxiliary building owned (when any are listed) and no negative one.
    bool allows(const std::function<bool(std::string_view)>& owns) const;
};

struct OzzarSuperWeaponAvailability {
    bool allow_player = false, allow_ai = false;
    std::uint32_t required_houses = 0, forbidden_houses = 0;
    std::int32_t shots = 0;
    bool always_granted = false;
    friend bool operator==(const OzzarSuperWeaponAvailability&, const OzzarSuperWeaponAvailability&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponAvailability, allow_player, allow_ai, required_houses, forbidden_houses, shots,
                 always_granted)
};

struct OzzarSuperWeaponCharge {
    bool initial_ready = false, virtual_charge = false;
    std::optional<std::uint64_t> charge_to_drain_ratio;  // f64 bits
    std::int32_t money_drain_amount = 0, money_drain_delay = 0;
    bool unstoppable = false;
    friend bool operator==(const OzzarSuperWeaponCharge&, const OzzarSuperWeaponCharge&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponCharge, initial_ready, virtual_charge, charge_to_drain_ratio, money_drain_amount,
                 money_drain_delay, unstoppable)
};

struct TargetRequirements {
    TargetMask target = 0;
    HouseMask house = 0;
    friend bool operator==(const TargetRequirements&, const TargetRequirements&) = default;
    ZARNIK_SAVED(TargetRequirements, target, house)
};

struct OzzarSuperWeaponTargetingState {
    bool initialized = false;
    std::uint8_t mode = 0;
    std::optional<std::uint16_t> constraints;
    std::optional<std::uint8_t> preference;
    bool use_ai_targeting = false, auto_fire = false, manual_fire = false, fire_into_shroud = false;
    HouseMask affects_house = 0;
    TargetMask affects_target = 0;
    TargetRequirements manual;
    std::optional<TargetMask> ai_target;
    std::optional<HouseMask> ai_house;
    std::uint64_t range_minimum = 0, range_maximum = 0;  // f64 bits
    bool chrono_affect_buildings = false;
    friend bool operator==(const OzzarSuperWeaponTargetingState&, const OzzarSuperWeaponTargetingState&) = default;
    ZARNIK_SAVED(OzzarSuperWeaponTargetingState, initialized, mode, constraints, preference, use_ai_targeting,
                 auto_fire, manual_fire, fire_into_shroud, affects_house, affects_target, manual, ai_target, ai_house,
                 range_minimum, range_maximum, chrono_affect_buildings)
};

struct SuperWeaponInfluence {
    std::vector<TechnoTypeReference> designators;
    bool any_designator = false;
    std::vector<TechnoTypeReference> inhibitors;
    bool any_inhibitor = false;
    friend bool operator==(const SuperWeaponInfluence&, const SuperWeaponInfluence&) = default;
    ZARNIK_SAVED(SuperWeaponInfluence, designators, any_designator, inhibitors, any_inhibitor)
};

struct ChronoshiftRules {
    bool allow = false, is_vehicle = false, crushable = false;
    friend bool operator==(const ChronoshiftRules&, const ChronoshiftRules&) = default;
    ZARNIK_SAVED(ChronoshiftRules, allow, is_vehicle, crushable)
};

struct TechnoSuperWeaponRules {
    bool hunter_seeker_ignore = false;
    std::optional<std::int32_t> designator_range, inhibitor_range;
    ChronoshiftRules chronoshift;
    friend bool operator==(const TechnoSuperWeaponRules&, const TechnoSuperWeaponRules&) = default;
    ZARNIK_SAVED(TechnoSuperWeaponRules, hunter_seeker_ignore, designator_range, inhibitor_range, chronoshift)
};

}  // namespace zarnik::rules::model
