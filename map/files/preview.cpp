#include "map/files/preview.h"

#include <algorithm>

#include <fmt/format.h>

#include "map/files/map_ini.h"
#include "rules/ini/ini_value.h"
#include "util/codecs/base64.h"
#include "util/codecs/lzo.h"

namespace zarnik::map::files {

std::string PreviewDecodeError::display() const {
    switch (kind) {
        case Kind::MissingPreviewPack: return "missing or empty [PreviewPack]";
        case Kind::InvalidBase64: return fmt::format("invalid PreviewPack base64: {}", message);
        case Kind::Lzo: return fmt::format("invalid PreviewPack LZO stream: {}", message);
        case Kind::PixelByteCount:
            return fmt::format("PreviewPack byte count {} did not match expected {}", actual, expected);
        case Kind::PixelBufferTooLarge: return "PreviewPack dimensions exceed supported bounds";
    }
    return {};
}

void ScenarioStartHeader::read_ini(const rules::ini::IniFile& ini) {
    const rules::ini::IniSection* header = map_ini::find_section(ini, "Header");
    if (header == nullptr) return;
    auto raw = header->get("NumCoopHumanStartSpots");
    if (!raw) return;
    if (auto v = map_ini::integer_rule(*raw)) coop_human_start_spots = static_cast<std::uint32_t>(*v);
}

namespace {

bool side_ok(std::int64_t v) { return v >= 1 && v <= kMaxPreviewSide; }

std::optional<std::pair<std::int32_t, std::int32_t>> preview_size(const rules::ini::IniFile& ini) {
    const rules::ini::IniSection* preview = map_ini::find_section(ini, "Preview");
    if (preview == nullptr) return std::nullopt;
    auto rect = map_ini::read_rect(*preview, "Size", {0, 0, 0, 0});
    if (!side_ok(rect[2]) || !side_ok(rect[3])) return std::nullopt;
    return std::pair{rect[2], rect[3]};
}

std::string preview_pack_text(const rules::ini::IniFile& ini) {
    const rules::ini::IniSection* pack = map_ini::find_section(ini, "PreviewPack");
    return pack ? map_ini::read_packed_text(*pack) : std::string{};
}

}  // namespace

PreviewSection parse_preview_section(const rules::ini::IniFile& ini) {
    PreviewSection out;
    out.size = preview_size(ini);
    out.has_packed_preview = !preview_pack_text(ini).empty();
    if (const rules::ini::IniSection* header = map_ini::find_section(ini, "Header")) {
        out.start_header.coop_human_start_spots = map_ini::read_int_value(*header, "NumCoopHumanStartSpots");
    }
    return out;
}

std::expected<std::optional<DecodedPreview>, PreviewDecodeError> decode_preview_image_from_ini(
    const rules::ini::IniFile& ini) {
    auto size = preview_size(ini);
    if (!size) return std::nullopt;
    const std::string text = preview_pack_text(ini);
    if (text.empty()) return std::nullopt;
    auto decoded = decode_preview_pack(text, static_cast<std::uint32_t>(size->first),
                                       static_cast<std::uint32_t>(size->second));
    if (!decoded) return std::unexpected(decoded.error());
    return std::optional<DecodedPreview>(std::move(*decoded));
}

std::expected<DecodedPreview, PreviewDecodeError> decode_preview_pack(std::string_view packed_text,
                                                                      std::uint32_t width, std::uint32_t height) {
    using K = PreviewDecodeError::Kind;
    const std::string_view text = rules::ini::ini_value::strtrim_ascii(packed_text);
    if (text.empty()) return std::unexpected(PreviewDecodeError{K::MissingPreviewPack, {}, 0, 0});
    if (!side_ok(width) || !side_ok(height)) return std::unexpected(PreviewDecodeError{K::PixelBufferTooLarge, {}, 0, 0});
    auto bytes = util::codecs::base64_decode(text);
    if (!bytes) return std::unexpected(PreviewDecodeError{K::InvalidBase64, bytes.error().display(), 0, 0});
    const std::size_t expected = static_cast<std::size_t>(width) * height * 3;
    auto pixels = util::codecs::lzo::decompress_chunks(*bytes, expected);
    if (!pixels) return std::unexpected(PreviewDecodeError{K::Lzo, pixels.error().display(), 0, 0});
    if (pixels->size() != expected) {
        return std::unexpected(PreviewDecodeError{K::PixelByteCount, {}, expected, pixels->size()});
    }
    DecodedPreview out{width, height, {}};
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0, o = 0; i < expected; i += 3, o += 4) {
        out.rgba[o] = (*pixels)[i];
        out.rgba[o + 1] = (*pixels)[i + 1];
        out.rgba[o + 2] = (*pixels)[i + 2];
        out.rgba[o + 3] = 255;
    }
    return out;
}

std::string ScenarioStartStaging::to_w_text() const {
    std::string out = fmt::format("W{},{},{},{},{}", width, height, origin_x, origin_y, start_count);
    std::size_t used = 0;
    for (std::size_t i = kMaxStartPositions; i-- > 0;) {
        if (start_points[i] != std::pair<std::int32_t, std::int32_t>{} ||
            start_cells[i] != std::pair<std::int16_t, std::int16_t>{}) {
            used = i + 1;
            break;
        }
    }
    std::size_t n = used;
    if (start_count >= 0) n = std::max(n, std::min<std::size_t>(static_cast<std::size_t>(start_count), 120));
    n = std::max<std::size_t>(n, 8);
    for (std::size_t i = 0; i < n; ++i) {
        fmt::format_to(std::back_inserter(out), ",{},{},{},{}", start_points[i].first, start_points[i].second,
                       start_cells[i].first, start_cells[i].second);
    }
    return out;
}

std::optional<ScenarioStartStaging> ScenarioStartStaging::parse_w_text(std::string_view text) {
    if (text.empty() || text.front() != 'W') return std::nullopt;
    std::vector<std::int32_t> numbers;
    auto tokens = rules::ini::ini_value::strtok(text.substr(1), ",");
    while (numbers.size() < 485) {
        auto token = tokens.next();
        if (!token) break;
        numbers.push_back(rules::ini::ini_value::crt_atoi(*token));
    }
    if (numbers.size() < 37) return std::nullopt;
    ScenarioStartStaging s;
    s.width = numbers[0];
    s.height = numbers[1];
    s.origin_x = numbers[2];
    s.origin_y = numbers[3];
    s.start_count = numbers[4];
    const std::size_t groups = std::min<std::size_t>((numbers.size() - 5) / 4, kMaxStartPositions);
    for (std::size_t i = 0; i < groups; ++i) {
        const std::int32_t* g = numbers.data() + 5 + 4 * i;
        s.start_points[i] = {g[0], g[1]};
        s.start_cells[i] = {static_cast<std::int16_t>(g[2]), static_cast<std::int16_t>(g[3])};
    }
    return s;
}

std::optional<PreviewSourceBounds> ScenarioStartStaging::preview_source_bounds() const {
    if (start_count < 1 || start_count > 120 || width <= 0 || height <= 0) return std::nullopt;
    PreviewSourceBounds b{origin_x, origin_y, width, height, {}};
    for (std::int32_t i = 0; i < start_count; ++i) {
        b.start_points.push_back({start_points[static_cast<std::size_t>(i)].first,
                                  start_points[static_cast<std::size_t>(i)].second});
    }
    return b;
}

}  // namespace zarnik::map::files
