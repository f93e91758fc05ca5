#include "rules/pipeline/official_ruleset.h"

#include <algorithm>

#include "util/codecs/base64.h"
#include "util/codecs/sha256.h"
#include "util/error.h"
#include "util/text/ascii.h"

namespace zarnik::rules::pipeline {

namespace {

using strict_json::Json;

std::unexpected<RoomIniError> fail(std::string message) { return std::unexpected(RoomIniError{std::move(message)}); }

constexpr std::string_view kBadRuleset = "invalid official ruleset";
constexpr std::string_view kBadIni = "invalid official gameplay INI";
constexpr std::string_view kDiffers = "room INI pack differs from the advertised file";

bool valid_version(std::string_view version) {
    return !version.empty() && version.size() <= 48 && std::all_of(version.begin(), version.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
           });
}

bool valid_length(std::uint64_t length) { return length >= 1 && length <= kPackSizeLimit; }

// The pack text of a ruleset whose roots are all carried whole.
std::string official_pack_text(const std::array<std::string, 5>& names,
                               const std::array<std::optional<Content>, 5>& roots) {
    Sources sources;
    sources.names = names;
    sources.roots = roots;
    return sources.to_json();
}

}  // namespace

std::expected<std::array<std::string, 5>, RoomIniError> OfficialRuleset::names(std::string_view mode) const {
    if (!files[0]) return fail(std::string(kBadIni));
    if (files[0]->name == "rulesmd.ini") return slot_names("rulesmd.ini", "artmd.ini", "aimd.ini", mode);
    if (files[0]->name == "rules.ini") return slot_names("rules.ini", "art.ini", "ai.ini", mode);
    return fail(std::string(kBadIni));
}

std::expected<void, RoomIniError> OfficialRuleset::validate(std::string_view mode) const {
    if (!valid_version(version)) return fail(std::string(kBadRuleset));
    if (!valid_length(byte_length) || !strict_json::is_lower_hex_digest(source_sha256)) {
        return fail(std::string(kBadRuleset));
    }
    ZARNIK_TRY_ASSIGN(auto expected, names(mode));
    std::uint64_t total = 0;
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const auto& file = files[slot];
        if (!file) {
            if (slot <= 2) return fail("missing official gameplay INI");
            continue;
        }
        const bool bare = file->name.find('/') == std::string::npos && file->name.find('\\') == std::string::npos;
        if (!ini_name(file->name) || file->name != expected[slot] || !bare || !valid_length(file->byte_length) ||
            !strict_json::is_lower_hex_digest(file->source_sha256)) {
            return fail(std::string(kBadIni));
        }
        total += file->byte_length;
    }
    if (total > kRoomIniBudget) return fail("official gameplay INIs exceed limit");
    return {};
}

bool OfficialRuleset::matches_gameplay_roots(const util::platform::IniRoots& roots) const {
    auto expected = names("");
    if (!expected) return false;
    namespace ascii = util::text::ascii;
    return ascii::iequals(roots.rules, (*expected)[0]) && ascii::iequals(roots.art, (*expected)[1]) &&
           ascii::iequals(roots.ai, (*expected)[2]);
}

std::expected<std::optional<RoomIniPack>, RoomIniError> OfficialRuleset::local_pack(
    const assets::store::AssetStoreBase& store, std::string_view mode) const {
    ZARNIK_TRY(validate(mode));
    ZARNIK_TRY_ASSIGN(auto expected, names(mode));
    ShippedInis shipped(store, store.ini_roots(), {});
    std::array<std::optional<Content>, 5> roots;
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const auto& file = files[slot];
        if (!file) continue;
        auto matches = [&](std::span<const std::uint8_t> bytes) {
            return bytes.size() == file->byte_length && util::codecs::sha256_hex(bytes) == file->source_sha256;
        };
        std::optional<std::span<const std::uint8_t>> bytes;
        if (auto copy = shipped.shipped(file->name); copy && matches(copy->bytes)) bytes = copy->bytes;
        if (!bytes) {
            auto found = store.resolve_file_with_limit(file->name, static_cast<std::size_t>(file->byte_length));
            if (!found || !*found || !matches((*found)->bytes)) return std::optional<RoomIniPack>();
            bytes = (*found)->bytes;
        }
        roots[slot] = Content{Content::File{util::codecs::base64_encode(*bytes)}};
    }
    std::string text = official_pack_text(expected, roots);
    std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!manifest().verify(view)) return fail(std::string(kDiffers));
    RoomIniPack pack;
    pack.manifest = manifest();
    pack.bytes = std::make_shared<const std::string>(std::move(text));
    return std::optional<RoomIniPack>(std::move(pack));
}

