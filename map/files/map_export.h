#pragma once
// Writes a map (a generated one, usually) as multiplayer map text that the
// map reader reads back: a fixed header, the retained sections, the start
// bounds, the key-line sections and the re-encoded packed sections.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "map/files/map_file.h"
#include "map/files/preview.h"

namespace zarnik::map::files {

struct ExportPreview {
    std::span<const std::uint8_t> rgba;  // 4 bytes per pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::string multiplayer_map_text(const MapFile& map, std::string_view name, std::uint32_t min_players,
                                 std::uint32_t max_players, std::optional<ExportPreview> preview,
                                 const std::optional<PreviewSourceBounds>& bounds);

// Appends [section] and the base64 of `bytes` in numbered lines of 70 characters.
void push_pack(std::string& text, std::string_view section, std::span<const std::uint8_t> bytes);

}  // namespace zarnik::map::files
