#pragma once
// Sequences of animated SHP objects: runs of frames per facing with a rate
// and what follows the last frame, per infantry, building, SHP vehicle and
// aircraft type. The simulation, the sprite atlas and the presentation read
// them through `SequenceSet::get`; the configuration hash folds the catalog.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::art {

enum class SequenceKind : std::uint8_t {
    Stand, Walk, Prone, Crawl, Attack, FireProne, Down, Up, Idle1, Idle2, Die1, Die2, Die3, Die4, Die5, Cheer,
    Paradrop, Panic, Deploy, Undeploy, Deployed, DeployedFire, DeployedIdle, SecondaryFire, SecondaryProne, Swim,
    Fly, FireFly, Hover, Tread, WetAttack, WetIdle1, WetIdle2, Shovel, AirDeathStart, AirDeathFalling,
    AirDeathFinish,
};
ZARNIK_SAVED_ENUM(SequenceKind, Stand, Walk, Prone, Crawl, Attack, FireProne, Down, Up, Idle1, Idle2, Die1, Die2,
                  Die3, Die4, Die5, Cheer, Paradrop, Panic, Deploy, Undeploy, Deployed, DeployedFire, DeployedIdle,
                  SecondaryFire, SecondaryProne, Swim, Fly, FireFly, Hover, Tread, WetAttack, WetIdle1, WetIdle2,
                  Shovel, AirDeathStart, AirDeathFalling, AirDeathFinish)

inline constexpr std::size_t kSequenceKindCount = 37;

// The kind's name ("Stand", "AirDeathFalling"), its diagnostic JSON form.
std::string_view sequence_kind_name(SequenceKind kind);

// What follows the last frame, kept in one byte: 0 to 36 pass to that kind,
// 37 loops, 38 holds.
class SequenceFollow {
public:
    static constexpr SequenceFollow loop() { return SequenceFollow(37); }
    static constexpr SequenceFollow hold() { return SequenceFollow(38); }
    static constexpr SequenceFollow next(SequenceKind kind) { return SequenceFollow(static_cast<std::uint8_t>(kind)); }
    constexpr SequenceFollow() = default;

    constexpr bool is_loop() const { return code_ == 37; }
    constexpr bool is_hold() const { return code_ == 38; }
    constexpr std::optional<SequenceKind> next_kind() const {
        if (code_ < kSequenceKindCount) return static_cast<SequenceKind>(code_);
        return std::nullopt;
    }
    constexpr std::uint8_t code() const { return code_; }
    friend constexpr bool operator==(SequenceFollow, SequenceFollow) = default;

private:
    constexpr explicit SequenceFollow(std::uint8_t code) : code_(code) {}
    std::uint8_t code_ = 37;
};

struct SequenceDef {
    std::uint16_t start_frame = 0;
    std::uint16_t frame_count = 0;
    std::uint8_t facing_count = 1;
    std::uint16_t facing_stride = 0;
    std::uint16_t rate = 0;
    bool speed_scaled = false;
    std::optional<std::uint8_t> facing;  // 256 steps per turn
    SequenceFollow follow;
    bool shp_vehicle = false;
    friend bool operator==(const SequenceDef&, const SequenceDef&) = default;
};

enum class FacingHint : std::uint8_t { N, NE, E, SE, S, SW, W, NW };
ZARNIK_SAVED_ENUM(FacingHint, N, NE, E, SE, S, SW, W, NW)

// One classic infantry sequence record as the art INI gives it.
struct InfantrySequenceEntry {
    std::int32_t start_frame = 0;
    std::int32_t frames_per_facing = 0;
    std::int32_t facings = 0;  // frames between facings; 0: one facing
    std::optional<FacingHint> facing_hint;
    bool empty() const { return *this == InfantrySequenceEntry{}; }
    friend bool operator==(const InfantrySequenceEntry&, const InfantrySequenceEntry&) = default;
    ZARNIK_SAVED(InfantrySequenceEntry, start_frame, frames_per_facing, facings, facing_hint)
};

struct SequenceSet {
    std::map<SequenceKind, SequenceDef> sequences;
    std::optional<std::vector<InfantrySequenceEntry>> records;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> move_rates;                 // walk rate, idle rate
    std::optional<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> death;      // first, frames, rate
    std::optional<std::pair<std::uint32_t, std::uint32_t>> firing;                     // first, frames
    std::optional<std::pair<std::uint16_t, std::uint16_t>> turret;                     // first, facings

    const SequenceDef* get(SequenceKind kind) const {
        auto it = sequences.find(kind);
        return it == sequences.end() ? nullptr : &it->second;
    }
    friend bool operator==(const SequenceSet&, const SequenceSet&) = default;
};

using SequenceCatalog = std::map<std::string, SequenceSet>;

// The per-kind constants of sets built from classic infantry records.
struct KindConstants {
    std::uint16_t rate;
    bool speed_scaled;
    SequenceFollow follow;
};
KindConstants kind_constants(SequenceKind kind);

namespace animation_sequence {

SequenceSet default_infantry_sequences();

// Configuration-hash folds.
void hash_record(util::save::StateHasher& h, const InfantrySequenceEntry& e);
void hash_set(util::save::StateHasher& h, const SequenceSet& set);
void hash_catalog(util::save::StateHasher& h, const SequenceCatalog& catalog);

}  // namespace animation_sequence

}  // namespace zarnik::rules::art
