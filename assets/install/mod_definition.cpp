#include "assets/install/mod_definition.h"
#include "assets/store/asset_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "assets/install/client_install.h"
#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"

namespace zarnik::assets::install {

namespace {

using store::asset_manager::ascii_lower;

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) util::text::utf8::decode_at(text, pos);
    return text.substr(0, pos);
}

std::optional<std::string>* files_root(util::platform::IniRootConfig& files, std::string_view key) {
    if (key == "rules") return &files.rules;
    if (key == "art") return &files.art;
    if (key == "ai") return &files.ai;
    if (key == "sound") return &files.sound;
    if (key == "eva") return &files.eva;
    if (key == "theatersuffix") return &files.theater_suffix;
    if (key == "theme") return &files.theme;
    if (key == "battle") return &files.battle;
    if (key == "mission") return &files.mission;
    if (key == "mapselect") return &files.mapsel;
    if (key == "modes") return &files.modes;
    if (key == "mapcatalog") return &files.map_catalog;
    return nullptr;
}

std::string* archive_field(assets::archive::ArchiveNames& names, std::string_view key) {
    if (key == "expansionprefix") return &names.expansion_prefix;
    if (key == "mapprefix") return &names.map_prefix;
    if (key == "multiplayer") return &names.multiplayer;
    if (key == "theme") return &names.theme;
    if (key == "movieprefix") return &names.movie_prefix;
    return nullptr;
}

}  // namespace

ResourceConfig ResourceConfig::from_ini(const util::platform::IniRootConfig& roots) {
    ResourceConfig config;
    config.ini_roots = roots;
    return config;
}

std::expected<OzzarSetting::Value, std::string> ResourceConfig::effective_ozzar(
    OzzarSetting::Value setting) const {
    if (!ozzar_required) return setting;
    if (setting == OzzarSetting::Off) {
        return std::unexpected(std::string(
            "This mod requires Ozzar. Set Ozzar to Auto or On in Options, restart, and choose the mod again."));
    }
    return OzzarSetting::On;
}

std::expected<ExtensionSetting::Value, std::string> ResourceConfig::effective_thrane(
    ExtensionSetting::Value setting) const {
    if (!thrane_required) return setting;
    if (setting == ExtensionSetting::Off) {
        return std::unexpected(std::string(
            "This mod requires Thrane. Set Thrane to Auto or On in Options, restart, and choose the mod again."));
    }
    return ExtensionSetting::On;
}

std::expected<ModDefinition, std::string> ModDefinition::read(const std::filesystem::path& folder) {
    const auto found = util::platform::case_insensitive_path::find(folder, "mod.ini");
    if (!found) return ModDefinition{};
    const std::string shown = found->string();
    struct stat info {};
    if (::stat(found->c_str(), &info) != 0) {
        return std::unexpected(fmt::format("Cannot read {}: {}", shown, std::strerror(errno)));
    }
    const auto too_big = [&] { return std::unexpected(fmt::format("{} must be a file smaller than 64 KiB", shown)); };
    if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(max_file_bytes)) return too_big();

    // The size is checked again on the open file: the name may have been
    // swapped for something else since.
    const int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(fmt::format("Cannot read {}: {}", shown, std::strerror(errno)));
    std::vector<std::uint8_t> bytes(max_file_bytes + 1);
    std::size_t filled = 0;
    int read_error = 0;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return too_big();
    }
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            read_error = errno;
            break;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (read_error != 0) return std::unexpected(fmt::format("Cannot read {}: {}", shown, std::strerror(read_error)));
    if (filled > max_file_bytes) return too_big();
    const std::string text =
        util::text::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), filled));
    auto parsed = parse(text);
    if (!parsed) return std::unexpected(fmt::format("{}: {}", shown, parsed.error()));
    return parsed;
}

