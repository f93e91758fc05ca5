#pragma once
// The errors of building a terrain grid from a map's cells.

#include <cstdint>
#include <string>

namespace zarnik::map::terrain {

struct TerrainError {
    enum class Kind : std::uint8_t {
        // A cell lies past the 1024 by 1024 native cell table.
        Dimensions,
        // A cell's tile data gives a slope type past the slope tables (above 20).
        Slope,
    };
    Kind kind = Kind::Dimensions;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t value = 0;  // Slope: the slope type
    friend bool operator==(const TerrainError&, const TerrainError&) = default;

    std::string display() const;
};

}  // namespace zarnik::map::terrain
