// The asset store: its state, name resolution, loose folders, registration and
// the folder look-ups.
#include "assets/store/asset_store.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "assets/store/asset_log.h"
#include "assets/archive/mix_hash.h"
#include "util/platform/case_insensitive_path.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

namespace {

bool valid_text(std::string_view name) { return store::asset_manager::loose_lookup_key(name).has_value(); }

// The components of a relative path split at "/" and "\"; none when the path
// is absolute or climbs out ("..").
std::optional<std::vector<std::string>> relative_components(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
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

std::optional<std::vector<std::uint8_t>> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

namespace detail {
std::uint32_t name_id(std::string_view name) { return archive::mix_hash::mix_hash(name); }
}  // namespace detail

AssetStoreBase::AssetStoreBase() : load_cache_(std::make_unique<LoadCache>()) {}

// ---- name resolution ------------------------------------------------------------

bool AssetStoreBase::is_pinned(std::string_view name) const {
    return pinned_ && pinned_->is_pinned(archive::mix_hash::mix_hash(name));
}

const LooseAsset* AssetStoreBase::installed_loose_asset(std::string_view name) const {
    auto key = store::asset_manager::loose_lookup_key(name);
    if (!key) return nullptr;
    auto it = loose_.find(*key);
    return it == loose_.end() ? nullptr : &it->second;
}

const LooseAsset* AssetStoreBase::loose_asset(std::string_view name) const {
    if (is_pinned(name)) return nullptr;
    return installed_loose_asset(name);
}

std::pair<const NamedArchive*, std::uint32_t> AssetStoreBase::lookup_registered_entry(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    const AssetLocation* found = id_index_.find(id);
    if (found == nullptr) return {nullptr, id};
    const AssetLocation& at = *found;
    if (at.position >= mounted_.size()) return {nullptr, at.entry_id};
    return {&mounted_[at.position], at.entry_id};
}

std::pair<const NamedArchive*, std::uint32_t> AssetStoreBase::lookup_asset_entry(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    if (pinned_ && pinned_->is_pinned(id)) return {pinned_->owner(id), id};
    return lookup_registered_entry(name);
}

std::optional<std::span<const std::uint8_t>> AssetStoreBase::get_ref_installed(std::string_view name) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        if (from_mod_folder(*loose)) {
            // Mod files are outside input: never pick one of several spellings,
            // and check the size before reading.
            if (loose->ambiguous()) {
                store::log::record(store::log::Level::Warn, kAssetManagerTarget, "{}",
                            AssetError::ambiguous_loose_name(std::string(name)).display());
                return std::nullopt;
            }
            auto bounded = loose->bytes_bounded(kModLooseReadLimit);
            if (!bounded) {
                store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Cannot read {}: {}", loose->path().string(),
                            bounded.error().display());
                return std::nullopt;
            }
            if (*bounded) return **bounded;
        } else if (auto bytes = loose->bytes()) {
            store::log::record(store::log::Level::Trace, kAssetManagerTarget, "Found loose '{}' at {}", name, loose->path().string());
            return bytes;
        }
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    store::log::record(store::log::Level::Trace, kAssetManagerTarget, "Found '{}' in {}", name, archive->name);
    return archive->archive.get_by_id(id);
}

std::optional<std::vector<std::uint8_t>> AssetStoreBase::get_installed(std::string_view name) const {
    auto bytes = get_ref_installed(name);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<SharedBytes> AssetStoreBase::get_shared(std::string_view name) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        if (auto shared = loose->shared()) return shared;
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    return archive->archive.get_shared_by_id(id);
}

bool AssetStoreBase::contains(std::string_view name) const {
    if (lookup_asset_entry(name).first != nullptr) return true;
    if (is_pinned(name)) return false;
    return installed_loose_asset(name) != nullptr;
}

std::optional<fs::path> AssetStoreBase::loose_path(std::string_view name) const {
    const LooseAsset* loose = loose_asset(name);
    if (loose == nullptr) return std::nullopt;
    return loose->path();
}

