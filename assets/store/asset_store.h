#pragma once
// The one entry to game data files.
//
// The store holds the mounted archives in a fixed search order, the loose files
// of the game folder and of the mod folder, optional room INI overrides and the
// pinned names of the current theater, and answers every request for a file by
// name: a room INI override first, then a loose file, then the first
// registered archive whose index holds the name's id.
//
// `AssetStoreBase` holds the state and every operation that does not consult
// room INI overrides; `AssetStore<R>` adds the room INI source R (anything with
// `RoomIniAnswer raw(std::string_view) const`). The store is built and changed
// with exclusive access; name resolution is const and may run on any thread.
//
// The store's own operations are defined one concern to a source file:
// asset_store.cpp (state, name resolution, loose folders, registration),
// asset_store_startup (whose mounting steps are its own helper class),
// asset_store_theater (theater and sidebar archives),
// asset_store_cache (pinned names, load cache), asset_store_saved_load and
// asset_store_ini_roots. Other concerns are components over the store's public
// view: mod_sources.h (the mod folder and the one checked path for reading
// loose files, held by the store), audio_selection.h (audio index and bag
// pairs), install_files.h (relative paths below the mod folder and install
// root), archive_lookup.h (where archives are; reads through unmounted theater
// archives) and presentation_candidates.h (interface art by layer).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "assets/store/archive_lookup.h"
#include "assets/store/asset_error.h"
#include "assets/store/audio_selection.h"
#include "assets/store/install_files.h"
#include "assets/store/mod_sources.h"
#include "assets/store/ini_root_selection.h"
#include "assets/store/presentation_candidates.h"
#include "assets/store/store_types.h"
#include "assets/store/asset_manager.h"
#include "assets/media/audio_pairs.h"
#include "assets/store/load_cache.h"
#include "assets/store/loose_asset.h"
#include "assets/archive/mix_archive.h"
#include "assets/install/mod_definition.h"
#include "assets/store/pinned_names.h"
#include "assets/archive/archive_names.h"
#include "util/platform/ini_roots.h"
#include "util/fatal.h"
#include "assets/install/ozzar_launch.h"

namespace zarnik::assets::store {

class AssetStoreBase;
class StartupMounting;

class AssetStoreBase {
public:
    // Settings a store is opened with.
    struct StartupOptions {
        std::filesystem::path install_root;
        std::optional<std::filesystem::path> mod_folder;
        MediaArchiveMode media = MediaArchiveMode::cd_wildcard();
        assets::install::OzzarSetting::Value ozzar = assets::install::OzzarSetting::Auto;
        assets::archive::ArchiveNames names = assets::archive::ArchiveNames::defaults();
    };

    AssetStoreBase(AssetStoreBase&&) noexcept = default;
    AssetStoreBase& operator=(AssetStoreBase&&) noexcept = default;

    // ---- name resolution (no room INI step) --------------------------------
    std::optional<std::vector<std::uint8_t>> get_installed(std::string_view name) const;
    std::optional<std::span<const std::uint8_t>> get_ref_installed(std::string_view name) const;
    std::optional<SharedBytes> get_shared(std::string_view name) const;
    bool contains(std::string_view name) const;
    std::optional<std::filesystem::path> loose_path(std::string_view name) const;
    std::expected<std::optional<AssetResolutionRef>, AssetError> resolve_file_with_limit(
        std::string_view name, std::optional<std::size_t> limit) const;
    std::pair<const NamedArchive*, std::uint32_t> lookup_asset_entry(std::string_view name) const;
    std::pair<const NamedArchive*, std::uint32_t> lookup_registered_entry(std::string_view name) const;
    const LooseAsset* installed_loose_asset(std::string_view name) const;
    const LooseAsset* loose_asset(std::string_view name) const;
    bool is_pinned(std::string_view name) const;

    // The loose files of one folder, keyed by lower-cased file name; of names
    // that differ only in case the smallest in byte order stays, marked ambiguous.
    static std::expected<std::unordered_map<std::string, LooseAsset>, AssetError> open_loose_root(
        const std::filesystem::path& folder);

    // ---- registration ----------------------------------------------------------
    void append_registered_archive(NamedArchive archive);

