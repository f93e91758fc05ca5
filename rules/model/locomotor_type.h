#pragma once
// How a techno type moves: which locomotor drives it, which terrain speed
// column applies and which zone map its path search uses. Each is one byte;
// the save codec writes its declaration index, so the declaration orders are
// a save format (`Invalid` of the speed type comes last, of the movement zone
// first).

#include <cstdint>
#include <optional>
#include <string_view>

#include "util/save/saved.h"

namespace zarnik::rules::model {

enum class LocomotorKind : std::uint8_t { Drive, Hover, Walk, Fly, Teleport, Ship, Jumpjet, Rocket, Tunnel, Mech };
ZARNIK_SAVED_ENUM(LocomotorKind, Drive, Hover, Walk, Fly, Teleport, Ship, Jumpjet, Rocket, Tunnel, Mech)

enum class SpeedType : std::uint8_t {
    Foot = 0, Track = 1, Wheel = 2, Hover = 3, Winged = 4, Float = 5, Amphibious = 6, FloatBeach = 7, Invalid = 255,
};
ZARNIK_SAVED_ENUM(SpeedType, Foot, Track, Wheel, Hover, Winged, Float, Amphibious, FloatBeach, Invalid)

enum class MovementZone : std::uint8_t {
    Invalid = 255, Normal = 0, Crusher = 1, Destroyer = 2, AmphibiousDestroyer = 3, AmphibiousCrusher = 4,
    Amphibious = 5, Subterranean = 6, Infantry = 7, InfantryDestroyer = 8, Fly = 9, Water = 10, WaterBeach = 11,
    CrusherAll = 12,
};
ZARNIK_SAVED_ENUM(MovementZone, Invalid, Normal, Crusher, Destroyer, AmphibiousDestroyer, AmphibiousCrusher,
                  Amphibious, Subterranean, Infantry, InfantryDestroyer, Fly, Water, WaterBeach, CrusherAll)

// The class identifier of each locomotor kind, in kind order.
std::string_view locomotor_clsid(LocomotorKind kind);
// Trims, strips one pair of enclosing braces and compares the identifier
// with ASCII case ignored; none when nothing matches.
std::optional<LocomotorKind> kind_from_clsid(std::string_view text);

// Speed-type names in any ASCII case; empty or unknown gives Invalid.
SpeedType speed_type_from_ini(std::string_view text);

// Movement-zone names in any ASCII case (and the spelling "Subterannean");
// an empty or unknown name logs a warning naming the section and gives Invalid.
MovementZone movement_zone_from_ini(std::string_view text, std::string_view section);
// The base game's reader: CrusherAll is refused with a warning (Invalid).
MovementZone movement_zone_from_iv2_ini(std::string_view text, std::string_view section);

}  // namespace zarnik::rules::model
