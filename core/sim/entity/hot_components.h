#pragma once
// The eighteen per-object fields that nearly every per-frame pass reads or
// writes, kept beside the entity records in one dense column per field,
// indexed by store slot. The columns are one tuple of sequences driven by one
// helper, so no row operation can leave a column behind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/sim/entity/timer.h"
#include "util/fatal.h"
#include "util/save/saved.h"

namespace zarnik::sim::entity {

// Column element types. Their inner fields belong to the passes that read
// and write them; the store only copies, swaps and hands them out.
struct LastFireFrame {
    std::uint64_t frame = 0;
    ZARNIK_SAVED_NEWTYPE(LastFireFrame, frame)
    bool operator==(const LastFireFrame&) const = default;
};
struct AirstrikeTintState {
    CdTimer timer;
    CdTimer tint_timer;
    std::int32_t tint_stage = 0;
    ZARNIK_SAVED(AirstrikeTintState, timer, tint_timer, tint_stage)
    bool operator==(const AirstrikeTintState&) const = default;
};
struct MoverFacts {
    bool omni_crusher = false;
    bool regular_crusher = false;
    bool drive_accelerates = false;
    bool omni_crush_resistant = false;
    bool immune_to_radiation = false;
    ZARNIK_SAVED(MoverFacts, omni_crusher, regular_crusher, drive_accelerates, omni_crush_resistant,
                 immune_to_radiation)
    bool operator==(const MoverFacts&) const = default;
};
struct MoveSoundState {
    bool active = false;
    std::int32_t countdown = 0;
    ZARNIK_SAVED(MoveSoundState, active, countdown)
    bool operator==(const MoveSoundState&) const = default;
};
struct PassiveScan {
    CdTimer timer;
    std::int32_t last_scan_frame = 0;
    bool acquired = false;
    ZARNIK_SAVED(PassiveScan, timer, last_scan_frame, acquired)
    bool operator==(const PassiveScan&) const = default;
};
struct ProduceCash {
    CdTimer timer;
    ZARNIK_SAVED(ProduceCash, timer)
    bool operator==(const ProduceCash&) const = default;
};
struct SpatialThreat {
    std::optional<std::uint32_t> value;
    ZARNIK_SAVED_NEWTYPE(SpatialThreat, value)
    bool operator==(const SpatialThreat&) const = default;
};
struct Flashing {
    std::int32_t frames = 0;
    ZARNIK_SAVED_NEWTYPE(Flashing, frames)
    bool operator==(const Flashing&) const = default;
};

// A bool held in a column: a real byte, so writers can hand out a reference.
struct HotFlag {
    bool value = false;
    HotFlag() = default;
    HotFlag(bool v) : value(v) {}  // NOLINT(google-explicit-constructor): columns store row bools
    operator bool() const { return value; }  // NOLINT(google-explicit-constructor)
    bool operator==(const HotFlag&) const = default;
};

// One object's eighteen hot fields.
struct HotRow {
    std::uint32_t body_frame_counter = 0;
    std::uint32_t unit_firing_counter = 0;
    // All ones when not set.
    std::uint32_t unit_death_counter = 0xFFFFFFFFu;
    std::int32_t estimated_health = 0;
    bool turret_rotation_latch = false;
    LastFireFrame last_fire_frame;
    bool turret_rotate_latch = false;
    AirstrikeTintState airstrike_tint;
    MoverFacts mover_facts;
    MoveSoundState move_sound;
    PassiveScan passive_scan;
    ProduceCash produce_cash;
    std::uint32_t turret_anim_frame = 0;
    SpatialThreat cached_spatial_threat;
    bool foot_occupation_enabled = false;
    std::int8_t ion_blast_lift = 0;
    Flashing flashing;
    StageClass stage;
    bool operator==(const HotRow&) const = default;

