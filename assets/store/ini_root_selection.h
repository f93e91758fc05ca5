#pragma once
// The selection of the gameplay INI roots (rules, art, AI...) from a
// configuration's profile, checked against the files a store can resolve.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "assets/store/asset_error.h"
#include "util/platform/ini_roots.h"

namespace zarnik::assets::store {

// The debug text of a set of INI roots, as the selection log line prints it.
std::string ini_roots_debug(const util::platform::IniRoots& roots);
// "Auto", "Iv2", "Custom" or "Vk".
std::string_view ini_profile_name(util::platform::IniProfile profile);

namespace detail {
// The INI-root selection of `with_ini_roots` over a resolver of names.
std::expected<util::platform::IniRoots, AssetError> select_ini_roots(
    const util::platform::IniRootConfig& config, const std::function<bool(std::string_view)>& present_and_not_empty);
}  // namespace detail

}  // namespace zarnik::assets::store
