#include "util/platform/config.h"

#include <fmt/format.h>

#include <algorithm>

#include "util/platform/platform_dir.h"

// Where config files and the settings folder are.

namespace zarnik::util::platform::config {

namespace fs = std::filesystem;

namespace {

ContextError missing_settings_folder() { return ContextError(std::string("Cannot locate ZARN's user settings folder")); }

}  // namespace

bool path_starts_with(const fs::path& path, const fs::path& base) {
    auto components = [](const fs::path& p) {
        std::vector<std::string> out;
        for (const auto& c : p) {
            if (!c.empty()) out.push_back(c.native());
        }
        return out;
    };
    auto a = components(path), b = components(base);
    if (b.size() > a.size()) return false;
    return std::equal(b.begin(), b.end(), a.begin());
}

std::expected<fs::path, ContextError> default_settings_dir() {
    auto dir = platform::platform_dir::user_data_dir();
    if (!dir) return std::unexpected(missing_settings_folder());
    return *dir;
}

std::expected<std::vector<fs::path>, ContextError> config_candidates(const fs::path& working_folder,
                                                                      const fs::path& executable) {
    fs::path folder = executable.parent_path();
    if (folder.empty()) {
        return std::unexpected(
            ContextError(fmt::format("Running executable has no containing directory: {}", executable.native())));
    }
    return std::vector<fs::path>{working_folder / "config.toml", folder / "config.toml"};
}

fs::path resolved_directory(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    if (!ec) return canonical;
    fs::path name = path.filename();
    fs::path parent = path.parent_path();
    if (name.empty() || name == "." || name == ".." || parent.empty() || parent == path) return path;
    return resolved_directory(parent) / name;
}

}  // namespace zarnik::util::platform::config
