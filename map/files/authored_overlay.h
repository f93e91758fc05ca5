#pragma once
// Finalising a loading scenario's authored overlays: the map's overlay packs
// become the live overlay layer, each overlay created through the load host
// and placed with the overlay mark rules, then every cell of the map is
// recalculated in the classic order.
//
// The resolved terrain is reached through a host T (besides what
// high_bridge_decks.h asks of it):
//   std::shared_ptr<SharedFallbackCell> fallback() const; std::uint8_t slope(std::size_t index) const;
//   std::expected<std::pair<std::uint32_t, std::uint8_t>, LoadCellRecalcError<E>>
//       recalc_cell_attributes(std::size_t index, std::uint32_t identity, std::uint8_t data, H& load);
//   void set_authored_high_bridge_deck(std::size_t index, std::int16_t level);
//   std::vector<std::pair<BridgeStampSlot, CellXY>> stamp_authored_bridge(CellXY cell, std::uint8_t direction,
//                                                                         std::uint8_t family);
// The load host H (the simulation's, with `Error` E, `Object` and `Anim`):
//   std::expected<std::optional<Object>, E> try_construct_overlay(std::uint8_t id, std::uint16_t x, std::uint16_t y);
//   std::expected<void, E> begin_mark(const Object&, const LiveCellRef&), publish_dirty(std::uint8_t reason,
//       const LiveCellRef&), finish_common(const Object&), finish_slope_survivor(const Object&), drain_deferred();
//   std::expected<Anim, E> spawn_cell_anim(const Object&, std::string_view anim, std::array<std::int32_t, 3> coord);
//   void tint_cell_anim(Anim&, std::uint32_t amberite_type); std::uint32_t next_scenario_raw();
// E has `display()`, which the finaliser's errors pass through.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "map/files/high_bridge_decks.h"
#include "map/files/overlay_mark.h"
#include "map/files/packed.h"

namespace zarnik::map::files {

// The terrain's one cell that stands for every position that is not a real
// cell; shared by the loads of all threads, so its words change atomically.
struct SharedFallbackCell {
    std::atomic<std::uint64_t> overlay_word{kNoOverlay};  // identity low 32 bits, data the next byte
    std::atomic<std::uint8_t> wall_neighbors{0};
    std::uint8_t slope = 0;
};

struct LiveCellRef {
    bool fallback = false;
    std::size_t index = 0;  // real cells only
    std::uint16_t x = 0;    // the position (for the fallback, the one stamped into it)
    std::uint16_t y = 0;
    friend bool operator==(const LiveCellRef&, const LiveCellRef&) = default;
};

enum class BridgeStampSlot : std::uint8_t { Anchor, Forward1, Forward2, Forward3, Opposite, ExtraDir6 };

struct FinalizedOverlayCell {
    std::uint32_t identity = kNoOverlay;
    std::uint8_t data = 0;
    friend bool operator==(const FinalizedOverlayCell&, const FinalizedOverlayCell&) = default;
};

struct FinalizedOverlay {
    std::vector<FinalizedOverlayCell> cells;
    std::vector<std::uint8_t> wall_neighbors;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// What the terrain's cell recalculation can report.
template <typename E>
struct LoadCellRecalcError {
    enum class Kind : std::uint8_t {
        Host,
        MissingResidentCatalog,
        BridgeCatalog,
        NonNativeOverlayIdentity,
        MissingOverlayType,
        CellIndexOutOfBounds
    };
    Kind kind = Kind::Host;
    std::optional<E> host;
    std::string catalog_message;  // BridgeCatalog
    std::int64_t value = 0;       // the identity, overlay index or cell index
};

template <typename E>
class AuthoredOverlayFinalizeError {
public:
    enum class Kind : std::uint8_t {
        Host,
        Amberite,
        InvalidMapShape,
        MalformedOverlayType,
        ConstructedUnallocatedAnchor,
        WallRefused,
        UnhostedMarkCallback,
        RecalcMalformedOverlayIdentity,
        RecalcMissingOverlayType,
        RecalcCellIndexOutOfBounds,
        RecalcResidentInput
    };

