#pragma once
// Leptons (256 to a cell edge), cells, sub-cell spots and the isometric
// projection onto the screen, as the classic engine computed them; the classic
// speed scale and the clipping of blit rectangles.
//
// A position axis is a signed 16-bit cell coordinate plus a sub-cell offset in
// signed 16.16 fixed point (leptons × 65536). Steps the classic engine did in
// 32-bit integers wrap here as they did there.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "util/save/saved.h"

namespace zarnik::util::classic {

namespace lepton {

inline constexpr std::int32_t kLeptonsPerCell = 256;
inline constexpr std::int32_t kClassicLevelHeight = 104;

struct CellAndOffset {
    std::int16_t cell;
    std::int32_t offset;  // 16.16 leptons, with the sign of the coordinate
    friend bool operator==(const CellAndOffset&, const CellAndOffset&) = default;
};

struct SubcellOffset {
    std::int32_t x;  // 16.16 leptons
    std::int32_t y;
    friend bool operator==(const SubcellOffset&, const SubcellOffset&) = default;
};

struct ScreenPoint {
    float x;
    float y;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// One row of the slope table: the height over a ramp rises by
// level_height × (ox × a + oy × b) from (c + d) leptons, capped at max.
struct SlopeRow {
    std::int32_t a, b, c, max, d;
};
inline constexpr std::size_t kRampTypes = 21;  // ramp 0 (flat) to 20
using SlopeTable = std::array<SlopeRow, kRampTypes>;

// The ramp number the ground-height query does not handle (above 20).
struct UnsupportedGroundSlope {
    std::uint8_t ramp;
    std::string display() const;
    friend bool operator==(const UnsupportedGroundSlope&, const UnsupportedGroundSlope&) = default;
};

// Cell v / 256 (toward zero, kept to 16 bits) and offset (v mod 256, with v's
// sign) × 65536.
CellAndOffset split_lepton_axis(std::int32_t v);

// The five infantry spots: 0 centre (128, 128), 1 (64, 64), 2 (192, 64),
// 3 (64, 192), 4 (192, 192); no spot or one above 4 gives the centre.
SubcellOffset subcell_lepton_offset(std::optional<std::uint8_t> spot);

// The lepton coordinate of a position axis: (cell × 2^24 + sub) / 65536 toward zero.
std::int64_t axis_leptons(std::int16_t cell, std::int32_t sub);

// Screen position of a lepton position at a height level (104 leptons each),
// at an exact height in leptons, or of absolute lepton coordinates.
ScreenPoint lepton_to_screen(std::int16_t rx, std::int16_t ry, std::int32_t sub_x, std::int32_t sub_y,
                             std::int8_t level);
ScreenPoint lepton_to_screen_exact_z(std::int16_t rx, std::int16_t ry, std::int32_t sub_x, std::int32_t sub_y,
                                     std::int32_t z);
ScreenPoint absolute_leptons_to_screen(std::int32_t x, std::int32_t y, std::int32_t z);

// The ground height in leptons at (x, y) (only the offsets inside the cell,
// the low 8 bits, count) over a cell of the given level and ramp type.
std::expected<std::int32_t, UnsupportedGroundSlope> ground_height_with_level_height(
    std::int8_t level, std::uint8_t ramp, std::int32_t x, std::int32_t y, std::int32_t level_height,
    const SlopeTable& slopes);

// The size a pixel conversion was made for.
struct PixelConversionBounds {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Saved as the struct "PixelConversionBounds": width, then height.
    ZARNIK_SAVED(PixelConversionBounds, width, height)
    friend bool operator==(const PixelConversionBounds&, const PixelConversionBounds&) = default;
};

}  // namespace lepton

namespace fixed_math {

// The classic speed scale: speed clamped to 0-100, × 256 / 100, capped at 255
// (so 100 gives 255, not 256).
std::int32_t iv2_speed_to_leptons_per_frame(std::int32_t speed);

}  // namespace fixed_math

namespace rect {

struct BlitRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const BlitRect&, const BlitRect&) = default;
};

// Clips a blit's source and destination rectangles to their surfaces. Equal
// sizes are clipped together so they stay equal (the bounds' own x and y are
// not used then); other sizes are each intersected with their bounds. The
// clipped rectangles are written back; the pair is returned when both are
// non-empty.
std::optional<std::pair<BlitRect, BlitRect>> clip_blit_rects(BlitRect& src, const BlitRect& src_bounds, BlitRect& dst,
                                                             const BlitRect& dst_bounds);

}  // namespace rect
}  // namespace zarnik::util::classic
