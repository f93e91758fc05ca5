#include "testsupport/apng_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace zarnik::testsupport {

namespace {

void be32(PngBytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void be16(PngBytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void append(PngBytes& out, const PngBytes& more) { out.insert(out.end(), more.begin(), more.end()); }

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::size_t row_bytes(std::uint32_t width, std::uint8_t bit_depth, std::uint8_t color_type) {
    const std::size_t samples = color_type == 0 || color_type == 3 ? 1 : color_type == 4 ? 2 : color_type == 2 ? 3 : 4;
    return (std::size_t{width} * samples * bit_depth + 7) / 8;
}

// Filter byte 0 before each row, then deflate.
PngBytes deflate_rows(std::span<const std::uint8_t> raw, std::size_t row, std::uint32_t height) {
    PngBytes filtered;
    filtered.reserve((row + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * row),
                        raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    PngBytes out(size);
    if (compress(out.data(), &size, filtered.data(), static_cast<uLong>(filtered.size())) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    out.resize(size);
    return out;
}

PngBytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth, std::uint8_t color_type) {
    PngBytes data;
    be32(data, width);
    be32(data, height);
    data.insert(data.end(), {bit_depth, color_type, 0, 0, 0});
    return png_chunk("IHDR", data);
}

PngBytes fctl(std::uint32_t sequence, const ApngFrame& f) {
    PngBytes data;
    be32(data, sequence);
    be32(data, f.width);
    be32(data, f.height);
    be32(data, f.x);
    be32(data, f.y);
    be16(data, f.delay_num);
    be16(data, f.delay_den);
    data.push_back(f.dispose);
    data.push_back(f.blend);
    return png_chunk("fcTL", data);
}

}  // namespace

PngBytes png_chunk(std::string_view type, std::span<const std::uint8_t> data) {
    PngBytes out;
    be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // a null buffer would reset it
    be32(out, static_cast<std::uint32_t>(crc));
    return out;
}

PngBytes write_png(const PngImage& image) {
    PngBytes out(kSignature, kSignature + 8);
    append(out, ihdr(image.width, image.height, image.bit_depth, image.color_type));
    if (!image.plte.empty()) append(out, png_chunk("PLTE", image.plte));
    if (!image.trns.empty()) append(out, png_chunk("tRNS", image.trns));
    append(out, png_chunk("IDAT", deflate_rows(image.raw, row_bytes(image.width, image.bit_depth, image.color_type),
                                               image.height)));
    append(out, png_chunk("IEND", {}));
    return out;
}

PngBytes write_rgba_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    PngImage image{width, height, 8, 6, std::vector<std::uint8_t>(rgba.begin(), rgba.end()), {}, {}};
    return write_png(image);
}

PngBytes write_apng(std::uint32_t width, std::uint32_t height, const std::vector<ApngFrame>& frames,
                    const ApngOptions& options) {
    PngBytes out(kSignature, kSignature + 8);
    append(out, ihdr(width, height, 8, 6));
    PngBytes actl;
    be32(actl, options.actl_frames.value_or(static_cast<std::uint32_t>(frames.size())));
    be32(actl, 0);
    append(out, png_chunk("acTL", actl));
    std::uint32_t sequence = 0;
    std::size_t first = 0;
    if (options.hidden_default) {
        append(out, png_chunk("IDAT", deflate_rows(*options.hidden_default, std::size_t{width} * 4, height)));
    } else if (!frames.empty()) {
        append(out, fctl(sequence++, frames[0]));
        append(out, png_chunk("IDAT", deflate_rows(frames[0].rgba, std::size_t{frames[0].width} * 4, frames[0].height)));
        first = 1;
    }
    for (std::size_t i = first; i < frames.size(); ++i) {
        const ApngFrame& f = frames[i];
        append(out, fctl(sequence++, f));
        PngBytes data;
        be32(data, sequence++);
        append(data, deflate_rows(f.rgba, std::size_t{f.width} * 4, f.height));
        append(out, png_chunk("fdAT", data));
    }
    append(out, png_chunk("IEND", {}));
    return out;
}

}  // namespace zarnik::testsupport