    static AuthoredOverlayFinalizeError host(E e) { return {Kind::Host, std::move(e), {}}; }
    static AuthoredOverlayFinalizeError amberite(const AmberiteImageError& e) { return {Kind::Amberite, {}, e.display()}; }
    static AuthoredOverlayFinalizeError invalid_map_shape(std::int32_t w, std::int32_t h) {
        return {Kind::InvalidMapShape, {}, fmt::format("invalid authored overlay map shape {}x{}", w, h)};
    }
    static AuthoredOverlayFinalizeError malformed_overlay_type(std::uint8_t id) {
        return {Kind::MalformedOverlayType, {}, fmt::format("authored overlay type {} is unresolved", id)};
    }
    static AuthoredOverlayFinalizeError constructed_unallocated_anchor(std::uint8_t id, std::uint16_t x, std::uint16_t y) {
        return {Kind::ConstructedUnallocatedAnchor, {},
                fmt::format("authored overlay {} constructed at unallocated cell ({},{})", id, x, y)};
    }
    static AuthoredOverlayFinalizeError wall_refused(std::uint8_t id, std::uint16_t x, std::uint16_t y) {
        return {Kind::WallRefused, {}, fmt::format("authored wall {} refused at ({},{}) during ScenarioInit", id, x, y)};
    }
    static AuthoredOverlayFinalizeError unhosted_mark_callback(std::string_view callback) {
        return {Kind::UnhostedMarkCallback, {}, fmt::format("authored Mark reached unhosted callback {}", callback)};
    }
    static AuthoredOverlayFinalizeError from_recalc(LoadCellRecalcError<E> e) {
        using K = typename LoadCellRecalcError<E>::Kind;
        switch (e.kind) {
            case K::Host: return host(std::move(*e.host));
            case K::MissingResidentCatalog: return resident("missing resident catalog");
            case K::BridgeCatalog: return resident(e.catalog_message);
            case K::NonNativeOverlayIdentity:
                return {Kind::RecalcMalformedOverlayIdentity, {},
                        fmt::format("authored Recalc observed malformed overlay identity {}", static_cast<std::int32_t>(e.value))};
            case K::MissingOverlayType:
                return {Kind::RecalcMissingOverlayType, {},
                        fmt::format("authored Recalc cannot resolve overlay type {}", e.value)};
            case K::CellIndexOutOfBounds:
                return {Kind::RecalcCellIndexOutOfBounds, {},
                        fmt::format("authored Recalc cell index {} is out of bounds", e.value)};
        }
        return resident("unknown recalculation failure");
    }

    Kind kind() const { return kind_; }
    const std::optional<E>& host_error() const { return host_; }
    std::string display() const { return host_ ? host_->display() : text_; }

private:
    AuthoredOverlayFinalizeError(Kind k, std::optional<E> h, std::string t)
        : kind_(k), host_(std::move(h)), text_(std::move(t)) {}
    static AuthoredOverlayFinalizeError resident(std::string_view reason) {
        return {Kind::RecalcResidentInput, {}, fmt::format("authored Recalc received invalid resident inputs: {}", reason)};
    }
    Kind kind_;
    std::optional<E> host_;
    std::string text_;
};

// A recalculation error of the terrain as the finaliser reports it.
template <typename E>
AuthoredOverlayFinalizeError<E> map_recalc_error(LoadCellRecalcError<E> e) {
    return AuthoredOverlayFinalizeError<E>::from_recalc(std::move(e));
}

// The recalculated (identity, data) of one real cell, through the terrain's
// cell recalculation with the load host; the load pipeline also uses it for
// cells it recalculates after the finaliser.
template <typename T, typename H>
std::expected<std::pair<std::uint32_t, std::uint8_t>, AuthoredOverlayFinalizeError<typename H::Error>>
recalc_final_authored_overlay_cell(T& terrain, std::size_t index, std::uint32_t identity, std::uint8_t data, H& load) {
    auto result = terrain.recalc_cell_attributes(index, identity, data, load);
    if (!result) return std::unexpected(map_recalc_error(std::move(result.error())));
    return *result;
}

// The cells to recalculate after a load: the map's diamond row by row (rows
// of constant x + y from W + 1 to W + 2H, alternately W and W - 1 cells long,
// each in increasing x). Empty for a side outside 1..1024.
std::vector<CellXY> native_overlay_recalc_cells(std::int32_t w, std::int32_t h);

// The overlay layer under construction.
class LiveOverlayCells {
public:
    template <typename T>
    static LiveOverlayCells empty_for_terrain(const T& terrain) {
        LiveOverlayCells out;
        out.width_ = static_cast<std::uint16_t>(terrain.width());
        out.height_ = static_cast<std::uint16_t>(terrain.height());
        out.cells_.assign(terrain.cell_count(), FinalizedOverlayCell{});
        out.walls_.assign(terrain.cell_count(), 0);
        if (terrain.has_mask()) {
            out.mask_.emplace(terrain.cell_count());
            for (std::size_t i = 0; i < terrain.cell_count(); ++i) (*out.mask_)[i] = terrain.mask_at(i);
        }
        out.fallback_ = terrain.fallback();
        return out;
    }

