#include "core/sim/entity/entity_store.h"

#include <algorithm>
#include <string>

#include "util/fatal.h"
#include "util/save/lookup_hash.h"
#include "util/wrapping.h"

namespace zarnik::sim::entity {

namespace {

bool erase_sorted(std::vector<std::uint64_t>& ids, std::uint64_t id) {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id) return false;
    ids.erase(it);
    return true;
}

void insert_sorted(std::vector<std::uint64_t>& ids, std::uint64_t id) {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id) ids.insert(it, id);
}

}  // namespace

std::size_t OwnedKeyHash::operator()(const OwnedKey& k) const noexcept {
    util::save::LookupHasher h;
    util::save::lookup_hash::feed(h, k.owner.value);
    util::save::lookup_hash::feed(h, static_cast<std::uint64_t>(k.category));
    return static_cast<std::size_t>(h.finish());
}

EntityStore::EntityStore(const EntityStore& other) { *this = other; }

EntityStore& EntityStore::operator=(const EntityStore& other) {
    if (this == &other) return *this;
    ids_ = other.ids_;
    generations_ = other.generations_;
    entities_.clear();
    entities_.reserve(other.entities_.size());
    for (const auto& e : other.entities_) entities_.push_back(e ? std::make_unique<GameEntity>(*e) : nullptr);
    owners_ = other.owners_;
    categories_ = other.categories_;
    animated_ = other.animated_;
    cells_ = other.cells_;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].write_memo = cells_[i].names_memo = {};
        cells_[i].entity = entities_[i].get();
    }
    hot_ = other.hot_;
    index_ = other.index_;
    owned_ = other.owned_;
    animated_count_ = other.animated_count_;
    airborne_ = other.airborne_;
    anim_holders_ = other.anim_holders_;
    next_generation_ = other.next_generation_;
    touch_ = {};
    owner_touch_ = {};
    focus_id_ = other.focus_id_;
    focus_slot_ = other.focus_slot_;
    pass_stamp_ = 0;
    read_passes_ = 0;
    return *this;
}

void EntityStore::mutation_allowed() const {
#ifndef NDEBUG
    ZARNIK_ASSERT(read_passes_ == 0, "nothing mutates the entity store during a read pass");
#endif
}

// --- Read-only access ----------------------------------------------------------

std::optional<InternedId> EntityStore::owner_of(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return std::nullopt;
    return owners_[s->slot];
}

const GameEntity* EntityStore::get_slot(EntitySlot handle) const {
    if (handle.slot >= generations_.size() || generations_[handle.slot] != handle.generation ||
        handle.generation == 0)
        return nullptr;
    return entities_[handle.slot].get();
}

std::optional<std::pair<EntitySlot, const GameEntity*>> EntityStore::get_in_hot_slot(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr || !entities_[s->slot]) return std::nullopt;
    return std::pair{*s, entities_[s->slot].get()};
}

std::optional<EntitySlot> EntityStore::focused_slot(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return std::nullopt;
    return *s;
}

std::optional<EntitySlot> EntityStore::resolve_slot(EntitySlot handle, std::uint64_t id) const {
    if (handle.generation != 0 && handle.slot < generations_.size() && generations_[handle.slot] == handle.generation)
        return handle;
    return focused_slot(id);
}

std::vector<std::uint64_t> EntityStore::keys_sorted() const {
    return ids_where([](EntityCategory) { return true; });
}

std::size_t EntityStore::lower_slot(std::uint64_t id) const {
    return static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
}

std::vector<std::uint64_t> EntityStore::all_ids() const { return keys_sorted(); }

std::vector<std::uint64_t> EntityStore::infantry_ids() const {
    return ids_where([](EntityCategory c) { return c == EntityCategory::Infantry; });
}

std::vector<std::uint64_t> EntityStore::foot_ids() const {
    return ids_where([](EntityCategory c) { return c != EntityCategory::Structure; });
}

std::vector<std::uint64_t> EntityStore::structure_ids() const {
    return ids_where([](EntityCategory c) { return c == EntityCategory::Structure; });
}

