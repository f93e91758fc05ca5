#pragma once
// The kinds of target an airstrike warhead may be called down on: an 8-bit
// set of land 1, water 2, empty 4, infantry 8, units 16, buildings 32,
// aircraft 64; "all" is 255 and "none" 0.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarnik::rules::model {

struct AirstrikeTargets {
    std::uint8_t bits = 32;  // buildings, the extension's default

    // Comma-separated names, each trimmed, ASCII case ignored; an empty or
    // unknown piece (or an empty text) gives no value.
    static std::optional<AirstrikeTargets> parse(std::string_view text);
    friend bool operator==(const AirstrikeTargets&, const AirstrikeTargets&) = default;
};

}  // namespace zarnik::rules::model
