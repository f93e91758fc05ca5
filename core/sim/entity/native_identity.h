#pragma once
// Native object ids in the classic engine's order: one running counter from
// which every numbered creation path takes its id. A fresh scenario builds a
// prefix of objects, saves the id reached, and reads the map from 10000 ids
// past it; an agreed prefix (from the match setup or a replay) may replace
// the saved one before the map is read, so every peer numbers the map alike.

#include <cstdint>
#include <expected>
#include <string>

#include "util/save/saved.h"

namespace zarnik::sim::entity {

enum class NativeFreshIdPhase : std::uint8_t { PrefixSaved = 0, MapReadReserved = 1, BuildingPrefix = 2 };
ZARNIK_SAVED_ENUM(NativeFreshIdPhase, PrefixSaved, MapReadReserved, BuildingPrefix)

struct NativeIdentityError {
    enum class Kind {
        AcceptedPrefixRequiresPreMapWorld,
        FreshPrefixNotFinished,
        FreshPrefixAlreadyFinished,
        MapReadReservationAlreadyApplied,
    };
    Kind kind;
    std::string display() const;
    bool operator==(const NativeIdentityError&) const = default;
};

// What installing an agreed prefix needs to know of the world: nothing may
// exist yet.
struct PreMapWorld {
    std::int32_t binary_frame = 0;
    std::int64_t tick = 0;
    bool any_house = false;
    bool any_object = false;
};

struct NativeUniqueIdCursor {
    // The last id handed out.
    std::int32_t value = 0;
    std::int32_t saved_after_fresh_prefix = 0;
    NativeFreshIdPhase phase = NativeFreshIdPhase::BuildingPrefix;
    ZARNIK_SAVED(NativeUniqueIdCursor, value, saved_after_fresh_prefix, phase)
    bool operator==(const NativeUniqueIdCursor&) const = default;

    // The next id (the counter wraps as the classic engine's does).
    std::int32_t take();
    // The fresh prefix is built: its end is saved.
    std::expected<void, NativeIdentityError> finish_fresh_prefix();
    // Installs an agreed prefix over the saved one; only into a world that
    // holds nothing yet, between the prefix and the map read.
    std::expected<void, NativeIdentityError> install_accepted_prefix(std::int32_t prefix, const PreMapWorld& world);
    // Starts the map read 10000 ids past the saved prefix.
    std::expected<void, NativeIdentityError> reserve_map_read();
};

// How many ids the map read starts past the saved prefix.
inline constexpr std::int32_t kMapReadReservation = 10000;

}  // namespace zarnik::sim::entity
