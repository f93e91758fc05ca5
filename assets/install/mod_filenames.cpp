#include "assets/install/mod_filenames.h"
#include "assets/store/asset_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "util/platform/case_insensitive_path.h"
#include "util/platform/file_system.h"
#include "util/text/utf8.h"

namespace zarnik::assets::install::mod_filenames {

namespace {

namespace patch = resource_filename_patch;
using patch::ResourceSlot;

using store::asset_manager::ascii_lower;

// Reads until `out` holds `size` bytes; false on an error or an early end.
bool read_exactly(const util::platform::file_system::OwnedFile& file, std::vector<std::uint8_t>& out, std::size_t size) {
    const std::size_t start = out.size();
    out.resize(size);
    std::size_t filled = start;
    while (filled < size) {
        const auto got = file.read(std::span(out).subspan(filled));
        if (!got || *got == 0) return false;
        filled += *got;
    }
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool regular_not_link(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

void set_slot(ResourceConfig& config, ResourceSlot slot, const std::string& value) {
    util::platform::IniRootConfig& roots = config.ini_roots;
    assets::archive::ArchiveNames& names = config.archive_names;
    switch (slot) {
        case ResourceSlot::Rules: roots.rules = value; break;
        case ResourceSlot::Art: roots.art = value; break;
        case ResourceSlot::Ai: roots.ai = value; break;
        case ResourceSlot::Sound: roots.sound = value; break;
        case ResourceSlot::Eva: roots.eva = value; break;
        case ResourceSlot::Theme: roots.theme = value; break;
        case ResourceSlot::Battle: roots.battle = value; break;
        case ResourceSlot::Mission: roots.mission = value; break;
        case ResourceSlot::MapSelect: roots.mapsel = value; break;
        case ResourceSlot::Modes: roots.modes = value; break;
        case ResourceSlot::MapCatalog: roots.map_catalog = value; break;
        case ResourceSlot::TheaterSuffix: roots.theater_suffix = value; break;
        case ResourceSlot::ExpansionPrefix: names.expansion_prefix = value; break;
        case ResourceSlot::MapPrefix: names.map_prefix = value; break;
        case ResourceSlot::MultiplayerMix: names.multiplayer = value; break;
        case ResourceSlot::ThemeMix: names.theme = value; break;
        case ResourceSlot::MoviePrefix: names.movie_prefix = value; break;
        default: break;  // CD literals never reach here: finishing removes them
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path, std::uint64_t limit,
                                                      ScanBudget& budget, const HeaderProbe& probe) {
    auto file = util::platform::file_system::regular_file(path);
    if (!file) return std::nullopt;
    struct stat info {};
    if (::fstat(file->fd(), &info) != 0 || info.st_size < 0) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(info.st_size);

    std::vector<std::uint8_t> bytes;
    if (probe) {
        while (true) {
            const auto answer = probe(bytes);
            if (const auto* need = std::get_if<patch::NeedMore>(&answer)) {
                if (need->bytes > size || need->bytes > max_probe_bytes || need->bytes <= bytes.size()) {
                    return std::nullopt;
                }
                if (!read_exactly(*file, bytes, need->bytes)) return std::nullopt;
                continue;
            }
            if (std::get<patch::Probe>(answer) == patch::Probe::Reject) return std::nullopt;
            break;
        }
    }
    if (!budget) return std::nullopt;
    if (size > limit || size > *budget) {
        budget.reset();
        return std::nullopt;
    }
    *budget -= size;
    if (!read_exactly(*file, bytes, static_cast<std::size_t>(size))) return std::nullopt;
    return bytes;
}

bool declares_hook(std::string_view chunk) {
    chunk = chunk.substr(0, chunk.find('\0'));
    chunk = trim_ascii(chunk);
    const std::size_t equals = chunk.find('=');
    if (chunk.empty() || equals == std::string_view::npos) return false;
    std::string_view key = chunk.substr(0, equals);
    while (!key.empty() && is_space(key.back())) key.remove_suffix(1);
    if (key.size() >= 2 && (key.starts_with("0x") || key.starts_with("0X"))) key.remove_prefix(2);
    std::string_view rest = chunk.substr(equals + 1);
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    return !key.empty() && std::all_of(key.begin(), key.end(), is_hex) && !rest.empty() && rest.front() != ',' &&
           rest.front() != ';';
}

std::expected<void, std::string> apply(const std::filesystem::path& mod_folder, const ResourceDlls& dlls,
                                       ResourceConfig& config, bool cd_layout) {
    const auto listing = util::platform::case_insensitive_path::native_listing(mod_folder);
    if (!listing) return std::unexpected(listing.error().display());

    struct Dll {
        std::string lower_name;
        std::filesystem::path path;
        std::string host;
    };
    std::vector<Dll> dll_list;
    std::map<std::string, std::vector<std::filesystem::path>> hook_lists;
    for (const std::filesystem::path& entry : *listing) {
        const std::string name = entry.filename().string();
        if (!util::text::utf8::valid(name)) continue;
        const std::string lower = store::asset_manager::ascii_lower(name);
        if (lower.size() >= 8 && lower.ends_with(".dll.inj")) {
            if (!regular_not_link(entry)) continue;
            auto& paths = hook_lists[lower.substr(0, lower.size() - 4)];
            if (std::find(paths.begin(), paths.end(), entry) == paths.end()) paths.push_back(entry);
        } else if (lower.ends_with(".dll")) {
            const auto host = dlls.host_for(name);
            if (host && regular_not_link(entry)) dll_list.push_back(Dll{lower, entry, std::string(*host)});
        }
    }
    for (auto& [name, paths] : hook_lists) std::sort(paths.begin(), paths.end());

    ScanBudget budget = scan_budget_bytes;
    patch::NameMap names;
    for (const Dll& dll : dll_list) {
        if (!budget) break;
        auto bytes = read_bounded(dll.path, max_dll_bytes, budget, patch::patch_header);
        if (!bytes) continue;
        const auto hooks_declared = [&]() {
            const auto lists = hook_lists.find(dll.lower_name);
            if (lists == hook_lists.end()) return false;
            for (const std::filesystem::path& path : lists->second) {
                const auto text = read_bounded(path, max_hook_list_bytes, budget, nullptr);
                if (!text) return false;
                const std::string_view all(reinterpret_cast<const char*>(text->data()), text->size());
                bool announced = false;
                std::size_t at = 0;
                while (at < all.size() && !announced) {
                    const std::size_t lf = all.find('\n', at);
                    const std::size_t end = lf == std::string_view::npos ? all.size() : lf + 1;
                    for (std::size_t chunk = at; chunk < end && !announced; chunk += 255) {
                        announced = declares_hook(all.substr(chunk, std::min<std::size_t>(255, end - chunk)));
                    }
                    at = end;
                }
                if (!announced) return false;
            }
            return true;
        };
        if (auto found = patch::read(*bytes, hooks_declared, dll.host)) {
            for (const auto& [slot, value] : *found) patch::merge_name(names, slot, value);
        }
    }
    if (!budget) {
        return std::unexpected(std::string(
            "The mod exceeds the filename scan limits (64 MiB per DLL, 256 KiB per hook list, 256 MiB total). Set "
            "the filenames in mod.ini."));
    }
    if (auto error = patch::finish_names(names, cd_layout)) return std::unexpected(std::move(*error));
    if (names.empty()) return {};

    util::platform::IniRootConfig& roots = config.ini_roots;
    const bool gameplay = names.contains(ResourceSlot::Rules) || names.contains(ResourceSlot::Art) ||
                          names.contains(ResourceSlot::Ai);
    if (gameplay && roots.profile != util::platform::IniProfile::Custom) {
        const util::platform::IniRoots stock = util::platform::IniRoots::defaults();
        roots.profile = util::platform::IniProfile::Custom;
        roots.rules = stock.rules;
        roots.art = stock.art;
        roots.ai = stock.ai;
    }
    for (const auto& [slot, value] : names) {
        if (!value) {
            return std::unexpected(fmt::format(
                "The mod's DLLs give an incomplete or conflicting {} filename. Set the filenames in mod.ini.",
                patch::slot_name(slot)));
        }
        set_slot(config, slot, *value);
    }
    if (auto valid = roots.validate(); !valid) {
        return std::unexpected(fmt::format("Mod DLL filenames: {}. Set the filenames in mod.ini.", valid.error().display()));
    }
    if (auto valid = config.archive_names.validate(); !valid) {
        return std::unexpected(fmt::format("Mod DLL filenames: {}. Set the filenames in mod.ini.", valid.error()));
    }
    return {};
}

}  // namespace zarnik::assets::install::mod_filenames
