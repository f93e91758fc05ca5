#pragma once
// Ozzar bounties: the credits a house earns for destroying a type (by the
// victim's rank), and which types let a house collect them.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/ini/section_reader.h"
#include "util/save/saved.h"

namespace zarnik::rules::ini {
class IniFile;
}

namespace zarnik::rules::extensions {

struct BountyTypeRules {
    std::array<std::int32_t, 3> values{};  // rookie, veteran, elite
    bool enabled = false;
    std::optional<bool> display;
    ZARNIK_SAVED(BountyTypeRules, values, enabled, display)

    void read_pass(ini::SectionReader type_section);
    friend bool operator==(const BountyTypeRules&, const BountyTypeRules&) = default;
};

struct BountyGlobalRules {
    std::vector<std::string> enablers;
    bool display = false;
    std::uint64_t display_delay = std::bit_cast<std::uint64_t>(0.02);  // minutes, f64 bits
    ZARNIK_SAVED(BountyGlobalRules, enablers, display, display_delay)

    void read_before_type_data(const ini::IniFile& layer, ini::ReadRecorder* recorder);
    // `resolved_enablers`: the existing types [General] BountyEnablers lists, or none without the key.
    void read_after_type_data(const ini::IniFile& layer, const std::optional<std::vector<std::string>>& resolved_enablers,
                              ini::ReadRecorder* recorder);
    friend bool operator==(const BountyGlobalRules&, const BountyGlobalRules&) = default;
};

}  // namespace zarnik::rules::extensions
