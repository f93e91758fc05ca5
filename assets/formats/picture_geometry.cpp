// Picture names and the measurement of HD frames against the classic art size.
#include <algorithm>
#include <cctype>
#include <system_error>

#include "assets/store/asset_manager.h"
#include "assets/formats/picture_file.h"
#include "util/text/ascii.h"

namespace zarnik::assets::formats {

namespace picture_file {

std::optional<std::string> webp_twin(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view ext = name.substr(dot + 1);
    if (!util::text::ascii::iequals(ext, "png")) return std::nullopt;
    return std::string(name.substr(0, dot)) + (ext == "PNG" ? ".WEBP" : ".webp");
}

std::optional<std::filesystem::path> file_in_folder(const std::filesystem::path& folder, std::string_view name) {
    // The store's loose-name rule, plus the separators and drive names of
    // other systems: the name must stay one component inside the folder.
    if (!store::asset_manager::loose_lookup_key(name)) return std::nullopt;
    if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return std::nullopt;
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    std::filesystem::path path = folder / std::filesystem::path(std::string(name));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return std::nullopt;
    return path;
}

std::optional<std::vector<std::uint8_t>> shrunk_region(std::span<const std::uint8_t> rgba, PictureSize frame,
                                                       std::uint32_t factor, PictureSize target) {
    std::uint32_t span_w = 0, span_h = 0;
    if (factor == 0 || __builtin_mul_overflow(factor, target.width, &span_w) ||
        __builtin_mul_overflow(factor, target.height, &span_h) || span_w > frame.width || span_h > frame.height) {
        return std::nullopt;
    }
    const std::size_t stride = std::size_t{frame.width} * 4;
    if (rgba.size() / 4 / std::max<std::size_t>(frame.width, 1) < frame.height) return std::nullopt;
    std::vector<std::uint8_t> out(std::size_t{target.width} * target.height * 4, 0);
    const std::uint64_t block = std::uint64_t{factor} * factor;
    for (std::uint32_t ty = 0; ty < target.height; ++ty) {
        for (std::uint32_t tx = 0; tx < target.width; ++tx) {
            std::uint64_t count = 0, r = 0, g = 0, b = 0;
            for (std::uint32_t dy = 0; dy < factor; ++dy) {
                const std::uint8_t* p =
                    rgba.data() + (std::size_t{ty} * factor + dy) * stride + std::size_t{tx} * factor * 4;
                for (std::uint32_t dx = 0; dx < factor; ++dx, p += 4) {
                    if (p[3] < 128) continue;
                    ++count;
                    r += p[0];
                    g += p[1];
                    b += p[2];
                }
            }
            if (count * 2 < block) continue;
            std::uint8_t* o = out.data() + (std::size_t{ty} * target.width + tx) * 4;
            o[0] = static_cast<std::uint8_t>((r + count / 2) / count);
            o[1] = static_cast<std::uint8_t>((g + count / 2) / count);
            o[2] = static_cast<std::uint8_t>((b + count / 2) / count);
            o[3] = 255;
        }
    }
    return out;
}

std::optional<PictureSize> frame_drawn_size(std::span<const std::uint8_t> rgba, PictureSize frame,
                                            PictureSize target, std::uint32_t factor) {
    auto shrunk = shrunk_region(rgba, frame, factor, target);
    if (!shrunk) return std::nullopt;
    std::uint32_t min_x = UINT32_MAX, min_y = UINT32_MAX, max_x = 0, max_y = 0;
    bool any = false;
    for (std::size_t i = 0; i < shrunk->size() / 4; ++i) {
        if ((*shrunk)[i * 4 + 3] == 0) continue;
        const auto x = static_cast<std::uint32_t>(i % target.width);
        const auto y = static_cast<std::uint32_t>(i / target.width);
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
        any = true;
    }
    if (!any) return PictureSize{0, 0};
    return PictureSize{max_x - min_x + 1, max_y - min_y + 1};
}

namespace {

// The integer factor between the canvas and the target, when exact.
std::optional<std::uint32_t> exact_factor(const FrameStream& stream, PictureTarget target, PictureSize& size) {
    if (target.width < 1) return std::nullopt;
    size = {static_cast<std::uint32_t>(target.width), static_cast<std::uint32_t>(std::max(target.height, 0))};
    const std::uint32_t factor = stream.width() / size.width;
    std::uint32_t w = 0, h = 0;
    if (__builtin_mul_overflow(factor, size.width, &w) || __builtin_mul_overflow(factor, size.height, &h)) {
        return std::nullopt;
    }
    if (w != stream.width() || h != stream.height() || factor == 0) return std::nullopt;
    return factor;
}

}  // namespace

std::optional<PictureSize> drawn_size(std::span<const std::uint8_t> file, std::uint32_t frame_index,
                                      PictureTarget target) {
    auto stream = FrameStream::open(file);
    if (!stream) return std::nullopt;
    PictureSize size;
    const auto factor = exact_factor(*stream, target, size);
    if (!factor) return std::nullopt;
    for (std::uint32_t i = 0; i < frame_index; ++i) {
        auto frame = stream->next_frame();
        if (!frame || !*frame) return std::nullopt;
    }
    auto frame = stream->next_frame();
    if (!frame || !*frame) return std::nullopt;
    return frame_drawn_size(**frame, {stream->width(), stream->height()}, size, *factor);
}

std::optional<std::uint32_t> largest_drawn_frame(std::span<const std::uint8_t> file, PictureTarget target) {
    auto stream = FrameStream::open(file);
    if (!stream) return std::nullopt;
    PictureSize size;
    const auto factor = exact_factor(*stream, target, size);
    if (!factor) return std::nullopt;
    const std::uint32_t examined = std::min<std::uint32_t>(stream->frame_count(), 32767);
    std::uint32_t best = 0;
    std::uint32_t best_area = 0;
    for (std::uint32_t i = 0; i < examined; ++i) {
        auto frame = stream->next_frame();
        if (!frame || !*frame) return std::nullopt;
        auto drawn = frame_drawn_size(**frame, {stream->width(), stream->height()}, size, *factor);
        if (!drawn) return std::nullopt;
        const std::uint32_t area = drawn->width * drawn->height;
        if (area > best_area) {
            if (*drawn == size) return i;
            best = i;
            best_area = area;
        }
    }
    return best;
}

std::optional<Rgb8> mean_color(std::span<const std::uint8_t> rgba) {
    std::uint64_t count = 0, r = 0, g = 0, b = 0;
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        if (rgba[i + 3] < 128) continue;
        ++count;
        r += rgba[i];
        g += rgba[i + 1];
        b += rgba[i + 2];
    }
    if (count == 0) return std::nullopt;
    return Rgb8{static_cast<std::uint8_t>((r + count / 2) / count), static_cast<std::uint8_t>((g + count / 2) / count),
                static_cast<std::uint8_t>((b + count / 2) / count)};
}

}  // namespace picture_file

std::optional<std::vector<std::uint8_t>> PictureFrames::shrunk_region(std::size_t index, std::uint32_t factor,
                                                                      PictureSize target) const {
    if (index >= frames.size()) return std::nullopt;
    return picture_file::shrunk_region(frames[index], {width, height}, factor, target);
}

std::optional<Rgb8> PictureFrames::mean_color(std::size_t index) const {
    if (index >= frames.size()) return std::nullopt;
    return picture_file::mean_color(frames[index]);
}

}  // namespace zarnik::assets::formats
