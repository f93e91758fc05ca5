#pragma once
// The combination of community rule-set extensions (Ozzar, Pellux, Moltar) and
// the program's own INI extensions under which rules were read. Stored in the
// processed registry's saved state and in every saved-game and snapshot
// header; this build accepts only `Retail`. The saved index is the position
// below (not a bit mask): 0 to 7 list the combinations without the program's
// extensions by size, 8 to 15 repeat them with it.

#include <cstdint>

#include "util/save/saved.h"

namespace zarnik::rules::pipeline {

enum class RulesCompatibility : std::uint8_t {
    Retail,
    Ozzar,
    Pellux,
    Moltar,
    OzzarPellux,
    OzzarMoltar,
    PelluxMoltar,
    OzzarPelluxMoltar,
    ZarnX,
    OzzarZarnX,
    PelluxZarnX,
    MoltarZarnX,
    OzzarPelluxZarnX,
    OzzarMoltarZarnX,
    PelluxMoltarZarnX,
    OzzarPelluxMoltarZarnX,
};
ZARNIK_SAVED_ENUM(RulesCompatibility, Retail, Ozzar, Pellux, Moltar, OzzarPellux, OzzarMoltar, PelluxMoltar,
                  OzzarPelluxMoltar, ZarnX, OzzarZarnX, PelluxZarnX, MoltarZarnX, OzzarPelluxZarnX, OzzarMoltarZarnX,
                  PelluxMoltarZarnX, OzzarPelluxMoltarZarnX)

// True exactly for `Retail`: a header with any other value is refused.
constexpr bool matches_build(RulesCompatibility value) { return value == RulesCompatibility::Retail; }

}  // namespace zarnik::rules::pipeline
