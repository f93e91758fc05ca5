#include "map/files/map_names.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "util/platform/case_insensitive_path.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;

namespace {

bool is_reserved_stem(std::string_view part) {
    std::string_view stem = part.substr(0, part.find('.'));
    stem = util::text::utf8::trim_end(stem);
    std::string upper(stem);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.size() < 3) return false;
    for (std::string_view r : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == r) return true;
    if (upper.starts_with("COM") || upper.starts_with("LPT")) {
        std::string_view rest = std::string_view(upper).substr(3);
        if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
        // Superscript digits one, two and three.
        if (rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3") return true;
    }
    return false;
}

std::string_view extension_of(const fs::path& path, std::string& scratch) {
    scratch = path.extension().string();
    if (scratch.size() != 4 || !util::text::utf8::valid(scratch)) return {};
    return std::string_view(scratch).substr(1);
}

bool has_extension(const fs::path& path, std::initializer_list<std::string_view> list) {
    std::string scratch;
    std::string_view ext = extension_of(path, scratch);
    if (ext.empty()) return false;
    for (std::string_view e : list)
        if (util::text::ascii::iequals(ext, e)) return true;
    return false;
}

// Folders once set are never released, so handed-out pointers stay valid.
std::shared_mutex mod_dir_lock;
const fs::path* mod_dir_value = nullptr;
std::deque<std::unique_ptr<const fs::path>>& kept_folders() {
    static std::deque<std::unique_ptr<const fs::path>> kept;
    return kept;
}
std::atomic<const fs::path*> downloaded_value{nullptr};

}  // namespace

bool is_logical_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxLogicalNameBytes || !util::text::utf8::valid(name)) return false;
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = util::text::utf8::decode_at(name, at);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U':') return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t sep = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (is_reserved_stem(part)) return false;
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return true;
}

std::expected<void, std::string> validate_network_map_name(std::string_view name) {
    if (!is_logical_name(name)) return std::unexpected(std::string("invalid logical multiplayer map name"));
    return {};
}

bool is_loose_map_name(const fs::path& path) { return has_extension(path, {"mmx", "vko", "vkm", "map", "mpr"}); }
bool is_custom_map_name(const fs::path& path) { return has_extension(path, {"vkm", "map", "mpr"}); }

std::string portable_map_name(std::string_view name) {
    if (!name.starts_with('/')) return std::string(name);
    const fs::path p(name);
    const fs::path last = p.filename();
    if (last.empty() || last == "..") return std::string(name);
    return last.string();
}

bool is_seed_selection(std::string_view name) {
    return name.size() >= 4 && util::text::ascii::iequals(name.substr(name.size() - 4), ".sed");
}

void set_mod_dir(std::optional<fs::path> folder) {
    std::unique_lock lock(mod_dir_lock);
    if (!folder) {
        mod_dir_value = nullptr;
        return;
    }
    kept_folders().push_back(std::make_unique<const fs::path>(std::move(*folder)));
    mod_dir_value = kept_folders().back().get();
}

const fs::path* mod_dir() {
    std::shared_lock lock(mod_dir_lock);
    return mod_dir_value;
}

void set_downloaded_maps_dir(fs::path folder) {
    auto owned = std::make_unique<const fs::path>(std::move(folder));
    const fs::path* expected = nullptr;
    if (downloaded_value.compare_exchange_strong(expected, owned.get())) owned.release();
}

const fs::path* downloaded_maps_dir() { return downloaded_value.load(); }

fs::path random_map_dir(const fs::path& fallback) {
    const fs::path* d = downloaded_maps_dir();
    return d ? *d : fallback;
}

std::vector<fs::path> game_folders(const fs::path& game_folder) {
    std::vector<fs::path> out{game_folder};
    if (const fs::path* m = mod_dir()) out.push_back(*m);
    return out;
}

std::optional<fs::path> existing_map_file(fs::path path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    const fs::path name = path.filename();
    if (!path.has_parent_path() || name.empty() || !util::text::utf8::valid(name.string())) return std::nullopt;
    return util::platform::case_insensitive_path::find(path.parent_path(), name.string());
}

std::expected<fs::path, std::string> local_map_path_in(const fs::path* mod_folder, const fs::path& game_folder,
                                                       const fs::path* downloaded, std::string_view name) {
    std::error_code ec;
    if (name.starts_with('/') && fs::exists(fs::path(name), ec)) return fs::path(name);
    std::vector<fs::path> folders;
    if (is_seed_selection(name)) {
        folders.push_back(downloaded ? *downloaded : game_folder);
    } else {
        if (mod_folder) folders.push_back(*mod_folder);
        folders.push_back(game_folder);
        if (downloaded) folders.push_back(*downloaded);
    }
    for (const fs::path& folder : folders) {
        if (auto found = existing_map_file(folder / fs::path(name))) return *found;
        for (std::string_view ext : kMapExtensions) {
            if (auto found = existing_map_file(folder / fs::path(fmt::format("{}.{}", name, ext)))) return *found;
        }
    }
    return std::unexpected(
        fmt::format("Map '{}' not found (checked the retail root and .mmx/.vko/.map/.mpr/.vkm variants)", name));
}

std::expected<fs::path, std::string> local_map_path(const fs::path& game_folder, std::string_view name) {
    return local_map_path_in(mod_dir(), game_folder, downloaded_maps_dir(), name);
}

fs::path game_folder_file_in(const fs::path& game_folder, const fs::path* mod_folder, std::string_view name) {
    if (mod_folder) {
        if (auto found = existing_map_file(*mod_folder / fs::path(name))) return *found;
    }
    if (auto found = existing_map_file(game_folder / fs::path(name))) return *found;
    return game_folder / fs::path(name);
}

std::vector<std::string> asset_map_candidates(std::string_view name) {
    std::vector<std::string> out{std::string(name)};
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const bool has_ext = last.size() > 1 && last.find('.', 1) != std::string_view::npos;
    if (!has_ext) {
        for (std::string_view ext : kMapExtensions) out.push_back(fmt::format("{}.{}", name, ext));
    }
    return out;
}

}  // namespace zarnik::map::files
