#pragma once
// The room rules a replay carries: the pack's manifest, the room's mode INI
// name, the official ruleset it pinned (if any) and the pack compressed with
// zlib (level 1) in base64. Binding checks everything again, rebuilds the pack
// within fixed bounds and binds it to the asset store.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "rules/pipeline/bound_room_inis.h"
#include "rules/pipeline/official_ruleset.h"
#include "rules/pipeline/room_ini_pack.h"

namespace zarnik::rules::pipeline {

inline constexpr std::size_t kRecordedRulesTextLimit = 11'272'192;

struct RecordedRoomRules {
    RoomIniManifest manifest;
    std::string mode;
    std::optional<OfficialRuleset> official;
    std::string zlib_base64;

    static std::expected<RecordedRoomRules, RoomIniError> capture(const RoomIniPack& pack, std::string_view mode,
                                                                  const std::optional<OfficialRuleset>& official);
    std::expected<BoundRoomInis, RoomIniError> bind(const assets::store::AssetStoreBase& store) const;

    std::string to_json() const;
    static std::expected<RecordedRoomRules, RoomIniError> from_json(std::string_view text);
    bool operator==(const RecordedRoomRules&) const = default;
};

}  // namespace zarnik::rules::pipeline
