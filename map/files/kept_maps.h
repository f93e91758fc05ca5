#pragma once
// Keeping a map received over the network among the loose maps: a safe file
// name, a scan of the map folders for taken names and copies already kept,
// and a write that never replaces an existing file. Also the one-time install
// of the desktop map into the downloaded-maps folder.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/platform/io_error.h"

namespace zarnik::map::files {

std::expected<std::string, std::string> kept_map_file_name(std::string_view logical_name);
std::pair<std::string, std::string> kept_map_names(std::string_view file_name, std::string_view digest);

class KeptMapFiles {
public:
    struct MapCopy {
        std::filesystem::path path;
        mutable std::optional<std::optional<std::string>> digest;  // computed on first need
    };
    static KeptMapFiles scan(std::span<const std::filesystem::path> folders);
    bool contains_name(std::string_view name) const;
    std::optional<std::pair<std::filesystem::path, std::string>> existing(std::uint64_t length,
                                                                          std::string_view digest) const;

    std::set<std::string> names;
    std::map<std::uint64_t, std::vector<MapCopy>> copies;
};

// True when written, false when a file of that name already existed.
std::expected<bool, util::platform::IoError> write_kept_map(const std::filesystem::path& folder,
                                                            std::string_view file_name,
                                                            std::span<const std::uint8_t> bytes);

namespace installed {
inline constexpr std::string_view kDesktopMarker = ".Arctic_Circle_16_Ice_Passages.installed";
std::expected<void, util::platform::IoError> write_if_absent(const std::filesystem::path& path,
                                                             std::span<const std::uint8_t> bytes);
// Installs the desktop map from `source_folder` (the packaged "Maps" folder) once.
std::expected<void, util::platform::IoError> install_desktop_map_from(const std::filesystem::path& source_folder,
                                                                      const std::filesystem::path& downloaded_maps);
std::expected<void, util::platform::IoError> install_desktop_map(const std::filesystem::path& downloaded_maps);
}  // namespace installed

}  // namespace zarnik::map::files
