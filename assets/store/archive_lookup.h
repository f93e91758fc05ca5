#pragma once
// Read-only questions about a store's archives: where an archive of a given
// name is, whether the store knows it, and reading through theater archives
// that are open but not in the search order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/store/asset_manager.h"
#include "assets/store/store_types.h"

namespace zarnik::assets::store {

class AssetStoreBase;

// The position of the first archive in `list` whose label matches the name;
// npos when none.
std::size_t archive_match(std::span<const NamedArchive> list, std::string_view name);

// Mounted, a loose file, an unmounted archive, or an entry of a mounted
// archive found through the id index; nothing when it exists nowhere.
std::optional<ArchiveLocation> locate_named_archive(const AssetStoreBase& store, std::string_view name);
// Whether an archive of that name is mounted or held unmounted.
bool archive_is_known(const AssetStoreBase& store, std::string_view name);
// The archives of a theater list that are not mounted, opened for reading
// without entering the search order.
std::vector<UnmountedArchive> theater_archives_unmounted(const AssetStoreBase& store,
                                                         std::span<const std::string> archive_names);
// A name read from the loose files, the mounted archives or, after them, the
// given unmounted archives; with the label of its source.
std::optional<std::pair<std::span<const std::uint8_t>, std::string_view>> resolve_ref_with_unmounted(
    const AssetStoreBase& store, std::string_view name, std::span<const UnmountedArchive> unmounted);

}  // namespace zarnik::assets::store
