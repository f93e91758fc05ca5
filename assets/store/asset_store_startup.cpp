// Start-up mounting: the loose folders, the classic archives in their fixed
// search order, the map and movie media, the deferred expansion archives of the
// classic launch mode and the catalogue of well-known nested archives.
#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "assets/store/asset_store.h"
#include "assets/archive/mix_hash.h"
#include "util/platform/case_insensitive_path.h"
#include "util/platform/iv2_launch.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

namespace {

std::string numbered(std::string_view prefix, std::int64_t number) { return fmt::format("{}{:02}.mix", prefix, number); }

AssetError to_asset_error(const util::platform::IoError& error) { return AssetError::io(error); }

}  // namespace

// The steps of start-up mounting, which change the store's archive lists
// directly; only `AssetStoreBase::open_startup` runs them.
class StartupMounting {
public:
    explicit StartupMounting(AssetStoreBase& store) : store_(store) {}

    // Exclusive archive names catalogued from the mounted archives.
    static const std::vector<std::string_view>& well_known_nested_archives();
    static std::expected<void, AssetError> record_archive_issue(std::string_view name, bool required,
                                                                const AssetError& error, IssueList* issues);

    std::expected<bool, AssetError> mount_startup_archive(std::string_view name, bool required, IssueList* issues);
    std::expected<bool, AssetError> mount_reported_archive(std::string_view name, IssueList* issues);
    // (some file matched the prefix, the first matching file is mounted)
    std::expected<std::pair<bool, bool>, AssetError> mount_wildcard_archives(std::optional<std::string_view> subfolder,
                                                                            std::string_view prefix);
    void mount_deferred_md_archives();
    void catalog_named_nested_archives();
    std::expected<void, AssetError> mount_startup_map_media(MediaArchiveMode media,
                                                            const assets::archive::ArchiveNames& names,
                                                            IssueList* issues);
    std::expected<void, AssetError> mount_startup_movie_media(MediaArchiveMode media,
                                                              const assets::archive::ArchiveNames& names,
                                                              IssueList* issues);

private:
    AssetStoreBase& store_;
};

const std::vector<std::string_view>& StartupMounting::well_known_nested_archives() {
    static const std::vector<std::string_view> names = {
        "audio.mix",    "audiomd.mix",   "cache.mix",    "cachemd.mix",   "cameo.mix",    "cameomd.mix",
        "cameos.mix",   "conquer.mix",   "conqmd.mix",   "des.mix",       "desert.mix",   "generic.mix",
        "genermd.mix",  "isodes.mix",    "isodesmd.mix", "isogen.mix",    "isogenmd.mix", "isolun.mix",
        "isolunmd.mix", "isosnomd.mix",  "isosnow.mix",  "isotemp.mix",   "isotem.mix",   "isotemmd.mix",
        "isourb.mix",   "isourbmd.mix",  "isoubn.mix",   "isoubnmd.mix",  "load.mix",     "loadmd.mix",
        "local.mix",    "localmd.mix",   "lun.mix",      "lunar.mix",     "neutral.mix",  "ntrlmd.mix",
        "sidec01.mix",  "sidec01md.mix", "sidec02.mix",  "sidec02md.mix", "sidenc01.mix", "sidenc02.mix",
        "sno.mix",      "snow.mix",      "snowmd.mix",   "tem.mix",       "temperat.mix", "ubn.mix",
        "urb.mix",      "urban.mix",     "urbann.mix",
    };
    return names;
}

