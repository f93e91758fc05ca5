#pragma once
// The live world objects of one match, keyed by u64 stable id.
//
// Slots are kept in ascending id order (the classic creation order), so every
// walk visits objects by ascending id; removal leaves a hole that insertion
// of the same id reuses and that compaction reclaims once at least 64 holes
// make up a quarter of the slots. Beside each slot: its generation (0 at a
// hole), the entity record, copies of its owner and category, its sleep cell
// and its row of hot columns. A hashed index maps ids to slots, behind a
// one-entry focus cache for the object whose turn is running.
//
// Handing an entity out for writing is itself a write: the id is noted in
// the touch logs and the slot is woken (owed mission AI visits credited to
// the record) before the entity is handed out. One routine does this for
// every mutable path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/sim/determinism/touch_log.h"
#include "core/sim/entity/game_entity.h"
#include "core/sim/entity/hot_components.h"
#include "core/sim/entity/id_index.h"
#include "core/sim/entity/ids.h"

namespace zarnik::sim::entity {

// Per-slot sleep state; owed visits are mission AI visits skipped while the
// object slept and not yet credited to its record.
struct SleepCell {
    std::uint32_t sleep_flags = 0;
    std::uint32_t owed_visits = 0;
    std::uint32_t fit_streak = 0;
    std::uint16_t stamp = 0;
    std::uint8_t sleep_kind = 0;
    // Bit 0: quiet; bit 2: the locomotor rests.
    std::uint8_t rest_marks = 0;
    bool operator==(const SleepCell&) const = default;
};

// Per-slot state a hand-out for writing touches, in one cache line: the
// sleep cell, the touch memos of the write and names logs, and copies of the
// slot's entity pointer and structure flag (kept with `entities` and
// `categories`; the invariant check compares them).
struct SlotCell {
    SleepCell sleep;
    determinism::TouchLog::Memo write_memo;
    determinism::TouchLog::Memo names_memo;
    GameEntity* entity = nullptr;
    bool structure = false;
};

// Key of a per-owner list: owner and category, hashed as the lookup hasher
// hashes the owner's 4 bytes and the category number as 8 bytes.
struct OwnedKey {
    InternedId owner;
    EntityCategory category = EntityCategory::Unit;
    bool operator==(const OwnedKey&) const = default;
};
struct OwnedKeyHash {
    std::size_t operator()(const OwnedKey& k) const noexcept;
};

class EntityStore {
public:
    EntityStore() = default;
    // A copy keeps every slot, index and the focus, but starts with fresh
    // touch logs and pass stamp 0.
    EntityStore(const EntityStore& other);
    EntityStore& operator=(const EntityStore& other);
    EntityStore(EntityStore&&) noexcept = default;
    EntityStore& operator=(EntityStore&&) noexcept = default;

    // --- Read-only access: no side effect at all ---------------------------
    const GameEntity* get(std::uint64_t id) const {
        const EntitySlot* s = resolve(id);
        return s ? entities_[s->slot].get() : nullptr;
    }
    bool contains(std::uint64_t id) const { return resolve(id) != nullptr; }
    std::optional<InternedId> owner_of(std::uint64_t id) const;
    const GameEntity* get_slot(EntitySlot handle) const;
    std::optional<std::pair<EntitySlot, const GameEntity*>> get_in_hot_slot(std::uint64_t id) const;
    std::optional<EntitySlot> focused_slot(std::uint64_t id) const;
    std::optional<EntitySlot> resolve_slot(EntitySlot handle, std::uint64_t id) const;
    std::vector<std::uint64_t> keys_sorted() const;
    // First slot whose id is not less than `id`.
    std::size_t lower_slot(std::uint64_t id) const;

