#pragma once
// Map names: the logical names that travel over the network and into saved
// games, the map file extensions, the process-wide map folders and the search
// of a name across the mod, game and downloaded-maps folders.

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::map::files {

inline constexpr std::size_t kMaxLogicalNameBytes = 1024;
// Search order of the extension variants.
inline constexpr std::array<std::string_view, 5> kMapExtensions = {"mmx", "vko", "map", "mpr", "vkm"};

bool is_logical_name(std::string_view name);
// Fails with "invalid logical multiplayer map name" unless the name is logical.
std::expected<void, std::string> validate_network_map_name(std::string_view name);
bool is_loose_map_name(const std::filesystem::path& path);
bool is_custom_map_name(const std::filesystem::path& path);
// The last component of an absolute path; other texts unchanged.
std::string portable_map_name(std::string_view name);
// A random-map seed selection: a name ending in ".sed" in any case.
bool is_seed_selection(std::string_view name);

void set_mod_dir(std::optional<std::filesystem::path> folder);
// The folder stays valid for the life of the process.
const std::filesystem::path* mod_dir();
void set_downloaded_maps_dir(std::filesystem::path folder);
const std::filesystem::path* downloaded_maps_dir();
std::filesystem::path random_map_dir(const std::filesystem::path& fallback);
std::vector<std::filesystem::path> game_folders(const std::filesystem::path& game_folder);

std::optional<std::filesystem::path> existing_map_file(std::filesystem::path path);
std::expected<std::filesystem::path, std::string> local_map_path_in(const std::filesystem::path* mod_folder,
                                                                    const std::filesystem::path& game_folder,
                                                                    const std::filesystem::path* downloaded,
                                                                    std::string_view name);
std::expected<std::filesystem::path, std::string> local_map_path(const std::filesystem::path& game_folder,
                                                                 std::string_view name);
std::filesystem::path game_folder_file_in(const std::filesystem::path& game_folder,
                                          const std::filesystem::path* mod_folder, std::string_view name);
std::vector<std::string> asset_map_candidates(std::string_view name);

}  // namespace zarnik::map::files
