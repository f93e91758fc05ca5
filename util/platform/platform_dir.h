#pragma once
// Folders the platform decides: the per-user data folder and packaged
// resource folders beside the executable.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/platform/io_error.h"

namespace zarnik::util::platform::platform_dir {

// The per-user data folder: "$XDG_DATA_HOME/ZARNik" when that variable holds
// an absolute path, else "$HOME/.local/share/ZARNik". None without HOME.
std::optional<std::filesystem::path> user_data_dir();

// The first existing folder among <exe>/<name>, <exe>/../Resources/<name>,
// <exe>/../share/zarnik/<name> and <exe>/../lib/ZARNIK/<name>.
std::optional<std::filesystem::path> packaged_resource_dir(const std::filesystem::path& executable_folder,
                                                           std::string_view name);

// The running executable's path.
std::expected<std::filesystem::path, IoError> current_executable();

}  // namespace zarnik::util::platform::platform_dir
