#include "map/files/map_source.h"

#include "map/files/map_json.h"

#include <fmt/format.h>

#include "map/files/map_names.h"
#include "util/codecs/sha256.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

GeneratedSeedSource GeneratedSeedSource::from_consumed_bytes(fs::path path, std::span<const std::uint8_t> bytes) {
    return {std::move(path), bytes.size(), util::codecs::sha256_hex(bytes)};
}

LoadedMapSource LoadedMapSource::loose_of(fs::path path, std::span<const std::uint8_t> bytes) {
    return map_source::Loose{std::move(path), bytes.size(), util::codecs::sha256_hex(bytes), nullptr};
}

std::optional<PhysicalIdentity> LoadedMapSource::physical_identity() const {
    return std::visit(
        [](const auto& s) -> std::optional<PhysicalIdentity> {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, map_source::Generated>) {
                if (!s.seed_source) return std::nullopt;
                return PhysicalIdentity{s.seed_source->payload_len, s.seed_source->source_sha256};
            } else if constexpr (std::is_same_v<T, map_source::LegacyFallback>) {
                return std::nullopt;
            } else {
                return PhysicalIdentity{s.payload_len, s.source_sha256};
            }
        },
        static_cast<const variant&>(*this));
}

bool identities_match(const std::optional<PhysicalIdentity>& a, const std::optional<PhysicalIdentity>& b) {
    if (!a || !b) return !a && !b;
    return a->first == b->first && a->second == b->second;
}

namespace saved_path {

std::optional<std::string> component(std::string_view text) {
    if (text.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    if (!is_logical_name(text)) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> basename(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty()) return std::nullopt;
    const std::string text = name.string();
    if (!util::text::utf8::valid(text)) return std::nullopt;
    return component(text);
}

}  // namespace saved_path

namespace {

bool path_has_dotdot(const fs::path& p) {
    for (const auto& c : p)
        if (c == "..") return true;
    return false;
}

// Component-wise: `root` has a named component, `path` is below it and not it.
bool strictly_below(const fs::path& path, const fs::path& root) {
    bool named = false;
    for (const auto& c : root)
        if (c != root.root_path() && !c.empty() && c != "/") named = true;
    if (!named) return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    while (p != path.end() && p->empty()) ++p;
    return p != path.end();
}

bool same_path(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

}  // namespace

LoadedMapSource::RestoredLookup LoadedMapSource::restored_loose_lookup(
    const std::optional<fs::path>& game_folder, const std::optional<fs::path>& primary_folder) const {
    const auto* loose = std::get_if<map_source::Loose>(this);
    if (loose == nullptr) return {};
    const fs::path& path = loose->path;
    RestoredLookup basename_only{saved_path::basename(path), std::nullopt};
    if (path_has_dotdot(path)) return basename_only;
    std::vector<fs::path> roots;
    if (primary_folder) roots.push_back(*primary_folder);
    if (const fs::path* m = mod_dir()) roots.push_back(*m);
    if (game_folder) roots.push_back(*game_folder);
    if (const fs::path* d = downloaded_maps_dir()) roots.push_back(*d);
    const fs::path* matched = nullptr;
    for (const auto& root : roots) {
        if (strictly_below(path, root)) {
            matched = &root;
            break;
        }
    }
    std::error_code ec;
    if (matched == nullptr || !fs::is_regular_file(path, ec)) return basename_only;
    RestoredLookup out;
    const std::string text = path.string();
    out.name = util::text::utf8::valid(text) ? std::optional<std::string>(text) : saved_path::basename(path);
    if (primary_folder && same_path(*matched, *primary_folder)) out.folder = *primary_folder;
    else if (path.has_parent_path()) out.folder = path.parent_path();
    return out;
}

// ---------------------------------------------------------------------------
// JSON form

namespace {

void write_path(Json& j, const fs::path& path) {
    const std::string& raw = path.native();
    if (util::text::utf8::valid(raw)) {
        j["path"] = raw;
        return;
    }
    j["path"] = saved_path::basename(path).value_or("");
    Json bytes = Json::array();
    for (unsigned char c : raw) bytes.push_back(static_cast<int>(c));
    j["native_path"] = Json{{"Unix", bytes}};
}

std::string missing(std::string_view field) { return fmt::format("missing field `{}`", field); }
std::string invalid_type(const Json& v, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", v.type_name(), expected);
}

std::expected<fs::path, std::string> read_path(const Json& j, std::string_view what) {
    auto it = j.find("path");
    if (it == j.end()) return std::unexpected(missing("path"));
    if (!it->is_string()) return std::unexpected(invalid_type(*it, what));
    const std::string text = it->get<std::string>();
    auto native = j.find("native_path");
    if (native == j.end() || native->is_null()) return fs::path(text);
    if (native->is_object() && native->size() == 1 && native->contains("Unix") && (*native)["Unix"].is_array()) {
        std::string raw;
        for (const auto& b : (*native)["Unix"]) {
            if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
                return saved_path::component(text) ? fs::path(text) : fs::path();
            }
            raw.push_back(static_cast<char>(b.get<std::int64_t>()));
        }
        return fs::path(raw);
    }
    return saved_path::component(text) ? fs::path(text) : fs::path();
}

template <typename T>
std::expected<T, std::string> field(const Json& j, std::string_view name, std::string_view what);

template <>
std::expected<std::string, std::string> field(const Json& j, std::string_view name, std::string_view what) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::unexpected(missing(name));
    if (!it->is_string()) return std::unexpected(invalid_type(*it, what));
    return it->get<std::string>();
}

template <>
std::expected<std::uint64_t, std::string> field(const Json& j, std::string_view name, std::string_view what) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::unexpected(missing(name));
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
        return std::unexpected(invalid_type(*it, what));
    }
    return it->get<std::uint64_t>();
}

