// Look-ups of relative paths below a store's mod folder and install root.
#include "assets/store/install_files.h"

#include "assets/store/asset_store.h"
#include "util/platform/case_insensitive_path.h"
#include "util/text/relative_path.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;

namespace {

// The components of a relative path (the shared splitter's rule); none when
// it names nothing.
std::optional<std::vector<std::string>> relative_components(std::string_view relative) {
    auto parts = util::text::relative_path::split(relative);
    if (!parts || parts->empty()) return std::nullopt;
    return parts;
}

// Whether `path`, with every link resolved, lies inside `folder` (also resolved).
bool resolves_inside(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path target = fs::canonical(path, ec);
    if (ec) return false;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) return false;
    }
    return true;
}

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && !ec;
}

// The folders a relative path is looked for in: mod folder first.
std::vector<fs::path> search_folders(const AssetStoreBase& store) {
    std::vector<fs::path> folders;
    if (store.mod_folder()) folders.push_back(*store.mod_folder());
    folders.push_back(store.install_root());
    return folders;
}

}  // namespace

// ---- folder look-ups -------------------------------------------------------------------

std::optional<fs::path> resolve_any_case(const fs::path& folder, std::span<const std::string> components) {
    fs::path at = folder;
    for (const auto& part : components) {
        fs::path joined = at / part;
        std::error_code ec;
        if (fs::exists(joined, ec) && !ec) {
            at = std::move(joined);
        } else if (auto match = util::platform::case_insensitive_path::find(at, part)) {
            at = std::move(*match);
        } else {
            return std::nullopt;
        }
    }
    if (!resolves_inside(folder, at)) return std::nullopt;
    return at;
}

bool raw_relative_file_available(const AssetStoreBase& store, std::string_view relative) {
    auto parts = relative_components(relative);
    if (!parts) return false;
    for (const fs::path& folder : search_folders(store)) {
        fs::path joined = folder;
        for (const auto& part : *parts) joined /= part;
        if (regular_file(joined) && resolves_inside(folder, joined)) return true;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> read_install_file(const AssetStoreBase& store, std::string_view relative) {
    auto parts = relative_components(relative);
    if (!parts) return std::nullopt;
    for (const fs::path& folder : search_folders(store)) {
        auto at = resolve_any_case(folder, *parts);
        if (!at || !regular_file(*at)) continue;
        // Files below the mod folder are outside input: the size is checked
        // before reading, as for every mod file.
        auto bytes = LooseAsset(*at).read(true, ModSources::kModLooseReadLimit);
        if (bytes) return std::vector<std::uint8_t>(bytes->as_slice().begin(), bytes->as_slice().end());
    }
    return std::nullopt;
}

bool relative_file_available_any_case(const AssetStoreBase& store, std::string_view relative) {
    auto parts = relative_components(relative);
    if (!parts) return false;
    for (const fs::path& folder : search_folders(store)) {
        if (auto at = resolve_any_case(folder, *parts); at && regular_file(*at)) return true;
    }
    return false;
}

}  // namespace zarnik::assets::store