std::expected<std::optional<AssetResolutionRef>, AssetError> AssetStoreBase::resolve_file_with_limit(
    std::string_view name, std::optional<std::size_t> limit) const {
    if (const LooseAsset* loose = loose_asset(name)) {
        std::optional<std::span<const std::uint8_t>> bytes;
        if (limit) {
            auto bounded = loose->bytes_bounded(*limit);
            if (!bounded) return std::unexpected(bounded.error());
            bytes = *bounded;
        } else {
            bytes = loose->bytes();
        }
        if (bytes) return AssetResolutionRef{*bytes, loose->label(), archive::mix_hash::mix_hash(name)};
    }
    auto [archive, id] = lookup_asset_entry(name);
    if (archive == nullptr) return std::nullopt;
    auto bytes = archive->archive.get_by_id(id);
    if (!bytes) return std::nullopt;
    if (limit && *limit < bytes->size()) return std::unexpected(AssetError::read_limit_exceeded(*limit, bytes->size()));
    return AssetResolutionRef{*bytes, archive->name, id};
}

// ---- loose folders ----------------------------------------------------------------

std::expected<std::unordered_map<std::string, LooseAsset>, AssetError> AssetStoreBase::open_loose_root(
    const fs::path& folder) {
    std::unordered_map<std::string, LooseAsset> table;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(AssetError::io(ec));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected(AssetError::io(ec));
        const fs::directory_entry& entry = *it;
        std::error_code status_error;
        const auto status = entry.status(status_error);
        if (status_error && status.type() != fs::file_type::not_found) return std::unexpected(AssetError::io(status_error));
        if (!fs::is_regular_file(status)) continue;  // folders, broken links and the like
        const std::string file_name = entry.path().filename().string();
        if (!valid_text(file_name)) continue;
        std::string key = store::asset_manager::ascii_lower(file_name);
        auto held = table.find(key);
        if (held == table.end()) {
            table.emplace(std::move(key), LooseAsset(entry.path()));
            continue;
        }
        // Two spellings of one name: the smallest in byte order stays.
        const std::string held_name = held->second.path().filename().string();
        if (held_name > file_name) held->second = LooseAsset(entry.path());
        held->second.set_ambiguous(true);
    }
    if (ec) return std::unexpected(AssetError::io(ec));
    return table;
}

// ---- registration ------------------------------------------------------------------

void AssetStoreBase::append_registered_archive(NamedArchive archive) {
    const std::size_t position = mounted_.size();
    store::asset_manager::index_first_matches(id_index_, position, archive.archive);
    store::log::record(store::log::Level::Info, kAssetManagerTarget, "Registered {} at priority {} ({} entries)", archive.name,
                position, archive.archive.entry_count());
    mounted_.push_back(std::move(archive));
}

void AssetStoreBase::rebuild_id_index() {
    id_index_.clear();
    std::size_t total = 0;
    for (const auto& named : mounted_) total += named.archive.entry_count();
    id_index_.reserve(total);
    for (std::size_t i = 0; i < mounted_.size(); ++i) store::asset_manager::index_first_matches(id_index_, i, mounted_[i].archive);
}

std::size_t AssetStoreBase::mounted_match(std::string_view name) const {
    for (std::size_t i = 0; i < mounted_.size(); ++i)
        if (store::asset_manager::archive_name_matches(mounted_[i].name, name)) return i;
    return std::string::npos;
}

std::size_t AssetStoreBase::unmounted_match(std::string_view name) const {
    for (std::size_t i = 0; i < unmounted_.size(); ++i)
        if (store::asset_manager::archive_name_matches(unmounted_[i].name, name)) return i;
    return std::string::npos;
}

// ---- folder look-ups -------------------------------------------------------------------

