#pragma once
// The classic shared fallback cell: every lookup of a position outside the
// map answers with this one cell after writing the position into its
// coordinate. Its fields are atomic; passes that run on many threads detach
// from it, so their stamps stay private to the thread and are reported.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "map/terrain/cell.h"
#include "util/save/saved.h"

namespace zarnik::map::terrain {

class TerrainCells;

struct SharedCellDummyState {
    std::atomic<std::uint64_t> cell{0};
    std::atomic<std::int32_t> land_type{0};
    std::atomic<std::uint32_t> raw_flags{0};
    std::atomic<std::uint64_t> native_anchor{0};
    std::atomic<std::uint64_t> overlay{0xFFFFFFFFu};
    std::atomic<std::uint64_t> smudge{0xFFFFFFFFu};
    std::atomic<std::int16_t> tube_index{-1};
    std::atomic<std::uint8_t> neighbor_count{0};
};

struct SavedSharedCellDummy {
    std::uint64_t cell = 0;
    std::uint32_t land_type = 0;
    std::uint32_t raw_flags = 0;
    std::optional<NativeCellIdentity> native_anchor;
    std::uint64_t overlay = 0xFFFFFFFFu;
    std::uint64_t smudge = 0xFFFFFFFFu;
    std::int16_t tube_index = -1;
    std::uint8_t neighbor_count = 0;
    friend bool operator==(const SavedSharedCellDummy&, const SavedSharedCellDummy&) = default;
    ZARNIK_SAVED(SavedSharedCellDummy, cell, land_type, raw_flags, native_anchor, overlay, smudge, tube_index,
                 neighbor_count)
};

struct DummySnapshot {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t bridge_flags = 0;
    std::uint8_t level = 0;
    std::uint8_t slope = 0;
    friend bool operator==(const DummySnapshot&, const DummySnapshot&) = default;
};

// Restores the thread's previous detached state when it ends, so runs nest.
class DetachedRun {
public:
    DetachedRun(const DetachedRun&) = delete;
    DetachedRun& operator=(const DetachedRun&) = delete;
    ~DetachedRun();
    bool changed() const noexcept;
    bool touched() const noexcept;

private:
    friend class SharedCellDummy;
    struct Slot {
        const std::atomic<std::uint64_t>* target = nullptr;
        std::uint64_t value = 0;
        bool changed = false;
        bool touched = false;
    };
    explicit DetachedRun(std::optional<Slot> previous) : previous_(std::move(previous)) {}
    std::optional<Slot> previous_;
};

class SharedCellDummy {
public:
    SharedCellDummy() : state_(std::make_shared<SharedCellDummyState>()) {}

    const SharedCellDummyState& state() const noexcept { return *state_; }
    bool same_as(const SharedCellDummy& other) const noexcept { return state_ == other.state_; }

    void stamp_coord(std::int16_t x, std::int16_t y) const;
    void write_level(std::uint8_t level) const;
    // The cell word through this thread's view (its private copy while detached).
    std::uint64_t cell_word() const noexcept;
    std::pair<std::uint16_t, std::uint16_t> coord() const noexcept;
    DummySnapshot snapshot() const noexcept;

    std::optional<NativeCellIdentity> native_anchor() const noexcept;
    std::int32_t land_type() const noexcept { return state_->land_type.load(std::memory_order_relaxed); }
    std::uint32_t raw_flags() const noexcept { return state_->raw_flags.load(std::memory_order_relaxed); }
    std::int16_t raw_tube_index() const noexcept { return state_->tube_index.load(std::memory_order_relaxed); }
    std::uint8_t neighbor_count() const noexcept { return state_->neighbor_count.load(std::memory_order_relaxed); }
    std::uint32_t bridge_flags_0x1180() const noexcept { return raw_flags() & kBridgeFlags; }
    std::uint32_t retained_bridge_flags() const noexcept { return raw_flags() & kRetainedBridgeFlags; }
    void set_land_type(std::int32_t land) const noexcept { state_->land_type.store(land, std::memory_order_relaxed); }
    void set_raw_flags(std::uint32_t f) const noexcept { state_->raw_flags.store(f, std::memory_order_relaxed); }
    void set_tube_index(std::int16_t t) const noexcept { state_->tube_index.store(t, std::memory_order_relaxed); }
    void increment_neighbor_count() const noexcept { state_->neighbor_count.fetch_add(1, std::memory_order_relaxed); }

    // (present, type, data) of the overlay word.
    std::tuple<bool, std::uint8_t, std::uint8_t> overlay_fields() const noexcept;
    std::pair<std::int32_t, std::uint32_t> overlay_identity_state() const noexcept;
    std::pair<std::int32_t, std::uint32_t> smudge_identity_data() const noexcept;
    void set_overlay_fields(bool present, std::uint8_t type, std::uint8_t data) const noexcept;
    void write_overlay_identity(std::uint32_t type) const noexcept;
    void write_overlay_state(std::uint8_t data) const noexcept;
    void write_overlay_identity_state(std::uint32_t type, std::uint8_t data) const noexcept;
    void write_smudge_identity_data(std::uint32_t type, std::uint8_t data) const noexcept;
    void apply_retained_bridge_flag_slot(std::uint8_t slot, std::uint8_t direction) const noexcept;

    // A new, unshared fallback cell with copies of every field.
    SharedCellDummy fork_query_identity() const;

    [[nodiscard]] DetachedRun detach() const;
    template <typename F>
    auto detached_stamps(F&& work) const {
        auto run = detach();
        auto result = work();
        return std::pair{std::move(result), run.changed()};
    }
    template <typename F>
    auto detached_touches(F&& work) const {
        auto run = detach();
        auto result = work();
        return std::tuple{std::move(result), run.changed(), run.touched()};
    }

    SavedSharedCellDummy saved_continuation() const;
    // Checks the saved record against the grid's cells and installs it; the
    // error text names the first check that failed and nothing is written.
    std::expected<void, std::string> restore_saved_continuation(const SavedSharedCellDummy& saved,
                                                                const TerrainCells& cells, std::uint16_t width,
                                                                std::uint16_t height,
                                                                const std::vector<bool>* allocated) const;
    void adopt_prepared_load_state(const SharedCellDummy& other) const;
    void reconstruct_for_map_resize() const;

private:
    explicit SharedCellDummy(std::shared_ptr<SharedCellDummyState> s) : state_(std::move(s)) {}
    // Replaces the bits of `mask` in the cell word with those of `bits`.
    void write_cell_bits(std::uint64_t mask, std::uint64_t bits) const;

    std::shared_ptr<SharedCellDummyState> state_;
};

std::uint64_t encode_anchor(const std::optional<NativeCellIdentity>& anchor) noexcept;
std::optional<NativeCellIdentity> decode_anchor(std::uint64_t word) noexcept;

}  // namespace zarnik::map::terrain