    // Calls f(id, const GameEntity&) for every live slot from `from_slot`
    // on, in slot (ascending id) order.
    template <typename F>
    void for_each_sorted(F&& f, std::size_t from_slot = 0) const {
        for (std::size_t i = from_slot; i < ids_.size(); ++i) {
            if (generations_[i] != 0 && entities_[i]) f(ids_[i], *entities_[i]);
        }
    }
    // Calls f(id) for every live id whose category `accept` admits, ascending.
    template <typename Accept, typename F>
    void for_each_id_where(Accept&& accept, F&& f) const {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (generations_[i] != 0 && accept(categories_[i])) f(ids_[i]);
        }
    }
    // The live ids whose category `accept` admits, ascending.
    template <typename Accept>
    std::vector<std::uint64_t> ids_where(Accept&& accept) const {
        std::vector<std::uint64_t> out;
        for_each_id_where(accept, [&](std::uint64_t id) { out.push_back(id); });
        return out;
    }
    // The class registries, ascending: every id, infantry, every category
    // but Structure, structures, units.
    std::vector<std::uint64_t> all_ids() const;
    std::vector<std::uint64_t> infantry_ids() const;
    std::vector<std::uint64_t> foot_ids() const;
    std::vector<std::uint64_t> structure_ids() const;
    std::vector<std::uint64_t> unit_registry_ids() const;

    // --- Mutable access: each one is a write ---------------------------------
    GameEntity* get_mut(std::uint64_t id) {
        const EntitySlot* s = resolve(id);
        if (s == nullptr) return nullptr;
        return hand_out(id, s->slot);
    }
    // The entity at a slot a walk over filled slots stands on.
    GameEntity& into_mut(std::size_t slot);
    // Saturates the touch logs, wakes every slot and gives the entity
    // sequence in slot order (empty at holes).
    std::span<const std::unique_ptr<GameEntity>> values_mut();

    // --- Focus ---------------------------------------------------------------
    void focus(std::uint64_t id) {
        if (id == focus_id_) return;
        focus_id_ = id;
        refocus();
    }
    // Prefetches an awake stored entity ahead of its turn; changes nothing.
    void warm(std::uint64_t id) const;

    // --- Life cycle ----------------------------------------------------------
    std::uint64_t insert_with_hot(std::unique_ptr<GameEntity> entity, const HotRow& row);
    std::unique_ptr<GameEntity> remove(std::uint64_t id);

    // --- Sleep, owed visits and pass stamps ---------------------------------
    void wake(std::uint64_t id);
    void wake_all();
    void owe_visit(std::uint64_t id);
    void count_mission_ai_visit(std::uint64_t id) { owe_visit(id); }
    void unowe_visit(std::uint64_t id);
    std::uint32_t owed_visits(std::uint64_t id) const;
    bool fit_to_sleep(std::uint64_t id, std::uint32_t count);
    bool written_this_pass(std::uint64_t id) const;
    std::optional<std::pair<const GameEntity*, bool>> get_and_quiet(std::uint64_t id) const;
    bool is_locomotor_resting(std::uint64_t id) const;
    // The idle-sleep pass puts an object to sleep; the steady-AI pass marks it.
    void put_to_sleep(std::uint64_t id, std::uint32_t flags, std::uint8_t kind);
    void add_rest_marks(std::uint64_t id, std::uint8_t marks);
    const SleepCell* sleep_cell(std::uint64_t id) const;
    // End of a live object pass: the stamp advances; on wrapping to 0 every
    // cell's stamp is cleared and the stamp restarts at 1.
    void end_pass();
    std::uint16_t pass_stamp() const { return pass_stamp_; }

    // --- Touch logs ---------------------------------------------------------
    // The entities whose named ids changed since the last take; none means all.
    std::optional<std::vector<std::uint64_t>> take_unread_names();
    determinism::TouchLog::Taken take_writes(std::uint8_t kind_mask);
    determinism::TouchLog::Taken take_owner_looks();
    const determinism::TouchLogs& touch_logs() const { return touch_; }
    const determinism::TouchLog& owner_log() const { return owner_touch_; }

