#pragma once
// The overlay mark rules: what placing one overlay on one cell does to the
// cell and its neighbours (slope test, high-bridge stamps, rail tracks, walls,
// low-bridge completion, the clear test, resource density, cell animations
// and recalculation). The rules own no cells: every read and write goes
// through a host, so the same routine serves the scenario load, the running
// simulation and bridge rebuilds. The order of host calls, random draws
// included, is part of the rules.
//
// A host provides (E is its error type, Cell its cell reference):
//   Cell cell(uint16 x, uint16 y); pair<int32,int32> coord(Cell);
//   uint32 identity(Cell); uint8 data(Cell); uint8 slope(Cell);
//   expected<bool,E> in_bounds(int32 x, int32 y);
//   expected<bool,E> passable(Cell, SpeedType, bool lenient);
//   expected<void,E> write_identity(Cell, uint8), write_data(Cell, uint8),
//                    recalc(Cell), recalc_ordinary(Cell), wall_cleanup(Cell),
//                    merge_wall_zones(Cell), set_bridge_direction(Cell, uint8 family, uint8 direction),
//                    increment_wall_neighbor_count(Cell);
//   expected<bool,E> wall_clear_to_build(Cell);
//   expected<Anim,E> spawn_cell_anim(Cell, string_view, array<int32,3>);
//   void tint_cell_anim(Anim&, uint32 amberite_type);
//   uint32 next_scenario_raw(); E amberite_error(AmberiteImageError);
//   bool scenario_init(); bool bridge_allowed_on_slope(Cell).
// The overlay types are reached through `OverlayTypes` (see below).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zarnik::map::files {

// The per-type facts the rules read.
struct OverlayTypeFlags {
    std::uint8_t land = 0;  // 5 Amberite, 9 Railroad
    bool wall = false;
    bool crate = false;
    bool overrides = false;
    std::optional<std::string> cell_anim;
};

struct AmberiteImageError {
    std::string message;
    std::string display() const { return message; }
};

enum class SpeedType : std::uint8_t { Foot, Track, Wheel, Hover, Winged, Float, Amphibious, FloatBeach };

// The overlay type registry and its resource (Amberite) questions.
class OverlayTypes {
public:
    virtual ~OverlayTypes() = default;
    // The type of an overlay index; none beyond the registry.
    virtual const OverlayTypeFlags* flags(std::uint32_t index) const = 0;
    virtual std::optional<std::uint8_t> id_for_name(std::string_view name) const = 0;
    // The resource type of an overlay index (none for a non-resource overlay).
    virtual std::expected<std::optional<std::uint32_t>, AmberiteImageError> amberite_type_for_overlay(
        std::uint32_t index) const = 0;
    // The germination density of a resource cell from its eight neighbours' identities.
    virtual std::expected<std::optional<std::uint8_t>, AmberiteImageError> germination_density(
        std::uint32_t identity, std::int32_t x, std::int32_t y,
        const std::function<std::uint32_t(std::int32_t, std::int32_t)>& neighbor_identity) const = 0;
};

inline constexpr std::uint32_t kNoOverlay = 0xFFFFFFFF;

enum class MarkOutcome : std::uint8_t { Rejected = 0, WallNotClear = 1, Marked = 2 };

struct CrateImage {
    bool found = false;
    std::uint8_t index = 0;
};
using CrateImages = std::array<CrateImage, 3>;  // water crate, crate, wood crate

struct MarkCrateImages {
    std::optional<std::string> wood_crate;
    std::optional<std::string> crate;
    std::optional<std::string> water_crate;
    CrateImages resolve(const OverlayTypes& types) const {
        auto one = [&](const std::optional<std::string>& name) {
            if (!name) return CrateImage{};
            auto id = types.id_for_name(*name);
            return id ? CrateImage{true, *id} : CrateImage{};
        };
        return {one(water_crate), one(crate), one(wood_crate)};
    }
};

struct OverlayMarkRequest {
    bool has_amberite_types = false;  // absent: no density and no tint
    const OverlayTypeFlags* overlay_type = nullptr;
    const OverlayTypes* overlay_types = nullptr;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::array<std::int32_t, 3> coord{};
    std::uint8_t overlay_id = 0;
    CrateImages crate_images{};
};

struct LowBridgeTable {
    std::array<std::uint8_t, 19> bytes;
};

inline constexpr LowBridgeTable kLowBridgeFirst{
    {4, 4, 2, 2, 92, 94, 96, 98, 6, 2, 4, 0, 96, 92, 98, 94, 83, 74, 122}};
inline constexpr LowBridgeTable kLowBridgeSecond{
    {4, 4, 2, 2, 223, 225, 227, 229, 6, 2, 4, 0, 227, 223, 229, 225, 214, 205, 233}};

