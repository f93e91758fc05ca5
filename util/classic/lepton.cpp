#include "util/classic/lepton.h"

#include <algorithm>
#include <fmt/format.h>

#include "util/classic/x87.h"

namespace zarnik::util::classic {
namespace {

// 32-bit steps that wrap as the classic integer arithmetic did.
constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// A 32-bit quotient toward zero; the one case that overflows wraps like the rest.
constexpr std::int32_t div32(std::int32_t a, std::int32_t b) {
    return wrap32(static_cast<std::int64_t>(a) / b);
}

lepton::ScreenPoint project(std::int32_t x, std::int32_t y, std::int32_t z_offset) {
    const std::int32_t sx = div32(wrap32(std::int64_t{sub32(x, y)} * 30), 256);
    const std::int32_t sy = add32(sub32(div32(wrap32(std::int64_t{add32(x, y)} * 15), 256), z_offset), 15);
    return {static_cast<float>(sx), static_cast<float>(sy)};
}

}  // namespace

namespace lepton {

std::string UnsupportedGroundSlope::display() const {
    return fmt::format("ground height over ramp type {} is not supported", ramp);
}

CellAndOffset split_lepton_axis(std::int32_t v) {
    const auto cell = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v / 256)));
    return {cell, (v % 256) * 65536};
}

SubcellOffset subcell_lepton_offset(std::optional<std::uint8_t> spot) {
    static constexpr std::array<std::array<std::int32_t, 2>, 5> kSpots = {{
        {128, 128}, {64, 64}, {192, 64}, {64, 192}, {192, 192},
    }};
    const std::size_t index = spot && *spot < kSpots.size() ? *spot : 0;
    return {kSpots[index][0] * 65536, kSpots[index][1] * 65536};
}

std::int64_t axis_leptons(std::int16_t cell, std::int32_t sub) {
    return (std::int64_t{cell} * (std::int64_t{1} << 24) + sub) / 65536;
}

ScreenPoint lepton_to_screen(std::int16_t rx, std::int16_t ry, std::int32_t sub_x, std::int32_t sub_y,
                             std::int8_t level) {
    return lepton_to_screen_exact_z(rx, ry, sub_x, sub_y, std::int32_t{level} * kClassicLevelHeight);
}

ScreenPoint lepton_to_screen_exact_z(std::int16_t rx, std::int16_t ry, std::int32_t sub_x, std::int32_t sub_y,
                                     std::int32_t z) {
    const std::int32_t z_offset = x87::adjust_for_z_standard(z);
    // Cells are 16-bit and offsets 16.16, so both axes lie within ±2^24.
    return project(static_cast<std::int32_t>(axis_leptons(rx, sub_x)),
                   static_cast<std::int32_t>(axis_leptons(ry, sub_y)), z_offset);
}

ScreenPoint absolute_leptons_to_screen(std::int32_t x, std::int32_t y, std::int32_t z) {
    const std::int64_t z_offset = x87::adjust_for_z_standard(z);
    const std::int64_t sx = (std::int64_t{x} - y) * 30 / 256;
    const std::int64_t sy = (std::int64_t{x} + y) * 15 / 256 - z_offset + 15;
    return {static_cast<float>(sx), static_cast<float>(sy)};
}

std::expected<std::int32_t, UnsupportedGroundSlope> ground_height_with_level_height(
    std::int8_t level, std::uint8_t ramp, std::int32_t x, std::int32_t y, std::int32_t level_height,
    const SlopeTable& slopes) {
    const std::int64_t base = (std::int64_t{level} * level_height * 256 + 128) / 256;
    if (ramp == 0) return wrap32(base);
    if (ramp >= kRampTypes) return std::unexpected(UnsupportedGroundSlope{ramp});
    const SlopeRow& row = slopes[ramp];
    const std::int64_t ox = x & 255;
    const std::int64_t oy = y & 255;
    // Exact in 128 bits whatever the table holds; the clamp brings it back.
    __extension__ typedef __int128 I128;
    const I128 rise = I128{level_height} * (I128{ox} * row.a + I128{oy} * row.b);
    const I128 raw = (I128{row.c} + row.d) * 256 + rise;
    const std::int64_t v = static_cast<std::int64_t>(std::max<I128>(0, std::min<I128>(raw, I128{row.max} * 256)));
    return wrap32((v + base * 256) / 256);
}

}  // namespace lepton

namespace fixed_math {

std::int32_t iv2_speed_to_leptons_per_frame(std::int32_t speed) {
    return std::min(std::clamp(speed, 0, 100) * 256 / 100, 255);
}

}  // namespace fixed_math

namespace rect {
namespace {

BlitRect intersect(const BlitRect& r, const BlitRect& b) {
    if (b.width <= 0 || b.height <= 0 || r.width <= 0 || r.height <= 0) return {};
    BlitRect out;
    out.x = std::max(r.x, b.x);
    out.width = sub32(std::min(add32(r.x, r.width), add32(b.x, b.width)), out.x);
    out.y = std::max(r.y, b.y);
    out.height = sub32(std::min(add32(r.y, r.height), add32(b.y, b.height)), out.y);
    if (out.width <= 0 || out.height <= 0) return {};
    return out;
}

// One axis of the clip of two equal-sized rectangles against a surface that
// starts at 0: the first rectangle is clipped, the second follows it.
void clip_together(std::int32_t& pos, std::int32_t& size, std::int32_t& other_pos, std::int32_t& other_size) {
    if (pos < 0) {
        other_pos = sub32(other_pos, pos);
        other_size = add32(other_size, pos);
        size = add32(size, pos);
        pos = 0;
    }
}

void clip_far_edge(std::int32_t pos, std::int32_t& size, std::int32_t& other_size, std::int32_t limit) {
    const std::int32_t over = sub32(add32(pos, size), limit);
    if (over > 0) {
        other_size = sub32(other_size, over);
        size = sub32(limit, pos);
    }
}

}  // namespace

std::optional<std::pair<BlitRect, BlitRect>> clip_blit_rects(BlitRect& src, const BlitRect& src_bounds, BlitRect& dst,
                                                             const BlitRect& dst_bounds) {
    if (src.width == dst.width && src.height == dst.height) {
        clip_together(src.x, src.width, dst.x, dst.width);
        clip_together(src.y, src.height, dst.y, dst.height);
        clip_far_edge(src.x, src.width, dst.width, src_bounds.width);
        clip_far_edge(src.y, src.height, dst.height, src_bounds.height);
        clip_together(dst.x, dst.width, src.x, src.width);
        clip_together(dst.y, dst.height, src.y, src.height);
        clip_far_edge(dst.x, dst.width, src.width, dst_bounds.width);
        clip_far_edge(dst.y, dst.height, src.height, dst_bounds.height);
    } else {
        src = intersect(src, src_bounds);
        dst = intersect(dst, dst_bounds);
    }
    if (dst.width > 0 && dst.height > 0 && src.width > 0 && src.height > 0) return std::pair{src, dst};
    return std::nullopt;
}

}  // namespace rect
}  // namespace zarnik::util::classic