std::vector<std::uint64_t> EntityStore::unit_registry_ids() const {
    return ids_where([](EntityCategory c) { return c == EntityCategory::Unit; });
}

// --- Mutable access -------------------------------------------------------------

GameEntity* EntityStore::hand_out(std::uint64_t id, std::size_t slot) {
    mutation_allowed();
    SlotCell& cell = cells_[slot];
    const std::size_t live = live_count();
    touch_.write.note_with_memo(id, cell.write_memo, !cell.structure, live);
    touch_.names.note_with_memo(id, cell.names_memo, !cell.structure, live);
    wake_slot(slot);
    return cell.entity;
}

void EntityStore::restart_memos(bool write_log) {
    for (SlotCell& c : cells_) (write_log ? c.write_memo : c.names_memo) = {};
}

GameEntity& EntityStore::into_mut(std::size_t slot) {
    ZARNIK_ASSERT(slot < entities_.size() && entities_[slot], "the walk visits filled slots only");
    return *hand_out(ids_[slot], slot);
}

std::span<const std::unique_ptr<GameEntity>> EntityStore::values_mut() {
    mutation_allowed();
    touch_.write.saturate();
    touch_.names.saturate();
    owner_touch_.saturate();
    for (std::size_t i = 0; i < cells_.size(); ++i) wake_slot(i);
    return entities_;
}

void EntityStore::wake_slot(std::size_t slot) {
    mutation_allowed();
    SleepCell& cell = cells_[slot].sleep;
    if (cell.sleep_flags != 0) {
        cell.sleep_flags = 0;
        cell.fit_streak = 0;
        cell.sleep_kind = 0;
    }
    cell.stamp = pass_stamp_;
    cell.rest_marks = 0;
    const std::uint32_t owed = std::exchange(cell.owed_visits, 0);
    if (owed != 0 && cells_[slot].entity != nullptr) {
        std::uint32_t& counter = cells_[slot].entity->mission.ai_counter;
        counter = util::wrapping_add(counter, owed);
    }
}

void EntityStore::refocus() {
    const EntitySlot* s = index_.find(focus_id_);
    focus_slot_ = s ? std::optional(*s) : std::nullopt;
}

void EntityStore::warm(std::uint64_t id) const {
    const EntitySlot* s = index_.find(id);
    if (s == nullptr || cells_[s->slot].sleep.sleep_flags != 0 || !entities_[s->slot]) return;
    const auto* bytes = reinterpret_cast<const char*>(entities_[s->slot].get());
    for (std::size_t at = 0; at < sizeof(GameEntity); at += 64) __builtin_prefetch(bytes + at);
}

// --- Life cycle ------------------------------------------------------------------

std::uint32_t EntityStore::take_generation() {
    const std::uint32_t g = next_generation_;
    next_generation_ = next_generation_ == 0xFFFFFFFFu ? 1 : next_generation_ + 1;
    return g;
}

void EntityStore::note_owner_touch(std::uint64_t id) { owner_touch_.note(id, 0, live_count()); }

void EntityStore::list_owned(std::uint64_t id, OwnedKey key) { insert_sorted(owned_[key], id); }

void EntityStore::unlist_owned(std::uint64_t id, OwnedKey key) {
    const auto it = owned_.find(key);
    if (it != owned_.end()) erase_sorted(it->second, id);
}

void EntityStore::index_held_animations(const GameEntity& e) {
    e.for_each_held_animation([&](AnimId a) { anim_holders_.emplace(a, e.stable_id); });
}

void EntityStore::unindex_held_animations(const GameEntity& e) {
    e.for_each_held_animation([&](AnimId a) { anim_holders_.erase({a, e.stable_id}); });
}

void EntityStore::fill_slot(std::size_t slot, std::uint32_t generation, std::unique_ptr<GameEntity> entity,
                            const HotRow& row) {
    const bool animated = entity->animation.has_value();
    generations_[slot] = generation;
    owners_[slot] = entity->owner;
    categories_[slot] = entity->category;
    cells_[slot] = new_cell(*entity);
    entities_[slot] = std::move(entity);
    if (animated_[slot]) --animated_count_;
    animated_[slot] = animated;
    if (animated) ++animated_count_;
    hot_.write_row(slot, row);
}

