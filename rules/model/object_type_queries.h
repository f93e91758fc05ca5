#pragma once
// Small read-only questions asked of an object type by the simulation, the
// interface and the projection. Each is a pure function; none fails.

#include <cstdint>

#include "rules/model/object_type.h"

namespace zarnik::rules::model {

struct RuleSet;

bool can_attack_move(const ObjectType& t);
bool is_1x1_with_undeploy(const ObjectType& t);
bool band_selectable(const ObjectType& t);
bool base_reservation_writer_eligible(const ObjectType& t);
// The radius in cells of a building's sensor circle; the first rule that
// applies wins (Ozzar radial indicator, psychic detection, gap generator,
// sensor array, cloak generator, then the given range in leptons).
std::int32_t building_sensor_range(const ObjectType& t, bool super_gap, bool use_range, std::int32_t range_leptons,
                                   bool ozzar, bool sensor_array_veto);
// "NumberOfDocks" clamped to 1..256.
std::int32_t dock_contact_capacity(const ObjectType& t);
std::int32_t pip_max(const ObjectType& t, const RuleSet& rs);
// "PitchAngle" (16.16) as a float in radians.
float fly_pitch_angle_radians(const ObjectType& t);
// "RollAngle" narrowed to a float by truncation; +0 for non-finite values and
// magnitudes of 2^128 or more.
float fly_roll_angle_f32(const ObjectType& t);
float narrow_toward_zero(double v);

}  // namespace zarnik::rules::model
