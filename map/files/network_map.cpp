#include "map/files/network_map.h"

#include <mutex>

#include "map/files/map_names.h"
#include "map/files/preview.h"
#include "assets/formats/pcx_file.h"
#include "rules/ini/directives.h"
#include "util/codecs/sha256.h"
#include "util/codecs/transfer_digest.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using rules::ini::IniFile;

namespace {

std::mutex seed_lock;
SeedNormalizer& seed_normalizer() {
    static SeedNormalizer n;
    return n;
}

MapLoadError err(std::string m) { return MapLoadError{std::move(m)}; }

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::expected<TransferPicture, MapLoadError> decode_preview_picture(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 128) return std::unexpected(err("preview header missing"));
    const std::uint16_t x_min = le16(bytes, 4), y_min = le16(bytes, 6), x_max = le16(bytes, 8), y_max = le16(bytes, 10);
    if (x_max < x_min || y_max < y_min) return std::unexpected(err("invalid preview bounds"));
    const std::uint64_t width = std::uint64_t{x_max} - x_min + 1;
    const std::uint64_t height = std::uint64_t{y_max} - y_min + 1;
    if (width == 65536 || height == 65536) return std::unexpected(err("invalid preview bounds"));
    if (width > kMaxPreviewSide || height > kMaxPreviewSide) {
        return std::unexpected(err("PreviewPack dimensions exceed supported bounds"));
    }
    if (width * height > 2097152) return std::unexpected(err("preview dimensions exceed limit"));
    if (height * bytes[65] * std::uint64_t{le16(bytes, 66)} > 8388608) {
        return std::unexpected(err("preview dimensions exceed limit"));
    }
    auto pcx = assets::formats::PcxFile::from_transfer_bytes(bytes);
    if (!pcx) return std::unexpected(err(pcx.error().display()));
    return TransferPicture{pcx->to_rgba(std::nullopt), static_cast<std::uint32_t>(width),
                           static_cast<std::uint32_t>(height)};
}

}  // namespace

void set_seed_normalizer(SeedNormalizer normalizer) {
    std::lock_guard lock(seed_lock);
    seed_normalizer() = std::move(normalizer);
}

std::expected<LoadedMapIni, MapLoadError> load_network_map_ini(const fs::path& game_folder,
                                                               std::string_view logical_name,
                                                               const assets::store::AssetStoreBase* store,
                                                               rules::ini::IniDialect dialect) {
    // A name from a peer never reaches the file search unless it is logical:
    // no absolute paths, no "..", no device names.
    if (auto ok = validate_network_map_name(logical_name); !ok) return std::unexpected(err(ok.error()));
    auto loaded = load_map_ini_bounded(game_folder, logical_name, store, kMapTransferLimit, dialect);
    if (!loaded) return loaded;
    if (!is_seed_selection(logical_name)) {
        auto expanded = expand_map_ini_with_options(std::move(loaded->ini), logical_name, store, true, dialect);
        if (!expanded) return std::unexpected(expanded.error());
        loaded->ini = std::move(*expanded);
    }
    return loaded;
}

std::string effective_network_map_digest(const IniFile& ini, bool seed, bool variant, rules::ini::IniDialect dialect) {
    if (seed) {
        SeedNormalizer n;
        {
            std::lock_guard lock(seed_lock);
            n = seed_normalizer();
        }
        if (n) {
            auto written = n(ini.section_or_empty("RandomMap"), variant);
            ZARNIK_ASSERT(written.has_value(), "serialized seed INI");
            return IniFile::from_bytes(*written, dialect).multiplayer_digest();
        }
    }
    IniFile copy = ini;
    copy.remove_digest_for_checked_load();
    return copy.multiplayer_digest();
}

std::expected<void, MapLoadError> validate_network_map_content(const IniFile& ini, bool seed) {
    if (seed) return {};
    auto map = MapFile::from_ini(ini);
    if (!map) return std::unexpected(err(map.error().display()));
    return {};
}

