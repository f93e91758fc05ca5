#include "map/terrain/terrain_error.h"

#include <fmt/format.h>

namespace zarnik::map::terrain {

std::string TerrainError::display() const {
    switch (kind) {
        case Kind::Dimensions:
            return fmt::format("ResolvedTerrain: cell ({}, {}) lies past the 1024 by 1024 native cell table", x, y);
        case Kind::Slope:
            return fmt::format("ResolvedTerrain: cell ({}, {}) has slope type {}, past the slope tables", x, y,
                               value);
    }
    return "ResolvedTerrain: unknown error";
}

}  // namespace zarnik::map::terrain