    LiveCellRef target(std::int32_t x, std::int32_t y) const;
    CellXY coord_of(const LiveCellRef& ref) const { return {ref.x, ref.y}; }
    std::pair<std::uint32_t, std::uint8_t> read(const LiveCellRef& ref) const;
    void write(const LiveCellRef& ref, std::uint32_t identity, std::uint8_t data);
    void write_identity(const LiveCellRef& ref, std::uint32_t identity);
    void write_state(const LiveCellRef& ref, std::uint8_t data);
    void increment_wall_neighbor_count(const LiveCellRef& ref);
    std::uint8_t wall_neighbor_count(const LiveCellRef& ref) const;
    std::uint8_t fallback_slope() const { return fallback_ ? fallback_->slope : 0; }
    FinalizedOverlay finish() &&;

private:
    std::vector<FinalizedOverlayCell> cells_;
    std::vector<std::uint8_t> walls_;
    std::optional<std::vector<std::uint8_t>> mask_;
    std::shared_ptr<SharedFallbackCell> fallback_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
};

// The overlay mark host of one authored mark.
template <typename T, typename H>
class FinalizerMarkHost {
public:
    using Error = AuthoredOverlayFinalizeError<typename H::Error>;
    using Cell = LiveCellRef;
    using Anim = typename H::Anim;

    FinalizerMarkHost(T& terrain, LiveOverlayCells& live, const OverlayTypes& types, H& load, std::int32_t w,
                      std::int32_t h, const typename H::Object& object, std::optional<std::int16_t> deck)
        : terrain_(terrain), live_(live), types_(types), load_(load), w_(w), h_(h), object_(object), deck_(deck) {}

