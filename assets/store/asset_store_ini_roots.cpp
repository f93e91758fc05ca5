// The selection of the gameplay INI roots.
#include "assets/store/asset_store.h"
#include "assets/store/ini_root_selection.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "assets/store/asset_log.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

// ---- INI roots ------------------------------------------------------------------------------

std::string_view ini_profile_name(util::platform::IniProfile profile) {
    switch (profile) {
        case util::platform::IniProfile::Vk: return "Vk";
        case util::platform::IniProfile::Auto: return "Auto";
        case util::platform::IniProfile::Iv2: return "Iv2";
        case util::platform::IniProfile::Custom: return "Custom";
    }
    return "?";
}

std::string ini_roots_debug(const util::platform::IniRoots& r) {
    return fmt::format(
        "IniRoots {{ profile: {}, rules: {:?}, art: {:?}, ai: {:?}, sound: {:?}, eva: {:?}, theater_suffix: {:?}, "
        "theme: {:?}, battle: {:?}, mission: {:?}, mapsel: {:?}, modes: {:?}, map_catalog: {:?} }}",
        ini_profile_name(r.profile), r.rules, r.art, r.ai, r.sound, r.eva, r.theater_suffix, r.theme, r.battle,
        r.mission, r.mapsel, r.modes, r.map_catalog);
}

namespace detail {

std::expected<util::platform::IniRoots, AssetError> select_ini_roots(
    const util::platform::IniRootConfig& config, const std::function<bool(std::string_view)>& present_and_not_empty) {
    constexpr const char* kFormat = "INI root selection";
    if (auto valid = config.validate(); !valid) {
        return std::unexpected(AssetError::parse_error(kFormat, valid.error().display()));
    }
    util::platform::IniRoots roots = config.profile == util::platform::IniProfile::Iv2 ? util::platform::IniRoots::iv2() : util::platform::IniRoots::defaults();
    if (config.profile == util::platform::IniProfile::Custom) {
        roots.profile = util::platform::IniProfile::Custom;
        if (config.rules) roots.rules = *config.rules;
        if (config.art) roots.art = *config.art;
        if (config.ai) roots.ai = *config.ai;
    }
    if (config.profile != util::platform::IniProfile::Vk) {
        std::vector<std::string> missing;
        for (const std::string* name : {&roots.rules, &roots.art, &roots.ai})
            if (!present_and_not_empty(*name)) missing.push_back(*name);
        if (!missing.empty()) {
            return std::unexpected(AssetError::parse_error(
                kFormat, fmt::format("selected {} INI profile has missing, unreadable or empty roots: {}; use custom "
                                     "with a complete triplet for other file names; no files were mixed",
                                     ini_profile_name(config.profile), fmt::join(missing, ", "))));
        }
    }
    config.apply_optional_roots(roots);
    store::log::record(store::log::Level::Info, kAssetManagerTarget, "Selected INI roots: {}", ini_roots_debug(roots));
    return roots;
}

}  // namespace detail

}  // namespace zarnik::assets::store
