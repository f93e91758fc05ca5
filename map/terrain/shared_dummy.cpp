#include "map/terrain/shared_dummy.h"

#include "map/terrain/cells.h"

namespace zarnik::map::terrain {

namespace {


// This thread's private copy of one fallback cell's coordinate word.
struct DetachedSlot {
    const std::atomic<std::uint64_t>* target = nullptr;
    std::uint64_t value = 0;
    bool changed = false;
    bool touched = false;
};
thread_local std::optional<DetachedSlot> g_detached;

void cas_bits(std::atomic<std::uint64_t>& word, std::uint64_t mask, std::uint64_t bits) {
    std::uint64_t old = word.load(std::memory_order_relaxed);
    while (!word.compare_exchange_weak(old, (old & ~mask) | (bits & mask), std::memory_order_relaxed)) {
    }
}

constexpr std::uint64_t kCoordMask = 0xFFFFFFFFull;
constexpr std::uint64_t kLevelMask = 0xFFull << 32;

}  // namespace

std::uint64_t encode_anchor(const std::optional<NativeCellIdentity>& anchor) noexcept {
    if (!anchor) return 0;
    if (auto i = real_index(*anchor)) return *i + 2;
    return 1;
}

std::optional<NativeCellIdentity> decode_anchor(std::uint64_t word) noexcept {
    if (word == 0) return std::nullopt;
    if (word == 1) return dummy_cell();
    return real_cell(word - 2);
}

DetachedRun::~DetachedRun() {
    if (previous_)
        g_detached = DetachedSlot{previous_->target, previous_->value, previous_->changed, previous_->touched};
    else
        g_detached.reset();
}

bool DetachedRun::changed() const noexcept { return g_detached && g_detached->changed; }
bool DetachedRun::touched() const noexcept { return g_detached && g_detached->touched; }

DetachedRun SharedCellDummy::detach() const {
    std::optional<DetachedRun::Slot> previous;
    if (g_detached)
        previous = DetachedRun::Slot{g_detached->target, g_detached->value, g_detached->changed, g_detached->touched};
    g_detached = DetachedSlot{&state_->cell, state_->cell.load(std::memory_order_relaxed), false, false};
    return DetachedRun(std::move(previous));
}

std::uint64_t SharedCellDummy::cell_word() const noexcept {
    if (g_detached && g_detached->target == &state_->cell) return g_detached->value;
    return state_->cell.load(std::memory_order_relaxed);
}

void SharedCellDummy::write_cell_bits(std::uint64_t mask, std::uint64_t bits) const {
    if (g_detached && g_detached->target == &state_->cell) {
        const std::uint64_t next = (g_detached->value & ~mask) | (bits & mask);
        g_detached->changed = g_detached->changed || next != g_detached->value;
        g_detached->touched = true;
        g_detached->value = next;
        return;
    }
    cas_bits(state_->cell, mask, bits);
}

void SharedCellDummy::stamp_coord(std::int16_t x, std::int16_t y) const {
    const std::uint64_t bits = std::uint64_t{static_cast<std::uint16_t>(x)} |
                               (std::uint64_t{static_cast<std::uint16_t>(y)} << 16);
    write_cell_bits(kCoordMask, bits);
}

void SharedCellDummy::write_level(std::uint8_t level) const { write_cell_bits(kLevelMask, std::uint64_t{level} << 32); }

std::pair<std::uint16_t, std::uint16_t> SharedCellDummy::coord() const noexcept {
    const auto w = cell_word();
    return {static_cast<std::uint16_t>(w & 0xFFFF), static_cast<std::uint16_t>((w >> 16) & 0xFFFF)};
}

DummySnapshot SharedCellDummy::snapshot() const noexcept {
    const auto w = cell_word();
    return {static_cast<std::int16_t>(w & 0xFFFF), static_cast<std::int16_t>((w >> 16) & 0xFFFF),
            bridge_flags_0x1180(), static_cast<std::uint8_t>(w >> 32), static_cast<std::uint8_t>(w >> 40)};
}

std::optional<NativeCellIdentity> SharedCellDummy::native_anchor() const noexcept {
    return decode_anchor(state_->native_anchor.load(std::memory_order_relaxed));
}

std::tuple<bool, std::uint8_t, std::uint8_t> SharedCellDummy::overlay_fields() const noexcept {
    const auto w = state_->overlay.load(std::memory_order_relaxed);
    const auto type = static_cast<std::int32_t>(static_cast<std::uint32_t>(w));
    const bool present = type >= 0 && type <= 255;
    return {present, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(w >> 32)};
}

std::pair<std::int32_t, std::uint32_t> SharedCellDummy::overlay_identity_state() const noexcept {
    const auto w = state_->overlay.load(std::memory_order_relaxed);
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(w)), static_cast<std::uint32_t>(w >> 32)};
}

std::pair<std::int32_t, std::uint32_t> SharedCellDummy::smudge_identity_data() const noexcept {
    const auto w = state_->smudge.load(std::memory_order_relaxed);
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(w)), static_cast<std::uint32_t>(w >> 32)};
}

void SharedCellDummy::set_overlay_fields(bool present, std::uint8_t type, std::uint8_t data) const noexcept {
    state_->overlay.store((std::uint64_t{data} << 32) | (present ? std::uint64_t{type} : 0xFFFFFFFFull),
                          std::memory_order_relaxed);
}

