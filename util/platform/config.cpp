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

namespace config {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lines split at line feeds, a carriage return before a line feed dropped; a
// trailing line feed does not start another line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string_view cut_comment(std::string_view text) {
    if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    return text::utf8::trim_end(text);
}

// Reads `count` characters after a \u or \U escape as a Unicode scalar value.
std::expected<char32_t, ContextError> unicode_escape(char letter, std::string_view value, std::size_t& pos,
                                                    std::size_t count) {
    std::size_t start = pos;
    std::size_t taken = 0;
    while (taken < count && pos < value.size()) {
        (void)text::utf8::decode_at(value, pos);
        ++taken;
    }
    std::string_view digits = value.substr(start, pos - start);
    auto bad = [&] { return std::unexpected(ContextError(fmt::format("invalid escape `\\{}{}`", letter, digits))); };
    if (taken < count) return bad();
    std::string_view hex = digits;
    if (hex.starts_with('+')) hex.remove_prefix(1);
    if (hex.empty()) return bad();
    std::uint64_t code = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return bad();
        code = code * 16 + static_cast<std::uint64_t>(d);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad();
    return static_cast<char32_t>(code);
}

template <typename T>
ContextError at_line(std::size_t line, std::string_view section, std::string_view key, T&& cause) {
    ContextError e = [&] {
        if constexpr (std::is_same_v<std::decay_t<T>, ContextError>) return std::forward<T>(cause);
        else if constexpr (DisplayableError<std::decay_t<T>>) return ContextError(cause);
        else return ContextError(std::string(std::forward<T>(cause)));
    }();
    return std::move(e).context(fmt::format("line {}: [{}] {}", line, section, key));
}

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

ContextError missing_settings_folder() { return ContextError(std::string("Cannot locate ZARN's user settings folder")); }

}  // namespace

std::expected<std::string, ContextError> parse_string(std::string_view value) {
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) {
        return std::unexpected(ContextError(std::string("expected a quoted string")));
    }
    std::string out;
    std::size_t pos = 1;
    if (value.front() == '\'') {
        std::size_t close = value.find('\'', 1);
        if (close == std::string_view::npos) return std::unexpected(ContextError(std::string("unterminated string")));
        out = std::string(value.substr(1, close - 1));
        pos = close + 1;
    } else {
        bool closed = false;
        while (pos < value.size()) {
            char c = value[pos];
            if (c == '"') {
                ++pos;
                closed = true;
                break;
            }
            if (c != '\\') {
                std::size_t start = pos;
                (void)text::utf8::decode_at(value, pos);
                out.append(value.substr(start, pos - start));
                continue;
            }
            ++pos;
            if (pos >= value.size()) return std::unexpected(ContextError(std::string("unterminated string")));
            std::size_t esc_start = pos;
            (void)text::utf8::decode_at(value, pos);
            std::string_view esc = value.substr(esc_start, pos - esc_start);
            if (esc.size() != 1) return std::unexpected(ContextError(fmt::format("invalid escape `\\{}`", esc)));
            switch (esc[0]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                case 'U': {
                    ZARNIK_TRY_ASSIGN(auto code, unicode_escape(esc[0], value, pos, esc[0] == 'u' ? 4 : 8));
                    text::utf8::append(out, code);
                    break;
                }
                default: return std::unexpected(ContextError(fmt::format("invalid escape `\\{}`", esc)));
            }
        }
        if (!closed) return std::unexpected(ContextError(std::string("unterminated string")));
    }
    std::string_view rest = text::utf8::trim_start(value.substr(pos));
    if (!rest.empty() && rest.front() != '#') return std::unexpected(ContextError(fmt::format("unexpected `{}` after the value", rest)));
    return out;
}

std::expected<bool, ContextError> parse_bool(std::string_view value) {
    std::string_view t = cut_comment(value);
    if (t == "true") return true;
    if (t == "false") return false;
    return std::unexpected(ContextError(fmt::format("expected true or false, found `{}`", t)));
}

std::expected<std::uint32_t, ContextError> parse_u32(std::string_view value) {
    std::string_view t = cut_comment(value);
    std::string digits;
    for (char c : t) {
        if (c != '_') digits += c;
    }
    // The standard unsigned parse: an optional "+", then decimal digits; the
    // first problem met decides the cause.
    auto fail = [&](const char* cause) {
        return std::unexpected(ContextError(std::string(cause)).context(
            fmt::format("expected a whole number from 0 to 4294967295, found `{}`", t)));
    };
    if (digits.empty()) return fail("cannot parse integer from empty string");
    std::string_view d = digits;
    if (d.starts_with('+')) d.remove_prefix(1);
    if (d.empty()) return fail("invalid digit found in string");
    std::uint64_t n = 0;
    for (char c : d) {
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > 0xFFFFFFFFull) return fail("number too large to fit in target type");
    }
    return static_cast<std::uint32_t>(n);
}