std::vector<fs::path> AssetStoreBase::search_folders() const {
    std::vector<fs::path> folders;
    if (mod_folder_) folders.push_back(*mod_folder_);
    folders.push_back(install_root_);
    return folders;
}

bool AssetStoreBase::raw_relative_file_available(std::string_view relative) const {
    auto parts = relative_components(relative);
    if (!parts) return false;
    for (const fs::path& folder : search_folders()) {
        fs::path joined = folder;
        for (const auto& part : *parts) joined /= part;
        if (regular_file(joined) && resolves_inside(folder, joined)) return true;
    }
    return false;
}

std::optional<fs::path> AssetStoreBase::resolve_any_case(const fs::path& folder,
                                                         std::span<const std::string> components) {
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

std::optional<std::vector<std::uint8_t>> AssetStoreBase::read_install_file(std::string_view relative) const {
    auto parts = relative_components(relative);
    if (!parts) return std::nullopt;
    for (const fs::path& folder : search_folders()) {
        auto at = resolve_any_case(folder, *parts);
        if (!at || !regular_file(*at)) continue;
        if (auto bytes = read_whole(*at)) return bytes;
    }
    return std::nullopt;
}

bool AssetStoreBase::relative_file_available_any_case(std::string_view relative) const {
    auto parts = relative_components(relative);
    if (!parts) return false;
    for (const fs::path& folder : search_folders()) {
        if (auto at = resolve_any_case(folder, *parts); at && regular_file(*at)) return true;
    }
    return false;
}

// ---- pinned names and the load cache -------------------------------------------------------

std::optional<PinnedNames> AssetStoreBase::replace_pinned_names(std::optional<PinnedNames> pinned) {
    // Cached loads of names pinned before or after the change may now resolve
    // elsewhere.
    std::unordered_set<std::uint32_t> affected;
    if (pinned_) affected.insert(pinned_->ids().begin(), pinned_->ids().end());
    if (pinned) affected.insert(pinned->ids().begin(), pinned->ids().end());
    drop_cached_loads_of_ids(affected);
    std::swap(pinned_, pinned);
    return pinned;
}

void AssetStoreBase::drop_cached_loads_from(const std::vector<std::string>& labels) {
    if (labels.empty()) return;
    std::lock_guard lock(load_cache_->mutex);
    std::erase_if(load_cache_->entries, [&](const auto& entry) {
        return std::find(labels.begin(), labels.end(), *entry.second.source) != labels.end();
    });
}

void AssetStoreBase::drop_cached_loads_of_ids(const std::unordered_set<std::uint32_t>& ids) {
    if (ids.empty()) return;
    std::lock_guard lock(load_cache_->mutex);
    std::erase_if(load_cache_->entries, [&](const auto& entry) { return ids.contains(entry.first); });
}

std::size_t AssetStoreBase::cached_load_count() const {
    std::lock_guard lock(load_cache_->mutex);
    return load_cache_->entries.size();
}

std::optional<MixFileLoad> AssetStoreBase::load_file_from_mix(std::string_view name) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    {
        std::lock_guard lock(load_cache_->mutex);
        if (auto it = load_cache_->entries.find(id); it != load_cache_->entries.end()) return it->second;
    }
    std::optional<std::span<const std::uint8_t>> bytes;
    std::string_view source;
    if (const LooseAsset* loose = loose_asset(name)) {
        bytes = loose->bytes();
        source = loose->label();
    }
    if (!bytes) {
        auto [archive, entry_id] = lookup_asset_entry(name);
        if (archive == nullptr) return std::nullopt;
        bytes = archive->archive.get_by_id(entry_id);
        source = archive->name;
    }
    if (!bytes) return std::nullopt;
    MixFileLoad load{SharedBytes::copy_of(*bytes), std::make_shared<const std::string>(source)};
    std::lock_guard lock(load_cache_->mutex);
    return load_cache_->entries.try_emplace(id, std::move(load)).first->second;
}