std::uint64_t EntityStore::insert_with_hot(std::unique_ptr<GameEntity> entity, const HotRow& row) {
    mutation_allowed();
    ZARNIK_ASSERT(entity != nullptr, "an inserted entity is present");
    const std::uint64_t id = entity->stable_id;
    entity->unread_names_mark = true;
    touch_.note(id, live_count());
    note_owner_touch(id);

    if (const EntitySlot* s = resolve(id); s != nullptr && entities_[s->slot]) {
        const GameEntity& old = *entities_[s->slot];
        unlist_owned(id, OwnedKey{old.owner, old.category});
        const FootAirState air = old.air_state();
        if (air.air_spatial_bucket) airborne_.erase({*air.air_spatial_bucket, air.air_spatial_enter_order, id});
        // A replaced entity holds its animations no longer.
        unindex_held_animations(old);
    }
    list_owned(id, OwnedKey{entity->owner, entity->category});
    if (const FootAirState air = entity->air_state(); air.air_spatial_bucket)
        airborne_.emplace(*air.air_spatial_bucket, air.air_spatial_enter_order, id);
    index_held_animations(*entity);

    std::uint32_t generation = take_generation();
    if (const EntitySlot* old = index_.find(id); old != nullptr) {
        if (generation == old->generation) generation = take_generation();
        const std::size_t slot = old->slot;
        index_.put(id, EntitySlot{generation, static_cast<std::uint32_t>(slot)});
        fill_slot(slot, generation, std::move(entity), row);
    } else if (!ids_.empty() && ids_.back() >= id) {
        const std::size_t slot = lower_slot(id);
        if (ids_[slot] == id) {
            fill_slot(slot, generation, std::move(entity), row);
            index_.put(id, EntitySlot{generation, static_cast<std::uint32_t>(slot)});
        } else {
            const auto at = static_cast<std::ptrdiff_t>(slot);
            const bool animated = entity->animation.has_value();
            ids_.insert(ids_.begin() + at, id);
            generations_.insert(generations_.begin() + at, generation);
            owners_.insert(owners_.begin() + at, entity->owner);
            categories_.insert(categories_.begin() + at, entity->category);
            animated_.insert(animated_.begin() + at, animated);
            cells_.insert(cells_.begin() + at, new_cell(*entity));
            entities_.insert(entities_.begin() + at, std::move(entity));
            hot_.insert(slot, row);
            if (animated) ++animated_count_;
            reindex_from(slot);
        }
    } else {
        const bool animated = entity->animation.has_value();
        index_.put(id, EntitySlot{generation, static_cast<std::uint32_t>(ids_.size())});
        ids_.push_back(id);
        generations_.push_back(generation);
        owners_.push_back(entity->owner);
        categories_.push_back(entity->category);
        animated_.push_back(animated);
        cells_.push_back(new_cell(*entity));
        entities_.push_back(std::move(entity));
        hot_.push(row);
        if (animated) ++animated_count_;
    }
    refocus();
    return id;
}

std::unique_ptr<GameEntity> EntityStore::remove(std::uint64_t id) {
    mutation_allowed();
    const EntitySlot* found = index_.find(id);
    if (found == nullptr) return nullptr;
    const std::size_t slot = found->slot;
    wake_slot(slot);
    index_.erase(id);
    generations_[slot] = 0;
    if (animated_[slot]) {
        animated_[slot] = false;
        --animated_count_;
    }
    refocus();
    std::unique_ptr<GameEntity> entity = std::move(entities_[slot]);
    cells_[slot].entity = nullptr;
    if (entity) {
        unlist_owned(id, OwnedKey{entity->owner, entity->category});
        const FootAirState air = entity->air_state();
        if (air.air_spatial_bucket) airborne_.erase({*air.air_spatial_bucket, air.air_spatial_enter_order, id});
        unindex_held_animations(*entity);
    }
    touch_.note(id, live_count());
    const std::size_t holes = ids_.size() - live_count();
    if (holes >= 64 && holes * 4 >= ids_.size()) compact();
    return entity;
}

