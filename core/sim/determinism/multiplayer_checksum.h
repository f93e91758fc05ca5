#pragma once
// The classic multiplayer frame checksum: a 32-bit rotate-and-add fold over
// the live objects' positions and facings, the houses, the display layers and
// the logic list, two draws from the scenario generator, the houses' credits,
// the objects' health, the trigger runtime and the extension modules. The two
// draws make it part of the simulation: every peer computes it on the same
// networked frames, also when the fold fails.
//
// The world is reached through a host (MultiplayerChecksumHost) that lists
// what the fold reads; the stores implement it.

#include <bit>
#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/sim/determinism/sim_rng.h"

namespace zarnik::sim::determinism {

// The classic accumulator: fold(x) sets acc = rotl(acc, 1) + x, wrapping.
class RotateAdd {
public:
    void fold(std::uint32_t x) { acc_ = std::rotl(acc_, 1) + x; }
    std::uint32_t value() const { return acc_; }
    void set(std::uint32_t value) { acc_ = value; }

private:
    std::uint32_t acc_ = 0;
};

class MultiplayerChecksumError {
public:
    enum class Kind { DuplicateHouse, MissingHouse, HouseCountMismatch, AbsentObject, InvalidWaveType };
    static MultiplayerChecksumError duplicate_house(std::uint32_t house);
    static MultiplayerChecksumError missing_house(std::uint32_t house);
    static MultiplayerChecksumError house_count_mismatch(std::size_t order, std::size_t store);
    static MultiplayerChecksumError absent_object(std::uint64_t id);
    static MultiplayerChecksumError invalid_wave_type(std::uint64_t id, std::uint8_t type);
    Kind kind() const { return kind_; }
    const std::string& display() const { return text_; }

private:
    MultiplayerChecksumError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

// Entity categories as the store keeps them.
enum class ChecksumCategory : std::uint8_t { Unit = 0, Infantry = 1, Structure = 2, Aircraft = 3 };

// A facing as stored: target and start, rate, and the turn timer.
struct ChecksumFacing {
    std::uint16_t target = 0;
    std::uint16_t start = 0;
    std::int16_t rate = 0;
    bool timer_running = false;
    std::int32_t timer_start = -1;  // -1: not started
    std::int32_t timer_duration = 0;
};

// The classic 8-bit facing of a facing's value at `frame`.
std::uint8_t facing8(const ChecksumFacing& facing, std::uint32_t frame);

// One live entity as the fold reads it; X and Y in leptons (cell x 256 plus
// the integer part of the sub-cell offset).
struct ChecksumEntity {
    ChecksumCategory category = ChecksumCategory::Unit;
    std::int32_t x = 0;
    std::int32_t y = 0;
    ChecksumFacing body;
    std::optional<ChecksumFacing> barrel;  // units only
    std::int32_t health = 0;
};

struct ChecksumHouse {
    bool repair_start_latch = false;
    std::int32_t credits = 0;
};

// Where an id of the display layers or the logic list lives.
namespace holder {
struct Entity { ChecksumCategory category; std::int32_t x, y; };
struct Anim { std::int32_t x, y; std::int32_t native_unique_id; };
struct VoxelAnim { std::int32_t x, y; };
struct Spotlight { std::int32_t x, y; };
struct ParticleSystem { std::int32_t x, y; };
struct TerrainObject { std::optional<std::pair<std::int32_t, std::int32_t>> cell; };
struct Projectile { std::int32_t x, y; };
struct Wave { std::int32_t x, y; std::uint8_t native_wave_type; };
struct Particle { std::int32_t x, y; };
struct None {};
}  // namespace holder
using ChecksumHolder = std::variant<holder::Entity, holder::Anim, holder::VoxelAnim, holder::Spotlight,
                                    holder::ParticleSystem, holder::TerrainObject, holder::Projectile, holder::Wave,
                                    holder::Particle, holder::None>;

struct ChecksumObject {
    std::uint32_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t extra = 0;
};

// The classic object record of an id's holder (kind, position, extra).
std::expected<ChecksumObject, MultiplayerChecksumError> checksum_object(std::uint64_t id,
                                                                        const ChecksumHolder& holder);

// FNV-1a 32 over the little-endian bytes of a module's 64-bit values, then of
// its 32-bit page digests: one extension module's checksum digest.
std::uint32_t module_checksum_digest(std::span<const std::uint64_t> values, std::span<const std::uint32_t> pages);

// What the fold reads of the world.
template <typename H>
concept MultiplayerChecksumHost = requires(const H& h, std::size_t slot, std::uint32_t house, std::uint64_t id,
                                           RotateAdd& acc, std::uint32_t frame) {
    // Store slots in slot order (the smaller of the store's two slot counts).
    { h.entity_slot_count() } -> std::convertible_to<std::size_t>;
    { h.entity_at_slot(slot) } -> std::convertible_to<std::optional<ChecksumEntity>>;
    // The entity store's id list and slot list walked together, holes skipped.
    { h.paired_entity_count() } -> std::convertible_to<std::size_t>;
    { h.paired_entity_health(slot) } -> std::convertible_to<std::optional<std::int32_t>>;
    { h.house_registration_order() } -> std::ranges::range;
    { h.house_count() } -> std::convertible_to<std::size_t>;
    { h.house(house) } -> std::convertible_to<std::optional<ChecksumHouse>>;
    { h.display_ids() } -> std::ranges::range;
    { h.logic_ids() } -> std::ranges::range;
    { h.locate(id) } -> std::convertible_to<ChecksumHolder>;
    h.fold_trigger_checksum(acc, frame);
    { h.extension_digests() } -> std::ranges::range;
};

struct MultiplayerChecksum {
    std::uint32_t checksum = 0;
    std::uint32_t second_draw = 0;
};

namespace detail {
inline std::uint32_t position_word(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>(x / 10) + (static_cast<std::uint32_t>(y / 10) << 16);
}

template <MultiplayerChecksumHost H>
std::optional<MultiplayerChecksumError> fold_world(const H& host, RotateAdd& acc, std::uint32_t frame) {
    // Entities by category: infantry, then units, then structures.
    for (const ChecksumCategory pass : {ChecksumCategory::Infantry, ChecksumCategory::Unit, ChecksumCategory::Structure}) {
        const std::size_t slots = host.entity_slot_count();
        for (std::size_t s = 0; s < slots; ++s) {
            const std::optional<ChecksumEntity> e = host.entity_at_slot(s);
            if (!e || e->category != pass) continue;
            std::uint32_t v = position_word(e->x, e->y) + facing8(e->body, frame);
            if (pass == ChecksumCategory::Unit && e->barrel) v += facing8(*e->barrel, frame);
            acc.fold(v);
        }
    }
    // Houses in registration order, each once.
    std::size_t order_length = 0;
    for ([[maybe_unused]] const auto& id : host.house_registration_order()) ++order_length;
    if (order_length != host.house_count())
        return MultiplayerChecksumError::house_count_mismatch(order_length, host.house_count());
    std::set<std::uint32_t> seen;
    for (const auto& id : host.house_registration_order()) {
        const auto key = static_cast<std::uint32_t>(id);
        if (!seen.insert(key).second) return MultiplayerChecksumError::duplicate_house(key);
        const std::optional<ChecksumHouse> house = host.house(key);
        if (!house) return MultiplayerChecksumError::missing_house(key);
        acc.fold(house->repair_start_latch ? 1u : 0u);
    }
    // Display layers, then the logic list.
    const auto fold_ids = [&](const auto& ids) -> std::optional<MultiplayerChecksumError> {
        for (const auto& raw : ids) {
            const auto id = static_cast<std::uint64_t>(raw);
            auto object = checksum_object(id, host.locate(id));
            if (!object) return object.error();
            if (object->kind == 4 && object->extra == -2) continue;
            acc.fold(object->kind + position_word(object->x, object->y));
        }
        return std::nullopt;
    };
    if (auto e = fold_ids(host.display_ids())) return e;
    if (auto e = fold_ids(host.logic_ids())) return e;
    return std::nullopt;
}
}  // namespace detail

// The checksum of one networked frame, with the second generator draw; the
// generator advances by two draws whether or not the fold succeeds.
template <MultiplayerChecksumHost H>
std::expected<MultiplayerChecksum, MultiplayerChecksumError> compute_multiplayer_frame_checksum(const H& host,
                                                                                             SimRng& scenario,
                                                                                             std::uint32_t frame) {
    RotateAdd acc;
    const std::optional<MultiplayerChecksumError> failed = detail::fold_world(host, acc, frame);
    const std::uint32_t first = scenario.next_u32();
    const std::uint32_t second = scenario.next_u32();
    if (failed) return std::unexpected(*failed);
    acc.set(first + std::rotl(acc.value(), 1));
    for (const auto& id : host.house_registration_order()) {
        const std::optional<ChecksumHouse> house = host.house(static_cast<std::uint32_t>(id));
        acc.fold(static_cast<std::uint32_t>(house->credits));
    }
    const std::size_t paired = host.paired_entity_count();
    for (std::size_t i = 0; i < paired; ++i)
        if (const std::optional<std::int32_t> health = host.paired_entity_health(i))
            acc.fold(static_cast<std::uint32_t>(*health));
    host.fold_trigger_checksum(acc, frame);
    for (const auto& digest : host.extension_digests()) acc.fold(static_cast<std::uint32_t>(digest));
    return MultiplayerChecksum{acc.value(), second};
}

}  // namespace zarnik::sim::determinism