template <>
std::expected<std::int32_t, std::string> field(const Json& j, std::string_view name, std::string_view what) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::unexpected(missing(name));
    if (!it->is_number_integer()) return std::unexpected(invalid_type(*it, what));
    const std::int64_t v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::unexpected(invalid_type(*it, what));
    return static_cast<std::int32_t>(v);
}

#define ZARNIK_TRY_FIELD(var, T, name, what)                  \
    auto var = field<T>(j, name, what);                       \
    if (!var) return std::unexpected(std::move(var.error()));

}  // namespace

std::expected<Json, std::string> LoadedMapSource::to_json() const {
    Json j = Json::object();
    if (const auto* g = std::get_if<map_source::Generated>(this);
        g && g->seed_source && !util::text::utf8::valid(g->seed_source->path.native())) {
        return std::unexpected(std::string("path contains invalid UTF-8 characters"));
    }
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, map_source::Loose>) {
                j["kind"] = "loose";
                write_path(j, s.path);
                j["payload_len"] = s.payload_len;
                j["source_sha256"] = s.source_sha256;
            } else if constexpr (std::is_same_v<T, map_source::Mix>) {
                j["kind"] = "mix";
                j["logical_name"] = s.logical_name;
                j["source_archive"] = s.source_archive;
                j["entry_id"] = s.entry_id;
                j["payload_len"] = s.payload_len;
                j["source_sha256"] = s.source_sha256;
            } else if constexpr (std::is_same_v<T, map_source::Bundled>) {
                j["kind"] = "bundled";
                j["logical_name"] = s.logical_name;
                j["payload_len"] = s.payload_len;
                j["source_sha256"] = s.source_sha256;
            } else if constexpr (std::is_same_v<T, map_source::Generated>) {
                j["kind"] = "generated";
                j["seed_name"] = s.seed_name;
                if (s.seed_source) {
                    j["seed_source"] = Json{{"path", s.seed_source->path.string()},
                                            {"payload_len", s.seed_source->payload_len},
                                            {"source_sha256", s.seed_source->source_sha256}};
                }
            } else {
                j["kind"] = "legacy_fallback";
                j["label"] = s.label;
            }
        },
        static_cast<const variant&>(*this));
    return j;
}

