#include "testsupport/map_writer.h"

#include <algorithm>

#include <fmt/format.h>

namespace zarnik::testsupport {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(const MapBytes& b) {
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        const std::uint32_t n = (b[i] << 16) | ((i + 1 < b.size() ? b[i + 1] : 0) << 8) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < b.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < b.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

void put16(MapBytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// An LZO1X stream of one literal run: the first byte encodes runs of 4 to 238
// bytes (17 + n); longer runs use the 0-prefixed length form.
MapBytes lzo_literal(const std::uint8_t* p, std::size_t n) {
    MapBytes out;
    if (n == 0) {
        out = {0x11, 0x00, 0x00};
        return out;
    }
    if (n <= 238 && n >= 4) {
        out.push_back(static_cast<std::uint8_t>(17 + n));
    } else if (n < 4) {
        out.push_back(static_cast<std::uint8_t>(17 + n));
    } else {
        out.push_back(0);
        std::size_t rest = n - 18;
        while (rest > 255) {
            out.push_back(0);
            rest -= 255;
        }
        out.push_back(static_cast<std::uint8_t>(rest));
    }
    out.insert(out.end(), p, p + n);
    out.insert(out.end(), {0x11, 0x00, 0x00});
    return out;
}

}  // namespace

MapBytes iso_records(const std::vector<IsoRecord>& records) {
    MapBytes out;
    for (const auto& r : records) {
        put16(out, static_cast<std::uint16_t>(r.x));
        put16(out, static_cast<std::uint16_t>(r.y));
        const auto t = static_cast<std::uint32_t>(r.tile);
        put16(out, t & 0xFFFF);
        put16(out, t >> 16);
        out.push_back(r.sub_tile);
        out.push_back(r.level);
        out.push_back(r.ice);
    }
    return out;
}

MapBytes lzo_literal_blocks(const MapBytes& raw, std::size_t block) {
    MapBytes out;
    for (std::size_t at = 0; at < raw.size(); at += block) {
        const std::size_t n = std::min(block, raw.size() - at);
        MapBytes data = lzo_literal(raw.data() + at, n);
        put16(out, data.size());
        put16(out, n);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

MapBytes lcw_literal_blocks(const MapBytes& raw, std::size_t block) {
    MapBytes out;
    for (std::size_t at = 0; at < raw.size(); at += block) {
        const std::size_t n = std::min(block, raw.size() - at);
        MapBytes data;
        for (std::size_t i = 0; i < n; i += 63) {
            const std::size_t k = std::min<std::size_t>(63, n - i);
            data.push_back(static_cast<std::uint8_t>(0x80 | k));
            data.insert(data.end(), raw.begin() + static_cast<std::ptrdiff_t>(at + i),
                        raw.begin() + static_cast<std::ptrdiff_t>(at + i + k));
        }
        data.push_back(0x80);
        put16(out, data.size());
        put16(out, n);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

MapBytes raw_block(std::uint16_t packed, std::uint16_t unpacked, const MapBytes& data) {
    MapBytes out;
    put16(out, packed);
    put16(out, unpacked);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string packed_section(std::string_view name, const MapBytes& stream, std::size_t width) {
    const std::string text = encode(stream);
    std::string out = fmt::format("[{}]\n", name);
    for (std::size_t at = 0, k = 1; at < text.size(); at += width, ++k) {
        out += fmt::format("{}={}\n", k, text.substr(at, width));
    }
    return out + "\n";
}

std::string map_text(int width, int height, const std::vector<IsoRecord>& records, std::string_view extra) {
    std::string out = fmt::format("[Map]\nTheater=snow\nSize=0,0,{},{}\nLocalSize=2,4,{},{}\n\n", width, height,
                                  width - 4, height - 8);
    out += packed_section("IsoMapPack5", lzo_literal_blocks(iso_records(records)));
    out += extra;
    return out;
}

}  // namespace zarnik::testsupport
