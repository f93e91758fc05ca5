#include "rules/readers/sound_binding.h"

#include <string>
#include <vector>

#include "rules/ini/ini_value.h"

namespace zarnik::rules::readers {

namespace {

using model::ObjectType;
using model::SoundRegistryLookup;
using Optional = std::optional<std::string>;

Optional single(const ini_read::Section* section, const ini_read::Context& context, std::string_view key,
                const SoundRegistryLookup& registry, std::size_t size = 128) {
    if (!section) return std::nullopt;
    return ini_read::read_string_with(ini_read::Reader(*section, context), key, size, Optional{},
                                      [&](std::size_t, Optional current, std::string_view v) -> Optional {
                                          if (auto found = registry.find(v)) return found;
                                          return current;
                                      });
}

std::vector<std::string> voice_list(const ini_read::Section* section, const ini_read::Context& context,
                                    std::string_view key, const SoundRegistryLookup& registry) {
    std::vector<std::string> out;
    if (!section) return out;
    auto value = ini_read::read_name(ini_read::Reader(*section, context), key, 128);
    if (!value) return out;
    for (auto piece : ini::ini_value::strtok(*value, ",").collect()) {
        if (piece.size() == 6 && ini_read::is_none_name(piece)) continue;
        if (auto found = registry.find(piece)) out.push_back(std::move(*found));
    }
    return out;
}

ObjectType::TriName ozzar_tri(const ini_read::Section* section, const ini_read::Context& context,
                              std::string_view key, const SoundRegistryLookup& registry) {
    Optional found = single(section, context, key, registry, 2048);
    if (!found) return std::nullopt;  // not given
    return ObjectType::TriName(std::move(found));
}

}  // namespace

void bind_scalar_sound_references(ObjectType& t, const ini_read::Section* section, const ini_read::Context& context,
                                  const SoundRegistryLookup& registry) {
    t.create_sound = single(section, context, "CreateSound", registry);
    t.damage_sound = single(section, context, "DamageSound", registry);
    t.mind_cleared_sound = single(section, context, "MindClearedSound", registry);
    if (context.dialect != ini_read::Dialect::Ozzar) return;
    const ini_read::GateScope scope(context.recorder, ini::ReadGate::Ozzar);
    t.promote_veteran_sound = ozzar_tri(section, context, "Promote.VeteranSound", registry);
    t.promote_elite_sound = ozzar_tri(section, context, "Promote.EliteSound", registry);
    t.cloak_sound = ozzar_tri(section, context, "CloakSound", registry);
    t.decloak_sound = ozzar_tri(section, context, "DecloakSound", registry);
    t.vehicle_thief_enter_sound = single(section, context, "VehicleThief.EnterSound", registry, 2048);
    t.vehicle_thief_leave_sound = single(section, context, "VehicleThief.LeaveSound", registry, 2048);
    t.voice_airstrike_attack = ozzar_tri(section, context, "VoiceAirstrikeAttack", registry);
    t.voice_airstrike_abort = ozzar_tri(section, context, "VoiceAirstrikeAbort", registry);
}

void bind_deploy_voice_references(ObjectType& t, const ini_read::Section* section, const ini_read::Context& context,
                                  const SoundRegistryLookup& registry) {
    t.voice_harvest = single(section, context, "VoiceHarvest", registry);
    t.voice_deploy = single(section, context, "VoiceDeploy", registry);
    t.voice_undeploy = single(section, context, "VoiceUndeploy", registry);
}

void bind_order_voice_references(ObjectType& t, const ini_read::Section* section, const ini_read::Context& context,
                                 const SoundRegistryLookup& registry) {
    t.voice_move = voice_list(section, context, "VoiceMove", registry);
    t.voice_attack = voice_list(section, context, "VoiceAttack", registry);
    t.voice_enter = single(section, context, "VoiceEnter", registry);
    t.voice_capture = single(section, context, "VoiceCapture", registry);
    t.voice_primary_weapon_attack = single(section, context, "VoicePrimaryWeaponAttack", registry);
    t.voice_primary_elite_weapon_attack = single(section, context, "VoicePrimaryEliteWeaponAttack", registry);
    t.voice_secondary_weapon_attack = single(section, context, "VoiceSecondaryWeaponAttack", registry);
    t.voice_secondary_elite_weapon_attack = single(section, context, "VoiceSecondaryEliteWeaponAttack", registry);
    if (context.dialect == ini_read::Dialect::Ozzar) t.voice_repair = single(section, context, "VoiceRepair", registry);
}

}  // namespace zarnik::rules::readers