    // ---- start-up mounting ----------------------------------------------------
    std::expected<bool, AssetError> mount_named_archive(std::string_view name, bool required);
    std::expected<bool, AssetError> register_loading_archives();
    std::expected<bool, AssetError> register_neutral_archives();

    // ---- probe-root store ------------------------------------------------------
    // Mounts an archive by name: already mounted, a loose file, an unmounted
    // archive, or an entry of a mounted archive found through the id index.
    std::expected<void, AssetError> load_nested(std::string_view name);

    // ---- theater and sidebar archives -------------------------------------------
    void activate_theater_archives(std::string_view theater, std::span<const std::string> archive_names);
    std::expected<bool, AssetError> activate_sidebar_archives(std::int32_t sidebar);
    std::optional<MixFileLoad> load_file_from_mix(std::string_view name) const;

    // ---- pinned names ------------------------------------------------------------
    // Installs (or clears) the pinned names; the previous value is returned.
    std::optional<PinnedNames> replace_pinned_names(std::optional<PinnedNames> pinned);
    std::optional<PinnedNames> take_pinned_names() { return replace_pinned_names(std::nullopt); }
    const std::optional<PinnedNames>& pinned_names() const { return pinned_; }

    // ---- components ------------------------------------------------------------
    // The mod folder, its client install and the checked reads of loose files.
    const ModSources& mod_sources() const { return mod_; }
    // The audio index and bag pairs recorded at start-up (`select_audio_pair`).
    const std::vector<media::SelectedAudioPair>& selected_audio_pairs() const { return selected_audio_; }
    void set_selected_audio_pairs(std::vector<media::SelectedAudioPair> pairs) { selected_audio_ = std::move(pairs); }

    // What a saved game's load preparation may change, to put back when it fails.
    struct SavedLoadSnapshot {
        std::optional<PinnedNames> pinned;
        std::vector<NamedArchive> mounted;
        std::optional<std::string> active_theater;
        std::vector<std::string> theater_names;
        std::vector<std::string> sidebar_names;
        std::vector<std::pair<std::uint32_t, std::optional<MixFileLoad>>> palette_loads;
    };
    SavedLoadSnapshot saved_load_snapshot() const;
    void restore_saved_load_snapshot(SavedLoadSnapshot snapshot);

    // ---- state -----------------------------------------------------------------
    const std::vector<NamedArchive>& mounted_archives() const { return mounted_; }
    const std::vector<NamedArchive>& unmounted_archives() const { return unmounted_; }
    const IdIndex& id_index() const { return id_index_; }
    const std::unordered_map<std::string, LooseAsset>& loose_files() const { return loose_; }
    const std::vector<std::string>& deferred_md_archive_names() const { return deferred_md_; }
    const util::platform::IniRoots& ini_roots() const { return ini_roots_; }
    const assets::archive::ArchiveNames& archive_names() const { return archive_names_; }
    const std::optional<std::string>& active_theater() const { return active_theater_; }
    const std::vector<std::string>& theater_archive_names() const { return theater_names_; }
    const std::vector<std::string>& sidebar_archive_names() const { return sidebar_names_; }
    const std::filesystem::path& install_root() const { return install_root_; }
    const std::optional<std::filesystem::path>& mod_folder() const { return mod_.folder(); }
    assets::install::OzzarSetting::Value ozzar_setting() const { return ozzar_; }
    std::size_t cached_load_count() const;

protected:
    AssetStoreBase();

    // Builds and fills a store for an installation (start-up mounting order).
    static std::expected<AssetStoreBase, AssetError> open_startup(const StartupOptions& options, IssueList* issues);
    static std::expected<AssetStoreBase, AssetError> probe_root(const std::filesystem::path& folder);
    void set_ini_roots(util::platform::IniRoots roots) { ini_roots_ = std::move(roots); }
    ModSources& mutable_mod_sources() { return mod_; }

private:
    friend class StartupMounting;