std::optional<fs::path> matching_loose_map_path(const fs::path& game_folder, const fs::path* mod_folder,
                                                std::string_view name, std::string_view digest) {
    if (!is_logical_name(name) || !util::codecs::valid_source_sha256(digest)) return std::nullopt;
    std::vector<fs::path> folders;
    if (mod_folder) folders.push_back(*mod_folder);
    folders.push_back(game_folder);
    for (const auto& folder : folders) {
        auto found = existing_map_file(folder / fs::path(name));
        if (!found) continue;
        auto input = read_loose_map_input_bounded(*found, kMapTransferLimit);
        if (!input) continue;
        auto id = input->source.physical_identity();
        if (id && id->second == digest) return *found;
    }
    return std::nullopt;
}

std::expected<TransferMapSource, MapLoadError> prepare_transfer_map_source(const LoadedMapSource& source,
                                                                           const assets::store::AssetStoreBase* store) {
    if (const auto* loose = std::get_if<map_source::Loose>(&source)) {
        return TransferMapSource{TransferMapSource::File{loose->path, loose->pin}};
    }
    if (const auto* mix = std::get_if<map_source::Mix>(&source)) {
        if (store == nullptr) return std::unexpected(err("selected map source disappeared"));
        auto found = store->resolve_file_with_limit(mix->logical_name, std::nullopt);
        if (!found || !*found) return std::unexpected(err("selected map source disappeared"));
        if ((*found)->bytes.size() > kMapTransferLimit) return std::unexpected(err(std::string(kTransferTooLarge)));
        return TransferMapSource{std::vector<std::uint8_t>((*found)->bytes.begin(), (*found)->bytes.end())};
    }
    if (const auto* bundled = std::get_if<map_source::Bundled>(&source)) {
        auto bytes = bundled_map_bytes(bundled->logical_name);
        if (!bytes) return std::unexpected(err("selected bundled map is unavailable"));
        return TransferMapSource{std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
    }
    return std::unexpected(err("selected map has no transferable file"));
}

std::expected<std::vector<std::uint8_t>, MapLoadError> TransferMapSource::read(std::string_view digest,
                                                                               std::uint64_t length) && {
    const MapLoadError changed = err("map bytes changed before upload");
    std::vector<std::uint8_t> bytes;
    if (auto* file = std::get_if<File>(&source)) {
        auto input = read_loose_map_input_bounded(file->path, std::min(length, kMapTransferLimit));
        file->pin.reset();
        if (!input) return std::unexpected(input.error());
        bytes.assign(input->bytes.begin(), input->bytes.end());
    } else {
        bytes = std::move(std::get<std::vector<std::uint8_t>>(source));
    }
    if (bytes.size() != length || bytes.size() > kMapTransferLimit || util::codecs::sha256_hex(bytes) != digest) {
        return std::unexpected(changed);
    }
    return bytes;
}

std::expected<TransferContent, MapLoadError> decode_transfer(std::span<const std::uint8_t> bytes,
                                                             TransferResource kind, rules::ini::IniDialect dialect) {
    switch (kind) {
        case CacheKind::Picture: {
            auto picture = decode_preview_picture(bytes);
            if (!picture) return std::unexpected(picture.error());
            return TransferContent(std::move(*picture));
        }
        case CacheKind::RoomRules: return std::unexpected(err("room rules are installed in memory"));
        case CacheKind::Seed: {
            auto ini = ini_from_transfer_bytes({bytes.begin(), bytes.end()}, false, dialect);
            if (!ini) return std::unexpected(err(ini.error().display()));
            if (ini->section("RandomMap") == nullptr) return std::unexpected(err("random-map seed options missing"));
            return TransferContent(std::move(*ini));
        }
        case CacheKind::Map: {
            auto ini = ini_from_transfer_bytes({bytes.begin(), bytes.end()}, true, dialect);
            if (!ini) return std::unexpected(err(ini.error().display()));
            if (!rules::ini::directives::DirectiveOptions::production(dialect).expands_includes(*ini)) {
                auto map = MapFile::from_ini(*ini);
                if (!map) return std::unexpected(err(map.error().display()));
            }
            return TransferContent(std::move(*ini));
        }
    }
    return std::unexpected(err("room rules are installed in memory"));
}

std::expected<LoadedMapSource, MapLoadError> transfer_file_source(const fs::path& path, TransferResource kind,
                                                                  rules::ini::IniDialect dialect) {
    auto input = read_loose_map_input_bounded(path, cache_size_limit(kind));
    if (!input) return std::unexpected(input.error());
    auto decoded = decode_transfer(input->bytes, kind, dialect);
    if (!decoded) return std::unexpected(decoded.error());
    return std::move(input->source);
}

std::expected<LoadedTransferAsset, MapLoadError> install_received_asset(const fs::path& cache_dir,
                                                                        std::vector<std::uint8_t> bytes,
                                                                        std::string_view digest, std::uint64_t length,
                                                                        TransferResource kind,
                                                                        rules::ini::IniDialect dialect) {
    if (!util::codecs::valid_source_sha256(digest)) return std::unexpected(err("invalid map source identity"));
    if (length == 0 || length > cache_size_limit(kind) || length != bytes.size()) {
        return std::unexpected(err("invalid received map length"));
    }
    if (util::codecs::sha256_hex(bytes) != digest) return std::unexpected(err("received map checksum differs"));
    auto content = decode_transfer(bytes, kind, dialect);
    if (!content) return std::unexpected(content.error());
    auto cache = Cache::open(cache_dir, true, kCacheQuota, kCacheMaxEntries);
    if (!cache) return std::unexpected(err(cache.error().display()));
    auto path = entry_path(cache->dir(), digest, kind);
    if (!path) return std::unexpected(err(path.error().display()));
    auto existing = read_loose_map_input_bounded(*path, cache_size_limit(kind));
    const bool same = existing && existing->bytes.size() == bytes.size() &&
                      std::equal(bytes.begin(), bytes.end(), existing->bytes.begin());
    if (same) {
        if (auto trimmed = cache->make_room(*path, 0); !trimmed) return std::unexpected(err(trimmed.error().display()));
    } else {
        if (auto room = cache->make_room(*path, length); !room) return std::unexpected(err(room.error().display()));
        if (auto published = cache->publish(*path, bytes); !published) {
            return std::unexpected(err(published.error().display()));
        }
    }
    auto pin = cache->pin(*path);
    if (!pin) return std::unexpected(err(pin.error().display()));
    return LoadedTransferAsset{std::move(*content),
                               map_source::Loose{*path, length, std::string(digest), std::move(*pin)}};
}

std::expected<LoadedTransferAsset, MapLoadError> load_received_asset(const fs::path& cache_dir,
                                                                     std::string_view digest, std::uint64_t length,
                                                                     TransferResource kind,
                                                                     rules::ini::IniDialect dialect) {
    if (length == 0 || length > cache_size_limit(kind) || !util::codecs::valid_source_sha256(digest)) {
        return std::unexpected(err("invalid cached map identity"));
    }
    auto cache = Cache::open(cache_dir, false, kCacheQuota, kCacheMaxEntries);
    if (!cache) return std::unexpected(err(cache.error().display()));
    auto path = entry_path(cache->dir(), digest, kind);
    if (!path) return std::unexpected(err(path.error().display()));
    auto input = read_loose_map_input_bounded(*path, cache_size_limit(kind));
    if (!input) return std::unexpected(input.error());
    if (input->bytes.size() != length || util::codecs::sha256_hex(input->bytes) != digest) {
        return std::unexpected(err("cached map identity differs"));
    }
    auto content = decode_transfer(input->bytes, kind, dialect);
    if (!content) return std::unexpected(content.error());
    if (auto trimmed = cache->make_room(*path, 0); !trimmed) return std::unexpected(err(trimmed.error().display()));
    auto pin = cache->pin(*path);
    if (!pin) return std::unexpected(err(pin.error().display()));
    return LoadedTransferAsset{std::move(*content),
                               map_source::Loose{*path, length, std::string(digest), std::move(*pin)}};
}

}  // namespace zarnik::map::files
