#pragma once
// Entities for simulation tests, built by a small factory: category, owner,
// air bucket, body animation and held animations in one expression.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/sim/entity/entity_store.h"
#include "core/sim/entity/game_entity.h"
#include "core/sim/entity/hot_components.h"

namespace zarnik::testsupport::sim {

class EntityFactory {
public:
    explicit EntityFactory(std::uint64_t id) { e_.stable_id = id; }

    EntityFactory& category(zarnik::sim::entity::EntityCategory c) {
        e_.category = c;
        return *this;
    }
    EntityFactory& owner(std::uint32_t house) {
        e_.owner = zarnik::sim::entity::InternedId{house};
        return *this;
    }
    EntityFactory& air(std::optional<std::uint16_t> bucket, std::uint64_t enter_order) {
        e_.foot_air = zarnik::sim::entity::FootAirState::created_for(e_.stable_id);
        e_.foot_air->air_spatial_bucket = bucket;
        e_.foot_air->air_spatial_enter_order = enter_order;
        return *this;
    }
    EntityFactory& at(std::int16_t x, std::int16_t y) {
        e_.position.rx = x;
        e_.position.ry = y;
        return *this;
    }
    EntityFactory& animated() {
        e_.animation = zarnik::sim::entity::Animation{};
        return *this;
    }
    EntityFactory& ai_counter(std::uint32_t n) {
        e_.mission.ai_counter = n;
        return *this;
    }
    // Held animations, one per source.
    EntityFactory& parachute(std::uint64_t anim) {
        e_.fall.get_mut().parachute_animation = anim;
        return *this;
    }
    EntityFactory& sparkle(std::uint64_t anim) {
        e_.emp.get_mut().sparkle = anim;
        return *this;
    }
    EntityFactory& grapple(std::optional<std::uint64_t> anim) {
        e_.parasite.state = zarnik::sim::entity::ParasiteState{};
        e_.parasite.state->grapple.animation = anim;
        return *this;
    }
    EntityFactory& effects(std::vector<std::optional<std::uint64_t>> anims) {
        auto& list = e_.ext.get_mut().attached_effects;
        for (auto a : anims) list.push_back(zarnik::sim::entity::AttachedEffect{a});
        return *this;
    }

    const zarnik::sim::entity::GameEntity& entity() const { return e_; }
    std::unique_ptr<zarnik::sim::entity::GameEntity> build() const {
        return std::make_unique<zarnik::sim::entity::GameEntity>(e_);
    }
    // Inserts the entity with `row` and answers its id.
    std::uint64_t into(zarnik::sim::entity::EntityStore& store, const zarnik::sim::entity::HotRow& row = {}) const {
        return store.insert_with_hot(build(), row);
    }

private:
    zarnik::sim::entity::GameEntity e_;
};

// A sleeping object owed `visits` mission AI visits.
inline void sleep_with_owed_visits(zarnik::sim::entity::EntityStore& store, std::uint64_t id, std::uint32_t visits) {
    store.put_to_sleep(id, 1, 1);
    for (std::uint32_t i = 0; i < visits; ++i) store.owe_visit(id);
}

}  // namespace zarnik::testsupport::sim