void SharedCellDummy::write_overlay_identity(std::uint32_t type) const noexcept {
    cas_bits(state_->overlay, kCoordMask, type);
}

void SharedCellDummy::write_overlay_state(std::uint8_t data) const noexcept {
    cas_bits(state_->overlay, kLevelMask, std::uint64_t{data} << 32);
}

void SharedCellDummy::write_overlay_identity_state(std::uint32_t type, std::uint8_t data) const noexcept {
    state_->overlay.store((std::uint64_t{data} << 32) | type, std::memory_order_relaxed);
}

void SharedCellDummy::write_smudge_identity_data(std::uint32_t type, std::uint8_t data) const noexcept {
    state_->smudge.store((std::uint64_t{data} << 32) | type, std::memory_order_relaxed);
}

void SharedCellDummy::apply_retained_bridge_flag_slot(std::uint8_t slot, std::uint8_t direction) const noexcept {
    if (slot > 4) return;
    const std::uint32_t d = direction == 0 ? 0x800u : 0u;
    std::uint32_t old = state_->raw_flags.load(std::memory_order_relaxed);
    for (;;) {
        std::uint32_t f = old;
        switch (slot) {
            case 0: f = (f & ~0x1D80u) | 0x1000u | 0x100u | 0x80u | d; break;
            case 1:
            case 2: f = (f & ~(0x1D80u & ~0x80u)) | 0x1000u | 0x100u | d; break;
            case 3: f |= 0x1000u; break;
            default: f = (f & ~(0x1D80u & ~0x80u)) | 0x100u | d; break;
        }
        if (state_->raw_flags.compare_exchange_weak(old, f, std::memory_order_relaxed)) return;
    }
}

SharedCellDummy SharedCellDummy::fork_query_identity() const {
    auto s = std::make_shared<SharedCellDummyState>();
    s->cell.store(cell_word());
    s->land_type.store(land_type());
    s->raw_flags.store(raw_flags());
    s->native_anchor.store(state_->native_anchor.load());
    s->overlay.store(state_->overlay.load());
    s->smudge.store(state_->smudge.load());
    s->tube_index.store(raw_tube_index());
    s->neighbor_count.store(neighbor_count());
    return SharedCellDummy(std::move(s));
}

SavedSharedCellDummy SharedCellDummy::saved_continuation() const {
    return {cell_word(),
            static_cast<std::uint32_t>(land_type()),
            raw_flags(),
            native_anchor(),
            state_->overlay.load(),
            state_->smudge.load(),
            raw_tube_index(),
            neighbor_count()};
}

std::expected<void, std::string> SharedCellDummy::restore_saved_continuation(const SavedSharedCellDummy& saved,
                                                                             const TerrainCells& cells,
                                                                             std::uint16_t width,
                                                                             std::uint16_t height,
                                                                             const std::vector<bool>* allocated) const {
    if (saved.native_anchor) {
        if (auto i = real_index(*saved.native_anchor)) {
            const auto n = cells.size();
            bool ok = *i < n;
            if (ok) {
                const auto& c = cells.committed().index(*i);
                ok = c.rx < width && c.ry < height;
                if (ok) {
                    const std::uint64_t p = std::uint64_t{c.ry} * width + c.rx;
                    ok = (allocated == nullptr || (p < allocated->size() && (*allocated)[p])) &&
                         (p < n || cells.shadow_index() == p);
                }
            }
            if (!ok) return std::unexpected(std::string("fallback Cell anchor is not allocated"));
        }
    }
    if (saved.land_type > kMaxLandType) return std::unexpected(std::string("fallback Cell LandType is invalid"));
    if (((saved.cell >> 40) & 0xFF) > kMaxSlopeType)
        return std::unexpected(std::string("fallback Cell slope is outside the native table"));
    state_->land_type.store(static_cast<std::int32_t>(saved.land_type));
    write_cell_bits(~0ull, saved.cell);
    state_->overlay.store(saved.overlay);
    state_->smudge.store(saved.smudge);
    state_->raw_flags.store(saved.raw_flags);
    state_->native_anchor.store(encode_anchor(saved.native_anchor));
    state_->neighbor_count.store(saved.neighbor_count);
    state_->tube_index.store(saved.tube_index);
    return {};
}

void SharedCellDummy::adopt_prepared_load_state(const SharedCellDummy& other) const {
    state_->land_type.store(other.land_type());
    write_cell_bits(~0ull, other.cell_word());
    state_->overlay.store(other.state_->overlay.load());
    state_->smudge.store(other.state_->smudge.load());
    state_->raw_flags.store(other.raw_flags());
    state_->native_anchor.store(other.state_->native_anchor.load());
    state_->neighbor_count.store(other.neighbor_count());
    state_->tube_index.store(other.raw_tube_index());
}

void SharedCellDummy::reconstruct_for_map_resize() const {
    write_cell_bits(~0ull, 0);
    state_->land_type.store(0);
    state_->raw_flags.fetch_and(0xFF800000u);
    state_->native_anchor.store(0);
    state_->tube_index.store(-1);
    state_->neighbor_count.store(0);
    state_->overlay.store(0xFFFFFFFFu);
    state_->smudge.store(0xFFFFFFFFu);
}

}  // namespace zarnik::map::terrain