std::expected<LoadedMapSource, std::string> LoadedMapSource::from_json(const Json& j) {
    if (!j.is_object()) return std::unexpected(invalid_type(j, "internally tagged enum LoadedMapSource"));
    auto kind_it = j.find("kind");
    if (kind_it == j.end()) return std::unexpected(missing("kind"));
    if (!kind_it->is_string()) return std::unexpected(invalid_type(*kind_it, "variant identifier"));
    const std::string kind = kind_it->get<std::string>();
    if (kind == "loose") {
        constexpr std::string_view what = "struct variant LoadedMapSource::Loose";
        auto path = read_path(j, what);
        if (!path) return std::unexpected(path.error());
        ZARNIK_TRY_FIELD(len, std::uint64_t, "payload_len", what)
        ZARNIK_TRY_FIELD(sha, std::string, "source_sha256", what)
        return map_source::Loose{std::move(*path), *len, std::move(*sha), nullptr};
    }
    if (kind == "mix") {
        constexpr std::string_view what = "struct variant LoadedMapSource::Mix";
        ZARNIK_TRY_FIELD(name, std::string, "logical_name", what)
        ZARNIK_TRY_FIELD(archive, std::string, "source_archive", what)
        ZARNIK_TRY_FIELD(id, std::int32_t, "entry_id", what)
        ZARNIK_TRY_FIELD(len, std::uint64_t, "payload_len", what)
        ZARNIK_TRY_FIELD(sha, std::string, "source_sha256", what)
        return map_source::Mix{std::move(*name), std::move(*archive), *id, *len, std::move(*sha)};
    }
    if (kind == "bundled") {
        constexpr std::string_view what = "struct variant LoadedMapSource::Bundled";
        ZARNIK_TRY_FIELD(name, std::string, "logical_name", what)
        ZARNIK_TRY_FIELD(len, std::uint64_t, "payload_len", what)
        ZARNIK_TRY_FIELD(sha, std::string, "source_sha256", what)
        return map_source::Bundled{std::move(*name), *len, std::move(*sha)};
    }
    if (kind == "generated") {
        constexpr std::string_view what = "struct variant LoadedMapSource::Generated";
        ZARNIK_TRY_FIELD(name, std::string, "seed_name", what)
        map_source::Generated g{std::move(*name), std::nullopt};
        auto seed = j.find("seed_source");
        if (seed != j.end() && !seed->is_null()) {
            if (!seed->is_object()) return std::unexpected(invalid_type(*seed, "struct GeneratedSeedSource"));
            const Json& s = *seed;
            auto path = field<std::string>(s, "path", "struct GeneratedSeedSource");
            if (!path) return std::unexpected(path.error());
            auto len = field<std::uint64_t>(s, "payload_len", "struct GeneratedSeedSource");
            if (!len) return std::unexpected(len.error());
            auto sha = field<std::string>(s, "source_sha256", "struct GeneratedSeedSource");
            if (!sha) return std::unexpected(sha.error());
            g.seed_source = GeneratedSeedSource{fs::path(*path), *len, std::move(*sha)};
        }
        return g;
    }
    if (kind == "legacy_fallback") {
        ZARNIK_TRY_FIELD(label, std::string, "label", "struct variant LoadedMapSource::LegacyFallback")
        return map_source::LegacyFallback{std::move(*label)};
    }
    return std::unexpected(fmt::format(
        "unknown variant `{}`, expected one of `loose`, `mix`, `bundled`, `generated`, `legacy_fallback`", kind));
}

std::expected<LoadedMapSource, std::string> LoadedMapSource::from_json_text(std::string_view text) {
    auto j = map_json::parse_strict(text);
    if (!j) return std::unexpected(std::move(j.error()));
    return from_json(*j);
}

}  // namespace zarnik::map::files
