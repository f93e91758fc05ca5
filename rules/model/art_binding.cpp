#include "rules/model/art_binding.h"

#include <algorithm>

#include <fmt/format.h>

#include "rules/model/object_type_queries.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"

namespace zarnik::rules::model {

namespace {

constexpr std::int32_t kMostDocks = 256;

void bind_building_art(ObjectType& t, const RuleSet& rules, const ArtRegistryHost& art,
                       const std::optional<ArtRegistryHost::EntryArt>& entry, ArtInstallCounts& counts) {
    ++counts.buildings_checked;
    t.hidden_occupancy_profile = art.building_hidden_occupancy_profile(t.id, t.image);
    if (entry && entry->queueing_cell != std::pair<std::int32_t, std::int32_t>{0, 0}) {
        t.queueing_cell = entry->queueing_cell;
        ++counts.dock_cells;
    }
    if (entry && !entry->docking_offsets.empty()) {
        const auto n = static_cast<std::size_t>(std::clamp(t.number_of_docks, 0, kMostDocks));
        const std::size_t kept = std::min(n, entry->docking_offsets.size());
        t.dock_pads.assign(entry->docking_offsets.begin(),
                           entry->docking_offsets.begin() + static_cast<std::ptrdiff_t>(kept));
        t.dock_pads.resize(n, DockPad{});
    }
    t.base_reservation_spacing =
        base_reservation_writer_eligible(t) ? std::optional<std::int32_t>(rules.ai_base_spacing) : std::nullopt;
}

}  // namespace

ArtInstallCounts install_art_data(RuleSet& rules, ArtRegistryHost& art) {
    art.apply_anim_type_read_states(rules.anim_type_read_states);
    ArtInstallCounts counts;
    for (ObjectType& t : rules.object_types) {
        t.art_metadata_flag = art.metadata_entry_flag(t.id, t.image).value_or(0);
        std::optional<ArtRegistryHost::EntryArt> entry = art.get(t.image);
        if (!entry) entry = art.get(t.id);
        t.art_can_be_hidden = art.can_be_hidden(t.id);
        if (t.category == ObjectCategory::Building) bind_building_art(t, rules, art, entry, counts);
    }
    rules_log::info(kRuleSetAssetsTarget, fmt::format("Merged art.ini \u2192 RuleSet: {} dock cells ({} buildings checked)",
                                                      counts.dock_cells, counts.buildings_checked));
    rules.rebuild_sound_names();
    return counts;
}

std::uint32_t bind_authored_load_anim(ArtRegistryHost& art, std::string_view name) {
    std::vector<std::string> names = art.scheduled_anim_names();
    names.push_back(util::text::ascii::upper(name));
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return art.bind_scheduler_anim_assets(names);
}

bool has_anim_type(const RuleSet& rules, std::string_view name) {
    return std::ranges::any_of(rules.animation_type_names,
                               [&](const std::string& n) { return util::text::ascii::iequals(n, name); });
}

std::optional<std::string> anim_type_runtime_key_by_index(std::span<const AnimTypeReadState> types,
                                                          std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= types.size()) return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    const std::string& name = types[at].name;
    const bool repeat = std::any_of(types.begin(), types.begin() + static_cast<std::ptrdiff_t>(at),
                                    [&](const AnimTypeReadState& t) { return util::text::ascii::iequals(t.name, name); });
    if (!repeat) return name;
    std::string key(1, '\0');
    key += fmt::format("ANIM:{}:", index);
    key += name;
    return key;
}

}  // namespace zarnik::rules::model
