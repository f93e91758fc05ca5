#pragma once
// Reading missile parameters (a key prefix and the field suffixes) and a
// techno type's airstrike settings.

#include <string_view>

#include "rules/model/missile_spawn.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Keys are the prefix followed by PauseFrames, TiltFrames, PitchInitial,
// PitchFinal, TurnRate, RaiseRate, Acceleration, Altitude, Damage,
// EliteDamage, BodyLength and LazyCurve; `acceleration` is the default of
// Acceleration, every other key defaults to the field's current value.
void read_missile_params(model::MissileSpawnParams& p, ini_read::Reader section, std::string_view prefix,
                         float acceleration);
void apply_airstrike_pass(model::AirstrikeSettings& a, ini_read::Reader section);

}  // namespace zarnik::rules::readers
