#pragma once
// A room INI pack read back and bound: the room's gameplay INIs parsed and
// expanded, and the raw bytes of every file the room decides. Attached to the
// asset store, it answers first for every INI the store reads (`raw`) and for
// every root INI the selection asks for (`selected`), so the whole loading
// pipeline sees the room's files instead of the installation's. Immutable once
// bound; shared between threads.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/pipeline/ini_selection.h"
#include "rules/pipeline/room_ini_pack.h"

namespace zarnik::rules::pipeline {

class BoundRoomInis {
public:
    using SharedFile = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Binds a room's agreed pack; an official ruleset plays the official gameplay roots.
    static std::expected<BoundRoomInis, RoomIniError> bind_for_room(const assets::store::AssetStoreBase& store,
                                                                    const RoomIniManifest& manifest,
                                                                    std::span<const std::uint8_t> bytes,
                                                                    std::string_view mode_name, bool official);
    // Binds with the roots given (none: the store's own apply).
    static std::expected<BoundRoomInis, RoomIniError> bind_with_roots(const assets::store::AssetStoreBase& store,
                                                                      const RoomIniManifest& manifest,
                                                                      std::span<const std::uint8_t> bytes,
                                                                      std::string_view mode_name,
                                                                      std::optional<util::platform::IniRoots> roots);

    // The room's answer for a root INI (name ASCII-lowercased).
    RoomSelection selected(std::string_view name) const;
    // The room's decision on a file the store reads (only names ending in ".ini").
    assets::store::RoomIniAnswer raw(std::string_view name) const;

    const std::optional<util::platform::IniRoots>& roots() const { return roots_; }
    const std::map<std::string, std::optional<SelectedIni>>& inis() const { return inis_; }
    const std::map<std::string, std::optional<SharedFile>>& files() const { return files_; }
    const std::set<std::string>& covered_names() const { return covered_names_; }
    bool mod_rules() const { return mod_rules_; }

private:
    std::optional<util::platform::IniRoots> roots_;
    std::map<std::string, std::optional<SelectedIni>> inis_;
    std::map<std::string, std::optional<SharedFile>> files_;
    std::set<std::string> covered_names_;
    bool mod_rules_ = false;
};

}  // namespace zarnik::rules::pipeline