// ---- INI roots ------------------------------------------------------------------------------

std::string_view ini_profile_name(util::platform::IniProfile profile) {
    switch (profile) {
        case util::platform::IniProfile::Vk: return "Vk";
        case util::platform::IniProfile::Auto: return "Auto";
        case util::platform::IniProfile::Iv2: return "Iv2";
        case util::platform::IniProfile::Custom: return "Custom";
    }
    return "?";
}

std::string ini_roots_debug(const util::platform::IniRoots& r) {
    return fmt::format(
        "IniRoots {{ profile: {}, rules: {:?}, art: {:?}, ai: {:?}, sound: {:?}, eva: {:?}, theater_suffix: {:?}, "
        "theme: {:?}, battle: {:?}, mission: {:?}, mapsel: {:?}, modes: {:?}, map_catalog: {:?} }}",
        ini_profile_name(r.profile), r.rules, r.art, r.ai, r.sound, r.eva, r.theater_suffix, r.theme, r.battle,
        r.mission, r.mapsel, r.modes, r.map_catalog);
}

namespace detail {

std::expected<util::platform::IniRoots, AssetError> select_ini_roots(
    const util::platform::IniRootConfig& config, const std::function<bool(std::string_view)>& present_and_not_empty) {
    constexpr const char* kFormat = "INI root selection";
    if (auto valid = config.validate(); !valid) {
        return std::unexpected(AssetError::parse_error(kFormat, valid.error().display()));
    }
    util::platform::IniRoots roots = config.profile == util::platform::IniProfile::Iv2 ? util::platform::IniRoots::iv2() : util::platform::IniRoots::defaults();
    if (config.profile == util::platform::IniProfile::Custom) {
        roots.profile = util::platform::IniProfile::Custom;
        if (config.rules) roots.rules = *config.rules;
        if (config.art) roots.art = *config.art;
        if (config.ai) roots.ai = *config.ai;
    }
    if (config.profile != util::platform::IniProfile::Vk) {
        std::vector<std::string> missing;
        for (const std::string* name : {&roots.rules, &roots.art, &roots.ai})
            if (!present_and_not_empty(*name)) missing.push_back(*name);
        if (!missing.empty()) {
            return std::unexpected(AssetError::parse_error(
                kFormat, fmt::format("selected {} INI profile has missing, unreadable or empty roots: {}; use custom "
                                     "with a complete triplet for other file names; no files were mixed",
                                     ini_profile_name(config.profile), fmt::join(missing, ", "))));
        }
    }
    config.apply_optional_roots(roots);
    store::log::record(store::log::Level::Info, kAssetManagerTarget, "Selected INI roots: {}", ini_roots_debug(roots));
    return roots;
}

}  // namespace detail

}  // namespace zarnik::assets::store