std::optional<std::string> section_name(std::string_view header) {
    std::string_view t = cut_comment(header);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return std::string(text::utf8::trim(t.substr(1, t.size() - 2)));
}

std::expected<fs::path, ContextError> default_settings_dir() {
    auto dir = platform::platform_dir::user_data_dir();
    if (!dir) return std::unexpected(missing_settings_folder());
    return *dir;
}

std::expected<ParsedConfig, ContextError> parse_text(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    ParsedConfig parsed;
    std::optional<std::string> iv2_dir;
    std::set<std::pair<std::string, std::string>> seen;
    std::string section;
    std::size_t number = 0;
    for (std::string_view raw : split_lines(text)) {
        ++number;
        std::string_view line = text::utf8::trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            auto name = section_name(line);
            if (!name) return std::unexpected(ContextError(fmt::format("line {}: unterminated `[section]`", number)));
            section = *name;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return std::unexpected(ContextError(fmt::format("line {}: expected `key = value`", number)));
        }
        std::string key(text::utf8::trim(line.substr(0, eq)));
        std::string_view value = text::utf8::trim(line.substr(eq + 1));
        if (!seen.emplace(section, key).second) {
            return std::unexpected(
                ContextError(fmt::format("line {}: duplicate key `{}` in [{}]", number, key, section)));
        }

        auto string_into = [&](std::optional<std::string>& slot) -> std::expected<void, ContextError> {
            auto v = parse_string(value);
            if (!v) return std::unexpected(at_line(number, section, key, v.error()));
            slot = std::move(*v);
            return {};
        };
        auto bool_into = [&](bool& slot) -> std::expected<void, ContextError> {
            auto v = parse_bool(value);
            if (!v) return std::unexpected(at_line(number, section, key, v.error()));
            slot = *v;
            return {};
        };

        std::expected<void, ContextError> done;
        if (section == "paths") {
            if (key == "iv2_dir") done = string_into(iv2_dir);
            else if (key == "settings_dir") done = string_into(parsed.settings_dir);
            else if (key == "mod") done = string_into(parsed.mod);
        } else if (section == "ini") {
            IniRootConfig& ini = parsed.ini;
            std::pair<const char*, std::optional<std::string>*> names[] = {
                {"rules", &ini.rules},   {"art", &ini.art},         {"ai", &ini.ai},
                {"sound", &ini.sound},   {"eva", &ini.eva},         {"theater_suffix", &ini.theater_suffix},
                {"theme", &ini.theme},   {"battle", &ini.battle},   {"mission", &ini.mission},
                {"mapsel", &ini.mapsel}, {"modes", &ini.modes},     {"map_catalog", &ini.map_catalog}};
            if (key == "profile") {
                auto v = parse_string(value);
                if (!v) return std::unexpected(at_line(number, section, key, v.error()));
                auto profile = ini_profile::from_str(*v);
                if (!profile) return std::unexpected(at_line(number, section, key, profile.error()));
                ini.profile = *profile;
            } else {
                for (auto& [name, slot] : names) {
                    if (key == name) done = string_into(*slot);
                }
            }
        } else if (section == "profile") {
            if (key == "name") done = string_into(parsed.profile.name);
        } else if (section == "graphics") {
            if (key == "extra_animations") done = bool_into(parsed.graphics.extra_animations);
            else if (key == "translucent_fog") done = bool_into(parsed.graphics.translucent_fog);
            else if (key == "high_terrain_building_lift") done = bool_into(parsed.graphics.high_terrain_building_lift);
        } else if (section == "gameplay") {
            if (key == "input_delay_ticks") {
                auto v = parse_u32(value);
                if (!v) return std::unexpected(at_line(number, section, key, std::move(v.error())));
                parsed.gameplay.input_delay_ticks = *v;
            } else if (key == "pause_on_focus_loss") {
                done = bool_into(parsed.gameplay.pause_on_focus_loss);
            }
        }
        if (!done) return std::unexpected(std::move(done.error()));
    }
    if (!iv2_dir) return std::unexpected(ContextError(std::string("missing `iv2_dir` in [paths]")));
    parsed.iv2_dir = std::move(*iv2_dir);
    if (auto valid = parsed.ini.validate(); !valid) return std::unexpected(ContextError(valid.error()));
    if (!parsed.settings_dir) {
        ZARNIK_TRY_ASSIGN(auto dir, default_settings_dir());
        parsed.default_settings_dir = dir;
    }
    return parsed;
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