    // --- Owner, air-bucket and animation-holder indexes ----------------------
    std::span<const std::uint64_t> owned_ids(InternedId owner, EntityCategory category) const;
    void change_owner(std::uint64_t id, InternedId owner);
    void rebuild_class_registries();
    void set_air_membership(std::uint64_t id, std::optional<std::uint16_t> bucket, std::uint64_t enter_order);
    std::vector<std::uint64_t> airborne_ids() const;
    const std::set<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>>& airborne() const { return airborne_; }
    bool hold_emp_sparkle(std::uint64_t id, AnimId anim);
    bool hold_parachute_animation(std::uint64_t id, AnimId anim);
    std::optional<AnimId> hold_attached_effect_anim(std::uint64_t id, std::size_t effect, AnimId anim);
    bool begin_parasite_grapple(std::uint64_t id, std::optional<AnimId> anim);
    std::vector<std::uint64_t> take_anim_holders(AnimId anim);
    const std::set<std::pair<AnimId, std::uint64_t>>& anim_holders() const { return anim_holders_; }

    // --- Hot columns ------------------------------------------------------------
    // The element of column C for `id`, read-only, or null.
    template <std::size_t C>
    const auto* hot(std::uint64_t id) const {
        const EntitySlot* s = resolve(id);
        return s ? &hot_.at<C>(s->slot) : nullptr;
    }
    // The element of column C for `id`, for writing (the slot is woken;
    // the touch logs are not noted), or null.
    template <std::size_t C>
    auto* hot_mut(std::uint64_t id) {
        const EntitySlot* s = resolve(id);
        if (s == nullptr) return static_cast<HotComponents::Element<C>*>(nullptr);
        wake_slot(s->slot);
        return &hot_.at<C>(s->slot);
    }
    // The entity and its element of column C, both for writing, handed out
    // as get_mut hands out the entity.
    template <std::size_t C>
    auto get_mut_with(std::uint64_t id) -> std::optional<std::pair<GameEntity*, HotComponents::Element<C>*>> {
        const EntitySlot* s = resolve(id);
        if (s == nullptr || !entities_[s->slot]) return std::nullopt;
        GameEntity* e = hand_out(id, s->slot);
        return std::pair<GameEntity*, HotComponents::Element<C>*>{e, &hot_.at<C>(s->slot)};
    }
    std::optional<HotRow> hot_of(std::uint64_t id) const;
    bool is_under_emp(std::uint64_t id) const;
    bool foot_occupation_enabled(std::uint64_t id) const;
    void suspend_foot_occupation(std::uint64_t id);
    void resume_foot_occupation(std::uint64_t id);
    void suspend_foot_occupation_at_slot(EntitySlot handle);
    void restart_native_stage(std::uint64_t id, std::int32_t value, std::int32_t start_frame, std::int32_t rate);
    const HotComponents& hot_columns() const { return hot_; }

    // --- Combined entity-and-row writers ------------------------------------------
    // The AI's expected health of a target falls by `amount`; the debit
    // credits owed visits but does not count as a write of this pass.
    void debit_estimated_health(std::uint64_t id, std::int32_t amount);
    // Moves the expected health toward `health` (down at once, up by one a
    // call while regenerating, flag bit 2); answers whether it changed.
    bool apply_estimated_health_recover_at_slot(EntitySlot handle, std::uint64_t id, std::int32_t health,
                                                std::uint32_t flags);
    bool recover_estimated_health(std::uint64_t id, std::uint32_t flags);
    // Counts a visit applied from a parallel plan, and optionally ticks the
    // body stage at `frame`.
    void count_visit_and_tick_stage_at_slot(EntitySlot handle, std::uint64_t id, bool tick, std::int32_t frame);

    // --- Slot reads for walks (position p < slot_count()) ---------------------------
    std::uint64_t slot_id(std::size_t p) const { return ids_.at(p); }
    // The entity at a position, or null at a hole.
    const GameEntity* slot_entity(std::size_t p) const { return entities_.at(p).get(); }
    InternedId slot_owner(std::size_t p) const { return owners_.at(p); }
    EntityCategory slot_category(std::size_t p) const { return categories_.at(p); }
    std::uint32_t slot_owed_visits(std::size_t p) const { return cells_.at(p).sleep.owed_visits; }
    HotRow slot_hot_row(std::size_t p) const { return hot_.row(p); }

    // --- Size and checks ---------------------------------------------------------
    std::size_t live_count() const { return index_.size(); }
    std::size_t slot_count() const { return ids_.size(); }
    std::uint64_t animated_count() const { return animated_count_; }
    std::uint32_t next_generation() const { return next_generation_; }
    void set_next_generation(std::uint32_t g) { next_generation_ = g == 0 ? 1 : g; }
    // The first broken invariant between calls, or empty when all hold.
    std::string check_invariants() const;