std::expected<bool, AssetError> AssetStoreBase::mount_named_archive(std::string_view name, bool required) {
    if (archive_match(mounted_, name) != std::string::npos) return true;
    if (const LooseAsset* loose = loose_asset(name)) {
        ZARNIK_TRY_ASSIGN(auto archive, archive::MixArchive::load(loose->path()));
        if (auto at = archive_match(unmounted_, name); at != std::string::npos) {
            load_cache_->drop_from({unmounted_[at].name});
            unmounted_.erase(unmounted_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        append_registered_archive(NamedArchive{std::string(name), std::move(archive)});
        return true;
    }
    if (auto at = archive_match(unmounted_, name); at != std::string::npos) {
        NamedArchive archive = std::move(unmounted_[at]);
        unmounted_.erase(unmounted_.begin() + static_cast<std::ptrdiff_t>(at));
        append_registered_archive(std::move(archive));
        return true;
    }
    if (const AssetLocation* it = id_index_.find(archive::mix_hash::mix_hash(name)); it != nullptr && it->position < mounted_.size()) {
        const NamedArchive& parent = mounted_[it->position];
        auto nested = parent.archive.nested_archive_by_id(it->entry_id);
        if (!nested) return std::unexpected(AssetError::asset_not_found(std::string(name)));
        if (!*nested) return std::unexpected(nested->error());
        std::string label = store::asset_manager::nested_label(parent.name, name);
        append_registered_archive(NamedArchive{std::move(label), std::move(**nested)});
        return true;
    }
    if (required) return std::unexpected(AssetError::asset_not_found(std::string(name)));
    store::log::record(store::log::Level::Debug, kAssetManagerTarget, "{} not found (optional, skipping)", name);
    return false;
}

std::expected<void, AssetError> StartupMounting::record_archive_issue(std::string_view name, bool required,
                                                                     const AssetError& error, IssueList* issues) {
    if (issues != nullptr) {
        issues->push_back(ArchiveIssue{std::string(name), error.display(), required});
        return {};
    }
    if (required) return std::unexpected(error);
    store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Skipping unavailable optional archive {}: {}", name,
                error.display());
    return {};
}

std::expected<bool, AssetError> StartupMounting::mount_startup_archive(std::string_view name, bool required,
                                                                      IssueList* issues) {
    if (util::platform::iv2_launch::enabled() && store::asset_manager::is_md_startup_archive(name)) {
        if (std::find(store_.deferred_md_.begin(), store_.deferred_md_.end(), name) == store_.deferred_md_.end())
            store_.deferred_md_.emplace_back(name);
        return false;
    }
    auto mounted = store_.mount_named_archive(name, required);
    if (mounted) return *mounted;
    ZARNIK_TRY(record_archive_issue(name, required, mounted.error(), issues));
    return false;
}

std::expected<bool, AssetError> StartupMounting::mount_reported_archive(std::string_view name, IssueList* issues) {
    auto mounted = store_.mount_named_archive(name, true);
    if (mounted) return *mounted;
    ZARNIK_TRY(record_archive_issue(name, false, mounted.error(), issues));
    return false;
}

std::expected<std::pair<bool, bool>, AssetError> StartupMounting::mount_wildcard_archives(
    std::optional<std::string_view> subfolder, std::string_view prefix) {
    // The subfolder is found in any letter case ("MIXFILES" on disc may be
    // "mixfiles" here).
    auto folder_in = [&](const fs::path& base) {
        if (!subfolder) return base;
        std::vector<std::string> parts = {std::string(*subfolder)};
        return resolve_any_case(base, parts).value_or(base / *subfolder);
    };
    std::vector<fs::path> folders;
    folders.push_back(folder_in(store_.install_root_));
    if (store_.mod_folder()) folders.push_back(folder_in(*store_.mod_folder()));
    auto listing = util::platform::case_insensitive_path::native_listing_over(std::span<const fs::path>(folders));
    if (!listing) {
        if (listing.error().is(util::platform::IoErrorKind::NotFound)) return std::pair(false, false);
        return std::unexpected(to_asset_error(listing.error()));
    }
    bool matched = false;
    std::optional<bool> first_mounted;
    for (const fs::path& path : *listing) {
        if (!store::asset_manager::retail_enumerated_file(path)) continue;
        const std::string file_name = path.filename().string();
        if (!store::asset_manager::loose_lookup_key(file_name) || !store::asset_manager::mix_wildcard_family_matches(path, prefix))
            continue;
        if (util::platform::iv2_launch::enabled() && store::asset_manager::is_md_startup_archive(file_name)) {
            store::log::record(store::log::Level::Debug, kAssetManagerTarget, "-iv2: skipping md wildcard archive {}", file_name);
            continue;
        }
        matched = true;
        std::string name = subfolder ? fmt::format("{}\\{}", *subfolder, file_name) : file_name;
        bool mounted = false;
        if (archive_match(store_.mounted_, name) != std::string::npos || archive_match(store_.unmounted_, name) != std::string::npos) {
            mounted = true;
        } else if (auto archive = archive::MixArchive::load(path)) {
            store_.append_registered_archive(NamedArchive{std::move(name), std::move(*archive)});
            mounted = true;
        } else {
            store::log::record(store::log::Level::Debug, kAssetManagerTarget, "Skipping media archive {}: {}", path.string(),
                        archive.error().display());
        }
        if (!first_mounted) first_mounted = mounted;
    }
    return std::pair(matched, first_mounted.value_or(false));
}

std::expected<bool, AssetError> AssetStoreBase::register_loading_archives() {
    const bool classic = util::platform::iv2_launch::enabled();
    auto first = mount_named_archive(classic ? "load.mix" : "loadmd.mix", false);
    if (!first) return first;
    if (!*first) return false;
    auto second = mount_named_archive(classic ? "loadmd.mix" : "load.mix", false);
    if (!second) return second;
    return classic ? true : *second;
}

std::expected<bool, AssetError> AssetStoreBase::register_neutral_archives() {
    const bool classic = util::platform::iv2_launch::enabled();
    auto first = mount_named_archive(classic ? "neutral.mix" : "ntrlmd.mix", false);
    if (!first) return first;
    if (!*first) return false;
    auto second = mount_named_archive(classic ? "ntrlmd.mix" : "neutral.mix", false);
    if (!second) return second;
    return classic ? true : *second;
}

void StartupMounting::mount_deferred_md_archives() {
    std::vector<std::string> names = std::move(store_.deferred_md_);
    store_.deferred_md_.clear();
    for (const auto& name : names) {
        auto mounted = store_.mount_named_archive(name, false);
        if (mounted) {
            store::log::record(store::log::Level::Debug, kAssetManagerTarget, "-iv2: mounted md fallback archive {}: {}", name,
                        *mounted);
        } else {
            store::log::record(store::log::Level::Debug, kAssetManagerTarget, "-iv2: could not mount md fallback {}: {}", name,
                        mounted.error().display());
        }
    }
}

void StartupMounting::catalog_named_nested_archives() {
    std::vector<NamedArchive> catalogued;
    for (const NamedArchive& parent : store_.mounted_) {
        for (std::string_view name : well_known_nested_archives()) {
            if (archive_match(store_.mounted_, name) != std::string::npos || archive_match(store_.unmounted_, name) != std::string::npos) continue;
            if (std::any_of(catalogued.begin(), catalogued.end(),
                            [&](const NamedArchive& c) { return store::asset_manager::archive_name_matches(c.name, name); }))
                continue;
            auto nested = parent.archive.nested_archive_by_id(archive::mix_hash::mix_hash(name));
            if (!nested || !*nested || (*nested)->entry_count() == 0) continue;
            catalogued.push_back(NamedArchive{store::asset_manager::nested_label(parent.name, name), std::move(**nested)});
        }
    }
    if (catalogued.empty()) return;
    store::log::record(store::log::Level::Info, kAssetManagerTarget, "Catalogued {} unregistered named nested archives",
                catalogued.size());
    for (auto& archive : catalogued) store_.unmounted_.push_back(std::move(archive));
}


std::expected<void, AssetError> StartupMounting::mount_startup_map_media(MediaArchiveMode media,
                                                                        const assets::archive::ArchiveNames& names,
                                                                        IssueList* issues) {
    if (media.kind == MediaArchiveMode::Kind::Numbered) {
        const std::int64_t n = std::int64_t{media.media_index} + 1;
        const std::string name = numbered(names.map_prefix, n);
        if (auto mounted = store_.mount_named_archive(name, true); !mounted)
            ZARNIK_TRY(record_archive_issue(name, false, mounted.error(), issues));
        ZARNIK_TRY(mount_startup_archive(numbered("maps", n), false, issues));
        return {};
    }
    const std::string label = fmt::format("{}*.MIX", util::text::ascii::upper(names.map_prefix));
    auto first = mount_wildcard_archives(std::nullopt, names.map_prefix);
    if (!first) return record_archive_issue(label, false, first.error(), issues);
    if (first->first) {
        if (first->second) return {};
        return record_archive_issue(label, false, AssetError::asset_not_found(label), issues);
    }
    auto second = mount_wildcard_archives(std::nullopt, "maps");
    if (!second) return record_archive_issue(label, false, second.error(), issues);
    return record_archive_issue(label, false, AssetError::asset_not_found(label), issues);
}

std::expected<void, AssetError> StartupMounting::mount_startup_movie_media(MediaArchiveMode media,
                                                                          const assets::archive::ArchiveNames& names,
                                                                          IssueList* issues) {
    if (media.kind == MediaArchiveMode::Kind::Numbered) {
        const std::int64_t n = std::int64_t{media.media_index} + 1;
        ZARNIK_TRY_ASSIGN(auto first, mount_startup_archive(numbered(names.movie_prefix, n), false, issues));
        if (first) return {};
        const std::string name = numbered("movies", n);
        if (auto mounted = store_.mount_named_archive(name, true); !mounted)
            return record_archive_issue(name, false, mounted.error(), issues);
        return {};
    }
    const std::string upper = util::text::ascii::upper(names.movie_prefix);
    auto exists = [&](const std::string& relative) { return relative_file_available_any_case(store_, relative); };
    const std::string u01 = fmt::format("{}01.MIX", upper);
    const std::string u03 = fmt::format("{}03.MIX", upper);
    const bool classic01 = exists("MOVIES01.MIX") || exists("MIXFILES/MOVIES01.MIX");
    const bool a = exists(u01);
    const bool c = exists("MIXFILES/" + u01);
    const bool b = exists(u03);
    const bool d = exists("MIXFILES/" + u03);
    std::string prefix;
    std::optional<std::string> subfolder;
    if (d) {
        subfolder = "MIXFILES";
        prefix = names.movie_prefix;
    } else {
        prefix = (!classic01 || a || c || b) ? names.movie_prefix : std::string("movies");
        if (b) {
            subfolder.reset();
        } else if ((!a && exists("MIXFILES/MOVIES01.MIX")) || c) {
            subfolder = "MIXFILES";
        }
    }
    const std::string label = prefix == names.movie_prefix ? fmt::format("{}*.MIX", upper) : std::string("MOVIES*.MIX");
    std::optional<std::string_view> sub;
    if (subfolder) sub = *subfolder;
    auto first = mount_wildcard_archives(sub, prefix);
    if (!first) return record_archive_issue(label, false, first.error(), issues);
    if (first->first) {
        if (first->second) return {};
        return record_archive_issue(label, false, AssetError::asset_not_found(label), issues);
    }
    auto second = mount_wildcard_archives(std::nullopt, "movies");
    if (!second) return record_archive_issue(label, false, second.error(), issues);
    if (second->second) return {};
    return record_archive_issue(label, false, AssetError::asset_not_found(label), issues);
}

std::expected<AssetStoreBase, AssetError> AssetStoreBase::open_startup(const StartupOptions& options,
                                                                       IssueList* issues) {
    assets::archive::ArchiveNames names = options.names;
    MediaArchiveMode media = options.media;
    const bool classic = util::platform::iv2_launch::enabled();
    if (classic) {
        names = assets::archive::ArchiveNames::iv2();
        media = MediaArchiveMode::cd_wildcard();
    }
    if (auto valid = names.validate(); !valid)
        return std::unexpected(AssetError::parse_error("archive names", valid.error()));

    ZARNIK_TRY_ASSIGN(auto loose, open_loose_root(options.install_root));
    if (options.mod_folder) {
        ZARNIK_TRY_ASSIGN(auto mod, open_loose_root(*options.mod_folder));
        for (auto& [key, asset] : mod) {
            if (auto base = loose.find(key); base != loose.end()) {
                asset.set_shadowed(std::make_unique<LooseAsset>(std::move(base->second)));
                loose.erase(base);
            }
            loose.insert_or_assign(key, std::move(asset));
        }
    }

    AssetStoreBase store;
    StartupMounting startup(store);
    store.loose_ = std::move(loose);
    store.archive_names_ = names;
    store.install_root_ = options.install_root;
    store.mod_ = ModSources(options.mod_folder);
    store.ozzar_ = options.ozzar;

    bool ozzar = false;
    switch (options.ozzar) {
        case assets::install::OzzarSetting::On: ozzar = true; break;
        case assets::install::OzzarSetting::Off: ozzar = false; break;
        case assets::install::OzzarSetting::Auto: ozzar = options.mod_folder && store.loose_.contains("ozzar.mix"); break;
    }

    auto optional = [&](std::string_view name) { return startup.mount_startup_archive(name, false, issues); };
    auto required = [&](std::string_view name) { return startup.mount_startup_archive(name, true, issues); };

    if (!ozzar) {
        ZARNIK_TRY(optional("langmd.mix"));
        ZARNIK_TRY(optional("language.mix"));
    }
    for (int n = 99; n >= 0; --n) ZARNIK_TRY(optional(numbered(names.expansion_prefix, n)));
    if (ozzar) ZARNIK_TRY(optional("ozzar.mix"));
    for (std::string_view name : {"iv2md.mix", "iv2.mix", "cachemd.mix", "cache.mix", "localmd.mix", "local.mix"})
        ZARNIK_TRY(required(name));
    if (ozzar) {
        ZARNIK_TRY(optional("langmd.mix"));
        ZARNIK_TRY(optional("language.mix"));
    }
    ZARNIK_TRY_ASSIGN(auto audiomd, optional("audiomd.mix"));
    if (!audiomd) ZARNIK_TRY(optional("audio.mix"));
    select_audio_pair(store);
    ZARNIK_TRY(startup.mount_wildcard_archives(std::nullopt, "ecache"));
    ZARNIK_TRY(startup.mount_wildcard_archives(std::nullopt, "elocal"));
    ZARNIK_TRY(required("conqmd.mix"));
    ZARNIK_TRY(optional("genermd.mix"));
    ZARNIK_TRY(optional("generic.mix"));
    ZARNIK_TRY(optional("isogenmd.mix"));
    ZARNIK_TRY(optional("isogen.mix"));
    ZARNIK_TRY(required("conquer.mix"));
    ZARNIK_TRY(required("cameomd.mix"));
    ZARNIK_TRY(required("cameo.mix"));
    ZARNIK_TRY(startup.mount_startup_map_media(media, names, issues));
    ZARNIK_TRY(startup.mount_reported_archive(names.multiplayer, issues));
    ZARNIK_TRY(optional(names.theme));
    ZARNIK_TRY(optional("theme.mix"));
    ZARNIK_TRY(startup.mount_startup_movie_media(media, names, issues));
    startup.mount_deferred_md_archives();
    startup.catalog_named_nested_archives();

    store::log::record(store::log::Level::Info, kAssetManagerTarget,
                "Retail archive search order ({} registered archives, first match wins):", store.mounted_.size());
    for (std::size_t i = 0; i < store.mounted_.size(); ++i) {
        store::log::record(store::log::Level::Info, kAssetManagerTarget, "  [{:2}] {} ({} entries)", i, store.mounted_[i].name,
                    store.mounted_[i].archive.entry_count());
    }
    return store;
}

std::expected<AssetStoreBase, AssetError> AssetStoreBase::probe_root(const fs::path& folder) {
    ZARNIK_TRY_ASSIGN(auto loose, open_loose_root(folder));
    AssetStoreBase store;
    store.loose_ = std::move(loose);
    store.install_root_ = folder;
    return store;
}

std::expected<void, AssetError> AssetStoreBase::load_nested(std::string_view name) {
    ZARNIK_TRY(mount_named_archive(name, true));
    return {};
}

}  // namespace zarnik::assets::store
