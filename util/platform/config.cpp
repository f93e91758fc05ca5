#include "util/platform/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <set>
#include <utility>

#include "util/platform/io_error.h"
#include "util/platform/iv2_launch.h"
#include "util/platform/logging.h"
#include "util/platform/platform_dir.h"
#include "util/text/utf8.h"
#include "util/error.h"

namespace zarnik::util::platform {

namespace fs = std::filesystem;

std::string ConfigFileError::display() const {
    return fmt::format("Failed to {} config file: {}", action == Action::Read ? "read" : "parse", path.native());
}

// --- GameConfig -----------------------------------------------------------

namespace {

enum class ReadOutcome { Text, Missing, Failed };

// Reads a whole file; NotFound is reported apart from other failures.
std::expected<std::string, IoError> read_whole(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::last_os_error());
    std::string out;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            IoError e = IoError::last_os_error();
            ::close(fd);
            return std::unexpected(e);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

void apply_iv2_launch(GameConfig& config) {
    if (!platform::iv2_launch::enabled()) return;
    ZARNIK_LOG_INFO(config::kTarget, "-iv2 launch: selecting original IV2 non-md INI roots");
    config.ini = IniRootConfig{};
    config.ini.profile = IniProfile::Iv2;
}

}  // namespace

std::expected<void, ContextError> PathsConfig::separate_settings_from_assets() {
    if (config::path_starts_with(config::resolved_directory(settings_dir), config::resolved_directory(iv2_dir))) {
        ZARNIK_TRY_ASSIGN(auto dir, config::default_settings_dir());
        settings_dir = dir;
    }
    if (config::path_starts_with(config::resolved_directory(settings_dir), config::resolved_directory(iv2_dir))) {
        return std::unexpected(ContextError(std::string("ZARN settings must be outside the game folder; set [paths] settings_dir")));
    }
    return {};
}

std::optional<std::string> PathsConfig::mod_name() const {
    if (mod) {
        if (mod->empty()) return std::nullopt;
        return *mod;
    }
    std::error_code ec;
    if (fs::is_directory(mods_dir() / "ZARN HD", ec)) return std::string("ZARN HD");
    return std::nullopt;
}

std::optional<std::string> ProfileConfig::player_name() const {
    if (!name) return std::nullopt;
    std::string_view t = text::utf8::trim(*name);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::expected<GameConfig, ContextError> GameConfig::load_from(const fs::path& working_folder,
                                                              const fs::path& executable) {
    ZARNIK_TRY_ASSIGN(auto candidates, config::config_candidates(working_folder, executable));
    for (const fs::path& file : candidates) {
        auto bytes = read_whole(file);
        if (!bytes) {
            if (bytes.error().is(IoErrorKind::NotFound)) continue;
            return std::unexpected(ContextError(bytes.error()).context(ConfigFileError{file, ConfigFileError::Action::Read}.display()));
        }
        if (auto bad = text::utf8::first_invalid(*bytes)) {
            return std::unexpected(
                ContextError(fmt::format("the file is not UTF-8 text (invalid byte at offset {}); save it as UTF-8", *bad))
                    .context(ConfigFileError{file, ConfigFileError::Action::Read}.display()));
        }
        auto parsed = config::parse_text(*bytes);
        if (!parsed) {
            return std::unexpected(
                std::move(parsed.error()).context(ConfigFileError{file, ConfigFileError::Action::Parse}.display()));
        }
        GameConfig config;
        config.paths.iv2_dir = parsed->iv2_dir;
        if (parsed->settings_dir) {
            config.paths.settings_dir = *parsed->settings_dir;
            config.paths.legacy_settings_dir = *parsed->settings_dir;
        } else {
            config.paths.settings_dir = parsed->default_settings_dir;
            config.paths.legacy_settings_dir = parsed->iv2_dir;
        }
        config.paths.mod = parsed->mod;
        config.ini = parsed->ini;
        config.profile = parsed->profile;
        config.graphics = parsed->graphics;
        config.gameplay = parsed->gameplay;
        fs::path base = file.parent_path();
        if (base.empty()) base = ".";
        for (fs::path* p : {&config.paths.iv2_dir, &config.paths.settings_dir, &config.paths.legacy_settings_dir}) {
            if (!p->is_absolute()) *p = base / *p;
        }
        ZARNIK_TRY(config.paths.separate_settings_from_assets());
        ZARNIK_LOG_INFO(config::kTarget, "Loaded config from {}", file.native());
        ZARNIK_LOG_INFO(config::kTarget, "IV2 directory: {}", config.paths.iv2_dir.native());
        apply_iv2_launch(config);
        return config;
    }

    fs::path folder = executable.parent_path();
    if (folder.empty()) {
        return std::unexpected(
            ContextError(fmt::format("Running executable has no containing directory: {}", executable.native())));
    }
    ZARNIK_LOG_INFO(config::kTarget, "No config.toml; using retail executable directory: {}", folder.native());
    GameConfig config;
    config.paths.iv2_dir = folder;
    config.paths.legacy_settings_dir = folder;
    ZARNIK_TRY_ASSIGN(auto settings, config::default_settings_dir());
    config.paths.settings_dir = settings;
    ZARNIK_TRY(config.paths.separate_settings_from_assets());
    apply_iv2_launch(config);
    return config;
}

std::expected<GameConfig, ContextError> GameConfig::load() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return std::unexpected(ContextError(ec.message()).context("Failed to locate the working directory"));
    auto exe = platform::platform_dir::current_executable();
    if (!exe) {
        return std::unexpected(
            ContextError(exe.error()).context("Failed to locate the running executable for retail asset discovery"));
    }
    return load_from(cwd, *exe);
}

std::expected<fs::path, ContextError> GameConfig::path_for(const fs::path& working_folder, const fs::path& executable) {
    ZARNIK_TRY_ASSIGN(auto candidates, config::config_candidates(working_folder, executable));
    for (const fs::path& file : candidates) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 || errno != ENOENT) return file;
    }
    return candidates.front();
}

std::optional<fs::path> GameConfig::path() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return std::nullopt;
    auto exe = platform::platform_dir::current_executable();
    if (!exe) return std::nullopt;
    auto p = path_for(cwd, *exe);
    if (!p) return std::nullopt;
    return *p;
}

std::expected<GameConfig, ContextError> GameConfig::with_retail_directory(GameConfig config, const fs::path& folder) {
    config.paths.iv2_dir = folder;
    ZARNIK_TRY(config.paths.separate_settings_from_assets());
    return config;
}

void GameConfig::use_iv2_mode(bool flag) {
    if (flag) platform::iv2_launch::request();
    apply_iv2_launch(*this);
}

}  // namespace zarnik::util::platform
