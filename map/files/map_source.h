#pragma once
// Where a loaded map's bytes came from, with the length and SHA-256 of exactly
// those bytes; its JSON form is stored inside saved games.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace zarnik::assets::store {
class AssetStoreBase;
}

namespace zarnik::map::files {

// A shared lock on a network map cache entry; see cache.h.
class CachePin;
using PinHandle = std::shared_ptr<CachePin>;

struct GeneratedSeedSource {
    std::filesystem::path path;
    std::uint64_t payload_len = 0;
    std::string source_sha256;
    static GeneratedSeedSource from_consumed_bytes(std::filesystem::path path, std::span<const std::uint8_t> bytes);
    friend bool operator==(const GeneratedSeedSource&, const GeneratedSeedSource&) = default;
};

namespace map_source {
struct Loose {
    std::filesystem::path path;
    std::uint64_t payload_len = 0;
    std::string source_sha256;
    PinHandle pin;  // never saved; not part of equality
    friend bool operator==(const Loose& a, const Loose& b) {
        return a.path == b.path && a.payload_len == b.payload_len && a.source_sha256 == b.source_sha256;
    }
};
struct Mix {
    std::string logical_name;
    std::string source_archive;
    std::int32_t entry_id = 0;
    std::uint64_t payload_len = 0;
    std::string source_sha256;
    friend bool operator==(const Mix&, const Mix&) = default;
};
struct Bundled {
    std::string logical_name;
    std::uint64_t payload_len = 0;
    std::string source_sha256;
    friend bool operator==(const Bundled&, const Bundled&) = default;
};
struct Generated {
    std::string seed_name;
    std::optional<GeneratedSeedSource> seed_source;
    friend bool operator==(const Generated&, const Generated&) = default;
};
struct LegacyFallback {
    std::string label;
    friend bool operator==(const LegacyFallback&, const LegacyFallback&) = default;
};
}  // namespace map_source

using PhysicalIdentity = std::pair<std::uint64_t, std::string_view>;

struct LoadedMapSource : std::variant<map_source::Loose, map_source::Mix, map_source::Bundled, map_source::Generated,
                                      map_source::LegacyFallback> {
    using variant::variant;

    std::optional<PhysicalIdentity> physical_identity() const;
    // A loose source of these bytes read from `path`.
    static LoadedMapSource loose_of(std::filesystem::path path, std::span<const std::uint8_t> bytes);

    struct RestoredLookup {
        std::optional<std::string> name;
        std::optional<std::filesystem::path> folder;
        friend bool operator==(const RestoredLookup&, const RestoredLookup&) = default;
    };
    RestoredLookup restored_loose_lookup(const std::optional<std::filesystem::path>& game_folder,
                                         const std::optional<std::filesystem::path>& primary_folder) const;

    // For a saved game of a loose campaign of the store's client installation:
    // the campaign's map name when the saved map still is the campaign's map,
    // none when it no longer is, the loose lookup in every other case.
    // Defined with the map loader, which reads the campaign's current file.
    std::optional<RestoredLookup> restored_campaign_lookup(const std::optional<std::filesystem::path>& game_folder,
                                                           const std::optional<std::filesystem::path>& primary_folder,
                                                           const assets::store::AssetStoreBase* store,
                                                           std::string_view campaign) const;

    // Fails only for a seed path that is not valid UTF-8.
    std::expected<nlohmann::ordered_json, std::string> to_json() const;
    // Errors name what was expected, as the saved-game reader reports them.
    static std::expected<LoadedMapSource, std::string> from_json(const nlohmann::ordered_json& j);
    // The stored text form: read strictly (a key given twice is "duplicate
    // field `<key>`"), then as above.
    static std::expected<LoadedMapSource, std::string> from_json_text(std::string_view text);
};

bool identities_match(const std::optional<PhysicalIdentity>& a, const std::optional<PhysicalIdentity>& b);

namespace saved_path {
std::optional<std::string> basename(const std::filesystem::path& path);
std::optional<std::string> component(std::string_view text);
}  // namespace saved_path

}  // namespace zarnik::map::files
