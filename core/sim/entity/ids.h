#pragma once
// The small identifiers world state carries: interned names and the
// category of an entity.

#include <cstdint>
#include <functional>
#include <string>

#include "util/save/saved.h"

namespace zarnik::sim::entity {

// Index of a name in the match's interner: the n-th name pushed is n.
struct InternedId {
    std::uint32_t value = 0;
    ZARNIK_SAVED_NEWTYPE(InternedId, value)

    auto operator<=>(const InternedId&) const = default;
    // "#12"
    std::string display() const { return "#" + std::to_string(value); }
    // "InternedId(12)"
    std::string debug() const { return "InternedId(" + std::to_string(value) + ")"; }
};

// The store's category of an entity (one byte).
enum class EntityCategory : std::uint8_t { Unit = 0, Infantry = 1, Structure = 2, Aircraft = 3 };
ZARNIK_SAVED_ENUM(EntityCategory, Unit, Infantry, Structure, Aircraft)

}  // namespace zarnik::sim::entity

template <>
struct std::hash<zarnik::sim::entity::InternedId> {
    std::size_t operator()(zarnik::sim::entity::InternedId id) const noexcept { return id.value; }
};
