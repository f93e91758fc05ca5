#pragma once
// Network maps: loading by logical name within the transfer limit, the
// effective digest peers compare, decoding and checking received maps, seeds
// and previews, and installing them into the network map cache.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "map/files/cache.h"
#include "map/files/map_load.h"

namespace zarnik::map::files {

inline constexpr std::uint64_t kMapTransferLimit = 8388608;
inline constexpr std::uint64_t kPreviewTransferLimit = 524288;

using TransferResource = CacheKind;

struct TransferPicture {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
using TransferContent = std::variant<rules::ini::IniFile, TransferPicture>;

struct LoadedTransferAsset {
    TransferContent content;
    LoadedMapSource source;
};

// Normalises a seed's [RandomMap] options and writes them back as seed text;
// provided by the random map generator. Without one, seeds are compared by
// their own text.
using SeedNormalizer = std::function<std::expected<std::vector<std::uint8_t>, std::string>(
    const rules::ini::IniSection& random_map, bool variant)>;
void set_seed_normalizer(SeedNormalizer normalizer);

// Map and seed texts here are read with the INI dialect of the room's rule set.
//
// Loads a network map by logical name: the name is checked first, and every
// read is bounded by the transfer limit.
std::expected<LoadedMapIni, MapLoadError> load_network_map_ini(const std::filesystem::path& game_folder,
                                                               std::string_view logical_name,
                                                               const assets::store::AssetStoreBase* store,
                                                               rules::ini::IniDialect dialect);
std::string effective_network_map_digest(const rules::ini::IniFile& ini, bool seed, bool variant,
                                         rules::ini::IniDialect dialect);
std::expected<void, MapLoadError> validate_network_map_content(const rules::ini::IniFile& ini, bool seed);
std::optional<std::filesystem::path> matching_loose_map_path(const std::filesystem::path& game_folder,
                                                             const std::filesystem::path* mod_folder,
                                                             std::string_view name, std::string_view digest);

// A chosen map made ready to send.
struct TransferMapSource {
    struct File {
        std::filesystem::path path;
        PinHandle pin;
    };
    std::variant<File, std::vector<std::uint8_t>> source;
    // The bytes to send, checked against the announced length and digest.
    std::expected<std::vector<std::uint8_t>, MapLoadError> read(std::string_view digest, std::uint64_t length) &&;
};
std::expected<TransferMapSource, MapLoadError> prepare_transfer_map_source(const LoadedMapSource& source,
                                                                           const assets::store::AssetStoreBase* store);

std::expected<TransferContent, MapLoadError> decode_transfer(std::span<const std::uint8_t> bytes,
                                                             TransferResource kind, rules::ini::IniDialect dialect);
std::expected<LoadedMapSource, MapLoadError> transfer_file_source(const std::filesystem::path& path,
                                                                  TransferResource kind, rules::ini::IniDialect dialect);
std::expected<LoadedTransferAsset, MapLoadError> install_received_asset(const std::filesystem::path& cache_dir,
                                                                        std::vector<std::uint8_t> bytes,
                                                                        std::string_view digest,
                                                                        std::uint64_t length, TransferResource kind,
                                                                        rules::ini::IniDialect dialect);
std::expected<LoadedTransferAsset, MapLoadError> load_received_asset(const std::filesystem::path& cache_dir,
                                                                     std::string_view digest, std::uint64_t length,
                                                                     TransferResource kind,
                                                                     rules::ini::IniDialect dialect);

}  // namespace zarnik::map::files