std::string set_paths_key(std::string_view text, std::string_view key, std::string_view value) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    std::string_view ending = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::string_view l : split_lines(text)) lines.emplace_back(l);

    std::string section;
    std::optional<std::size_t> first_paths, commented, active;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view t = text::utf8::trim(lines[i]);
        if (t.starts_with('[')) {
            section = section_name(t).value_or("");
            if (section == "paths" && !first_paths) first_paths = i;
            continue;
        }
        if (section != "paths") continue;
        if (t.starts_with('#')) {
            std::string_view after = t.substr(1);
            std::size_t eq = after.find('=');
            if (eq != std::string_view::npos && text::utf8::trim(after.substr(0, eq)) == key && !commented) commented = i;
            continue;
        }
        std::string_view l = lines[i];
        std::size_t eq = l.find('=');
        if (eq != std::string_view::npos && text::utf8::trim(l.substr(0, eq)) == key) active = i;
    }

    std::string entry = fmt::format("{} = \"", key);
    std::string clean = text::utf8::lossy(value);
    std::string_view v = clean;
    for (std::size_t pos = 0; pos < v.size();) {
        std::size_t start = pos;
        char32_t c = text::utf8::decode_at(v, pos);
        if (c == '\\') entry += "\\\\";
        else if (c == '"') entry += "\\\"";
        else if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) entry += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
        else entry.append(v.substr(start, pos - start));
    }
    entry += '"';

    if (active) {
        lines[*active] = entry;
    } else if (commented) {
        lines[*commented] = entry;
    } else if (first_paths) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*first_paths + 1), entry);
    } else {
        if (!lines.empty() && !text::utf8::trim(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back("[paths]");
        lines.push_back(entry);
    }
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += ending;
    }
    return out;
}

const std::string_view kFirstLaunchTemplate =
    "# ZARNik configuration \xE2\x80\x94 copy to config.toml and adjust paths.\n"
    "# config.toml is gitignored because it contains machine-specific paths.\n"
    "\n"
    "[paths]\n"
    "# Point this to your Ironveil 2: Vashko's Dominion installation directory.\n"
    "# The engine reads .mix files directly from here (iv2.mix, language.mix, etc.)\n"
    "iv2_dir = \"C:/Harrowmere/IV2\"\n"
    "# Optional ZARN.INI location (defaults to ZARNik's user data folder).\n"
    "# Relative paths are resolved beside this config file, outside the game folder.\n"
    "# settings_dir = \".\"\n"
    "# Optional mod to play with: the name of a folder in ZARNik's Mods folder,\n"
    "# read on top of the game folder (docs/en/modding.md). Without it, the original game.\n"
    "# The game's Mods menu writes this line.\n"
    "# mod = \"MyMod\"\n"
    "\n"
    "[ini]\n"
    "# Host root-file overrides (docs/en/ini-roots.md). A selected mod can declare its\n"
    "# own files and archive names in mod.ini without changing this configuration.\n"
    "# Default vk preserves Vashko's Dominion; auto requires its complete root triplet.\n"
    "profile = \"vk\" # vk | auto | custom\n"
    "# With profile = \"custom\", specify all three logical INI basenames:\n"
    "# rules = \"my-rules.ini\"\n"
    "# art = \"my-art.ini\"\n"
    "# ai = \"my-ai.ini\"\n"
    "# sound = \"my-sound.ini\"\n"
    "# eva = \"my-eva.ini\"\n"
    "# theme = \"my-theme.ini\"\n"
    "# battle = \"my-campaigns.ini\"\n"
    "# mission = \"my-missions.ini\"\n"
    "# mapsel = \"my-map-select.ini\"\n"
    "# modes = \"my-modes.ini\"\n"
    "# map_catalog = \"my-maps.pkt\"\n"
    "# Theater INI suffix for any profile, the MD of SNOWMD.INI: \"md\" reads\n"
    "# snowmd.ini, \"xx\" reads snowxx.ini, or snowmd.ini when that is absent.\n"
    "# theater_suffix = \"md\"\n"
    "\n"
    "[graphics]\n"
    "extra_animations = true   # cosmetic effects: water/ore sparkles (future: laser pulses, particle trails)\n"
    "translucent_fog = false   # show terrain through fog; unseen enemy objects remain concealed\n"
    "high_terrain_building_lift = false   # true draws buildings on terrain level 15+ at their tile row; the "
    "original game draws them 1-2 px lower\n"
    "# Full screen, zoom and the original 4:3 shape are on the Options page (saved in ZARN.INI).\n"
    "\n"
    "[gameplay]\n"
    "input_delay_ticks = 15\n"
    "pause_on_focus_loss = false   # true freezes a running match (sim and message clock) while the window is in "
    "the background, like the original game. A deactivated window silences audio either way.\n";

}  // namespace config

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
        if (auto separated = config.paths.separate_settings_from_assets(); !separated) {
            return std::unexpected(separated.error());
        }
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
    if (auto separated = config.paths.separate_settings_from_assets(); !separated) {
        return std::unexpected(separated.error());
    }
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
    if (auto separated = config.paths.separate_settings_from_assets(); !separated) {
        return std::unexpected(separated.error());
    }
    return config;
}

void GameConfig::use_iv2_mode(bool flag) {
    if (flag) platform::iv2_launch::request();
    apply_iv2_launch(*this);
}

}  // namespace zarnik::util::platform
