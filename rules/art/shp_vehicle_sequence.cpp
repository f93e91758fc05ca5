#include "rules/art/shp_vehicle_sequence.h"

#include "rules/ini/classic_readers.h"

namespace zarnik::rules::art {

namespace {

std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// 16-bit unsigned arithmetic that reports overflow.
std::optional<std::uint16_t> mul16(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t p = std::uint64_t{a} * b;
    if (p > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(p);
}
std::optional<std::uint16_t> add16(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t s = std::uint64_t{a} + b;
    if (s > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(s);
}

}  // namespace

void UnitShpReadState::read_pass(ini::SectionReader art, bool turret) {
    walk_frames = static_cast<std::int8_t>(ini::read_int(art, "WalkFrames", walk_frames));
    firing_frames = static_cast<std::int8_t>(ini::read_int(art, "FiringFrames", firing_frames));
    if (firing_frames > 0) standing_frames = 1;
    standing_frames = ini::read_int(art, "StandingFrames", standing_frames);
    death_frames = ini::read_int(art, "DeathFrames", death_frames);
    death_frame_rate = ini::read_int(art, "DeathFrameRate", death_frame_rate);
    if (death_frame_rate < 2) death_frame_rate = 1;
    if (!turret && firing_frames == 0) facings = 1;
    facings = ini::read_int(art, "Facings", facings);
    if (start_walk_frame == -1) start_walk_frame = 0;
    if (start_stand_frame == -1) {
        start_stand_frame = standing_frames != 0 ? wrap_mul(walk_frames, facings) : start_walk_frame;
    }
    if (start_firing_frame == -1) {
        start_firing_frame =
            firing_frames != 0 ? wrap_mul(wrap_add(standing_frames, walk_frames), facings) : start_stand_frame;
    }
    if (start_death_frame == -1) {
        start_death_frame =
            death_frames != 0 ? wrap_mul(wrap_add(wrap_add(walk_frames, firing_frames), 1), facings) : -1;
        max_death_counter = wrap_add(death_frames, start_death_frame);
    }
    start_stand_frame = ini::read_int(art, "StartStandFrame", start_stand_frame);
    start_walk_frame = ini::read_int(art, "StartWalkFrame", start_walk_frame);
    start_firing_frame = ini::read_int(art, "StartFiringFrame", start_firing_frame);
    start_death_frame = ini::read_int(art, "StartDeathFrame", start_death_frame);
    max_death_counter = ini::read_int(art, "MaxDeathCounter", max_death_counter);
}

namespace shp_vehicle_sequence {

SequenceSet build_shp_vehicle_sequences(const ShpFrameCounts& entry, std::uint32_t walk_rate, std::uint32_t idle_rate,
                                        const UnitShpReadState* state, bool turret) {
    SequenceSet set;
    set.move_rates = std::pair{walk_rate, idle_rate};
    std::uint32_t facings = 0, walk = 0, firing = 0, standing = 0;
    std::uint16_t start_walk = 0, start_stand = 0, start_firing = 0, attack_rate = 0;
    if (state) {
        set.death = std::tuple{static_cast<std::uint32_t>(state->start_death_frame),
                               static_cast<std::uint32_t>(state->death_frames),
                               static_cast<std::uint32_t>(std::max(state->death_frame_rate, 1))};
        const auto in16 = [](std::int32_t v) { return v >= 0 && v <= 65535; };
        if (state->walk_frames < 0 || state->firing_frames < 0 || state->facings >= 256 ||
            !in16(state->standing_frames) || !in16(state->start_walk_frame) || !in16(state->start_stand_frame) ||
            !in16(state->start_firing_frame)) {
            return set;
        }
        facings = static_cast<std::uint32_t>(state->facings);
        walk = static_cast<std::uint32_t>(state->walk_frames);
        firing = static_cast<std::uint32_t>(state->firing_frames);
        standing = static_cast<std::uint32_t>(state->standing_frames);
        start_walk = static_cast<std::uint16_t>(state->start_walk_frame);
        start_stand = static_cast<std::uint16_t>(state->start_stand_frame);
        start_firing = static_cast<std::uint16_t>(state->start_firing_frame);
        attack_rate = 2;
    } else {
        const auto u16 = [](std::int32_t v) -> std::optional<std::uint16_t> {
            if (v < 0 || v > 65535) return std::nullopt;
            return static_cast<std::uint16_t>(v);
        };
        const auto f = u16(entry.facings);
        const auto w = u16(entry.walk_frames.value_or(12));
        const bool firing_on = entry.firing_frames && *entry.firing_frames != 0;
        const auto s = u16(entry.standing_frames.value_or(firing_on ? 1 : 0));
        const auto r = firing_on ? u16(*entry.firing_frames) : std::optional<std::uint16_t>(0);
        if (!f || !w || !s || !r) return SequenceSet{{}, {}, set.move_rates, {}, {}, {}};
        facings = *f == 0 ? 1 : *f;
        walk = *w;
        standing = *s;
        if (standing != 0) {
            const auto p = mul16(walk, facings);
            if (!p) return SequenceSet{{}, {}, set.move_rates, {}, {}, {}};
            start_stand = *p;
        }
        if (firing_on) {
            const auto sum = add16(standing, walk);
            const auto p = sum ? mul16(*sum, facings) : std::nullopt;
            if (!p) return SequenceSet{{}, {}, set.move_rates, {}, {}, {}};
            start_firing = *p;
            firing = *r;
        } else {
            start_firing = start_stand;
        }
        attack_rate = 1;
    }
    set.firing = std::pair{std::uint32_t{start_firing}, firing};
    const auto def = [&](std::uint16_t start, std::uint32_t frames, std::uint32_t stride, std::uint16_t rate,
                         SequenceFollow follow) {
        return SequenceDef{start,
                           static_cast<std::uint16_t>(frames),
                           static_cast<std::uint8_t>(facings),
                           static_cast<std::uint16_t>(stride),
                           rate,
                           false,
                           std::nullopt,
                           follow,
                           true};
    };
    if (walk != 0) set.sequences[SequenceKind::Walk] = def(start_walk, walk, walk, 1, SequenceFollow::loop());
    set.sequences[SequenceKind::Stand] = def(standing != 0 ? start_stand : start_walk, std::max(standing, 1u),
                                             standing != 0 ? standing : walk, 1, SequenceFollow::loop());
    if (firing != 0) {
        set.sequences[SequenceKind::Attack] =
            def(start_firing, firing, firing, attack_rate, SequenceFollow::next(SequenceKind::Stand));
    }
    if (turret && walk < 8192) set.turret = std::pair{static_cast<std::uint16_t>(walk * 8), std::uint16_t{32}};
    return set;
}

}  // namespace shp_vehicle_sequence

}  // namespace zarnik::rules::art