inline std::optional<std::pair<const LowBridgeTable*, std::uint8_t>> low_bridge_for_trigger(std::uint8_t id) {
    if (id >= 122 && id <= 125) return std::pair{&kLowBridgeFirst, static_cast<std::uint8_t>(id - 122)};
    if (id >= 233 && id <= 236) return std::pair{&kLowBridgeSecond, static_cast<std::uint8_t>(id - 233)};
    return std::nullopt;
}

inline constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> kFacings = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

namespace mark_detail {
#define ZARNIK_MARK_TRY(expr)                                         \
    do {                                                              \
        auto zarnik_mark_result = (expr);                             \
        if (!zarnik_mark_result) return std::unexpected(std::move(zarnik_mark_result.error())); \
    } while (0)

template <typename Host>
auto cell_at(Host& host, std::int32_t x, std::int32_t y) {
    return host.cell(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}
}  // namespace mark_detail

// Writes the germination density of a resource cell.
template <typename Host, typename E = typename Host::Error>
std::expected<void, E> germinate(Host& host, bool has_amberite_types, const OverlayTypes& types,
                                 typename Host::Cell cell) {
    if (!has_amberite_types) return {};
    const auto [x, y] = host.coord(cell);
    auto density = types.germination_density(host.identity(cell), x, y, [&](std::int32_t nx, std::int32_t ny) {
        return host.identity(mark_detail::cell_at(host, nx, ny));
    });
    if (!density) return std::unexpected(host.amberite_error(density.error()));
    if (*density) ZARNIK_MARK_TRY(host.write_data(cell, **density));
    return {};
}

template <typename Host, typename E = typename Host::Error>
std::expected<void, E> low_bridge(Host& host, const LowBridgeTable& table, std::uint8_t slot, std::int32_t x,
                                  std::int32_t y) {
    const auto& L = table.bytes;
    const std::int32_t ax = x + (slot < 2 ? 0 : -1);
    const std::int32_t ay = y + (slot < 2 ? -1 : 0);
    const auto [ux, uy] = kFacings[L[slot]];
    for (int i = 0; i < 3; ++i) {
        if (host.identity(mark_detail::cell_at(host, ax + i * ux, ay + i * uy)) != kNoOverlay) return {};
    }
    for (int i = 0; i < 3; ++i) {
        auto c = mark_detail::cell_at(host, ax + i * ux, ay + i * uy);
        ZARNIK_MARK_TRY(host.write_identity(c, L[4 + slot]));
        ZARNIK_MARK_TRY(host.write_data(c, static_cast<std::uint8_t>(i)));
        ZARNIK_MARK_TRY(host.recalc(c));
    }
    const std::uint8_t g = L[8 + slot];
    const auto [gx, gy] = kFacings[g];
    const std::uint8_t target = L[12 + g / 2];
    std::int32_t px = x + gx, py = y + gy;
    auto in = host.in_bounds(px, py);
    if (!in) return std::unexpected(std::move(in.error()));
    if (!*in) return {};
    for (;;) {
        auto c = mark_detail::cell_at(host, px, py);
        if (host.identity(c) == target && host.data(c) == 1) break;
        auto next = host.in_bounds(px + gx, py + gy);
        if (!next) return std::unexpected(std::move(next.error()));
        if (!*next) return {};
        px += gx;
        py += gy;
    }
    const auto [bx, by] = kFacings[g ^ 4];
    std::int32_t qx = px + bx, qy = py + by;
    const std::int32_t n = std::max(std::abs(static_cast<std::int16_t>(qx) - static_cast<std::int16_t>(ax)),
                                    std::abs(static_cast<std::int16_t>(qy) - static_cast<std::int16_t>(ay)));
    const std::uint8_t r = (g / 2) & 1;
    const std::pair<std::int32_t, std::int32_t> sides[2][2] = {{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}};
    const std::pair<std::int32_t, std::int32_t> row[3] = {sides[r][0], {0, 0}, sides[r][1]};
    for (std::int32_t k = 0; k < n; ++k) {
        for (int i = 0; i < 3; ++i) {
            auto c = mark_detail::cell_at(host, qx + row[i].first, qy + row[i].second);
            const auto piece = static_cast<std::uint8_t>(L[16 + r] + (host.next_scenario_raw() & 3));
            ZARNIK_MARK_TRY(host.write_identity(c, piece));
            ZARNIK_MARK_TRY(host.write_data(c, static_cast<std::uint8_t>(i)));
            ZARNIK_MARK_TRY(host.recalc(c));
        }
        qx += bx;
        qy += by;
    }
    return {};
}

template <typename Host, typename E = typename Host::Error>
std::expected<MarkOutcome, E> mark_overlay(Host& host, const OverlayMarkRequest& request) {
    const std::uint8_t M = request.overlay_id;
    const OverlayTypeFlags& T = *request.overlay_type;
    const OverlayTypes& types = *request.overlay_types;
    auto cell = host.cell(request.x, request.y);

    bool ordinary = true;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> high_bridge;
    if (M == 24) high_bridge = std::pair<std::uint8_t, std::uint8_t>{1, 0};
    if (M == 25) high_bridge = std::pair<std::uint8_t, std::uint8_t>{1, 6};
    if (M == 237) high_bridge = std::pair<std::uint8_t, std::uint8_t>{2, 0};
    if (M == 238) high_bridge = std::pair<std::uint8_t, std::uint8_t>{2, 6};
    if (high_bridge) {
        if (host.slope(cell) >= 5 && !host.bridge_allowed_on_slope(cell)) return MarkOutcome::Rejected;
        ZARNIK_MARK_TRY(host.set_bridge_direction(cell, high_bridge->first, high_bridge->second));
        ordinary = false;
    } else {
        if (M != 178 && host.slope(cell) >= 5) return MarkOutcome::Rejected;
        if (M == 167 || (M == 126 && !host.scenario_init())) {
            ZARNIK_MARK_TRY(host.recalc(cell));
            return MarkOutcome::Marked;
        }
    }

    if (T.land == 9) {
        ZARNIK_MARK_TRY(host.write_data(cell, 0));
        ZARNIK_MARK_TRY(host.write_identity(cell, M));
        ZARNIK_MARK_TRY(host.recalc(cell));
        return MarkOutcome::Marked;
    }
    if (T.wall) {
        auto clear = host.wall_clear_to_build(cell);
        if (!clear) return std::unexpected(std::move(clear.error()));
        if (!*clear) return MarkOutcome::WallNotClear;
        ZARNIK_MARK_TRY(host.write_data(cell, 0));
        ZARNIK_MARK_TRY(host.write_identity(cell, M));
        ZARNIK_MARK_TRY(host.wall_cleanup(cell));
        if (!host.scenario_init()) ZARNIK_MARK_TRY(host.merge_wall_zones(cell));
        const auto [cx, cy] = host.coord(cell);
        for (const auto& [dx, dy] : kFacings) {
            ZARNIK_MARK_TRY(host.increment_wall_neighbor_count(mark_detail::cell_at(host, cx + dx, cy + dy)));
        }
        ZARNIK_MARK_TRY(host.recalc(cell));
        return MarkOutcome::Marked;
    }
    if (auto low = low_bridge_for_trigger(M)) {
        ZARNIK_MARK_TRY(low_bridge(host, *low->first, low->second, request.x, request.y));
        ZARNIK_MARK_TRY(host.recalc(cell));
        return MarkOutcome::Marked;
    }

    bool write = true;
    if (!host.scenario_init()) {
        bool clear = true;
        const auto& img = request.crate_images;
        if (!ordinary) {
            clear = true;
        } else if (img[0].found && M == img[0].index) {
            auto p = host.passable(cell, SpeedType::Float, false);
            if (!p) return std::unexpected(std::move(p.error()));
            clear = *p;
        } else if ((img[1].found && M == img[1].index) || (img[2].found && M == img[2].index)) {
            auto p = host.passable(cell, SpeedType::Track, false);
            if (!p) return std::unexpected(std::move(p.error()));
            clear = *p;
        } else {
            auto p = host.passable(cell, SpeedType::Track, true);
            if (!p) return std::unexpected(std::move(p.error()));
            clear = *p;
        }
        const std::uint32_t cur = host.identity(cell);
        const OverlayTypeFlags* cur_type = cur <= 255 ? types.flags(cur) : nullptr;
        write = cur_type ? (clear && !cur_type->overrides) : clear;
    }
    if (write) {
        ZARNIK_MARK_TRY(host.write_identity(cell, M));
        if (ordinary) ZARNIK_MARK_TRY(host.write_data(cell, 0));
        if (T.land == 5) {
            ZARNIK_MARK_TRY(host.write_data(cell, 1));
            ZARNIK_MARK_TRY(germinate(host, request.has_amberite_types, types, cell));
        }
        if (T.crate) ZARNIK_MARK_TRY(host.write_data(cell, 255));
    }
    if (T.cell_anim) {
        const std::array<std::int32_t, 3> at = {request.coord[0] + 384, request.coord[1] + 384, request.coord[2]};
        auto anim = host.spawn_cell_anim(cell, *T.cell_anim, at);
        if (!anim) return std::unexpected(std::move(anim.error()));
        const std::uint32_t identity = host.identity(cell);
        if (request.has_amberite_types && identity <= 255) {
            auto type = types.amberite_type_for_overlay(identity);
            if (!type) return std::unexpected(host.amberite_error(type.error()));
            if (*type) host.tint_cell_anim(*anim, **type);
        }
    }
    if (ordinary && !T.cell_anim) ZARNIK_MARK_TRY(host.recalc_ordinary(cell));
    else ZARNIK_MARK_TRY(host.recalc(cell));
    return MarkOutcome::Marked;
}

#undef ZARNIK_MARK_TRY

}  // namespace zarnik::map::files
