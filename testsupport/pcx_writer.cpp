#include "testsupport/pcx_writer.h"

#include "testsupport/asset_writers.h"

namespace zarnik::testsupport {

Bytes encode_pcx_rle(const Bytes& line) {
    Bytes out;
    for (std::size_t x = 0; x < line.size();) {
        std::size_t run = 1;
        while (run < 63 && x + run < line.size() && line[x + run] == line[x]) ++run;
        if (run >= 2 || line[x] >= 192) out.push_back(static_cast<std::uint8_t>(192 + run));
        out.push_back(line[x]);
        x += run;
    }
    return out;
}

Bytes write_pcx(const PcxSpec& spec) {
    Bytes out;
    put_u8(out, spec.manufacturer);
    put_u8(out, spec.version);
    put_u8(out, spec.encoding);
    put_u8(out, spec.bits_per_pixel);
    put_u16(out, spec.x_min);
    put_u16(out, spec.y_min);
    put_u16(out, spec.x_max);
    put_u16(out, spec.y_max);
    put_u16(out, 72);
    put_u16(out, 72);
    out.resize(65, 0);
    put_u8(out, spec.planes);
    put_u16(out, spec.bytes_per_line);
    put_u16(out, 1);
    out.resize(128, 0);
    if (spec.rle) {
        put_bytes(out, *spec.rle);
    } else if (spec.bytes_per_line > 0) {
        for (std::size_t at = 0; at < spec.scan.size(); at += spec.bytes_per_line) {
            const std::size_t end = std::min(spec.scan.size(), at + spec.bytes_per_line);
            put_bytes(out, encode_pcx_rle(Bytes(spec.scan.begin() + static_cast<std::ptrdiff_t>(at),
                                                spec.scan.begin() + static_cast<std::ptrdiff_t>(end))));
        }
    }
    if (spec.palette) {
        out.push_back(12);
        put_bytes(out, *spec.palette);
    }
    return out;
}

Bytes write_paletted_pcx(std::uint16_t width, std::uint16_t height, const Bytes& indexes,
                         const std::array<std::uint8_t, 768>& palette) {
    PcxSpec spec;
    spec.x_max = static_cast<std::uint16_t>(width - 1);
    spec.y_max = static_cast<std::uint16_t>(height - 1);
    spec.bytes_per_line = static_cast<std::uint16_t>(width + width % 2);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t x = 0; x < spec.bytes_per_line; ++x) spec.scan.push_back(x < width ? indexes[r * width + x] : 0);
    }
    spec.palette = palette;
    return write_pcx(spec);
}

}  // namespace zarnik::testsupport
