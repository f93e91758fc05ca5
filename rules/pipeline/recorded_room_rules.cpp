#include "rules/pipeline/recorded_room_rules.h"

#include "util/codecs/base64.h"
#include "util/codecs/zlib_stream.h"
#include "util/error.h"
#include "util/text/ascii.h"

namespace zarnik::rules::pipeline {

namespace {

using strict_json::Json;

std::unexpected<RoomIniError> fail(std::string message) { return std::unexpected(RoomIniError{std::move(message)}); }

bool valid_mode(std::string_view mode) { return mode.empty() || ini_name(util::text::ascii::lower(mode)); }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<RecordedRoomRules, RoomIniError> RecordedRoomRules::capture(
    const RoomIniPack& pack, std::string_view mode, const std::optional<OfficialRuleset>& official) {
    ZARNIK_TRY(pack.manifest.verify(bytes_of(*pack.bytes)));
    if (!valid_mode(mode)) return fail("invalid recorded rules mode");
    if (official && (official->source_sha256 != pack.manifest.source_sha256 ||
                     official->byte_length != pack.manifest.byte_length)) {
        return fail("recorded rules disagree with the official pin");
    }
    return RecordedRoomRules{pack.manifest, std::string(mode), official,
                             util::codecs::base64_encode(util::codecs::zlib_compress(bytes_of(*pack.bytes), 1))};
}

std::expected<BoundRoomInis, RoomIniError> RecordedRoomRules::bind(const assets::store::AssetStoreBase& store) const {
    if (!manifest.valid() || !valid_mode(mode) || zlib_base64.size() > kRecordedRulesTextLimit) {
        return fail("invalid recorded room rules");
    }
    auto compressed = util::codecs::base64_decode(zlib_base64);
    if (!compressed) return fail(compressed.error().display());
    auto inflated = util::codecs::zlib_decompress_bounded(*compressed, manifest.byte_length + 1);
    if (!inflated) return fail(inflated.error().display());
    if (!inflated->consumed_all) return fail("trailing compressed room rules");
    const auto& pack = inflated->bytes;
    ZARNIK_TRY(manifest.verify(pack));

    if (!official) {
        ZARNIK_TRY_ASSIGN(Sources sources,
                          Sources::from_json(std::string_view(reinterpret_cast<const char*>(pack.data()), pack.size())));
        auto root_ok = [](const std::string& name) {
            return name.size() > 3 && name.ends_with(".ini") && dependency_name(name);
        };
        if (!root_ok(sources.names[0]) || !root_ok(sources.names[1]) || !ini_name(sources.names[2])) {
            return fail("invalid recorded gameplay roots");
        }
        auto roots = store.ini_roots().with_gameplay_files(sources.names[0], sources.names[1], sources.names[2]);
        return BoundRoomInis::bind_with_roots(store, manifest, pack, mode, std::move(roots));
    }
    if (official->source_sha256 != manifest.source_sha256 || official->byte_length != manifest.byte_length) {
        return fail("recorded official ruleset changed");
    }
    ZARNIK_TRY(official->verify_download(pack, mode));
    return BoundRoomInis::bind_for_room(store, manifest, pack, mode, true);
}

std::string RecordedRoomRules::to_json() const {
    return "{\"manifest\":" + manifest.to_json() + ",\"mode\":" + strict_json::quote(mode) +
           ",\"official\":" + (official ? official->to_json() : std::string("null")) +
           ",\"zlib_base64\":" + strict_json::quote(zlib_base64) + "}";
}

std::expected<RecordedRoomRules, RoomIniError> RecordedRoomRules::from_json(std::string_view text) {
    ZARNIK_TRY_ASSIGN(Json json, strict_json::parse(text));
    ZARNIK_TRY(strict_json::expect_members(json, "struct RecordedRoomRules",
                                           {"manifest", "mode", "official", "zlib_base64"}));
    RecordedRoomRules record;
    const Json& manifest = json.at("manifest");
    ZARNIK_TRY(strict_json::expect_members(manifest, "struct RoomIniManifest", {"source_sha256", "byte_length"}));
    ZARNIK_TRY_ASSIGN(record.manifest.source_sha256, strict_json::string_member(manifest, "source_sha256"));
    ZARNIK_TRY_ASSIGN(record.manifest.byte_length, strict_json::u64_member(manifest, "byte_length"));
    ZARNIK_TRY_ASSIGN(record.mode, strict_json::string_member(json, "mode"));
    if (!json.at("official").is_null()) {
        ZARNIK_TRY_ASSIGN(auto official, OfficialRuleset::from_json_value(json.at("official")));
        record.official = std::move(official);
    }
    ZARNIK_TRY_ASSIGN(record.zlib_base64, strict_json::string_member(json, "zlib_base64"));
    return record;
}

}  // namespace zarnik::rules::pipeline
