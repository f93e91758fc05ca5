#include "rules/pipeline/room_ini_pack.h"

#include "rules/pipeline/strict_json.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "assets/store/mod_sources.h"
#include "rules/ini/directives.h"
#include "util/classic/string_routines.h"
#include "util/codecs/base64.h"
#include "util/codecs/sha256.h"
#include "util/error.h"
#include "util/text/ascii.h"

namespace zarnik::rules::pipeline {

namespace {

using strict_json::Json;
namespace ascii = util::text::ascii;

std::unexpected<RoomIniError> fail(std::string message) { return std::unexpected(RoomIniError{std::move(message)}); }

constexpr std::string_view kBadInclude = "invalid or duplicate room INI include";
constexpr std::string_view kTooLarge = "room INIs too large";

std::expected<Content, RoomIniError> content_from_json(const Json& json) {
    if (!json.is_object() || json.size() != 1) return fail("invalid type: expected variant identifier");
    const auto first = json.begin();
    const std::string key = first.key();
    const Json& value = first.value();
    auto text = [&](auto make) -> std::expected<Content, RoomIniError> {
        if (!value.is_string()) return fail("invalid type for `" + key + "`: expected a string");
        return Content{make(value.template get<std::string>())};
    };
    if (key == "retail") return text([](std::string s) { return Content::Retail{std::move(s)}; });
    if (key == "file") return text([](std::string s) { return Content::File{std::move(s)}; });
    if (key == "installed") return text([](std::string s) { return Content::Installed{std::move(s)}; });
    if (key == "edit") {
        ZARNIK_TRY(strict_json::expect_members(value, "struct variant Content::Edit", {"base", "prefix", "suffix", "data"}));
        Content::Edit edit;
        ZARNIK_TRY_ASSIGN(edit.base, strict_json::string_member(value, "base"));
        ZARNIK_TRY_ASSIGN(edit.prefix, strict_json::u64_member(value, "prefix"));
        ZARNIK_TRY_ASSIGN(edit.suffix, strict_json::u64_member(value, "suffix"));
        ZARNIK_TRY_ASSIGN(edit.data, strict_json::string_member(value, "data"));
        return Content{std::move(edit)};
    }
    return fail("unknown variant `" + key + "`, expected one of `retail`, `edit`, `file`, `installed`");
}

std::string content_to_json(const Content& content) {
    struct Writer {
        std::string operator()(const Content::Retail& r) const { return "{\"retail\":" + strict_json::quote(r.sha256) + "}"; }
        std::string operator()(const Content::Edit& e) const {
            return "{\"edit\":{\"base\":" + strict_json::quote(e.base) + ",\"prefix\":" + std::to_string(e.prefix) +
                   ",\"suffix\":" + std::to_string(e.suffix) + ",\"data\":" + strict_json::quote(e.data) + "}}";
        }
        std::string operator()(const Content::File& f) const { return "{\"file\":" + strict_json::quote(f.base64) + "}"; }
        std::string operator()(const Content::Installed& i) const {
            return "{\"installed\":" + strict_json::quote(i.sha256) + "}";
        }
    };
    return std::visit(Writer{}, content.value);
}

// The shipped copy that a retail or edit content is built on.
std::expected<std::span<const std::uint8_t>, RoomIniError> base_of(std::string_view name, std::string_view digest,
                                                                    ShippedInis& shipped) {
    auto copy = shipped.shipped(name);
    if (!copy) return fail("the room needs the original " + std::string(name));
    if (copy->bytes.size() > kShippedCopyLimit || util::codecs::sha256_hex(copy->bytes) != digest) {
        return fail("the room requires a different original " + std::string(name));
    }
    return copy->bytes;
}

std::expected<std::vector<std::uint8_t>, RoomIniError> decode(std::string_view text) {
    auto decoded = util::codecs::base64_decode(text);
    if (!decoded) return fail(decoded.error().display());
    return std::move(*decoded);
}

std::expected<void, RoomIniError> charge(std::uint64_t& budget, std::uint64_t length) {
    if (length > budget) return fail(std::string(kTooLarge));
    budget -= length;
    return {};
}

}  // namespace

// ---- names --------------------------------------------------------------

bool dependency_name(std::string_view name) {
    if (name.size() > kMaxDependencyName) return false;
    std::size_t start = 0;
    std::string_view last;
    while (true) {
        std::size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part.front() == '.' || part.back() == ' ' || part.back() == '.') return false;
        last = part;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    std::size_t pos = 0;
    while (pos < name.size()) {
        char32_t c = util::text::utf8::decode_at(name, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        switch (c) {
            case U'\\': case U':': case U'*': case U'?': case U'"': case U'<': case U'>': case U'|':
                return false;
            default:
                break;
        }
    }
    for (std::string_view reserved : {"iv2.ini", "zarn.ini", "iv2md.ini", "spawn.ini", "ddraw.ini", "settings.ini"}) {
        if (last == reserved) return false;
    }
    return true;
}

bool ini_name(std::string_view name) { return name.size() >= 4 && name.ends_with(".ini") && dependency_name(name); }

std::array<std::string, 5> slot_names(std::string_view rules, std::string_view art, std::string_view ai,
                                      std::string_view mode) {
    return {ascii::lower(rules), ascii::lower(art), ascii::lower(ai), ascii::lower(mode), "langrule.ini"};
}

// ---- manifest -----------------------------------------------------------

bool RoomIniManifest::valid() const {
    return byte_length >= 1 && byte_length <= kPackSizeLimit && strict_json::is_lower_hex_digest(source_sha256);
}

std::expected<void, RoomIniError> RoomIniManifest::verify(std::span<const std::uint8_t> bytes) const {
    if (!valid() || bytes.size() != byte_length || util::codecs::sha256_hex(bytes) != source_sha256) {
        return fail("room INI pack differs from the advertised file");
    }
    return {};
}

std::string RoomIniManifest::to_json() const {
    return "{\"source_sha256\":" + strict_json::quote(source_sha256) + ",\"byte_length\":" + std::to_string(byte_length) + "}";
}

std::expected<RoomIniManifest, RoomIniError> RoomIniManifest::from_json(std::string_view text) {
    ZARNIK_TRY_ASSIGN(Json json, strict_json::parse(text, "includes", kBadInclude));
    ZARNIK_TRY(strict_json::expect_members(json, "struct RoomIniManifest", {"source_sha256", "byte_length"}));
    RoomIniManifest manifest;
    ZARNIK_TRY_ASSIGN(manifest.source_sha256, strict_json::string_member(json, "source_sha256"));
    ZARNIK_TRY_ASSIGN(manifest.byte_length, strict_json::u64_member(json, "byte_length"));
    return manifest;
}

// ---- content ------------------------------------------------------------

Content Content::capture(std::span<const std::uint8_t> bytes, std::optional<std::span<const std::uint8_t>> shipped) {
    if (!shipped) return Content{File{util::codecs::base64_encode(bytes)}};
    const auto& base = *shipped;
    if (std::equal(bytes.begin(), bytes.end(), base.begin(), base.end())) {
        return Content{Retail{util::codecs::sha256_hex(base)}};
    }
    const std::size_t shorter = std::min(bytes.size(), base.size());
    std::size_t prefix = 0;
    while (prefix < shorter && bytes[prefix] == base[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && bytes[bytes.size() - 1 - suffix] == base[base.size() - 1 - suffix]) ++suffix;
    if (prefix + suffix > kEditThreshold) {
        return Content{Edit{util::codecs::sha256_hex(base), prefix, suffix,
                            util::codecs::base64_encode(bytes.subspan(prefix, bytes.size() - suffix - prefix))}};
    }
    return Content{File{util::codecs::base64_encode(bytes)}};
}

std::expected<std::vector<std::uint8_t>, RoomIniError> Content::read(std::string_view name, ShippedInis& shipped,
                                                                     std::uint64_t& budget) const {
    if (const auto* retail = std::get_if<Retail>(&value)) {
        ZARNIK_TRY_ASSIGN(auto base, base_of(name, retail->sha256, shipped));
        ZARNIK_TRY(charge(budget, base.size()));
        return std::vector<std::uint8_t>(base.begin(), base.end());
    }
    if (const auto* edit = std::get_if<Edit>(&value)) {
        ZARNIK_TRY_ASSIGN(auto base, base_of(name, edit->base, shipped));
        std::uint64_t kept = 0;
        if (__builtin_add_overflow(edit->prefix, edit->suffix, &kept) || kept > base.size()) {
            return fail("invalid room INI edit");
        }
        ZARNIK_TRY_ASSIGN(auto middle, decode(edit->data));
        if (kept + middle.size() > budget) return fail(std::string(kTooLarge));
        std::vector<std::uint8_t> out;
        out.reserve(kept + middle.size());
        out.insert(out.end(), base.begin(), base.begin() + static_cast<std::ptrdiff_t>(edit->prefix));
        out.insert(out.end(), middle.begin(), middle.end());
        out.insert(out.end(), base.end() - static_cast<std::ptrdiff_t>(edit->suffix), base.end());
        ZARNIK_TRY(charge(budget, out.size()));
        return out;
    }
    if (const auto* file = std::get_if<File>(&value)) {
        ZARNIK_TRY_ASSIGN(auto bytes, decode(file->base64));
        ZARNIK_TRY(charge(budget, bytes.size()));
        return bytes;
    }
    return fail("room INI " + std::string(name) + " has no shared source");
}

std::expected<std::vector<std::uint8_t>, RoomIniError> Content::read_include(
    std::string_view name, ShippedInis& shipped, const assets::store::AssetStoreBase& store,
    std::uint64_t& budget) const {
    if (ini_name(name)) return read(name, shipped, budget);
    const auto* installed = std::get_if<Installed>(&value);
    if (!installed) return fail("only gameplay INIs can be included in the snapshot");
    auto found = store.resolve_file_with_limit(name, static_cast<std::size_t>(budget));
    if (!found) return fail(found.error().display());
    if (!*found) return fail("the room needs " + std::string(name));
    if (util::codecs::sha256_hex((*found)->bytes) != installed->sha256) {
        return fail("the room requires a different " + std::string(name));
    }
    ZARNIK_TRY(charge(budget, (*found)->bytes.size()));
    return std::vector<std::uint8_t>((*found)->bytes.begin(), (*found)->bytes.end());
}

// ---- the pack document --------------------------------------------------

std::string Sources::to_json() const {
    std::string out = "{\"version\":" + std::to_string(version) + ",\"names\":[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        out += strict_json::quote(names[i]);
    }
    out += "],\"roots\":[";
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (i) out += ',';
        out += roots[i] ? content_to_json(*roots[i]) : "null";
    }
    out += "],\"includes\":{";
    bool first = true;
    for (const auto& [name, content] : includes) {
        if (!first) out += ',';
        first = false;
        out += strict_json::quote(name) + ":" + content_to_json(content);
    }
    out += "},\"mod_rules\":";
    out += mod_rules ? "true" : "false";
    out += '}';
    return out;
}

std::expected<Sources, RoomIniError> Sources::from_json(std::string_view text) {
    if (text.size() > kPackSizeLimit) return fail("room INI pack exceeds 8 MiB");
    ZARNIK_TRY_ASSIGN(Json json, strict_json::parse(text, "includes", kBadInclude));
    ZARNIK_TRY(strict_json::expect_members(json, "struct Sources", {"version", "names", "roots", "includes", "mod_rules"}));
    Sources sources;
    ZARNIK_TRY_ASSIGN(std::uint64_t version, strict_json::u64_member(json, "version"));
    if (version > 255) return fail("invalid value for `version`: expected u8");
    sources.version = static_cast<std::uint8_t>(version);

    const Json& names = json.at("names");
    if (!names.is_array() || names.size() != 5) return fail("invalid length for `names`: expected an array of 5");
    for (std::size_t i = 0; i < 5; ++i) {
        if (!names[i].is_string()) return fail("invalid type in `names`: expected a string");
        sources.names[i] = names[i].get<std::string>();
    }
    const Json& roots = json.at("roots");
    if (!roots.is_array() || roots.size() != 5) return fail("invalid length for `roots`: expected an array of 5");
    for (std::size_t i = 0; i < 5; ++i) {
        if (roots[i].is_null()) continue;
        ZARNIK_TRY_ASSIGN(Content content, content_from_json(roots[i]));
        sources.roots[i] = std::move(content);
    }
    const Json& includes = json.at("includes");
    if (!includes.is_object()) return fail("invalid type: expected bounded gameplay INI includes");
    for (const auto& [name, value] : includes.items()) {
        if (sources.includes.size() >= kMaxIncludes || !dependency_name(name) || sources.includes.contains(name)) {
            return fail(std::string(kBadInclude));
        }
        ZARNIK_TRY_ASSIGN(Content content, content_from_json(value));
        sources.includes.emplace(name, std::move(content));
    }
    const Json& mod_rules = json.at("mod_rules");
    if (!mod_rules.is_boolean()) return fail("invalid type for `mod_rules`: expected a boolean");
    sources.mod_rules = mod_rules.get<bool>();
    return sources;
}

RoomIniPack RoomIniPack::from_text(std::string text) {
    RoomIniPack pack;
    pack.manifest = RoomIniManifest{util::codecs::sha256_hex(text), text.size()};
    pack.bytes = std::make_shared<const std::string>(std::move(text));
    return pack;
}

// ---- capture --------------------------------------------------------------

namespace detail {

std::expected<void, RoomIniError> collect_includes(const assets::store::AssetStoreBase& store, ShippedInis& shipped,
                                                   std::span<const std::uint8_t> root, std::string_view root_name,
                                                   PackCapture& capture) {
    ini::IniFile parsed = read_ini_text(root, ini::IniDialect::Ozzar);
    std::uint64_t allowance_used = 0;
    std::optional<std::string> error_slot;
    ini::directives::IncludeReader reader = [&](std::string_view key) -> ini::directives::IncludeAnswer {
        using Answer = ini::directives::IncludeAnswer;
        const Answer missing = std::optional<std::vector<std::uint8_t>>();
        if (!dependency_name(key)) {
            error_slot = "unsupported gameplay include name";
            return missing;
        }
        const std::uint64_t limit = allowance_used >= kIncludeAllowance ? 0 : kIncludeAllowance - allowance_used;
        auto found = store.resolve_file_with_limit(key, static_cast<std::size_t>(limit));
        if (!found) {
            error_slot = "included room INI exceeds limit";
            return missing;
        }
        if (!*found) return missing;
        const auto bytes = (*found)->bytes;
        allowance_used += bytes.size();
        if (!capture.includes.contains(std::string(key))) {
            if (capture.includes.size() >= kMaxIncludes) {
                error_slot = "too many room INI includes";
                return missing;
            }
            if (bytes.size() > capture.budget) {
                error_slot = std::string(kTooLarge);
                return missing;
            }
            capture.budget -= bytes.size();
            Content content;
            if (ini_name(key)) {
                auto copy = shipped.shipped(key);
                content = Content::capture(bytes, copy ? std::optional(copy->bytes) : std::nullopt);
            } else {
                content = Content{Content::Installed{util::codecs::sha256_hex(bytes)}};
            }
            capture.includes.emplace(std::string(key), std::move(content));
        }
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
    ini::directives::DirectiveOptions options;
    options.max_depth = 64;
    options.strict = false;
    options.hash_includes = true;
    options.dollar_includes = false;
    options.dialect = ini::IniDialect::Ozzar;
    auto expanded = ini::directives::process_directives(std::move(parsed), root_name, reader, options);
    if (!expanded) return fail(expanded.error().display());
    if (error_slot) return fail(std::move(*error_slot));
    return {};
}

std::expected<RoomIniPack, RoomIniError> capture_pack(const assets::store::AssetStoreBase& store,
                                                      const util::platform::IniRoots& current_roots,
                                                      std::string_view mode_name, bool installed_ai) {
    const bool ozzar = ozzar_flag(store);
    const auto& own = store.ini_roots();
    Sources sources;
    sources.names = slot_names(own.rules, own.art, own.ai, mode_name);
    ShippedInis shipped(store, current_roots, {});
    PackCapture capture;
    const bool mod_active = store.mod_folder().has_value();

    for (std::size_t slot = 0; slot < 5; ++slot) {
        const std::string& name = sources.names[slot];
        if ((slot == 3 && mode_name.empty()) || (slot == 4 && !mod_active)) continue;
        if (!ini_name(name)) return fail("unsupported gameplay INI name");

        std::optional<std::span<const std::uint8_t>> bytes;
        if (slot == 2 && !installed_ai && !mod_active &&
            ascii::iequals(current_roots.ai, util::platform::IniRoots::defaults().ai)) {
            if (auto copy = shipped.shipped(name)) bytes = copy->bytes;
        }
        if (!bytes) {
            auto found = store.resolve_file_with_limit(name, kRoomIniBudget);
            if (!found) return fail(found.error().display());
            if (!*found) {
                if (slot <= 2) return fail("missing gameplay INI " + name);
                continue;
            }
            bytes = (*found)->bytes;
        }
        if (bytes->size() > capture.budget) return fail(std::string(kTooLarge));
        capture.budget -= bytes->size();
        auto copy = shipped.shipped(name);
        sources.roots[slot] = Content::capture(*bytes, copy ? std::optional(copy->bytes) : std::nullopt);
        if (ozzar) ZARNIK_TRY(collect_includes(store, shipped, *bytes, name, capture));
    }
    sources.includes = std::move(capture.includes);
    sources.mod_rules = assets::store::mod_supplies(store, current_roots.rules);
    std::string text = sources.to_json();
    if (text.size() > kPackSizeLimit) return fail("room INI pack exceeds 8 MiB");
    return RoomIniPack::from_text(std::move(text));
}

}  // namespace detail

}  // namespace zarnik::rules::pipeline
