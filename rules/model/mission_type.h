#pragma once
// What an object is doing in the classic mission model. The numeric value is
// what the simulation compares (None, 255, sorts last); the save codec writes
// the declaration index, in which None comes first; the JSON form is the
// variant name. Maps and rules spell missions by their map names ("Area
// Guard", "Wait" for Deliberate...).

#include <cstdint>
#include <optional>
#include <string_view>

#include "util/save/saved.h"

namespace zarnik::rules::model {

enum class MissionType : std::uint16_t {
    None = 255, Sleep = 0, Attack = 1, Move = 2, QMove = 3, Retreat = 4, Guard = 5, Sticky = 6, Enter = 7,
    Capture = 8, Eaten = 9, Harvest = 10, AreaGuard = 11, Return = 12, Stop = 13, Ambush = 14, Hunt = 15,
    Unload = 16, Sabotage = 17, Construction = 18, Selling = 19, Repair = 20, Rescue = 21, Missile = 22,
    Harmless = 23, Open = 24, Patrol = 25, ParadropApproach = 26, ParadropOverfly = 27, Deliberate = 28,
    AttackMove = 29, SpyplaneApproach = 30, SpyplaneOverfly = 31,
};
ZARNIK_SAVED_ENUM(MissionType, None, Sleep, Attack, Move, QMove, Retreat, Guard, Sticky, Enter, Capture, Eaten,
                  Harvest, AreaGuard, Return, Stop, Ambush, Hunt, Unload, Sabotage, Construction, Selling, Repair,
                  Rescue, Missile, Harmless, Open, Patrol, ParadropApproach, ParadropOverfly, Deliberate,
                  AttackMove, SpyplaneApproach, SpyplaneOverfly)

// The map name of a mission ("Area Guard", "Wait"...); empty for None.
std::string_view mission_map_name(MissionType m);

// The mission of a map name: Unicode white space trimmed, ASCII letters
// folded, blanks inside kept as they are. Nothing for an unknown name
// (never None).
std::optional<MissionType> mission_from_map_name(std::string_view text);

}  // namespace zarnik::rules::model
