#include "rules/art/animation_sequence.h"

#include <array>

namespace zarnik::rules::art {

namespace {

using K = SequenceKind;

constexpr std::array<std::string_view, kSequenceKindCount> kKindNames{
    "Stand", "Walk", "Prone", "Crawl", "Attack", "FireProne", "Down", "Up", "Idle1", "Idle2", "Die1", "Die2", "Die3",
    "Die4", "Die5", "Cheer", "Paradrop", "Panic", "Deploy", "Undeploy", "Deployed", "DeployedFire", "DeployedIdle",
    "SecondaryFire", "SecondaryProne", "Swim", "Fly", "FireFly", "Hover", "Tread", "WetAttack", "WetIdle1",
    "WetIdle2", "Shovel", "AirDeathStart", "AirDeathFalling", "AirDeathFinish"};

KindConstants constants(std::uint16_t rate, bool speed_scaled, SequenceFollow follow) {
    return {rate, speed_scaled, follow};
}

void hash_optional_presence(util::save::StateHasher& h, bool present) { h.write_word(present ? 1u : 0u); }

}  // namespace

std::string_view sequence_kind_name(SequenceKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)); }

KindConstants kind_constants(SequenceKind kind) {
    const auto loop = SequenceFollow::loop();
    const auto hold = SequenceFollow::hold();
    const auto next = [](K k) { return SequenceFollow::next(k); };
    switch (kind) {
        case K::Stand: return constants(0, false, loop);
        case K::Walk: return constants(3, false, loop);
        case K::Prone: return constants(6, false, loop);
        case K::Crawl: return constants(1, false, loop);
        case K::Attack:
        case K::FireProne: return constants(1, false, next(K::Stand));
        case K::Down: return constants(1, false, next(K::Prone));
        case K::Up: return constants(1, false, next(K::Stand));
        case K::Idle1:
        case K::Idle2: return constants(3, true, next(K::Stand));
        case K::Die1:
        case K::Die2:
        case K::Die3:
        case K::Die4:
        case K::Die5: return constants(1, false, hold);
        case K::Cheer: return constants(3, true, next(K::Stand));
        case K::Paradrop: return constants(1, false, hold);
        case K::Panic: return constants(4, false, loop);
        case K::Deploy: return constants(1, false, next(K::Deployed));
        case K::Undeploy: return constants(1, false, next(K::Stand));
        case K::Deployed: return constants(1, false, loop);
        case K::DeployedFire:
        case K::DeployedIdle: return constants(1, false, next(K::Deployed));
        case K::SecondaryFire:
        case K::SecondaryProne: return constants(1, false, next(K::Stand));
        case K::Swim:
        case K::Fly: return constants(1, false, loop);
        case K::FireFly: return constants(1, false, next(K::Fly));
        case K::Hover: return constants(2, true, loop);
        case K::Tread: return constants(3, false, loop);
        case K::WetAttack: return constants(1, false, next(K::Swim));
        case K::WetIdle1:
        case K::WetIdle2: return constants(3, true, next(K::Swim));
        case K::Shovel: return constants(6, false, loop);
        case K::AirDeathStart: return constants(3, false, hold);
        case K::AirDeathFalling: return constants(1, false, hold);
        case K::AirDeathFinish: return constants(3, false, hold);
    }
    return constants(0, false, loop);
}

namespace animation_sequence {

SequenceSet default_infantry_sequences() {
    SequenceSet set;
    set.records = std::vector<InfantrySequenceEntry>(42);
    const auto def = [](std::uint16_t start, std::uint16_t frames, std::uint16_t stride, std::uint16_t rate, bool scaled,
                        SequenceFollow follow, std::uint8_t facings) {
        return SequenceDef{start, frames, facings, stride, rate, scaled, std::nullopt, follow, false};
    };
    set.sequences[K::Stand] = def(0, 1, 1, 1, false, SequenceFollow::loop(), 8);
    set.sequences[K::Walk] = def(8, 6, 6, 3, false, SequenceFollow::loop(), 8);
    set.sequences[K::Idle1] = def(56, 15, 0, 3, true, SequenceFollow::next(K::Stand), 1);
    set.sequences[K::Idle2] = def(71, 15, 0, 3, true, SequenceFollow::next(K::Stand), 1);
    set.sequences[K::Die1] = def(86, 15, 0, 1, false, SequenceFollow::hold(), 1);
    set.sequences[K::Die2] = def(101, 15, 0, 1, false, SequenceFollow::hold(), 1);
    return set;
}

void hash_record(util::save::StateHasher& h, const InfantrySequenceEntry& e) {
    h.write_word(e.start_frame);
    h.write_word(e.frames_per_facing);
    h.write_word(e.facings);
    hash_optional_presence(h, e.facing_hint.has_value());
    if (e.facing_hint) h.write_word(static_cast<std::uint8_t>(*e.facing_hint));
}

void hash_set(util::save::StateHasher& h, const SequenceSet& set) {
    h.write_word(set.sequences.size());
    for (const auto& [kind, d] : set.sequences) {
        h.write_word(static_cast<std::uint8_t>(kind));
        h.write_word(d.start_frame);
        h.write_word(d.frame_count);
        h.write_word(d.facing_count);
        h.write_word(d.facing_stride);
        h.write_word(d.rate);
        h.write_word(d.speed_scaled);
        hash_optional_presence(h, d.facing.has_value());
        if (d.facing) h.write_word(*d.facing);
        if (d.follow.is_loop()) {
            h.write_word(0u);
        } else if (d.follow.is_hold()) {
            h.write_word(1u);
        } else {
            h.write_word(2u);
            h.write_word(static_cast<std::uint8_t>(*d.follow.next_kind()));
        }
        h.write_word(d.shp_vehicle);
    }
    hash_optional_presence(h, set.records.has_value());
    if (set.records) {
        h.write_word(set.records->size());
        for (const auto& r : *set.records) hash_record(h, r);
    }
    hash_optional_presence(h, set.move_rates.has_value());
    if (set.move_rates) {
        h.write_word(set.move_rates->first);
        h.write_word(set.move_rates->second);
    }
    hash_optional_presence(h, set.death.has_value());
    if (set.death) {
        h.write_word(std::get<0>(*set.death));
        h.write_word(std::get<1>(*set.death));
        h.write_word(std::get<2>(*set.death));
    }
    hash_optional_presence(h, set.firing.has_value());
    if (set.firing) {
        h.write_word(set.firing->first);
        h.write_word(set.firing->second);
    }
    hash_optional_presence(h, set.turret.has_value());
    if (set.turret) {
        h.write_word(set.turret->first);
        h.write_word(set.turret->second);
    }
}

void hash_catalog(util::save::StateHasher& h, const SequenceCatalog& catalog) {
    h.write_word(catalog.size());
    for (const auto& [id, set] : catalog) {
        h.write(id);
        h.write_word(255u);
        hash_set(h, set);
    }
}

}  // namespace animation_sequence

}  // namespace zarnik::rules::art
