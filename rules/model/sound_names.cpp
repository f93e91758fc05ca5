#include "rules/model/sound_names.h"

#include <limits>

#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

std::optional<std::string_view> SoundName::resolve(const SoundNames* table) const {
    if (const auto* text = std::get_if<std::string>(&form_)) return std::string_view(*text);
    const Index& i = std::get<Index>(form_);
    if (!table || table->serial() != i.serial || i.index >= table->names().size()) return std::nullopt;
    return std::string_view(table->names()[i.index]);
}

void SoundNames::add(std::string_view name) {
    if (index_.find(name) != index_.end()) return;
    if (names_.size() > std::numeric_limits<std::uint32_t>::max()) return;
    index_.emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
    names_.emplace_back(name);
}

std::optional<std::uint32_t> SoundNames::index_of_name(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

SoundName SoundNames::name(std::string_view name) const {
    if (auto i = index_of_name(name)) return SoundName::indexed(serial_, *i);
    return SoundName::text(std::string(name));
}

std::vector<std::string_view> general_sound_names(const GeneralRules& g) {
    std::vector<std::string_view> out;
    g.visit_sound_names([&](std::string_view n) { out.push_back(n); });
    return out;
}

std::vector<std::string_view> object_type_sound_names(const ObjectType& t) {
    std::vector<std::string_view> out;
    auto list = [&](const std::vector<std::string>& names) {
        for (const auto& n : names) out.push_back(n);
    };
    auto one = [&](const std::optional<std::string>& n) {
        if (n) out.push_back(*n);
    };
    auto tri = [&](const ObjectType::TriName& n) {
        if (n && *n) out.push_back(**n);
    };
    for (const auto* l : {&t.voice_select, &t.voice_select_enslaved, &t.voice_select_deactivated, &t.voice_move,
                          &t.voice_attack, &t.voice_die, &t.die_sound, &t.move_sound, &t.voice_comment,
                          &t.voice_feedback, &t.voice_special_attack})
        list(*l);
    for (const auto* n :
         {&t.voice_harvest, &t.voice_deploy, &t.voice_undeploy, &t.voice_enter, &t.voice_capture, &t.voice_repair,
          &t.create_sound, &t.damage_sound, &t.crashing_sound, &t.voice_crashing, &t.sinking_sound, &t.voice_sinking,
          &t.voice_falling, &t.turret_rotate_sound, &t.activate_sound, &t.deactivate_sound, &t.ambient_sound,
          &t.impact_water_sound, &t.impact_land_sound, &t.deploy_sound, &t.buildup_sound, &t.working_sound,
          &t.not_working_sound, &t.undeploy_sound, &t.enter_water_sound, &t.leave_water_sound, &t.packup_sound,
          &t.enter_transport_sound, &t.leave_transport_sound, &t.chrono_in_sound, &t.chrono_out_sound,
          &t.mind_cleared_sound, &t.aux_sound1, &t.aux_sound2, &t.voice_primary_weapon_attack,
          &t.voice_primary_elite_weapon_attack, &t.voice_secondary_weapon_attack,
          &t.voice_secondary_elite_weapon_attack, &t.vehicle_thief_enter_sound, &t.vehicle_thief_leave_sound})
        one(*n);
    for (const auto* n : {&t.promote_veteran_sound, &t.promote_elite_sound, &t.cloak_sound, &t.decloak_sound,
                          &t.voice_airstrike_attack, &t.voice_airstrike_abort})
        tri(*n);
    list(t.sequence_sounds);
    return out;
}

std::optional<std::string> SoundRegistryLookup::find(std::string_view name) const {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view upper) -> std::optional<std::string> {
        auto found = find_upper(upper);
        if (!found) return std::nullopt;
        return std::string(*found);
    });
}

void RuleSet::rebuild_sound_names() {
    std::vector<std::string_view> all = general_sound_names(general);
    for (const auto& t : object_types) {
        auto names = object_type_sound_names(t);
        all.insert(all.end(), names.begin(), names.end());
    }
    for (const auto& w : weapon_records)
        for (const auto& list : w.sound_lists)
            for (const auto& n : list) all.push_back(n);
    // Art registry animations and voxel animation types join here once those
    // records carry their sounds.
    for (const auto& name : super_weapon_names) {
        if (const SuperWeaponType* sw = super_weapon(name))
            for (const auto* n : {&sw->special_sound, &sw->start_sound})
                if (*n) all.push_back(**n);
    }
    for (const auto& n : mind_control_sounds)
        if (n) all.push_back(*n);
    for (const auto& n : further_sounds)
        if (n) all.push_back(*n);
    for (std::size_t i = 0; i < overlay_sounds.size() && i < 256; ++i)
        if (overlay_sounds[i]) all.push_back(*overlay_sounds[i]);
    sound_names = SoundNames::build(all);
}

}  // namespace zarnik::rules::model