void EntityStore::compact() {
    // Live slots move down in order, which keeps ids ascending; the
    // generations decide, so they are compacted last.
    const auto keep = [&](std::size_t slot) { return generations_[slot] != 0; };
    const auto retain = [&](auto& seq) {
        std::size_t to = 0;
        for (std::size_t from = 0; from < seq.size(); ++from) {
            if (!keep(from)) continue;
            if (from != to) seq[to] = std::move(seq[from]);
            ++to;
        }
        seq.resize(to);
    };
    retain(ids_);
    retain(entities_);
    retain(owners_);
    retain(categories_);
    retain(animated_);
    retain(cells_);
    hot_.retain(keep);
    retain(generations_);
    reindex_from(0);
}

void EntityStore::reindex_from(std::size_t start) {
    for (std::size_t i = start; i < ids_.size(); ++i) {
        if (generations_[i] != 0) index_.put(ids_[i], EntitySlot{generations_[i], static_cast<std::uint32_t>(i)});
    }
    refocus();
}

// --- Sleep and owed visits ------------------------------------------------------

void EntityStore::wake(std::uint64_t id) {
    if (const EntitySlot* s = resolve(id)) wake_slot(s->slot);
}

void EntityStore::wake_all() {
    for (std::size_t i = 0; i < cells_.size(); ++i) wake_slot(i);
}

void EntityStore::owe_visit(std::uint64_t id) {
    mutation_allowed();
    if (const EntitySlot* s = resolve(id)) {
        SleepCell& c = cells_[s->slot].sleep;
        c.stamp = pass_stamp_;
        c.owed_visits = util::wrapping_add(c.owed_visits, 1u);
    }
}

void EntityStore::unowe_visit(std::uint64_t id) {
    mutation_allowed();
    if (const EntitySlot* s = resolve(id)) {
        SleepCell& c = cells_[s->slot].sleep;
        c.stamp = pass_stamp_;
        c.owed_visits = util::wrapping_sub(c.owed_visits, 1u);
    }
}

std::uint32_t EntityStore::owed_visits(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    return s ? cells_[s->slot].sleep.owed_visits : 0;
}

bool EntityStore::fit_to_sleep(std::uint64_t id, std::uint32_t count) {
    mutation_allowed();
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return false;
    SleepCell& c = cells_[s->slot].sleep;
    c.stamp = pass_stamp_;
    const bool fit = c.fit_streak == count;
    c.fit_streak = util::wrapping_add(count, 1u);
    return fit;
}

bool EntityStore::written_this_pass(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    return s != nullptr && pass_stamp_ != 0 && cells_[s->slot].sleep.stamp == pass_stamp_;
}

std::optional<std::pair<const GameEntity*, bool>> EntityStore::get_and_quiet(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr || !entities_[s->slot]) return std::nullopt;
    return std::pair{entities_[s->slot].get(), (cells_[s->slot].sleep.rest_marks & 1u) != 0};
}

bool EntityStore::is_locomotor_resting(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    return s != nullptr && (cells_[s->slot].sleep.rest_marks & 4u) != 0;
}

void EntityStore::put_to_sleep(std::uint64_t id, std::uint32_t flags, std::uint8_t kind) {
    mutation_allowed();
    if (const EntitySlot* s = resolve(id)) {
        cells_[s->slot].sleep.sleep_flags = flags;
        cells_[s->slot].sleep.sleep_kind = kind;
    }
}

void EntityStore::add_rest_marks(std::uint64_t id, std::uint8_t marks) {
    mutation_allowed();
    if (const EntitySlot* s = resolve(id)) cells_[s->slot].sleep.rest_marks |= marks;
}

const SleepCell* EntityStore::sleep_cell(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    return s ? &cells_[s->slot].sleep : nullptr;
}

