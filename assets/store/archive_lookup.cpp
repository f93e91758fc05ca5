// Read-only questions about a store's archives, and reads through theater
// archives that are open but not mounted.
#include "assets/store/archive_lookup.h"

#include "assets/archive/mix_hash.h"
#include "assets/store/asset_manager.h"
#include "assets/store/asset_store.h"

namespace zarnik::assets::store {

std::size_t archive_match(std::span<const NamedArchive> list, std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (store::asset_manager::archive_name_matches(list[i].name, name)) return i;
    return std::string::npos;
}

std::optional<ArchiveLocation> locate_named_archive(const AssetStoreBase& store, std::string_view name) {
    const auto& mounted = store.mounted_archives();
    if (archive_match(mounted, name) != std::string::npos) return ArchiveLocation{ArchiveLocation::Kind::Mounted, {}, 0, 0};
    if (const LooseAsset* loose = store.loose_asset(name))
        return ArchiveLocation{ArchiveLocation::Kind::Loose, loose->path(), 0, 0};
    if (auto at = archive_match(store.unmounted_archives(), name); at != std::string::npos)
        return ArchiveLocation{ArchiveLocation::Kind::Unmounted, {}, at, 0};
    if (const AssetLocation* it = store.id_index().find(archive::mix_hash::mix_hash(name)); it != nullptr && it->position < mounted.size())
        return ArchiveLocation{ArchiveLocation::Kind::Nested, {}, it->position, it->entry_id};
    return std::nullopt;
}

bool archive_is_known(const AssetStoreBase& store, std::string_view name) {
    return archive_match(store.mounted_archives(), name) != std::string::npos ||
           archive_match(store.unmounted_archives(), name) != std::string::npos;
}

std::vector<UnmountedArchive> theater_archives_unmounted(const AssetStoreBase& store,
                                                         std::span<const std::string> archive_names) {
    const auto& mounted = store.mounted_archives();
    const auto& unmounted = store.unmounted_archives();
    std::vector<UnmountedArchive> result;
    for (const std::string& name : archive_names) {
        auto location = locate_named_archive(store, name);
        if (!location) {
            const std::uint32_t id = archive::mix_hash::mix_hash(name);
            for (std::size_t i = 0; i < result.size(); ++i) {
                const archive::MixArchive* holder = result[i].archive();
                if (holder == nullptr || !holder->contains_id(id)) continue;
                UnmountedArchive entry;
                entry.label = store::asset_manager::nested_label(result[i].label, name);
                entry.owned = store::asset_manager::nested_archive(*holder, id);
                result.push_back(std::move(entry));
                break;
            }
            continue;
        }
        UnmountedArchive entry;
        switch (location->kind) {
            case ArchiveLocation::Kind::Mounted: continue;
            case ArchiveLocation::Kind::Unmounted:
                entry.label = unmounted[location->position].name;
                entry.borrowed = &unmounted[location->position].archive;
                break;
            case ArchiveLocation::Kind::Nested: {
                const NamedArchive& parent = mounted[location->position];
                entry.label = store::asset_manager::nested_label(parent.name, name);
                entry.owned = store::asset_manager::nested_archive(parent.archive, location->entry_id);
                break;
            }
            case ArchiveLocation::Kind::Loose: {
                entry.label = name;
                if (auto archive = archive::MixArchive::load(location->path)) entry.owned = std::move(*archive);
                break;
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::optional<std::pair<std::span<const std::uint8_t>, std::string_view>> resolve_ref_with_unmounted(
    const AssetStoreBase& store, std::string_view name, std::span<const UnmountedArchive> unmounted) {
    const auto& mounted = store.mounted_archives();
    if (const LooseAsset* loose = store.installed_loose_asset(name)) {
        if (auto bytes = loose->bytes()) return std::pair(*bytes, std::string_view(loose->label()));
    }
    const std::uint32_t id = archive::mix_hash::mix_hash(name);
    if (const AssetLocation* it = store.id_index().find(id); it != nullptr && it->position < mounted.size()) {
        const NamedArchive& archive = mounted[it->position];
        auto bytes = archive.archive.get_by_id(it->entry_id);
        if (!bytes) return std::nullopt;
        return std::pair(*bytes, std::string_view(archive.name));
    }
    for (const UnmountedArchive& entry : unmounted) {
        const archive::MixArchive* archive = entry.archive();
        if (archive == nullptr || !archive->contains_id(id)) continue;
        auto bytes = archive->get_by_id(id);
        if (!bytes) return std::nullopt;
        return std::pair(*bytes, std::string_view(entry.label));
    }
    return std::nullopt;
}

}  // namespace zarnik::assets::store
