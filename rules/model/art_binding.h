#pragma once
// The rule-set side of binding the art data: what installing a freshly parsed
// art registry writes into every object type, the scheduled animation that a
// map's authored overlays add at load, and the run-time keys of animation
// types. The art registry itself lives with the art data; the rules reach it
// only through the narrow host below.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/object_type.h"
#include "rules/model/rule_set.h"

namespace zarnik::rules::model {

inline constexpr std::string_view kRuleSetAssetsTarget = "zarnik_rules::rules::ruleset::assets";

// What the rules ask of the art registry.
class ArtRegistryHost {
public:
    // The building keys of an art entry.
    struct EntryArt {
        std::pair<std::int32_t, std::int32_t> queueing_cell{0, 0};  // "QueueingCell", (0, 0) when unset
        std::vector<DockPad> docking_offsets;                       // "DockingOffset"
    };

    virtual ~ArtRegistryHost() = default;
    // Records the projected animation types in the registry.
    virtual void apply_anim_type_read_states(std::span<const AnimTypeReadState> states) = 0;
    // The flag byte of the entry that supplies a type's image metadata, if any resolves.
    virtual std::optional<std::uint8_t> metadata_entry_flag(std::string_view type, std::string_view image) const = 0;
    // The art entry stored under an image name.
    virtual std::optional<EntryArt> get(std::string_view name) const = 0;
    virtual bool can_be_hidden(std::string_view type) const = 0;
    // Always a profile; the default one for a building without art.
    virtual BuildingHiddenOccupancyProfile building_hidden_occupancy_profile(std::string_view type,
                                                                             std::string_view image) const = 0;
    // The names of the scheduled animations bound so far.
    virtual std::vector<std::string> scheduled_anim_names() const = 0;
    // Binds the scheduled animations (the whole list) with the host's store and theater.
    virtual std::uint32_t bind_scheduler_anim_assets(std::span<const std::string> names) = 0;
};

struct ArtInstallCounts {
    std::uint32_t buildings_checked = 0;
    std::uint32_t dock_cells = 0;
    friend bool operator==(const ArtInstallCounts&, const ArtInstallCounts&) = default;
};

// Applies the projected animation types to the freshly installed registry and
// writes each object type's art-derived fields; logs the counts at info level.
// The sound-name table is rebuilt afterwards (it reads the registry's
// animation sounds).
ArtInstallCounts install_art_data(RuleSet& rules, ArtRegistryHost& art);

// Binds one more scheduled animation that a map's authored overlay or terrain
// spawns at load: the current names plus the upper-cased one, sorted by
// bytes, without repeats.
std::uint32_t bind_authored_load_anim(ArtRegistryHost& art, std::string_view name);

// Whether the rules' Animations list names it, ASCII case ignored.
bool has_anim_type(const RuleSet& rules, std::string_view name);

// The run-time key of animation type `index`: none out of range; the type's own
// name for the first type of a name; for a later repeat of a name (ASCII case
// ignored) a NUL character, "ANIM:", the index, ":" and the name, which no INI
// name can equal. Keys are byte strings: never hand them to C-string APIs.
std::optional<std::string> anim_type_runtime_key_by_index(std::span<const AnimTypeReadState> types,
                                                          std::int32_t index);

}  // namespace zarnik::rules::model
