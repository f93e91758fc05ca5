#pragma once
// Rule values that name art files: the alpha images every record may carry
// and the extra building palettes. Names from the rules reach the assets only
// through the asset store's lookup, after a check that they name a plain file
// (no folder, drive or parent part, no NUL).

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "assets/formats/palette.h"
#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

// A name that the asset store may look up: not empty, no path separator,
// drive colon or NUL, and not "." or "..".
bool is_plain_asset_name(std::string_view name);

// Adds every non-empty alpha image name of the rule set's records, as written.
void visit_alpha_image_names(const RuleSet& rs, std::set<std::string, std::less<>>& names);

using ExtraPalette = std::pair<std::string, assets::formats::Palette>;

// The palette file "<name><theater suffix>.pal" from the store, parsed; none
// for a refused name, a missing file or a broken one.
template <typename Store>
std::optional<assets::formats::Palette> load_palette_file(const Store& store, std::string_view name,
                                                          std::string_view theater_suffix) {
    std::string file(name);
    file += theater_suffix;
    file += ".pal";
    if (!is_plain_asset_name(file)) return std::nullopt;
    auto bytes = store.get_ref(file);
    if (!bytes) return std::nullopt;
    auto palette = assets::formats::Palette::from_bytes(*bytes);
    if (!palette) return std::nullopt;
    return std::move(*palette);
}

// With the Ozzar rules and a requested name, that palette. Otherwise the
// first object type (in order) whose custom palette loads decides: without a
// request its palette, with one that palette when the names match (ASCII
// case ignored), else none.
template <typename Store>
std::optional<ExtraPalette> load_extra_building_palette(const RuleSet& rs, const Store& store,
                                                        std::string_view theater_suffix,
                                                        std::optional<std::string_view> requested) {
    if (requested && rs.ozzar_rules) {
        auto p = load_palette_file(store, *requested, theater_suffix);
        if (!p) return std::nullopt;
        return ExtraPalette{std::string(*requested), std::move(*p)};
    }
    for (const auto& t : rs.object_types) {
        if (!t.custom_palette) continue;
        auto p = load_palette_file(store, *t.custom_palette, theater_suffix);
        if (!p) continue;
        if (requested && !util::classic::eq_ignore_ascii_case(*t.custom_palette, *requested)) return std::nullopt;
        return ExtraPalette{*t.custom_palette, std::move(*p)};
    }
    return std::nullopt;
}

}  // namespace zarnik::rules::model
