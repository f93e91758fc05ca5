#pragma once
// Official rulesets: a published, named set of gameplay INIs that a network
// room can agree to play with. The ruleset names each file by name, length and
// SHA-256, and the room INI pack built from those files alone (every root
// carried whole, no includes) by its digest and length, so every peer builds
// or downloads the same pack bytes.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/store/asset_store.h"
#include "rules/pipeline/room_ini_pack.h"
#include "rules/pipeline/strict_json.h"
#include "util/platform/ini_roots.h"

namespace zarnik::rules::pipeline {

struct OfficialFile {
    std::string name;
    std::uint64_t byte_length = 0;
    std::string source_sha256;
    bool operator==(const OfficialFile&) const = default;
};

struct OfficialRuleset {
    std::string version;
    std::string source_sha256;
    std::uint64_t byte_length = 0;
    std::array<std::optional<OfficialFile>, 5> files;

    std::expected<void, RoomIniError> validate(std::string_view mode) const;
    std::expected<std::array<std::string, 5>, RoomIniError> names(std::string_view mode) const;
    bool matches_gameplay_roots(const util::platform::IniRoots& roots) const;
    RoomIniManifest manifest() const { return RoomIniManifest{source_sha256, byte_length}; }

    // The pack built from the installation; nothing when a named file is not
    // available locally with the right length and digest.
    std::expected<std::optional<RoomIniPack>, RoomIniError> local_pack(const assets::store::AssetStoreBase& store,
                                                                       std::string_view mode) const;
    std::expected<RoomIniPack, RoomIniError> verify_download(std::span<const std::uint8_t> bytes,
                                                             std::string_view mode) const;

    std::string to_json() const;
    static std::expected<OfficialRuleset, RoomIniError> from_json(std::string_view text);
    // The same, for a ruleset that is a member of another record.
    static std::expected<OfficialRuleset, RoomIniError> from_json_value(const strict_json::Json& json);
    bool operator==(const OfficialRuleset&) const = default;
};

}  // namespace zarnik::rules::pipeline