void EntityStore::end_pass() {
    mutation_allowed();
    pass_stamp_ = static_cast<std::uint16_t>(pass_stamp_ + 1);
    if (pass_stamp_ == 0) {
        for (SlotCell& c : cells_) c.sleep.stamp = 0;
        pass_stamp_ = 1;
    }
}

// --- Touch logs -------------------------------------------------------------------

std::optional<std::vector<std::uint64_t>> EntityStore::take_unread_names() {
    mutation_allowed();
    determinism::TouchLog::Taken taken = touch_.names.take();
    if (touch_.names.epoch() == 1) restart_memos(false);
    if (taken.saturated) {
        for (auto& e : entities_) {
            if (e) e->unread_names_mark = false;
        }
        return std::nullopt;
    }
    std::vector<std::uint64_t> out;
    for (const std::uint64_t id : taken.ids) {
        const EntitySlot* s = resolve(id);
        if (s == nullptr || !entities_[s->slot]) continue;
        GameEntity& e = *entities_[s->slot];
        if (!e.unread_names_mark) continue;
        e.unread_names_mark = false;
        out.push_back(id);
    }
    return out;
}

determinism::TouchLog::Taken EntityStore::take_writes(std::uint8_t kind_mask) {
    mutation_allowed();
    determinism::TouchLog::Taken taken = touch_.write.take();
    if (touch_.write.epoch() == 1) restart_memos(true);
    touch_.write.set_kind_mask(kind_mask);
    return taken;
}

determinism::TouchLog::Taken EntityStore::take_owner_looks() {
    mutation_allowed();
    return owner_touch_.take();
}

// --- Owner, air-bucket and animation-holder indexes ----------------------------------

std::span<const std::uint64_t> EntityStore::owned_ids(InternedId owner, EntityCategory category) const {
    const auto it = owned_.find(OwnedKey{owner, category});
    if (it == owned_.end()) return {};
    return it->second;
}

void EntityStore::change_owner(std::uint64_t id, InternedId owner) {
    mutation_allowed();
    touch_.note_kind(id, 0, live_count());
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return;
    const std::size_t slot = s->slot;
    wake_slot(slot);
    GameEntity* e = entities_[slot].get();
    if (e == nullptr || e->owner == owner) return;
    unlist_owned(id, OwnedKey{e->owner, e->category});
    e->owner = owner;
    owners_[slot] = owner;
    list_owned(id, OwnedKey{owner, e->category});
    note_owner_touch(id);
}

void EntityStore::rebuild_class_registries() {
    mutation_allowed();
    owned_.clear();
    for_each_sorted([&](std::uint64_t id, const GameEntity& e) { owned_[OwnedKey{e.owner, e.category}].push_back(id); });
}

void EntityStore::set_air_membership(std::uint64_t id, std::optional<std::uint16_t> bucket,
                                     std::uint64_t enter_order) {
    mutation_allowed();
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return;
    const std::size_t slot = s->slot;
    touch_.note_kind(id, 0, live_count());
    wake_slot(slot);
    GameEntity* e = entities_[slot].get();
    if (e == nullptr) return;
    if (e->foot_air && e->foot_air->air_spatial_bucket)
        airborne_.erase({*e->foot_air->air_spatial_bucket, e->foot_air->air_spatial_enter_order, id});
    if (!e->foot_air && !bucket && enter_order == id) return;
    if (!e->foot_air) e->foot_air = FootAirState::created_for(id);
    e->foot_air->air_spatial_bucket = bucket;
    e->foot_air->air_spatial_enter_order = enter_order;
    if (bucket) airborne_.emplace(*bucket, enter_order, id);
}

std::vector<std::uint64_t> EntityStore::airborne_ids() const {
    std::vector<std::uint64_t> out;
    out.reserve(airborne_.size());
    for (const auto& [bucket, order, id] : airborne_) out.push_back(id);
    return out;
}

GameEntity* EntityStore::begin_hold(std::uint64_t id) {
    mutation_allowed();
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return nullptr;
    const std::size_t slot = s->slot;
    touch_.note_kind(id, 0, live_count());
    wake_slot(slot);
    GameEntity* e = entities_[slot].get();
    if (e != nullptr) e->unread_names_mark = true;
    return e;
}