namespace zarnik::assets::store {

// ---- mod sources ---------------------------------------------------------------------

namespace {

// The palettes whose cached loads a failed saved-game preparation puts back.
constexpr std::string_view kSavedLoadPalettes[] = {"VKII.PAL", "OBSERVER.PAL", "SIDEBAR.PAL", "SIDEBAR.PAL",
                                                   "UIBKGD.PAL"};

bool path_below(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

bool AssetStoreBase::from_mod_folder(const LooseAsset& loose) const {
    return mod_folder_ && loose.path().has_parent_path() && loose.path().parent_path() == *mod_folder_;
}

const LooseAsset* AssetStoreBase::mod_loose_asset(std::string_view name) const {
    if (!mod_folder_) return nullptr;
    const LooseAsset* loose = installed_loose_asset(name);
    if (loose == nullptr || !from_mod_folder(*loose)) return nullptr;
    return loose;
}

std::expected<std::optional<SharedBytes>, AssetError> AssetStoreBase::read_mod_file_bounded(std::string_view name,
                                                                                            std::size_t limit) const {
    const LooseAsset* loose = mod_loose_asset(name);
    if (loose == nullptr) return std::optional<SharedBytes>{};
    if (loose->ambiguous()) return std::unexpected(AssetError::ambiguous_loose_name(std::string(name)));
    auto bytes = loose->read(true, limit);
    if (!bytes) return std::unexpected(bytes.error());
    return std::optional<SharedBytes>{std::move(*bytes)};
}

bool AssetStoreBase::mod_supplies(std::string_view name) const {
    if (!mod_folder_) return false;
    auto resolved = resolve_file_with_limit(name, std::nullopt);
    ZARNIK_ASSERT(resolved.has_value(), "unbounded asset resolution cannot exceed a read limit");
    if (!*resolved) return false;
    fs::path candidate;
    if (const LooseAsset* loose = loose_asset(name); loose != nullptr && (*resolved)->source == loose->label()) {
        candidate = loose->path();
    } else {
        const auto [archive, id] = lookup_asset_entry(name);
        if (archive == nullptr || !archive->archive.source_path()) return false;
        candidate = *archive->archive.source_path();
    }
    return path_below(candidate, *mod_folder_);
}

void AssetStoreBase::attach_mod_sources(const install::ResourceConfig& config) {
    if (config.mod_folder) {
        mod_holder_ = config.mod_folder;
        mod_folder_ = config.mod_folder->root();
    }
    client_install_ = config.client_install;
}

void AssetStoreBase::warn_without_ozzar_archive() const {
    if (ozzar_ != assets::install::OzzarSetting::On) return;
    for (const NamedArchive& archive : mounted_) {
        if (store::asset_manager::archive_name_matches(archive.name, "ozzar.mix")) return;
    }
    store::log::record(store::log::Level::Warn, kAssetManagerTarget,
                "The Ozzar setting is On, but no ozzar.mix was found: the game reads the Ozzar way without Ozzar' own "
                "archive");
}

AssetStoreBase::SavedLoadSnapshot AssetStoreBase::saved_load_snapshot() const {
    SavedLoadSnapshot snapshot{pinned_, mounted_, active_theater_, theater_names_, sidebar_names_, {}};
    std::lock_guard lock(load_cache_->mutex);
    for (std::string_view palette : kSavedLoadPalettes) {
        const std::uint32_t id = archive::mix_hash::mix_hash(palette);
        const auto it = load_cache_->entries.find(id);
        snapshot.palette_loads.emplace_back(
            id, it == load_cache_->entries.end() ? std::nullopt : std::optional<MixFileLoad>(it->second));
    }
    return snapshot;
}

void AssetStoreBase::restore_saved_load_snapshot(SavedLoadSnapshot snapshot) {
    const auto in_snapshot = [&](const std::string& label) {
        return std::any_of(snapshot.mounted.begin(), snapshot.mounted.end(),
                           [&](const NamedArchive& kept) { return kept.name == label; });
    };
    std::vector<NamedArchive> taken = std::move(mounted_);
    mounted_.clear();
    for (NamedArchive& archive : taken) {
        if (in_snapshot(archive.name)) continue;
        const bool known = std::any_of(unmounted_.begin(), unmounted_.end(),
                                       [&](const NamedArchive& held) { return held.name == archive.name; });
        if (!known) unmounted_.push_back(std::move(archive));
    }
    std::erase_if(unmounted_, [&](const NamedArchive& held) { return in_snapshot(held.name); });
    pinned_ = std::move(snapshot.pinned);
    mounted_ = std::move(snapshot.mounted);
    active_theater_ = std::move(snapshot.active_theater);
    theater_names_ = std::move(snapshot.theater_names);
    sidebar_names_ = std::move(snapshot.sidebar_names);
    {
        std::lock_guard lock(load_cache_->mutex);
        for (auto& [id, load] : snapshot.palette_loads) {
            if (load) {
                load_cache_->entries.insert_or_assign(id, std::move(*load));
            } else {
                load_cache_->entries.erase(id);
            }
        }
    }
    rebuild_id_index();
}

}  // namespace zarnik::assets::store

namespace zarnik::assets::store {

// ---- audio pairs -----------------------------------------------------------------------

bool AssetStoreBase::ozzar_audio_mode() const {
    if (ozzar_ == assets::install::OzzarSetting::On) return true;
    if (ozzar_ != assets::install::OzzarSetting::Auto) return false;
    return std::any_of(mounted_.begin(), mounted_.end(), [](const NamedArchive& archive) {
        return store::asset_manager::archive_name_matches(archive.name, "ozzar.mix");
    });
}

void AssetStoreBase::select_audio_pair() {
    std::vector<std::string> stems{"audio"};
    if (ozzar_audio_mode()) {
        stems.emplace_back("ozzar");
        for (int n = 1; n <= 99; ++n) stems.push_back(fmt::format("audio{:02}", n));
    }
    const auto select = [&](const std::string& name) -> std::optional<media::SelectedAudioFile> {
        auto resolved = resolve_file_with_limit(name, std::nullopt);
        ZARNIK_ASSERT(resolved.has_value(), "unbounded asset resolution cannot exceed a read limit");
        if (!*resolved) return std::nullopt;
        const LooseAsset* loose = loose_asset(name);
        if (loose != nullptr && (*resolved)->source == loose->label()) {
            return media::SelectedAudioFile{loose->label(), name, static_cast<std::int32_t>(archive::mix_hash::mix_hash(name))};
        }
        return media::SelectedAudioFile{std::string((*resolved)->source), std::nullopt,
                                 static_cast<std::int32_t>((*resolved)->id)};
    };
    std::vector<media::SelectedAudioPair> pairs;
    for (const std::string& stem : stems) pairs.push_back({select(stem + ".idx"), select(stem + ".bag")});
    selected_audio_ = std::move(pairs);
}

std::optional<AssetResolutionRef> AssetStoreBase::selected_audio_ref(const media::SelectedAudioFile& file) const {
    const auto id = static_cast<std::uint32_t>(file.id);
    if (!file.loose_name) {
        const auto by_label = [&](const std::vector<NamedArchive>& list) -> const NamedArchive* {
            for (const NamedArchive& archive : list) {
                if (archive.name == file.source) return &archive;
            }
            return nullptr;
        };
        const NamedArchive* archive = by_label(mounted_);
        if (archive == nullptr) archive = by_label(unmounted_);
        if (archive == nullptr) return std::nullopt;
        const auto bytes = archive->archive.get_by_id(id);
        if (!bytes) return std::nullopt;
        return AssetResolutionRef{*bytes, archive->name, id};
    }
    if (is_pinned(*file.loose_name)) return std::nullopt;
    const LooseAsset* loose = installed_loose_asset(*file.loose_name);
    if (loose == nullptr) return std::nullopt;
    std::optional<std::span<const std::uint8_t>> bytes;
    if (from_mod_folder(*loose)) {
        if (loose->ambiguous()) return std::nullopt;
        auto bounded = loose->bytes_bounded(kModLooseReadLimit);
        if (bounded) bytes = *bounded;
    } else {
        bytes = loose->bytes();
    }
    if (!bytes) return std::nullopt;
    return AssetResolutionRef{*bytes, loose->label(), id};
}

std::expected<std::optional<media::LoadedAudioIndex>, AssetError> AssetStoreBase::load_audio_index() const {
    const auto resolve = [&](const media::SelectedAudioFile& file) -> std::expected<media::AudioSource, AssetError> {
        const auto ref = selected_audio_ref(file);
        if (!ref) {
            return std::unexpected(AssetError::asset_not_found(
                fmt::format("retained audio entry {:08X} in {}", static_cast<std::uint32_t>(file.id), file.source)));
        }
        return media::AudioSource{ref->bytes, ref->source, static_cast<std::int32_t>(ref->id)};
    };
    using Result = std::optional<media::LoadedAudioIndex>;
    if (!ozzar_audio_mode()) {
        if (selected_audio_.empty() || !selected_audio_[0].idx || !selected_audio_[0].bag) return Result{};
        auto idx = resolve(*selected_audio_[0].idx);
        if (!idx) return std::unexpected(idx.error());
        auto bag = resolve(*selected_audio_[0].bag);
        if (!bag) return std::unexpected(bag.error());
        auto loaded = media::audio_pairs::load_audio_index_pair(*idx, *bag);
        if (!loaded) return std::unexpected(AssetError::parse_error(loaded.error().first, loaded.error().second));
        return Result{std::move(*loaded)};
    }

    std::vector<media::AudioIndex> indexes;
    std::vector<media::AudioIndexSources> sources;
    for (const media::SelectedAudioPair& pair : selected_audio_) {
        if (!pair.idx || !pair.bag) continue;
        auto idx = resolve(*pair.idx);
        auto bag = idx ? resolve(*pair.bag) : std::expected<media::AudioSource, AssetError>(std::unexpected(idx.error()));
        if (!bag) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Ozzar audio pair skipped: {}", bag.error().display());
            continue;
        }
        auto index = media::AudioIndex::from_ozzar_idx_bag(idx->bytes, std::vector<std::uint8_t>(bag->bytes.begin(),
                                                                                          bag->bytes.end()));
        if (!index) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Ozzar audio pair skipped: malformed index from {}",
                        idx->source_archive);
            continue;
        }
        indexes.push_back(std::move(*index));
        sources.push_back(media::audio_pairs::audio_index_sources(*idx, *bag));
    }
    if (indexes.empty()) return Result{};
    media::LoadedAudioIndex loaded{media::AudioIndex::merge_ozzar(std::move(indexes)), sources.front(),
                            std::vector<media::AudioIndexSources>(sources.begin() + 1, sources.end())};
    return Result{std::move(loaded)};
}

}  // namespace zarnik::assets::store

