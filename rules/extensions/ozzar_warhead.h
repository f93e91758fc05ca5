#pragma once
// Two small Ozzar warhead records: the ion-cannon blast a detonation may
// become, and the timed effect a detonation may attach to what it hits.

#include <cstdint>
#include <optional>
#include <string>

#include "rules/ini/section_reader.h"
#include "util/save/saved.h"

namespace zarnik::rules::extensions {

// A type reference read for an extension record: not given (the field keeps
// its value), none, or the name of an existing type of the expected family.
// Stored as: unset, Some(none), Some(Some(name)).
using TypeRef = std::optional<std::optional<std::string>>;
// Applies a resolved reference: a not-given one (outer unset) changes nothing.
inline void apply_reference(TypeRef& field, const TypeRef& resolved) {
    if (resolved) field = resolved;
}

struct IonCannonRules {
    bool enabled = false;
    bool rock = true;
    std::optional<std::int32_t> ripple_radius;
    TypeRef blast, beam, warhead;
    std::optional<std::int32_t> damage;
    ZARNIK_SAVED(IonCannonRules, enabled, rock, ripple_radius, blast, beam, warhead, damage)

    // One layer's section of the warhead, with the resolved references of
    // IonCannon.Blast, IonCannon.Beam and IonCannon.Warhead.
    void read_pass(ini::SectionReader section, const TypeRef& blast_ref, const TypeRef& beam_ref,
                   const TypeRef& warhead_ref);
    friend bool operator==(const IonCannonRules&, const IonCannonRules&) = default;
};

struct AttachEffectRules {
    std::int32_t duration = 0;
    bool cumulative = false;
    std::optional<std::string> animation;
    bool anim_reset_on_reapply = false, temporal_hides_anim = false, penetrates_iron_curtain = false,
         force_decloak = false, discard_on_entry = false;
    std::uint64_t firepower = 0x3ff0000000000000ULL;  // f64 bits, 1.0
    std::uint64_t armor = 0x3ff0000000000000ULL;
    std::uint64_t rof = 0x3ff0000000000000ULL;
    std::uint64_t speed = 0x3ff0000000000000ULL;
    bool cloakable = false;
    std::int32_t delay = 0, initial_delay = 0;
    ZARNIK_SAVED(AttachEffectRules, duration, cumulative, animation, anim_reset_on_reapply, temporal_hides_anim,
                 penetrates_iron_curtain, force_decloak, discard_on_entry, firepower, armor, rof, speed, cloakable,
                 delay, initial_delay)

    // One layer's section of the owner, with the resolved AttachEffect.Animation.
    void read_pass(ini::SectionReader section, const TypeRef& animation_ref);
    friend bool operator==(const AttachEffectRules&, const AttachEffectRules&) = default;
};

}  // namespace zarnik::rules::extensions
