// Theater and sidebar archives: archives that enter and leave the search order
// when the theater or the side changes, and reading through archives that are
// open but not mounted.
#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "assets/store/asset_store.h"
#include "assets/archive/mix_hash.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::store {

using store::log::kAssetManagerTarget;

void AssetStoreBase::deactivate(std::vector<std::string> names) {
    std::vector<NamedArchive> kept;
    std::vector<std::string> leaving;
    kept.reserve(mounted_.size());
    for (auto& archive : mounted_) {
        const bool matches = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return store::asset_manager::archive_name_matches(archive.name, n);
        });
        if (matches) {
            leaving.push_back(archive.name);
            unmounted_.push_back(std::move(archive));
        } else {
            kept.push_back(std::move(archive));
        }
    }
    mounted_ = std::move(kept);
    rebuild_id_index();
    // Files loaded from archives that left the search order must not be served again.
    load_cache_->drop_from(leaving);
}

namespace {

// How one archive name of a theater or sidebar list is brought into the search order.
enum class Activation { Activated, NotFound };

}  // namespace

void AssetStoreBase::activate_theater_archives(std::string_view theater, std::span<const std::string> archive_names) {
    if (active_theater_ && util::text::ascii::iequals(*active_theater_, theater)) return;
    if (!theater_names_.empty()) {
        std::vector<std::string> previous = std::move(theater_names_);
        theater_names_.clear();
        deactivate(std::move(previous));
    }
    for (const std::string& name : archive_names) {
        auto activated = activate_located(name);
        if (!activated) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Theater {}: skipping optional archive {}: {}", theater,
                        name, activated.error().display());
            continue;
        }
        if (*activated) {
            theater_names_.push_back(name);
        } else {
            store::log::record(store::log::Level::Debug, kAssetManagerTarget, "{} not found (optional, skipping)", name);
        }
    }
    active_theater_ = std::string(theater);
}

std::expected<bool, AssetError> AssetStoreBase::activate_located(std::string_view name) {
    auto location = locate_named_archive(*this, name);
    if (!location) return false;
    switch (location->kind) {
        case ArchiveLocation::Kind::Mounted: return true;
        case ArchiveLocation::Kind::Loose: {
            ZARNIK_TRY_ASSIGN(auto archive, archive::MixArchive::load(location->path));
            if (auto at = archive_match(unmounted_, name); at != std::string::npos) {
                load_cache_->drop_from({unmounted_[at].name});
                unmounted_.erase(unmounted_.begin() + static_cast<std::ptrdiff_t>(at));
            }
            append_registered_archive(NamedArchive{std::string(name), std::move(archive)});
            return true;
        }
        case ArchiveLocation::Kind::Unmounted: {
            NamedArchive archive = std::move(unmounted_[location->position]);
            unmounted_.erase(unmounted_.begin() + static_cast<std::ptrdiff_t>(location->position));
            append_registered_archive(std::move(archive));
            return true;
        }
        case ArchiveLocation::Kind::Nested: {
            const NamedArchive& parent = mounted_[location->position];
            auto nested = parent.archive.nested_archive_by_id(location->entry_id);
            if (!nested || !*nested) return std::unexpected(AssetError::asset_not_found(std::string(name)));
            std::string label = store::asset_manager::nested_label(parent.name, name);
            append_registered_archive(NamedArchive{std::move(label), std::move(**nested)});
            return true;
        }
    }
    return false;
}

std::expected<bool, AssetError> AssetStoreBase::activate_sidebar_archives(std::int32_t sidebar) {
    if (sidebar < 1) return false;
    if (!sidebar_names_.empty()) {
        std::vector<std::string> previous = std::move(sidebar_names_);
        sidebar_names_.clear();
        deactivate(std::move(previous));
    }
    const std::string names[3] = {fmt::format("sidec{:02}md.mix", sidebar), fmt::format("sidec{:02}.mix", sidebar),
                                  fmt::format("sidenc{:02}.mix", sidebar)};
    for (int i = 0; i < 3; ++i) {
        ZARNIK_TRY_ASSIGN(auto activated, activate_located(names[i]));
        if (activated) {
            sidebar_names_.push_back(names[i]);
            continue;
        }
        store::log::record(store::log::Level::Debug, kAssetManagerTarget, "{} not found (optional, skipping)", names[i]);
        if (i == 1) return false;
    }
    std::unordered_set<std::uint32_t> palettes;
    for (std::string_view palette : {"VKII.PAL", "OBSERVER.PAL", "SIDEBAR.PAL", "UIBKGD.PAL"})
        palettes.insert(archive::mix_hash::mix_hash(palette));
    load_cache_->drop_ids(palettes);
    return true;
}

}  // namespace zarnik::assets::store
