#pragma once
// Files named by relative path below a store's mod folder or install root
// (mod folder first). Paths that climb out ("..", absolute, root) are refused,
// and a path whose links lead outside its folder is not followed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::assets::store {

class AssetStoreBase;

// The file or folder at the relative path below `folder`, each component
// matched ignoring letter case, kept inside `folder`.
std::optional<std::filesystem::path> resolve_any_case(const std::filesystem::path& folder,
                                                      std::span<const std::string> components);
// Whether a regular file lies at the relative path, spelled exactly.
bool raw_relative_file_available(const AssetStoreBase& store, std::string_view relative);
// Whether a regular file lies at the relative path, each component matched
// ignoring letter case (the media probes: names on disc are in any case).
bool relative_file_available_any_case(const AssetStoreBase& store, std::string_view relative);
// The bytes of the file at the relative path, each component matched ignoring
// letter case; never outside those folders.
std::optional<std::vector<std::uint8_t>> read_install_file(const AssetStoreBase& store, std::string_view relative);

}  // namespace zarnik::assets::store