bool EntityStore::hold_emp_sparkle(std::uint64_t id, AnimId anim) {
    return hold_with(id, [&](GameEntity& e) { e.emp.get_mut().sparkle = anim; }, false, true);
}

bool EntityStore::hold_parachute_animation(std::uint64_t id, AnimId anim) {
    return hold_with(id, [&](GameEntity& e) { e.fall.get_mut().parachute_animation = anim; }, false, true);
}

std::optional<AnimId> EntityStore::hold_attached_effect_anim(std::uint64_t id, std::size_t effect, AnimId anim) {
    return hold_with(
        id,
        [&](GameEntity& e) -> std::optional<AnimId> {
            auto& effects = e.ext.get_mut().attached_effects;
            if (effect >= effects.size()) return std::nullopt;
            return std::exchange(effects[effect].animation, anim);
        },
        std::optional<AnimId>{}, std::optional<AnimId>{});
}

bool EntityStore::begin_parasite_grapple(std::uint64_t id, std::optional<AnimId> anim) {
    return hold_with(
        id,
        [&](GameEntity& e) {
            if (!e.parasite.state) return false;
            e.parasite.state->grapple = ParasiteGrapple{anim, 1, 0, 0};
            return true;
        },
        false, false);
}

std::vector<std::uint64_t> EntityStore::take_anim_holders(AnimId anim) {
    mutation_allowed();
    std::vector<std::uint64_t> out;
    auto it = anim_holders_.lower_bound({anim, 0});
    while (it != anim_holders_.end() && it->first == anim) {
        if (contains(it->second)) out.push_back(it->second);
        it = anim_holders_.erase(it);
    }
    return out;
}

// --- Hot columns --------------------------------------------------------------------

std::optional<HotRow> EntityStore::hot_of(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return std::nullopt;
    return hot_.row(s->slot);
}

bool EntityStore::is_under_emp(std::uint64_t id) const {
    const EntitySlot* s = resolve(id);
    if (s == nullptr || !entities_[s->slot]) return false;
    const GameEntity& e = *entities_[s->slot];
    if (e.emp.get().remaining > 0) return true;
    return e.category == EntityCategory::Unit && hot_.at<kUnitDeathCounter>(s->slot) != 0xFFFFFFFFu;
}

bool EntityStore::foot_occupation_enabled(std::uint64_t id) const {
    const auto* v = hot<kFootOccupationEnabled>(id);
    return v != nullptr && v->value;
}

void EntityStore::suspend_foot_occupation(std::uint64_t id) {
    if (auto* v = hot_mut<kFootOccupationEnabled>(id)) v->value = false;
}

void EntityStore::resume_foot_occupation(std::uint64_t id) {
    if (auto* v = hot_mut<kFootOccupationEnabled>(id)) v->value = true;
}

void EntityStore::suspend_foot_occupation_at_slot(EntitySlot handle) {
    if (handle.generation == 0 || handle.slot >= generations_.size() ||
        generations_[handle.slot] != handle.generation)
        return;
    wake_slot(handle.slot);
    hot_.at<kFootOccupationEnabled>(handle.slot).value = false;
}

void EntityStore::restart_native_stage(std::uint64_t id, std::int32_t value, std::int32_t start_frame,
                                       std::int32_t rate) {
    if (auto* stage = hot_mut<kStage>(id)) stage->restart(value, start_frame, rate);
}

// --- Combined entity-and-row writers ---------------------------------------------

void EntityStore::stamp_wake_slot(std::size_t slot) {
    mutation_allowed();
    SleepCell& cell = cells_[slot].sleep;
    cell.stamp = pass_stamp_;
    if (cell.sleep_flags != 0) {
        cell.sleep_flags = 0;
        cell.sleep_kind = 0;
        cell.fit_streak = 0;
    }
    cell.rest_marks = 0;
}

