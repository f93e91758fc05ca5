#pragma once
// Turning the file names written in the community client's catalogs (Windows
// style, either separator, any letter case) into files inside the game folder.
// No name can leave that folder: parent steps, absolute paths, drive names and
// links that lead outside are refused.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "assets/install/install_error.h"

namespace zarnik::assets::install::client_install {

inline constexpr std::size_t max_client_path_bytes = 4096;

// The parts of a relative client path split at '/' and '\'; every part must be
// non-empty, not "." or "..", without ':' and without control characters.
std::expected<std::vector<std::string>, InstallError> path_parts(std::string_view text);

// The operating system's canonical form of a path (absolute, links resolved).
std::expected<std::filesystem::path, InstallError> canonical(const std::filesystem::path& path);

// The existing regular file named by `text` inside the canonical `root`, each
// part matched ignoring ASCII case and checked to stay inside the root after
// links are resolved. None when a part is missing or the result is no file.
std::expected<std::optional<std::filesystem::path>, InstallError> resolve_file(const std::filesystem::path& root,
                                                                              std::string_view text);

// The '/'-separated name of `path` relative to the canonical `root`.
std::expected<std::string, InstallError> relative_file_name(const std::filesystem::path& root,
                                                           const std::filesystem::path& path);

// Resolves `text` inside `folder` and returns the folder as written joined with
// the file's name as it is on disk.
std::expected<std::optional<std::filesystem::path>, InstallError> resolve_client_file(
    const std::filesystem::path& folder, std::string_view text);

// `file_name` from "Resources/<theme>/" when a theme folder is given and holds
// it, else from "Resources/".
std::expected<std::optional<std::filesystem::path>, InstallError> theme_file(
    const std::filesystem::path& root, const std::optional<std::string>& theme_folder, std::string_view file_name);

// True when `path` equals `root` or lies below it, compared by whole components.
bool starts_with_components(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace zarnik::assets::install::client_install
