// The sound, EVA, theme, AI, personality, end-game and commander readers on
// arbitrary INI text, in both dialects, with the lookups their users make.
// Nothing may crash, read past the data or stop on a broken invariant.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rules/ini/ini_parser.h"
#include "rules/readers/end_game.h"
#include "rules/readers/personality.h"
#include "rules/readers/skirmish_colors.h"
#include "rules/readers/small_rules.h"
#include "rules/readers/sound_ini.h"
#include "rules/readers/team_ai_ini.h"
#include "rules/readers/theme_ini.h"
#include "rules/readers/zarn_ai.h"
#include "rules/rules_log.h"

namespace {

namespace readers = zarnik::rules::readers;
namespace ini = zarnik::rules::ini;

void run(const ini::IniFile& file, bool ozzar) {
    const auto sounds = readers::sound_ini::SoundRegistry::from_ini_admitting(file, nullptr, ozzar);
    const auto eva = readers::sound_ini::EvaRegistry::from_ini(file, ozzar);
    for (const auto& section : file.sections()) {
        const std::string_view name = section.name();
        (void)sounds.get(name);
        (void)sounds.index_of(name);
        if (const auto* e = eva.entry(name))
            for (std::int32_t v = -1; v < eva.voice_count() + 1; ++v) (void)e->column_by_voice(v);
        (void)eva.voice_index_for_tag(name);
        for (const auto& key : section.key_order()) {
            (void)sounds.read_rules_reference(section, key, 128, std::nullopt);
            (void)sounds.read_rules_sound_list(section, key, 128);
            (void)sounds.read_ozzar_reference(section, key);
            const ini::SectionReader in(section);
            (void)eva.read_rules_reference(&in, key, name);
            (void)readers::parse_airstrike_targets(key);
        }
    }
    for (std::int32_t i = -1; i <= static_cast<std::int32_t>(sounds.names().size()); ++i)
        if (const auto* entry = sounds.entry_by_index(i)) (void)entry->body_range();
    (void)sounds.sample_names();

    (void)readers::theme_ini::catalog_from_ini(file);
    (void)readers::movies::MovieRegistry::from_art(file);
    const auto ai = readers::team_ai_ini::TeamAiIniRegistry::from_sources(file, file, ozzar ? 1U << 24 : 0U);
    (void)ai.structural_error("ai.ini");
    (void)ai.fixed_resolution_view();
    for (const auto& t : ai.team_types) (void)ai.team_type_name(t.name);

    std::vector<std::string> names;
    for (const auto& section : file.sections()) names.emplace_back(section.name());
    const auto personalities = readers::personality::parse_personalities(file, names);
    for (std::size_t i = 0; i < names.size(); ++i)
        (void)readers::personality::personality_for_house(personalities, names[i], names[(i + 1) % names.size()], i);
    (void)readers::personality::parse_commander_feedback(file);
    const auto screens = readers::end_game::parse_end_game_screens(file, names);
    for (const auto& n : names) (void)screens.presentation(n, readers::end_game::Outcome::Defeat);
    (void)readers::MissionControl::from_ini(file);
    (void)readers::MindControlRules::from_ini(file, 0);
    std::vector<zarnik::rules::model::ColorSchemeEntry> schemes;
    for (const auto& n : names) schemes.push_back({n, {static_cast<std::uint8_t>(n.size()), 200, 200}});
    const auto mode = readers::skirmish_colors::mode_from_ini(file, schemes);
    (void)readers::skirmish_colors::EnemyTeamPalette::from_rules(mode, schemes).team_color(99);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zarnik::rules::rules_log::set_thread_sink([](std::string_view, std::string_view) {});
    const std::span<const std::uint8_t> bytes(data, size);
    run(ini::IniFile::from_bytes(bytes, ini::IniDialect::Classic), false);
    run(ini::IniFile::from_bytes(bytes, ini::IniDialect::Ozzar), true);
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)readers::zarn_ai::ZarnAiRules::from_text(text);
    return 0;
}