    // The mounted archives whose labels match any of `names` leave the search
    // order for the unmounted list; the id index is rebuilt.
    void deactivate(std::vector<std::string> names);
    void rebuild_id_index();
    // Brings a theater or sidebar archive into the search order wherever it
    // is: true when it is mounted afterwards, false when it exists nowhere.
    std::expected<bool, AssetError> activate_located(std::string_view name);

    std::vector<std::string> deferred_md_;
    std::vector<NamedArchive> mounted_;
    std::vector<NamedArchive> unmounted_;
    IdIndex id_index_;
    std::unique_ptr<LoadCache> load_cache_;
    std::unordered_map<std::string, LooseAsset> loose_;
    util::platform::IniRoots ini_roots_ = util::platform::IniRoots::defaults();
    assets::archive::ArchiveNames archive_names_ = assets::archive::ArchiveNames::defaults();
    std::optional<std::string> active_theater_;
    std::vector<std::string> theater_names_;
    std::vector<std::string> sidebar_names_;
    std::filesystem::path install_root_;
    ModSources mod_;
    std::optional<PinnedNames> pinned_;
    std::vector<media::SelectedAudioPair> selected_audio_;
    assets::install::OzzarSetting::Value ozzar_ = assets::install::OzzarSetting::Auto;
};

template <RoomIniSources R>
class AssetStore : public AssetStoreBase {
public:
    using Options = AssetStoreBase::StartupOptions;

    // Lists the loose folders and mounts the start-up archives in their fixed
    // order. With an issue list every archive failure is filed there and
    // start-up goes on; without one a required archive's failure ends it.
    static std::expected<AssetStore, AssetError> open_startup_archives(const Options& options,
                                                                      IssueList* issues = nullptr) {
        auto base = AssetStoreBase::open_startup(options, issues);
        if (!base) return std::unexpected(base.error());
        return AssetStore(std::move(*base));
    }

    // Opens an installation collecting every archive failure.
    static std::expected<std::pair<AssetStore, IssueList>, AssetError> inspect_install(
        const std::filesystem::path& install_root, MediaArchiveMode media) {
        IssueList issues;
        Options options;
        options.install_root = install_root;
        options.media = media;
        auto store = open_startup_archives(options, &issues);
        if (!store) return std::unexpected(store.error());
        return std::pair<AssetStore, IssueList>(std::move(*store), std::move(issues));
    }

    // A store over the loose files of one folder, with no archives mounted.
    static std::expected<AssetStore, AssetError> from_ini_probe_root(const std::filesystem::path& folder) {
        auto base = AssetStoreBase::probe_root(folder);
        if (!base) return std::unexpected(base.error());
        return AssetStore(std::move(*base));
    }

    // Opens the start-up archives for a launch; with the Ozzar setting On and
    // no Ozzar archive mounted a warning is logged.
    static std::expected<AssetStore, AssetError> with_mod_and_ozzar(const std::filesystem::path& install_root,
                                                                   std::optional<std::filesystem::path> mod_folder,
                                                                   MediaArchiveMode media,
                                                                   assets::install::OzzarSetting::Value ozzar,
                                                                   const assets::archive::ArchiveNames& names) {
        Options options;
        options.install_root = install_root;
        options.mod_folder = std::move(mod_folder);
        options.media = media;
        options.ozzar = ozzar;
        options.names = names;
        auto store = open_startup_archives(options);
        if (!store) return std::unexpected(store.error());
        warn_without_ozzar_archive(*store);
        return store;
    }

    // Attaches a configuration's mod folder and client install (the store is consumed).
    static AssetStore with_mod_sources(AssetStore store, const install::ResourceConfig& config) {
        store.mutable_mod_sources().attach(config);
        return store;
    }

    // A store over one folder alone (replay verification).
    static std::expected<AssetStore, AssetError> with_mod(const std::filesystem::path& folder) {
        Options options;
        options.install_root = folder;
        options.media = MediaArchiveMode::numbered(2);
        return open_startup_archives(options);
    }

    // Runs a saved game's load preparation; when it fails, the archives, theater,
    // sidebar, pinned names and palette loads are put back as they were and the
    // failure is returned.
    template <typename Step>
    auto prepare_saved_load(Step&& step) {
        SavedLoadSnapshot snapshot = saved_load_snapshot();
        auto result = std::forward<Step>(step)(*this);
        if (!result) restore_saved_load_snapshot(std::move(snapshot));
        return result;
    }