    // While a read pass runs (parallel plans), debug builds refuse every
    // mutation of the store.
    class ReadPass {
    public:
        explicit ReadPass(const EntityStore& store) : store_(store) { ++store_.read_passes_; }
        ~ReadPass() { --store_.read_passes_; }
        ReadPass(const ReadPass&) = delete;
        ReadPass& operator=(const ReadPass&) = delete;

    private:
        const EntityStore& store_;
    };

private:
    const EntitySlot* resolve(std::uint64_t id) const {
        if (id == focus_id_) return focus_slot_ ? &*focus_slot_ : nullptr;
        return index_.find(id);
    }
    // The bookkeeping of every hand-out for writing, in order: both touch
    // logs noted at the slot, the slot woken.
    GameEntity* hand_out(std::uint64_t id, std::size_t slot);
    // Clears the slots' touch memos of a log whose epoch restarted.
    void restart_memos(bool write_log);
    void wake_slot(std::size_t slot);
    // Stamps the cell and clears its sleep and rest marks; owed visits stay.
    void stamp_wake_slot(std::size_t slot);
    bool valid(EntitySlot handle) const {
        return handle.generation != 0 && handle.slot < generations_.size() &&
               generations_[handle.slot] == handle.generation;
    }
    void refocus();
    void reindex_from(std::size_t start);
    void compact();
    void mutation_allowed() const;
    SleepCell fresh_cell() const { return SleepCell{0, 0, 0, pass_stamp_, 0, 0}; }
    SlotCell new_cell(GameEntity& e) const {
        return SlotCell{fresh_cell(), {}, {}, &e, e.category == EntityCategory::Structure};
    }
    void unlist_owned(std::uint64_t id, OwnedKey key);
    void list_owned(std::uint64_t id, OwnedKey key);
    void index_held_animations(const GameEntity& e);
    void unindex_held_animations(const GameEntity& e);
    void note_owner_touch(std::uint64_t id);
    void fill_slot(std::size_t slot, std::uint32_t generation, std::unique_ptr<GameEntity> entity, const HotRow& row);
    std::uint32_t take_generation();
    // The common steps of a new animation hold: both logs noted, the slot
    // woken and the entity marked; the entity, or null.
    GameEntity* begin_hold(std::uint64_t id);
    // begin_hold, `set` on the entity, then every held animation indexed.
    // `absent` answers for an id not stored; `set` answers otherwise
    // (`done` when it answers nothing).
    template <typename Set, typename R>
    R hold_with(std::uint64_t id, Set&& set, R absent, R done) {
        GameEntity* e = begin_hold(id);
        if (e == nullptr) return absent;
        R answer = done;
        if constexpr (std::is_void_v<decltype(set(*e))>) {
            set(*e);
        } else {
            answer = set(*e);
        }
        index_held_animations(*e);
        return answer;
    }

    std::vector<std::uint64_t> ids_;
    std::vector<std::uint32_t> generations_;
    std::vector<std::unique_ptr<GameEntity>> entities_;
    std::vector<InternedId> owners_;
    std::vector<EntityCategory> categories_;
    std::vector<HotFlag> animated_;
    std::vector<SlotCell> cells_;
    HotComponents hot_;
    IdIndex index_;
    std::unordered_map<OwnedKey, std::vector<std::uint64_t>, OwnedKeyHash> owned_;
    std::uint64_t animated_count_ = 0;
    std::set<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> airborne_;
    std::set<std::pair<AnimId, std::uint64_t>> anim_holders_;
    std::uint32_t next_generation_ = 1;
    determinism::TouchLogs touch_;
    determinism::TouchLog owner_touch_;
    std::uint64_t focus_id_ = 0;
    std::optional<EntitySlot> focus_slot_;
    std::uint16_t pass_stamp_ = 0;
    // Open read passes; taken and ended by the thread that runs the pass.
    mutable int read_passes_ = 0;
};

}  // namespace zarnik::sim::entity
