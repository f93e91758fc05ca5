#include "rules/model/missile_spawn.h"

#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

void MissileSpawnParams::hash_into(util::save::StateHasher& h) const {
    h.write(type_name);
    h.write_word(std::uint8_t{0xFF});
    for (std::uint32_t w : {static_cast<std::uint32_t>(pause_frames), static_cast<std::uint32_t>(tilt_frames),
                            pitch_initial, pitch_final, turn_rate, static_cast<std::uint32_t>(raise_rate), acceleration,
                            static_cast<std::uint32_t>(altitude), static_cast<std::uint32_t>(damage),
                            static_cast<std::uint32_t>(elite_damage), static_cast<std::uint32_t>(body_length)})
        h.write_word(w);
    h.write_word(lazy_curve);
    h.write(warhead);
    h.write_word(std::uint8_t{0xFF});
    h.write(elite_warhead);
    h.write_word(std::uint8_t{0xFF});
}

std::optional<MissileFamily> MissileSpawnRules::family_of(std::string_view name) const {
    using util::classic::eq_ignore_ascii_case;
    if (eq_ignore_ascii_case(v3.type_name, name)) return MissileFamily::V3Rocket;
    if (eq_ignore_ascii_case(dmisl.type_name, name)) return MissileFamily::DMisl;
    if (eq_ignore_ascii_case(cmisl.type_name, name)) return MissileFamily::CMisl;
    return std::nullopt;
}

MissileFamily MissileSpawnRules::rocket_family(std::string_view name) const {
    using util::classic::eq_ignore_ascii_case;
    if (eq_ignore_ascii_case(v3.type_name, name)) return MissileFamily::V3Rocket;
    if (eq_ignore_ascii_case(cmisl.type_name, name)) return MissileFamily::CMisl;
    return MissileFamily::DMisl;
}

const MissileSpawnParams& MissileSpawnRules::params(MissileFamily f) const {
    switch (f) {
        case MissileFamily::V3Rocket: return v3;
        case MissileFamily::DMisl: return dmisl;
        case MissileFamily::CMisl: return cmisl;
    }
    return dmisl;
}

}  // namespace zarnik::rules::model
