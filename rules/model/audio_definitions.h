#pragma once
// Pieces of the audio definitions that the rules own: the theme catalogue's
// lookup and its merge with the base game's list, the saved forms of sound
// references, and the sound-list and EVA-column collectors.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/model/sound_names.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

struct ThemeEntry {
    std::string name;
    std::string sound;         // "Sound", leading '#' and '$' removed
    std::string display_name;  // "Name", read for normal themes only
    std::optional<std::string> side;
    std::uint32_t duration = 0;  // whole seconds, set by the availability scan
    std::int32_t scenario = 0;
    bool normal = true;
    bool repeat = false;
    bool available = false;  // set by the availability scan
    friend bool operator==(const ThemeEntry&, const ThemeEntry&) = default;
};

// The index of the first theme whose name equals the name (ASCII case
// ignored), or -1; an empty name or catalogue gives -1.
std::int32_t theme_index_by_name(const std::vector<ThemeEntry>& themes, std::string_view name);
// Appends the base game's playable themes (normal, available, not yet named
// in the catalogue) at its end, marked normal and available.
void merge_base_themes(std::vector<ThemeEntry>& catalogue, const std::vector<ThemeEntry>& base);

inline constexpr std::string_view kAudioDefinitionsTarget = "zarnik_rules::rules::audio_definitions";

// The installation's Ozzar setting and whether "ozzar.mix" is mounted give
// the Ozzar flag that the audio INIs are chosen and read with.
enum class OzzarSetting : std::uint8_t { Automatic, On, Off };
constexpr bool audio_ozzar_flag(OzzarSetting setting, bool ozzar_archive_mounted) {
    return setting == OzzarSetting::On || (setting == OzzarSetting::Automatic && ozzar_archive_mounted);
}

// The sound, EVA and theme INI names of the installation's INI roots (the
// override roots when it has them).
struct AudioIniNames {
    std::string sound;
    std::string eva;
    std::string theme;
};

// Logs "Audio definitions: " and the reason a file could not be chosen.
void audio_definitions_warning(std::string_view reason);

// The chosen sound and EVA INIs (absent when the choice failed) and the two
// registries, shared read-only with the audio engine and the simulation.
template <typename Sounds, typename Eva>
struct AudioDefinitions {
    std::optional<std::string> sound_source;  // identity of the chosen file
    std::optional<std::string> eva_source;
    std::shared_ptr<const Sounds> sounds;
    std::shared_ptr<const Eva> eva;
};

// Chooses and reads the sound and EVA INIs through the installation `host`:
//   bool ozzar_flag() const; bool set_ozzar_way(bool) (returns the previous mode);
//   AudioIniNames ini_names() const;
//   std::expected<Choice, std::string> select_game_ini(std::string_view name, bool ozzar)
//     with Choice having `std::string identity`;
//   Sounds read_sounds(const Choice* chosen_or_null, const Filter* filter); Eva read_eva(const Choice*).
// A file that cannot be chosen is logged ("Audio definitions: " and why) and
// leaves an empty registry; the other file is still read. The thread's Ozzar
// reading mode is the flag while reading, then the previous one again.
template <typename Sounds, typename Eva, typename Host, typename Filter>
AudioDefinitions<Sounds, Eva> select_audio_definitions(Host& host, const Filter* filter) {
    const bool ozzar = host.ozzar_flag();
    const bool previous = host.set_ozzar_way(ozzar);
    const AudioIniNames names = host.ini_names();
    AudioDefinitions<Sounds, Eva> out;
    auto chosen_sound = host.select_game_ini(names.sound, ozzar);
    if (!chosen_sound) {
        audio_definitions_warning(chosen_sound.error());
        out.sounds = std::make_shared<const Sounds>(host.read_sounds(nullptr, filter));
    } else {
        out.sound_source = chosen_sound->identity;
        out.sounds = std::make_shared<const Sounds>(host.read_sounds(&*chosen_sound, filter));
    }
    auto chosen_eva = host.select_game_ini(names.eva, ozzar);
    if (!chosen_eva) {
        audio_definitions_warning(chosen_eva.error());
        out.eva = std::make_shared<const Eva>(host.read_eva(nullptr));
    } else {
        out.eva_source = chosen_eva->identity;
        out.eva = std::make_shared<const Eva>(host.read_eva(&*chosen_eva));
    }
    host.set_ozzar_way(previous);
    return out;
}
// The music themes in catalogue order and the lower-case names of the theme
// files found in the assets.
struct ThemeCatalog {
    std::vector<ThemeEntry> themes;
    std::shared_ptr<const std::set<std::string, std::less<>>> found_files;

    std::int32_t from_name(std::string_view name) const { return theme_index_by_name(themes, name); }

    // Through the installation `host`: bool ozzar_flag() const; AudioIniNames ini_names() const;
    //   std::optional<std::vector<ThemeEntry>> read_theme_ini(std::string_view name, bool ozzar)
    //     (none when the file cannot be chosen);
    //   void scan_availability(std::vector<ThemeEntry>&, std::set<std::string, std::less<>>& found).
    // The expansion's list keeps its order and gains, at its end, the base
    // "theme.ini" themes that are playable and found and that it lacks.
    template <typename Host>
    static ThemeCatalog select(Host& host) {
        auto found = std::make_shared<std::set<std::string, std::less<>>>();
        ThemeCatalog out;
        out.themes = host.read_theme_ini(host.ini_names().theme, host.ozzar_flag()).value_or(std::vector<ThemeEntry>{});
        host.scan_availability(out.themes, *found);
        if (auto base = host.read_theme_ini("theme.ini", host.ozzar_flag())) {
            host.scan_availability(*base, *found);
            merge_base_themes(out.themes, *base);
        }
        out.found_files = std::move(found);
        return out;
    }
};

struct GlobalSoundReferences {
    std::optional<std::string> gui_build, gui_tab, bomb_ticking, bomb_attach, psychic_reveal, mind_control,
        mind_cleared, mastermind_overload, building_slam, building_drop;
    friend bool operator==(const GlobalSoundReferences&, const GlobalSoundReferences&) = default;
    ZARNIK_SAVED(GlobalSoundReferences, gui_build, gui_tab, bomb_ticking, bomb_attach, psychic_reveal, mind_control,
                 mind_cleared, mastermind_overload, building_slam, building_drop)
};

namespace sound_reference_variant {
struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
    ZARNIK_SAVED_NEWTYPE(Name, text)
};
struct Index {
    std::int32_t value = 0;
    friend bool operator==(const Index&, const Index&) = default;
    ZARNIK_SAVED_NEWTYPE(Index, value)
};
}  // namespace sound_reference_variant

struct SoundReference : std::variant<sound_reference_variant::Name, sound_reference_variant::Index> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(SoundReference)
};

// A rules list of sound names: "<none>" dropped, the others kept in the
// registry's spelling when the registry holds them.
std::vector<std::string> read_rules_sound_list(const std::vector<std::string_view>& names,
                                               const SoundRegistryLookup& registry);
// An EVA extra column: the name cut to 15 characters, trimmed, then to 8 bytes.
std::optional<std::string> eva_extra_column(std::optional<std::string_view> value);

}  // namespace zarnik::rules::model