std::expected<ModDefinition, std::string> ModDefinition::parse(std::string_view text) {
    ModDefinition def;
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom)) text.remove_prefix(bom.size());
    std::string section;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = line.substr(0, line.find(';'));
        line = util::text::utf8::trim(line);
        if (line.empty()) continue;

        if (line.starts_with('[')) {
            if (line.size() < 2 || !line.ends_with(']')) {
                return std::unexpected(std::string("A section header must end with ]"));
            }
            section = store::asset_manager::ascii_lower(util::text::utf8::trim(line.substr(1, line.size() - 2)));
            if (section == "files" && !def.files) {
                const util::platform::IniRoots stock = util::platform::IniRoots::defaults();
                util::platform::IniRootConfig files;
                files.profile = util::platform::IniProfile::Custom;
                files.rules = stock.rules;
                files.art = stock.art;
                files.ai = stock.ai;
                def.files = std::move(files);
            }
            if (section == "files" || section == "archives" || section == "extensions") def.names_resources = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        const bool resource_section = section == "files" || section == "archives" || section == "extensions";
        if (equals == std::string_view::npos) {
            if (resource_section) {
                return std::unexpected(fmt::format("[{}] expected Key=value, found {}", section, util::text::utf8::debug_quoted(line)));
            }
            continue;
        }
        const std::string key = store::asset_manager::ascii_lower(util::text::utf8::trim(line.substr(0, equals)));
        const std::string_view value = util::text::utf8::trim(line.substr(equals + 1));

        if (section == "mod") {
            std::optional<std::string>* field = nullptr;
            if (key == "name") field = &def.name;
            if (key == "version") field = &def.version;
            if (key == "author") field = &def.author;
            if (key == "about") field = &def.about;
            if (key == "terms") field = &def.terms;
            if (key == "needs") field = &def.needs;
            if (field == nullptr) continue;
            const std::string_view cut = first_chars(value, max_text_chars);
            const bool replaced = cut.find("\xEF\xBF\xBD") != std::string_view::npos;
            if (cut.empty() || (replaced && key != "needs")) {
                field->reset();
            } else {
                *field = std::string(cut);
            }
        } else if (section == "files") {
            std::optional<std::string>* root = files_root(*def.files, key);
            if (root == nullptr) continue;
            if (value.empty()) return std::unexpected(fmt::format("[Files] {} needs a file name", key));
            *root = std::string(value);
        } else if (section == "archives") {
            if (std::string* name = archive_field(def.archive_names, key)) *name = std::string(value);
        } else if (section == "extensions") {
            const std::string folded = store::asset_manager::ascii_lower(value);
            bool on = false;
            if (folded == "1" || folded == "yes" || folded == "true") {
                on = true;
            } else if (folded != "0" && folded != "no" && folded != "false") {
                return std::unexpected(fmt::format("[Extensions] {} must be yes or no", key));
            }
            if (key == "ozzar") {
                def.ozzar_required = on;
            } else if (key == "thrane") {
                def.thrane_required = on;
            } else if (on) {
                return std::unexpected(fmt::format(
                    "This build does not support required extension '{}'. Use a compatible build or mod.", key));
            }
        }
    }
    if (def.files) {
        if (auto valid = def.files->validate(); !valid) return std::unexpected(fmt::format("[Files]: {}", valid.error().display()));
    }
    if (auto valid = def.archive_names.validate(); !valid) {
        return std::unexpected(fmt::format("[Archives]: {}", valid.error()));
    }
    return def;
}

std::string ModDefinition::title(std::string_view fallback) const {
    const std::string base = name ? *name : std::string(fallback);
    return version ? fmt::format("{} {}", base, *version) : base;
}

ResourceConfig ModDefinition::resources(const util::platform::IniRootConfig& launch_roots) const {
    ResourceConfig config;
    config.archive_names = archive_names;
    config.ini_roots = files ? *files : launch_roots;
    config.ozzar_required = ozzar_required;
    config.thrane_required = thrane_required;
    return config;
}

}  // namespace zarnik::assets::install
