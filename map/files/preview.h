#pragma once
// A map's preview picture ([Preview] Size and the LZO-packed [PreviewPack]),
// the cooperative start-spot count of [Header], and the staged start
// positions on the preview with their one-line W text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

struct ScenarioStartHeaderInput {
    std::optional<std::int32_t> coop_human_start_spots;
    friend bool operator==(const ScenarioStartHeaderInput&, const ScenarioStartHeaderInput&) = default;
};

struct ScenarioStartHeader {
    std::uint32_t coop_human_start_spots = 0;
    // Sets the count from [Header] NumCoopHumanStartSpots when it is an integer.
    void read_ini(const rules::ini::IniFile& ini);
    friend bool operator==(const ScenarioStartHeader&, const ScenarioStartHeader&) = default;
    ZARNIK_SAVED(ScenarioStartHeader, coop_human_start_spots)
};

struct DecodedPreview {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const DecodedPreview&, const DecodedPreview&) = default;
};

struct PreviewSection {
    ScenarioStartHeaderInput start_header;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    bool has_packed_preview = false;
    std::optional<DecodedPreview> decoded;
    friend bool operator==(const PreviewSection&, const PreviewSection&) = default;
};

struct PreviewDecodeError {
    enum class Kind : std::uint8_t { MissingPreviewPack, InvalidBase64, Lzo, PixelByteCount, PixelBufferTooLarge };
    Kind kind = Kind::MissingPreviewPack;
    std::string message;  // InvalidBase64, Lzo
    std::size_t expected = 0;
    std::size_t actual = 0;
    std::string display() const;
    friend bool operator==(const PreviewDecodeError&, const PreviewDecodeError&) = default;
};

inline constexpr std::uint32_t kMaxPreviewSide = 2048;

PreviewSection parse_preview_section(const rules::ini::IniFile& ini);
// None when the map has no usable preview (no section, a size outside 1..2048, no pack).
std::expected<std::optional<DecodedPreview>, PreviewDecodeError> decode_preview_image_from_ini(
    const rules::ini::IniFile& ini);
std::expected<DecodedPreview, PreviewDecodeError> decode_preview_pack(std::string_view packed_text,
                                                                      std::uint32_t width, std::uint32_t height);

struct PreviewStartPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PreviewStartPoint&, const PreviewStartPoint&) = default;
};

struct PreviewSourceBounds {
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<PreviewStartPoint> start_points;
    friend bool operator==(const PreviewSourceBounds&, const PreviewSourceBounds&) = default;
};

inline constexpr std::size_t kMaxStartPositions = 120;

struct ScenarioStartStaging {
    std::array<std::pair<std::int32_t, std::int32_t>, kMaxStartPositions> start_points{};
    std::array<std::pair<std::int16_t, std::int16_t>, kMaxStartPositions> start_cells{};
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t start_count = 0;

    std::string to_w_text() const;
    static std::optional<ScenarioStartStaging> parse_w_text(std::string_view text);
    std::optional<PreviewSourceBounds> preview_source_bounds() const;
    friend bool operator==(const ScenarioStartStaging&, const ScenarioStartStaging&) = default;
};

}  // namespace zarnik::map::files
