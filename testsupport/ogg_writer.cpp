#include "testsupport/ogg_writer.h"

#include <stdexcept>

namespace zarnik::testsupport::ogg {

std::uint32_t crc(const Bytes& bytes) {
    std::uint32_t value = 0;
    for (std::uint8_t byte : bytes) {
        value ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : (value << 1);
    }
    return value;
}

Bytes page(std::uint32_t serial, std::uint32_t sequence, std::int64_t granule, std::uint8_t flags,
           const std::vector<Bytes>& packets) {
    Bytes lacing;
    Bytes body;
    for (const auto& packet : packets) {
        std::size_t left = packet.size();
        while (left >= 255) {
            lacing.push_back(255);
            left -= 255;
        }
        lacing.push_back(static_cast<std::uint8_t>(left));
        body.insert(body.end(), packet.begin(), packet.end());
    }
    if (lacing.size() > 255) throw std::invalid_argument("too many segments for one page");
    Bytes out{'O', 'g', 'g', 'S', 0, flags};
    auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(static_cast<std::uint64_t>(granule), 8);
    put(serial, 4);
    put(sequence, 4);
    put(0, 4);  // CRC, filled below
    out.push_back(static_cast<std::uint8_t>(lacing.size()));
    out.insert(out.end(), lacing.begin(), lacing.end());
    out.insert(out.end(), body.begin(), body.end());
    const std::uint32_t sum = crc(out);
    for (int i = 0; i < 4; ++i) out[22 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return out;
}

Bytes opus_tags() {
    Bytes out{'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 4, 0, 0, 0, 't', 'e', 's', 't', 0, 0, 0, 0};
    return out;
}

}  // namespace zarnik::testsupport::ogg