    // The fields in column order, as a tuple of references.
    template <typename Self>
    static auto fields_of(Self& r) {
        return std::tie(r.body_frame_counter, r.unit_firing_counter, r.unit_death_counter, r.estimated_health,
                        r.turret_rotation_latch, r.last_fire_frame, r.turret_rotate_latch, r.airstrike_tint,
                        r.mover_facts, r.move_sound, r.passive_scan, r.produce_cash, r.turret_anim_frame,
                        r.cached_spatial_threat, r.foot_occupation_enabled, r.ion_blast_lift, r.flashing, r.stage);
    }
};

// Column numbers, in column order.
enum HotColumn : std::size_t {
    kBodyFrameCounter,
    kUnitFiringCounter,
    kUnitDeathCounter,
    kEstimatedHealth,
    kTurretRotationLatch,
    kLastFireFrame,
    kTurretRotateLatch,
    kAirstrikeTint,
    kMoverFacts,
    kMoveSound,
    kPassiveScan,
    kProduceCash,
    kTurretAnimFrame,
    kCachedSpatialThreat,
    kFootOccupationEnabled,
    kIonBlastLift,
    kFlashing,
    kStage,
    kHotColumnCount,
};

class HotComponents {
public:
    using Columns = std::tuple<std::vector<std::uint32_t>, std::vector<std::uint32_t>, std::vector<std::uint32_t>,
               std::vector<std::int32_t>, std::vector<HotFlag>, std::vector<LastFireFrame>, std::vector<HotFlag>,
               std::vector<AirstrikeTintState>, std::vector<MoverFacts>, std::vector<MoveSoundState>,
               std::vector<PassiveScan>, std::vector<ProduceCash>, std::vector<std::uint32_t>,
               std::vector<SpatialThreat>, std::vector<HotFlag>, std::vector<std::int8_t>, std::vector<Flashing>,
               std::vector<StageClass>>;
    // The element type of column C.
    template <std::size_t C>
    using Element = typename std::tuple_element_t<C, Columns>::value_type;

    // Appends a row (the store's append path).
    void push(const HotRow& row) {
        each_with_row(row, [](auto& col, const auto& v) { col.push_back(v); });
    }
    // Inserts a row at `slot`, shifting later rows up.
    void insert(std::size_t slot, const HotRow& row) {
        each([&](auto& col) { ZARNIK_ASSERT(slot <= col.size(), "hot row insertion within the columns"); });
        each_with_row(row, [&](auto& col, const auto& v) {
            col.insert(col.begin() + static_cast<std::ptrdiff_t>(slot), v);
        });
    }
    void write_row(std::size_t slot, const HotRow& row) {
        check(slot);
        each_with_row(row, [&](auto& col, const auto& v) { col[slot] = v; });
    }
    void swap(std::size_t a, std::size_t b) {
        check(a);
        check(b);
        each([&](auto& col) {
            using std::swap;
            swap(col[a], col[b]);
        });
    }
    // Keeps the rows whose slot `keep` admits, in order, and drops the rest
    // (compaction: the same rows as swapping each kept row down and
    // truncating, in one pass per column).
    template <typename Keep>
    void retain(Keep&& keep) {
        each([&](auto& col) {
            std::size_t to = 0;
            for (std::size_t from = 0; from < col.size(); ++from) {
                if (!keep(from)) continue;
                if (from != to) col[to] = std::move(col[from]);
                ++to;
            }
            col.resize(to);
        });
    }
    void truncate(std::size_t n) {
        each([&](auto& col) {
            if (col.size() > n) col.resize(n);
        });
    }
    void reserve(std::size_t more) {
        each([&](auto& col) { col.reserve(col.size() + more); });
    }
    HotRow row(std::size_t slot) const {
        check(slot);
        HotRow out;
        auto dst = HotRow::fields_of(out);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(dst) = std::get<I>(columns_)[slot]), ...);
        }(std::make_index_sequence<kHotColumnCount>{});
        return out;
    }
    void clear() {
        each([](auto& col) { col.clear(); });
    }

    // The column of number C, for reading, and its element at a slot.
    template <std::size_t C>
    const auto& column() const { return std::get<C>(columns_); }
    template <std::size_t C>
    auto& at(std::size_t slot) {
        auto& col = std::get<C>(columns_);
        ZARNIK_ASSERT(slot < col.size(), "hot column slot within the column");
        return col[slot];
    }
    template <std::size_t C>
    const auto& at(std::size_t slot) const {
        const auto& col = std::get<C>(columns_);
        ZARNIK_ASSERT(slot < col.size(), "hot column slot within the column");
        return col[slot];
    }
    const std::vector<PassiveScan>& passive_scan() const { return column<kPassiveScan>(); }

    // Number of rows of the first column; every column holds as many.
    std::size_t size() const { return std::get<0>(columns_).size(); }
    bool columns_aligned() const {
        bool same = true;
        each([&](const auto& col) { same = same && col.size() == size(); });
        return same;
    }

private:
    template <typename F>
    void each(F&& f) {
        std::apply([&](auto&... cols) { (f(cols), ...); }, columns_);
    }
    template <typename F>
    void each(F&& f) const {
        std::apply([&](const auto&... cols) { (f(cols), ...); }, columns_);
    }
    template <typename F>
    void each_with_row(const HotRow& row, F&& f) {
        const auto src = HotRow::fields_of(row);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (f(std::get<I>(columns_), std::get<I>(src)), ...);
        }(std::make_index_sequence<kHotColumnCount>{});
    }
    void check(std::size_t slot) const {
        each([&](const auto& col) { ZARNIK_ASSERT(slot < col.size(), "hot row slot within every column"); });
    }

    Columns columns_;
};

}  // namespace zarnik::sim::entity