    Cell cell(std::uint16_t x, std::uint16_t y) { return live_.target(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)); }
    std::pair<std::int32_t, std::int32_t> coord(const Cell& c) const { return {c.x, c.y}; }
    std::uint32_t identity(const Cell& c) const { return live_.read(c).first; }
    std::uint8_t data(const Cell& c) const { return live_.read(c).second; }
    std::uint8_t slope(const Cell& c) const { return c.fallback ? live_.fallback_slope() : terrain_.slope(c.index); }
    std::expected<bool, Error> in_bounds(std::int32_t x, std::int32_t y) const {
        return in_map_diamond(w_, h_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
    std::expected<bool, Error> passable(const Cell&, SpeedType, bool) { return std::unexpected(Error::unhosted_mark_callback("passable")); }
    std::expected<void, Error> merge_wall_zones(const Cell&) { return std::unexpected(Error::unhosted_mark_callback("merge_wall_zones")); }
    bool scenario_init() const { return true; }
    bool bridge_allowed_on_slope(const Cell&) const { return deck_.has_value(); }
    std::expected<bool, Error> wall_clear_to_build(const Cell&) { return true; }
    std::expected<void, Error> write_identity(const Cell& c, std::uint8_t id) {
        live_.write_identity(c, id);
        return {};
    }
    std::expected<void, Error> write_data(const Cell& c, std::uint8_t d) {
        live_.write_state(c, d);
        return {};
    }
    std::expected<void, Error> recalc(const Cell& c) { return recalc_cell(c); }
    std::expected<void, Error> recalc_ordinary(const Cell& c) { return recalc_cell(c); }
    std::expected<void, Error> increment_wall_neighbor_count(const Cell& c) {
        live_.increment_wall_neighbor_count(c);
        return {};
    }
    std::expected<Anim, Error> spawn_cell_anim(const Cell&, std::string_view anim, std::array<std::int32_t, 3> at) {
        auto made = load_.spawn_cell_anim(object_, anim, at);
        if (!made) return std::unexpected(Error::host(std::move(made.error())));
        return std::move(*made);
    }
    void tint_cell_anim(Anim& anim, std::uint32_t type) { load_.tint_cell_anim(anim, type); }
    std::uint32_t next_scenario_raw() { return load_.next_scenario_raw(); }
    Error amberite_error(const AmberiteImageError& e) const { return Error::amberite(e); }

    std::expected<void, Error> wall_cleanup(const Cell& c) {
        const std::int32_t cx = c.x, cy = c.y;
        const std::pair<std::int32_t, std::int32_t> around[5] = {{cx, cy - 1}, {cx + 1, cy}, {cx, cy + 1}, {cx - 1, cy}, {cx, cy}};
        for (const auto& [x, y] : around) {
            const Cell n = cell(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
            if (!n.fallback) {
                if (auto dirty = load_.publish_dirty(2, n); !dirty) return std::unexpected(Error::host(std::move(dirty.error())));
            }
            const auto [id, d] = live_.read(n);
            const OverlayTypeFlags* type = id <= 254 ? types_.flags(id) : nullptr;
            if (type == nullptr || !type->wall) continue;
            const std::int32_t nx = n.x, ny = n.y;
            const std::pair<std::int32_t, std::int32_t> sides[4] = {{nx, ny - 1}, {nx + 1, ny}, {nx, ny + 1}, {nx - 1, ny}};
            std::uint8_t bits = 0;
            for (int i = 0; i < 4; ++i) {
                const Cell s = cell(static_cast<std::uint16_t>(sides[i].first), static_cast<std::uint16_t>(sides[i].second));
                if (identity(s) == id) bits |= static_cast<std::uint8_t>(1u << i);
            }
            live_.write_state(n, static_cast<std::uint8_t>((d & 0xF0) + bits));
            if (auto r = recalc_cell(n); !r) return r;
        }
        return {};
    }

    std::expected<void, Error> set_bridge_direction(const Cell& c, std::uint8_t family, std::uint8_t direction) {
        if (deck_ && !c.fallback) terrain_.set_authored_high_bridge_deck(c.index, *deck_);
        for (const auto& [slot, at] : terrain_.stamp_authored_bridge(CellXY{c.x, c.y}, direction, family)) {
            if (slot == BridgeStampSlot::Forward3 || slot == BridgeStampSlot::ExtraDir6) continue;
            live_.write_state(live_.target(static_cast<std::int16_t>(at.first), static_cast<std::int16_t>(at.second)),
                              direction != 0 ? 9 : 0);
        }
        return {};
    }

    std::expected<void, Error> recalc_cell(const Cell& c) {
        if (c.fallback) return {};
        const auto [id, d] = live_.read(c);
        auto result = recalc_final_authored_overlay_cell(terrain_, c.index, id, d, load_);
        if (!result) return std::unexpected(std::move(result.error()));
        live_.write(c, result->first, result->second);
        return {};
    }

private:
    T& terrain_;
    LiveOverlayCells& live_;
    const OverlayTypes& types_;
    H& load_;
    std::int32_t w_;
    std::int32_t h_;
    const typename H::Object& object_;
    std::optional<std::int16_t> deck_;
};

// One load's finaliser; consumed by `run`.
template <typename T, typename H>
struct AuthoredOverlayFinalizer {
    using Error = AuthoredOverlayFinalizeError<typename H::Error>;

    T& terrain;
    const OverlayTypes& overlay_types;
    bool has_amberite_types = false;
    std::set<std::uint8_t> resolved_art_ids;
    H& load;
    std::int32_t width = 0;   // the map header's, a negative value read as 2147483647
    std::int32_t height = 0;
    std::int32_t new_ini_format = 0;
    bool suppress_crates = false;

    std::expected<FinalizedOverlay, Error> run(const AuthoredOverlayPackReceipt& packs) && {
        const std::int32_t w = width, h = height;
        if (w < 1 || w > 1024 || h < 1 || h > 1024) return std::unexpected(Error::invalid_map_shape(w, h));
        const std::uint32_t n = authored_square_side(w, h);
        LiveOverlayCells live = LiveOverlayCells::empty_for_terrain(terrain);
        const auto admitted = [&](std::uint8_t id) {
            const OverlayTypeFlags* type = overlay_types.flags(id);
            return resolved_art_ids.contains(id) || (type != nullptr && type->cell_anim.has_value());
        };
        const std::size_t count = overlay_count();
        if (new_ini_format >= 2) {
            const OverlayIdentityPack& ids = packs.identity;
            if (!ids.bytes.empty()) {
                const DeckMap decks = authored_high_bridge_decks(terrain, ids, count, admitted, w, h);
                for (std::uint32_t y = 0; y < n; ++y) {
                    for (std::uint32_t x = 0; x < n; ++x) {
                        const auto id = ids.read_byte(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
                        if (!id || *id == 255) continue;
                        if (*id >= count) return std::unexpected(Error::malformed_overlay_type(*id));
                        if (auto placed = place(live, decks, *id, static_cast<std::uint16_t>(x),
                                                static_cast<std::uint16_t>(y), admitted, w, h);
                            !placed) {
                            return std::unexpected(std::move(placed.error()));
                        }
                    }
                }
            }
            if (packs.data.present) {
                for (std::uint32_t y = 0; y < n; ++y) {
                    for (std::uint32_t x = 0; x < n; ++x) {
                        const auto sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
                        if (!in_map_diamond(w, h, sx, sy)) continue;
                        const LiveCellRef c = live.target(sx, sy);
                        if (c.fallback) continue;
                        live.write_state(c, packs.data.read_byte(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).value_or(0));
                    }
                }
            }
        }
        if (auto drained = load.drain_deferred(); !drained) return std::unexpected(Error::host(std::move(drained.error())));
        for (const auto& [x, y] : native_overlay_recalc_cells(w, h)) {
            const LiveCellRef c = live.target(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
            if (c.fallback) continue;
            const auto [id, d] = live.read(c);
            auto result = recalc_final_authored_overlay_cell(terrain, c.index, id, d, load);
            if (!result) return std::unexpected(std::move(result.error()));
            live.write(c, result->first, result->second);
        }
        return std::move(live).finish();
    }

private:
    std::size_t overlay_count() const {
        std::size_t n = 0;
        while (n < 256 && overlay_types.flags(static_cast<std::uint32_t>(n)) != nullptr) ++n;
        return n;
    }

    template <typename Admitted>
    std::expected<void, Error> place(LiveOverlayCells& live, const DeckMap& decks, std::uint8_t id, std::uint16_t x,
                                     std::uint16_t y, Admitted& admitted, std::int32_t w, std::int32_t h) {
        const OverlayTypeFlags& type = *overlay_types.flags(id);
        if (!admitted(id)) return {};
        if (type.crate && suppress_crates) return {};
        if (!in_map_diamond(w, h, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) return {};
        const LiveCellRef cell = live.target(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        std::optional<std::uint8_t> kept;
        if (authored_bridge_stamp(id)) kept = live.read(cell).second;
        const auto restore = [&] {
            if (kept) live.write_state(live.target(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), *kept);
        };
        auto made = load.try_construct_overlay(id, x, y);
        if (!made) return std::unexpected(Error::host(std::move(made.error())));
        if (!*made) {
            restore();
            return {};
        }
        if (cell.fallback) return std::unexpected(Error::constructed_unallocated_anchor(id, x, y));
        if (auto r = load.begin_mark(**made, cell); !r) return std::unexpected(Error::host(std::move(r.error())));
        if (auto r = load.publish_dirty(0, cell); !r) return std::unexpected(Error::host(std::move(r.error())));
        const auto deck = decks.find(CellXY{x, y});
        FinalizerMarkHost<T, H> host(terrain, live, overlay_types, load, w, h, **made,
                                     deck == decks.end() ? std::nullopt : std::optional<std::int16_t>(deck->second));
        OverlayMarkRequest request;
        request.has_amberite_types = has_amberite_types;
        request.overlay_type = &type;
        request.overlay_types = &overlay_types;
        request.x = x;
        request.y = y;
        request.coord = {x * 256 + 128, y * 256 + 128, 0};
        request.overlay_id = id;
        auto outcome = mark_overlay(host, request);
        if (!outcome) return std::unexpected(std::move(outcome.error()));
        switch (*outcome) {
            case MarkOutcome::Rejected:
                if (auto r = load.finish_slope_survivor(**made); !r) return std::unexpected(Error::host(std::move(r.error())));
                break;
            case MarkOutcome::Marked:
                if (auto r = load.finish_common(**made); !r) return std::unexpected(Error::host(std::move(r.error())));
                break;
            case MarkOutcome::WallNotClear: return std::unexpected(Error::wall_refused(id, x, y));
        }
        restore();
        return {};
    }
};

}  // namespace zarnik::map::files
