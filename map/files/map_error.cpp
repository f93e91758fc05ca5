#include "map/files/map_error.h"

#include <fmt/format.h>

namespace zarnik::map::files {

std::string MapError::display() const {
    switch (kind) {
        case Kind::Ini: return fmt::format("Map INI error: {}", text);
        case Kind::MissingSection: return fmt::format("Missing [{}] section in map", text);
        case Kind::MissingIsoMapPack: return "No [IsoMapPack5] data in map";
        case Kind::Base64: return fmt::format("Base64 decode error: {}", text);
        case Kind::Lzo: return fmt::format("LZO decompress error: {}", lzo.display());
        case Kind::Asset: return fmt::format("Asset error: {}", text);
        case Kind::InvalidDimensions: return fmt::format("Map dimensions {}x{} exceed the fixed cell grid", a, b);
        case Kind::CellDataTruncated: return fmt::format("Cell data truncated: need {} bytes, got {}", a, b);
        case Kind::CellDataTooLarge: return fmt::format("Map cell data has {} bytes, maximum is {}", a, b);
        case Kind::TilesetRegistryTooLarge:
            return fmt::format(
                "Theater tileset registry needs {} slots, but at most {} usable tile ids can be represented", a, b);
        case Kind::TilesetOrdinalOverflow:
            return fmt::format("Theater tileset ordinal {} exceeds the supported maximum {}", a, b);
        case Kind::WrappedMapWorkLimit: return "MIX map selection exceeds its parsing budget";
        case Kind::InvalidTransferContent: return fmt::format("Invalid transferred map: {}", text);
        case Kind::Io: return fmt::format("IO error: {}", text);
    }
    return {};
}

}  // namespace zarnik::map::files
