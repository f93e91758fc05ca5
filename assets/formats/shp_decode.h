#pragma once
// Run-length-encoded SHP frames.
//
// Each scanline is a u16 length (its own two bytes included) followed by codes:
// a non-zero byte is one pixel of that palette index, a 0 followed by a count n
// is n transparent pixels. The decoder checks the rectangle against the data
// before it commits memory and names the scanline of every fault.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats::shp_decode {

// Largest rectangle one frame may decode to.
inline constexpr std::size_t kFramePixelBudget = 16'777'216;
// Largest reservation made before a scanline shows there is data to decode.
inline constexpr std::size_t kInitialReserve = 4'194'304;

// ParseError with format "SHP".
store::AssetError parse_error(std::string detail);

// Exactly width * height palette indexes, row-major, or the fault.
std::expected<std::vector<std::uint8_t>, store::AssetError> decode_rle_frame(std::span<const std::uint8_t> data,
                                                                       std::size_t width, std::size_t height);

}  // namespace zarnik::assets::formats::shp_decode
