#include "rules/readers/missile_spawn_reader.h"

#include <bit>
#include <string>

#include "rules/ini/classic_float.h"

namespace zarnik::rules::readers {

void read_missile_params(model::MissileSpawnParams& p, ini_read::Reader s, std::string_view prefix, float acceleration) {
    auto key = [&](std::string_view suffix) { return std::string(prefix) + std::string(suffix); };
    auto f32 = [&](std::string_view suffix, std::uint32_t bits) {
        return std::bit_cast<std::uint32_t>(ini_read::read_double_to_float(s, key(suffix), std::bit_cast<float>(bits)));
    };
    p.pause_frames = ini_read::read_int(s, key("PauseFrames"), p.pause_frames);
    p.tilt_frames = ini_read::read_int(s, key("TiltFrames"), p.tilt_frames);
    p.pitch_initial = f32("PitchInitial", p.pitch_initial);
    p.pitch_final = f32("PitchFinal", p.pitch_final);
    p.turn_rate = f32("TurnRate", p.turn_rate);
    p.raise_rate = ini::classic_float::ftol_f64_low(
        ini_read::read_double(s, key("RaiseRate"), static_cast<double>(p.raise_rate)));
    p.acceleration = f32("Acceleration", std::bit_cast<std::uint32_t>(acceleration));
    p.altitude = ini_read::read_int(s, key("Altitude"), p.altitude);
    p.damage = ini_read::read_int(s, key("Damage"), p.damage);
    p.elite_damage = ini_read::read_int(s, key("EliteDamage"), p.elite_damage);
    p.body_length = ini_read::read_int(s, key("BodyLength"), p.body_length);
    p.lazy_curve = ini_read::read_bool(s, key("LazyCurve"), p.lazy_curve);
}

void apply_airstrike_pass(model::AirstrikeSettings& a, ini_read::Reader s) {
    a.normal_count = ini_read::read_int(s, "AirstrikeTeam", a.normal_count);
    a.elite_count = ini_read::read_int(s, "EliteAirstrikeTeam", a.normal_count);
    if (auto v = ini_read::read_name(s, "AirstrikeTeamType", 128)) a.normal_type = std::string(*v);
    a.elite_type = a.normal_type;
    if (auto v = ini_read::read_name(s, "EliteAirstrikeTeamType", 128)) a.elite_type = std::string(*v);
    a.normal_recharge = ini_read::read_int(s, "AirstrikeRechargeTime", a.normal_recharge);
    a.elite_recharge = ini_read::read_int(s, "EliteAirstrikeRechargeTime", a.normal_recharge);
}

}  // namespace zarnik::rules::readers