namespace zarnik::assets::store {

// ---- presentation candidates ---------------------------------------------------------

bool AssetStoreBase::under_mod_folder(const fs::path& path) const { return mod_folder_ && path_below(path, *mod_folder_); }

PresentationCandidates AssetStoreBase::presentation_asset_candidates(std::string_view name, std::size_t limit,
                                                                     PresentationLayer layer) const {
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    const LooseAsset* loose = nullptr;
    if (!(pinned_ && pinned_->is_pinned(id))) {
        if (const LooseAsset* found = installed_loose_asset(name)) {
            const bool mod_file = under_mod_folder(found->path());
            if (layer == PresentationLayer::Mod) {
                loose = mod_file ? found : nullptr;
            } else {
                loose = mod_file ? found->shadowed() : found;
            }
        }
    }
    return PresentationCandidates(*this, loose, limit, id, layer);
}

std::optional<PresentationCandidate> PresentationCandidates::next() {
    if (const LooseAsset* loose = std::exchange(loose_, nullptr)) {
        auto bytes = loose->bytes_bounded(limit_);
        if (bytes && *bytes) return PresentationCandidate{**bytes, loose->label()};
    }
    const auto& mounted = store_->mounted_archives();
    while (cursor_ < mounted.size()) {
        const NamedArchive& archive = mounted[cursor_++];
        const fs::path* source = archive.archive.source_path();
        const bool passes = (source != nullptr && store_->mod_folder())
                                ? store_->under_mod_folder(*source) == (layer_ == PresentationLayer::Mod)
                                : layer_ == PresentationLayer::Base;
        if (!passes) continue;
        const auto bytes = archive.archive.get_by_id(id_);
        if (!bytes || bytes->size() > limit_) continue;
        return PresentationCandidate{*bytes, archive.name};
    }
    return std::nullopt;
}

}  // namespace zarnik::assets::store
