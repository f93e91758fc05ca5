#pragma once
// Eight-way directions: 0 along -y, then clockwise in eighths of a turn
// (1 toward +x -y, 2 along +x, ... 7 toward -x -y); direction d is facing
// d * 8192.

#include <cstdint>
#include <optional>

namespace zarnik::util::classic::direction {

// The direction of a unit step (each component -1, 0 or 1, not both 0);
// none for any other delta.
std::optional<std::uint8_t> direction_from_delta(std::int32_t dx, std::int32_t dy);

// The direction from screen position (x0, y0) toward (x1, y1), y growing
// downward, by the classic slope sectors. Two equal points give 4.
std::uint8_t direction_from_projected(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

}  // namespace zarnik::util::classic::direction
