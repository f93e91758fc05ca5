#pragma once
// config.toml: the machine's configuration (the classic game's folder, the
// per-user settings folder, the mod, INI root overrides, a player name and a
// few graphics and gameplay switches), its small TOML subset and parser, the
// in-place rewrite of one [paths] key, and the first-launch template.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/platform/ini_roots.h"

namespace zarnik::util::platform {

// The context of every failure concerning one config file.
struct ConfigFileError {
    enum class Action { Read, Parse };
    std::filesystem::path path;
    Action action;
    std::string display() const;  // "Failed to {read|parse} config file: {path}"
};

struct PathsConfig {
    std::filesystem::path iv2_dir;
    std::filesystem::path settings_dir;
    std::filesystem::path legacy_settings_dir;
    std::optional<std::string> mod;

    std::filesystem::path musics_dir() const { return settings_dir / "musics"; }
    std::filesystem::path map_pictures_dir() const { return settings_dir / "MapPreviews"; }
    std::filesystem::path wasm_storage_dir() const { return settings_dir / "wasm-storage"; }
    std::filesystem::path downloaded_maps_dir() const { return settings_dir / "Maps"; }
    std::filesystem::path mods_dir() const { return settings_dir / "Mods"; }

    // Moves the settings folder out of the game folder (to the default one).
    std::expected<void, ContextError> separate_settings_from_assets();
    // The configured mod; "ZARN HD" when the key is absent and that mod is installed.
    std::optional<std::string> mod_name() const;
};

struct ProfileConfig {
    std::optional<std::string> name;
    // The name trimmed, or none when absent or blank.
    std::optional<std::string> player_name() const;
};

struct GraphicsConfig {
    bool extra_animations = true;
    bool translucent_fog = false;
    bool high_terrain_building_lift = false;
};

struct GameplayConfig {
    std::uint32_t input_delay_ticks = 15;
    bool pause_on_focus_loss = false;
};

struct GameConfig {
    PathsConfig paths;
    IniRootConfig ini;
    ProfileConfig profile;
    GraphicsConfig graphics;
    GameplayConfig gameplay;

    // Reads the config of this process (working folder, then beside the executable).
    static std::expected<GameConfig, ContextError> load();
    static std::expected<GameConfig, ContextError> load_from(const std::filesystem::path& working_folder,
                                                             const std::filesystem::path& executable);
    // The file that is or would be used; none when it cannot be told.
    static std::optional<std::filesystem::path> path();
    static std::expected<std::filesystem::path, ContextError> path_for(const std::filesystem::path& working_folder,
                                                                       const std::filesystem::path& executable);
    static std::expected<GameConfig, ContextError> with_retail_directory(GameConfig config,
                                                                         const std::filesystem::path& folder);

    // Selects the classic INI roots when the flag (or the process's -iv2 flag) is set.
    void use_iv2_mode(bool flag);
};

namespace config {

inline constexpr const char* kTarget = "zarnik_util::util::config";

// The values a config file names, before paths are resolved.
struct ParsedConfig {
    std::string iv2_dir;
    std::optional<std::string> settings_dir;
    std::filesystem::path default_settings_dir;  // set when settings_dir is absent
    std::optional<std::string> mod;
    IniRootConfig ini;
    ProfileConfig profile;
    GraphicsConfig graphics;
    GameplayConfig gameplay;
};

// Parses config text (already known to be UTF-8); errors carry the line context.
std::expected<ParsedConfig, ContextError> parse_text(std::string_view text);

std::expected<std::vector<std::filesystem::path>, ContextError> config_candidates(
    const std::filesystem::path& working_folder, const std::filesystem::path& executable);
std::expected<std::filesystem::path, ContextError> default_settings_dir();
std::filesystem::path resolved_directory(const std::filesystem::path& path);
// Whether `base`'s components begin `path`'s (empty components ignored).
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& base);

std::expected<std::string, ContextError> parse_string(std::string_view value_text);
std::expected<bool, ContextError> parse_bool(std::string_view value_text);
std::expected<std::uint32_t, ContextError> parse_u32(std::string_view value_text);
// The name of a "[section]" line, or none when unterminated.
std::optional<std::string> section_name(std::string_view header_line);

// New text in which [paths] holds `key = "value"`; never fails.
std::string set_paths_key(std::string_view text, std::string_view key, std::string_view value);

// The text a first launch starts from.
extern const std::string_view kFirstLaunchTemplate;

}  // namespace config

}  // namespace zarnik::util::platform
