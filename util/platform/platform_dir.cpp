#include "util/platform/platform_dir.h"

#include <cstdlib>
#include <system_error>

namespace zarnik::util::platform::platform_dir {

namespace fs = std::filesystem;

std::optional<fs::path> user_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "ZARNik";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    return fs::path(home) / ".local/share/ZARNik";
}

std::optional<fs::path> packaged_resource_dir(const fs::path& executable_folder, std::string_view name) {
    const fs::path candidates[] = {
        executable_folder / name,
        executable_folder / "../Resources" / name,
        executable_folder / "../share/zarnik" / name,
        executable_folder / "../lib/ZARNIK" / name,
    };
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return c;
    }
    return std::nullopt;
}

std::expected<fs::path, IoError> current_executable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    return exe;
}

}  // namespace zarnik::util::platform::platform_dir