    // Selects the gameplay INI roots of a configuration (the store is consumed).
    static std::expected<AssetStore, AssetError> with_ini_roots(AssetStore store, const util::platform::IniRootConfig& config);

    void set_room_inis(std::shared_ptr<const R> room) { room_ = std::move(room); }
    const std::shared_ptr<const R>& room_inis() const { return room_; }

    std::optional<std::vector<std::uint8_t>> get(std::string_view name) const {
        if (auto answer = room_answer(name); answer.kind != RoomIniAnswer::Kind::NotRoomFile) {
            if (answer.kind == RoomIniAnswer::Kind::Absent) return std::nullopt;
            return std::vector<std::uint8_t>(answer.bytes.begin(), answer.bytes.end());
        }
        return get_installed(name);
    }

    std::optional<std::span<const std::uint8_t>> get_ref(std::string_view name) const {
        if (auto answer = room_answer(name); answer.kind != RoomIniAnswer::Kind::NotRoomFile) {
            if (answer.kind == RoomIniAnswer::Kind::Absent) return std::nullopt;
            return answer.bytes;
        }
        return get_ref_installed(name);
    }

    std::optional<AssetResolutionRef> resolve_ref(std::string_view name) const {
        if (auto room = room_ref(name)) return *room;
        auto resolved = resolve_file_with_limit(name, std::nullopt);
        if (!resolved) {
            // A mod file refused by the checks answers nothing, as `get_ref` does.
            log_refused_resolution(name, resolved.error());
            return std::nullopt;
        }
        return *resolved;
    }

    std::expected<std::optional<AssetResolutionRef>, AssetError> resolve_ref_bounded(std::string_view name,
                                                                                     std::size_t limit) const {
        if (auto room = room_ref(name)) {
            if (*room && (*room)->bytes.size() > limit)
                return std::unexpected(AssetError::read_limit_exceeded(limit, (*room)->bytes.size()));
            return *room;
        }
        return resolve_file_with_limit(name, limit);
    }

    std::optional<std::pair<std::vector<std::uint8_t>, std::string>> get_with_source(std::string_view name) const {
        auto resolved = resolve_ref(name);
        if (!resolved) return std::nullopt;
        return std::pair(std::vector<std::uint8_t>(resolved->bytes.begin(), resolved->bytes.end()),
                         std::string(resolved->source));
    }

private:
    explicit AssetStore(AssetStoreBase base) : AssetStoreBase(std::move(base)) {}

    RoomIniAnswer room_answer(std::string_view name) const {
        return room_ ? room_->raw(name) : RoomIniAnswer::not_room_file();
    }
    // Outer none: not a room file; inner none: the room marks it absent.
    std::optional<std::optional<AssetResolutionRef>> room_ref(std::string_view name) const {
        auto answer = room_answer(name);
        if (answer.kind == RoomIniAnswer::Kind::NotRoomFile) return std::nullopt;
        if (answer.kind == RoomIniAnswer::Kind::Absent) return std::optional<AssetResolutionRef>();
        return std::optional<AssetResolutionRef>(AssetResolutionRef{answer.bytes, "room", name_id(name)});
    }
    static std::uint32_t name_id(std::string_view name);

    std::shared_ptr<const R> room_;
};


namespace detail {
std::uint32_t name_id(std::string_view name);
}  // namespace detail

template <RoomIniSources R>
std::uint32_t AssetStore<R>::name_id(std::string_view name) {
    return detail::name_id(name);
}

template <RoomIniSources R>
std::expected<AssetStore<R>, AssetError> AssetStore<R>::with_ini_roots(AssetStore store,
                                                                       const util::platform::IniRootConfig& config) {
    auto roots = detail::select_ini_roots(config, [&](std::string_view name) {
        auto resolved = store.resolve_ref(name);
        return resolved && !resolved->bytes.empty();
    });
    if (!roots) return std::unexpected(roots.error());
    store.set_ini_roots(std::move(*roots));
    return store;
}

}  // namespace zarnik::assets::store