void EntityStore::debit_estimated_health(std::uint64_t id, std::int32_t amount) {
    const EntitySlot* s = resolve(id);
    if (s == nullptr) return;
    const std::size_t slot = s->slot;
    const std::uint16_t stamp = cells_[slot].sleep.stamp;
    wake_slot(slot);
    cells_[slot].sleep.stamp = stamp;
    std::int32_t& e = hot_.at<kEstimatedHealth>(slot);
    e = util::wrapping_sub(e, amount);
}

bool EntityStore::apply_estimated_health_recover_at_slot(EntitySlot handle, std::uint64_t id, std::int32_t health,
                                                         std::uint32_t flags) {
    if (!valid(handle)) return recover_estimated_health(id, flags);
    std::int32_t& e = hot_.at<kEstimatedHealth>(handle.slot);
    const bool regenerating = (flags & 4u) != 0;
    if (!(e > health || (e < health && regenerating))) return false;
    stamp_wake_slot(handle.slot);
    e = e > health ? health : std::max(util::wrapping_add(e, 1), -29);
    return true;
}

bool EntityStore::recover_estimated_health(std::uint64_t id, std::uint32_t flags) {
    const EntitySlot* s = resolve(id);
    if (s == nullptr || !entities_[s->slot]) return false;
    const EntitySlot handle = *s;
    return apply_estimated_health_recover_at_slot(handle, id, entities_[handle.slot]->health.current, flags);
}

void EntityStore::count_visit_and_tick_stage_at_slot(EntitySlot handle, std::uint64_t id, bool tick,
                                                     std::int32_t frame) {
    mutation_allowed();
    std::optional<std::size_t> slot;
    if (valid(handle)) {
        slot = handle.slot;
        SleepCell& c = cells_[handle.slot].sleep;
        c.stamp = pass_stamp_;
        c.owed_visits = util::wrapping_add(c.owed_visits, 1u);
    } else {
        count_mission_ai_visit(id);
    }
    if (!tick) return;
    if (!slot) {
        const EntitySlot* s = resolve(id);
        if (s == nullptr) return;
        slot = s->slot;
    }
    stamp_wake_slot(*slot);
    hot_.at<kStage>(*slot).tick(frame);
}

// --- Checks -------------------------------------------------------------------------

std::string EntityStore::check_invariants() const {
    const std::size_t n = ids_.size();
    if (generations_.size() != n || entities_.size() != n || owners_.size() != n || categories_.size() != n ||
        animated_.size() != n || cells_.size() != n || hot_.size() != n || !hot_.columns_aligned())
        return "every per-slot sequence has the slot count";
    std::size_t live = 0;
    std::uint64_t animated = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && ids_[i - 1] >= ids_[i]) return "slot ids strictly ascend";
        if ((generations_[i] != 0) != (entities_[i] != nullptr)) return "a slot is live exactly when it holds an entity";
        if (cells_[i].entity != entities_[i].get() ||
            (entities_[i] && cells_[i].structure != (categories_[i] == EntityCategory::Structure)))
            return "slot cells mirror the entity and its category";
        if (animated_[i]) ++animated;
        if (generations_[i] == 0) {
            if (animated_[i]) return "a hole is not animated";
            continue;
        }
        ++live;
        const EntitySlot* s = index_.find(ids_[i]);
        if (s == nullptr || s->slot != i || s->generation != generations_[i]) return "the index maps each live id to its slot";
        const GameEntity& e = *entities_[i];
        if (e.stable_id != ids_[i] || e.owner != owners_[i] || e.category != categories_[i] ||
            e.animation.has_value() != animated_[i].value)
            return "slot copies agree with the entity";
    }
    if (live != index_.size()) return "the index holds only live ids";
    if (animated != animated_count_) return "the animated count counts animated slots";
    if (focus_id_ != 0 || focus_slot_) {
        const EntitySlot* s = index_.find(focus_id_);
        if ((s == nullptr) != !focus_slot_ || (s && *s != *focus_slot_)) return "the focus slot is the index's";
    }
    return {};
}

}  // namespace zarnik::sim::entity
