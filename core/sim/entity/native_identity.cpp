#include "core/sim/entity/native_identity.h"

#include "util/wrapping.h"

namespace zarnik::sim::entity {

std::string NativeIdentityError::display() const {
    switch (kind) {
        case Kind::AcceptedPrefixRequiresPreMapWorld:
            return "accepted native-ID prefix must be installed before map and House construction";
        case Kind::FreshPrefixNotFinished:
            return "fresh native-ID prefix has not reached its saved Resize checkpoint";
        case Kind::FreshPrefixAlreadyFinished:
            return "fresh native-ID prefix was already finished";
        case Kind::MapReadReservationAlreadyApplied:
            return "fresh native-ID map-read reservation was already applied";
    }
    return {};
}

std::int32_t NativeUniqueIdCursor::take() {
    value = util::wrapping_add(value, 1);
    return value;
}

std::expected<void, NativeIdentityError> NativeUniqueIdCursor::finish_fresh_prefix() {
    if (phase != NativeFreshIdPhase::BuildingPrefix)
        return std::unexpected(NativeIdentityError{NativeIdentityError::Kind::FreshPrefixAlreadyFinished});
    saved_after_fresh_prefix = value;
    phase = NativeFreshIdPhase::PrefixSaved;
    return {};
}

std::expected<void, NativeIdentityError> NativeUniqueIdCursor::install_accepted_prefix(std::int32_t prefix,
                                                                                       const PreMapWorld& world) {
    if (world.binary_frame != 0 || world.tick != 0 || world.any_house || world.any_object ||
        phase != NativeFreshIdPhase::PrefixSaved)
        return std::unexpected(NativeIdentityError{NativeIdentityError::Kind::AcceptedPrefixRequiresPreMapWorld});
    value = prefix;
    saved_after_fresh_prefix = prefix;
    return {};
}

std::expected<void, NativeIdentityError> NativeUniqueIdCursor::reserve_map_read() {
    switch (phase) {
        case NativeFreshIdPhase::BuildingPrefix:
            return std::unexpected(NativeIdentityError{NativeIdentityError::Kind::FreshPrefixNotFinished});
        case NativeFreshIdPhase::MapReadReserved:
            return std::unexpected(NativeIdentityError{NativeIdentityError::Kind::MapReadReservationAlreadyApplied});
        case NativeFreshIdPhase::PrefixSaved:
            break;
    }
    value = util::wrapping_add(saved_after_fresh_prefix, kMapReadReservation);
    phase = NativeFreshIdPhase::MapReadReserved;
    return {};
}

}  // namespace zarnik::sim::entity
