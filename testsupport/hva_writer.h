#pragma once
// Writes HVA section matrix files for test fixtures.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;

// `matrices` frame by frame, section by section within a frame; the counts
// default to frames = matrices.size() / names.size() and the names' count.
Bytes write_hva(const std::vector<std::string>& section_names, const std::vector<std::array<float, 12>>& matrices,
                std::optional<std::uint32_t> frame_count = std::nullopt,
                std::optional<std::uint32_t> section_count = std::nullopt);

}  // namespace zarnik::testsupport