std::expected<RoomIniPack, RoomIniError> OfficialRuleset::verify_download(std::span<const std::uint8_t> bytes,
                                                                          std::string_view mode) const {
    ZARNIK_TRY(validate(mode));
    ZARNIK_TRY_ASSIGN(auto expected, names(mode));
    if (!manifest().verify(bytes)) return fail(std::string(kDiffers));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ZARNIK_TRY_ASSIGN(Sources sources, Sources::from_json(text));
    if (sources.version != 1 || sources.names != expected || sources.mod_rules || !sources.includes.empty()) {
        return fail("unexpected official rules sources");
    }
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const auto& file = files[slot];
        const auto& root = sources.roots[slot];
        if (!file && !root) continue;
        const auto* whole = root ? std::get_if<Content::File>(&root->value) : nullptr;
        if (!file || !root || !whole) return fail("unexpected official INI");
        auto decoded = util::codecs::base64_decode(whole->base64);
        if (!decoded) return fail(decoded.error().display());
        if (decoded->size() != file->byte_length || util::codecs::sha256_hex(*decoded) != file->source_sha256) {
            return fail("official INI verification failed");
        }
    }
    RoomIniPack pack;
    pack.manifest = manifest();
    pack.bytes = std::make_shared<const std::string>(text);
    return pack;
}

std::string OfficialRuleset::to_json() const {
    std::string out = "{\"version\":" + strict_json::quote(version) +
                      ",\"source_sha256\":" + strict_json::quote(source_sha256) +
                      ",\"byte_length\":" + std::to_string(byte_length) + ",\"files\":[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i) out += ',';
        if (!files[i]) {
            out += "null";
            continue;
        }
        out += "{\"name\":" + strict_json::quote(files[i]->name) +
               ",\"byte_length\":" + std::to_string(files[i]->byte_length) +
               ",\"source_sha256\":" + strict_json::quote(files[i]->source_sha256) + "}";
    }
    out += "]}";
    return out;
}

std::expected<OfficialRuleset, RoomIniError> OfficialRuleset::from_json_value(const Json& json) {
    ZARNIK_TRY(strict_json::expect_members(json, "struct OfficialRuleset",
                                           {"version", "source_sha256", "byte_length", "files"}));
    OfficialRuleset ruleset;
    ZARNIK_TRY_ASSIGN(ruleset.version, strict_json::string_member(json, "version"));
    ZARNIK_TRY_ASSIGN(ruleset.source_sha256, strict_json::string_member(json, "source_sha256"));
    ZARNIK_TRY_ASSIGN(ruleset.byte_length, strict_json::u64_member(json, "byte_length"));
    const Json& files = json.at("files");
    if (!files.is_array() || files.size() != 5) return fail("invalid length for `files`: expected an array of 5");
    for (std::size_t i = 0; i < 5; ++i) {
        if (files[i].is_null()) continue;
        ZARNIK_TRY(strict_json::expect_members(files[i], "struct OfficialFile", {"name", "byte_length", "source_sha256"}));
        OfficialFile file;
        ZARNIK_TRY_ASSIGN(file.name, strict_json::string_member(files[i], "name"));
        ZARNIK_TRY_ASSIGN(file.byte_length, strict_json::u64_member(files[i], "byte_length"));
        ZARNIK_TRY_ASSIGN(file.source_sha256, strict_json::string_member(files[i], "source_sha256"));
        ruleset.files[i] = std::move(file);
    }
    return ruleset;
}

std::expected<OfficialRuleset, RoomIniError> OfficialRuleset::from_json(std::string_view text) {
    ZARNIK_TRY_ASSIGN(Json json, strict_json::parse(text));
    return from_json_value(json);
}

}  // namespace zarnik::rules::pipeline
