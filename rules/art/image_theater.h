#pragma once
// The theater kind that image names are computed against, from the key
// "Theater" of a map's section "Map". Other parts of the program index by its
// number, so the numbering is fixed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::art {

struct ImageTheater {
    enum Kind : std::uint8_t { None = 0, Temperate = 1, Snow = 2, Urban = 3, Desert = 4, NewUrban = 5, Lunar = 6 };
    Kind kind = None;

    // The whole name against the six theater names, ASCII case ignored.
    static ImageTheater from_name(std::string_view name);
    // The map's "Theater" of section "Map", "TEMPERATE" when missing or empty.
    static ImageTheater from_map(const ini::IniFile& map);
    // T, A, U, D, N, L; none for no theater.
    std::optional<char> letter() const;

    friend bool operator==(ImageTheater, ImageTheater) = default;
};

namespace object_image {
// The map's theater text, upper-cased, "TEMPERATE" by default.
std::string read_map_theater(const ini::IniFile& map);
}  // namespace object_image

}  // namespace zarnik::rules::art
