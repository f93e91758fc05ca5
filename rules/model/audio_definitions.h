#pragma once
// Pieces of the audio definitions that the rules own: the theme catalogue's
// lookup and its merge with the base game's list, the saved forms of sound
// references, and the sound-list and EVA-column collectors.

#include <cstdint>
#include <optional>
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
