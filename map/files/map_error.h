#pragma once
// The error of a map load and of the map section readers that can fail.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "util/codecs/lzo.h"

namespace zarnik::map::files {

struct MapError {
    enum class Kind : std::uint8_t {
        Ini,
        MissingSection,
        MissingIsoMapPack,
        Base64,
        Lzo,
        Asset,
        InvalidDimensions,
        CellDataTruncated,
        CellDataTooLarge,
        TilesetRegistryTooLarge,
        TilesetOrdinalOverflow,
        WrappedMapWorkLimit,
        InvalidTransferContent,
        Io,
    };
    Kind kind = Kind::MissingIsoMapPack;
    // Ini, MissingSection (the name), Base64, Asset, InvalidTransferContent (the reason), Io.
    std::string text;
    util::codecs::lzo::LzoError lzo;
    // InvalidDimensions: width, height; CellDataTruncated / TooLarge: expected/actual, actual/maximum;
    // the tileset variants: attempted/maximum, ordinal/maximum.
    std::uint64_t a = 0;
    std::uint64_t b = 0;

    static MapError make(Kind k, std::string t = {}, util::codecs::lzo::LzoError l = {}, std::uint64_t x = 0,
                         std::uint64_t y = 0) {
        MapError e;
        e.kind = k;
        e.text = std::move(t);
        e.lzo = l;
        e.a = x;
        e.b = y;
        return e;
    }
    static MapError ini(std::string e) { return make(Kind::Ini, std::move(e)); }
    static MapError missing_section(std::string name) { return make(Kind::MissingSection, std::move(name)); }
    static MapError missing_iso_map_pack() { return make(Kind::MissingIsoMapPack); }
    static MapError base64(std::string m) { return make(Kind::Base64, std::move(m)); }
    static MapError lzo_error(util::codecs::lzo::LzoError e) { return make(Kind::Lzo, {}, e); }
    static MapError asset(std::string e) { return make(Kind::Asset, std::move(e)); }
    static MapError invalid_dimensions(std::uint32_t w, std::uint32_t h) {
        return make(Kind::InvalidDimensions, {}, {}, w, h);
    }
    static MapError cell_data_truncated(std::size_t expected, std::size_t actual) {
        return make(Kind::CellDataTruncated, {}, {}, expected, actual);
    }
    static MapError cell_data_too_large(std::size_t actual, std::size_t maximum) {
        return make(Kind::CellDataTooLarge, {}, {}, actual, maximum);
    }
    static MapError tileset_registry_too_large(std::size_t attempted, std::size_t maximum) {
        return make(Kind::TilesetRegistryTooLarge, {}, {}, attempted, maximum);
    }
    static MapError tileset_ordinal_overflow(std::uint32_t ordinal, std::uint32_t maximum) {
        return make(Kind::TilesetOrdinalOverflow, {}, {}, ordinal, maximum);
    }
    static MapError wrapped_map_work_limit() { return make(Kind::WrappedMapWorkLimit); }
    static MapError invalid_transfer(std::string reason) { return make(Kind::InvalidTransferContent, std::move(reason)); }
    static MapError io(std::string e) { return make(Kind::Io, std::move(e)); }

    std::string display() const;
    friend bool operator==(const MapError&, const MapError&) = default;
};

// The fixed reasons of a refused transfer.
namespace transfer_reason {
inline constexpr const char* kBinaryControlBytes = "INI contains binary control bytes";
inline constexpr const char* kSeedMustBePlaintext = "seed must be plaintext INI";
inline constexpr const char* kAmbiguousMember = "Ambiguous MIX map member";
inline constexpr const char* kNotMapDescription = "MIX member is not a map description";
inline constexpr const char* kUnrelatedMetadata = "Unrelated MIX metadata section";
}  // namespace transfer_reason

// Taking the authored overlay packs a second time.
struct OverlayPacksAlreadyConsumed {
    std::string display() const { return "authored OverlayPack/OverlayDataPack receipt was already consumed"; }
};

}  // namespace zarnik::map::files
