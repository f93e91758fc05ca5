#include "testsupport/ebml_writer.h"

#include <stdexcept>

namespace zarnik::testsupport::ebml {

Bytes id(std::uint32_t identifier) {
    Bytes out;
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(identifier >> shift);
        if (byte != 0 || started || shift == 0) {
            out.push_back(byte);
            started = true;
        }
    }
    return out;
}

Bytes size(std::uint64_t value, std::size_t length) {
    if (length == 0) {
        length = 1;
        while (length < 8 && value >= (std::uint64_t{1} << (7 * length)) - 1) ++length;
    }
    if (length < 1 || length > 8) throw std::invalid_argument("EBML size length");
    Bytes out(length);
    std::uint64_t v = value;
    for (std::size_t i = length; i-- > 0;) {
        out[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
    out[0] = static_cast<std::uint8_t>(out[0] | (0x80u >> (length - 1)));
    return out;
}

Bytes unknown_size(std::size_t length) {
    Bytes out(length, 0xFF);
    out[0] = static_cast<std::uint8_t>((0xFFu >> (length - 1)));
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes element(std::uint32_t identifier, std::span<const std::uint8_t> payload) {
    Bytes out = id(identifier);
    const Bytes s = size(payload.size());
    out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes element(std::uint32_t identifier, std::initializer_list<Bytes> children) {
    const Bytes payload = cat(children);
    return element(identifier, std::span<const std::uint8_t>(payload));
}

Bytes unknown_element(std::uint32_t identifier, std::initializer_list<Bytes> children) {
    return cat({id(identifier), unknown_size(), cat(children)});
}

Bytes uint_element(std::uint32_t identifier, std::uint64_t value, std::size_t width) {
    if (width == 0) {
        width = 1;
        while (width < 8 && (value >> (8 * width)) != 0) ++width;
    }
    Bytes payload(width);
    for (std::size_t i = width; i-- > 0;) {
        payload[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    return element(identifier, std::span<const std::uint8_t>(payload));
}

Bytes text_element(std::uint32_t identifier, std::string_view text) {
    const Bytes payload(text.begin(), text.end());
    return element(identifier, std::span<const std::uint8_t>(payload));
}

Bytes block_payload(std::uint64_t track, std::int16_t relative, std::uint8_t flags,
                    std::span<const std::uint8_t> frame) {
    Bytes out = size(track);
    const auto r = static_cast<std::uint16_t>(relative);
    out.push_back(static_cast<std::uint8_t>(r >> 8));
    out.push_back(static_cast<std::uint8_t>(r));
    out.push_back(flags);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

Bytes opus_head(std::uint8_t channels, std::uint16_t pre_skip, std::int16_t gain, std::uint8_t family) {
    Bytes out{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, channels};
    out.push_back(static_cast<std::uint8_t>(pre_skip));
    out.push_back(static_cast<std::uint8_t>(pre_skip >> 8));
    for (std::uint8_t b : {0x80, 0xBB, 0x00, 0x00}) out.push_back(b);  // 48 kHz input rate
    const auto g = static_cast<std::uint16_t>(gain);
    out.push_back(static_cast<std::uint8_t>(g));
    out.push_back(static_cast<std::uint8_t>(g >> 8));
    out.push_back(family);
    return out;
}

Bytes ebml_header() {
    return element(0x1A45DFA3, {uint_element(0x4286, 1), uint_element(0x42F7, 1), uint_element(0x42F2, 4),
                                uint_element(0x42F3, 8), text_element(0x4282, "webm"), uint_element(0x4287, 4),
                                uint_element(0x4285, 2)});
}

Bytes track_entry(std::uint64_t number, std::uint64_t type, std::string_view codec, std::uint64_t default_duration,
                  std::uint64_t width, std::uint64_t height, std::span<const std::uint8_t> codec_private) {
    Bytes payload = cat({uint_element(0xD7, number), uint_element(0x83, type), text_element(0x86, codec)});
    if (default_duration != 0) {
        const Bytes d = uint_element(0x23E383, default_duration);
        payload.insert(payload.end(), d.begin(), d.end());
    }
    if (!codec_private.empty()) {
        const Bytes p = element(0x63A2, codec_private);
        payload.insert(payload.end(), p.begin(), p.end());
    }
    if (width != 0 || height != 0) {
        const Bytes v = element(0xE0, {uint_element(0xB0, width), uint_element(0xBA, height)});
        payload.insert(payload.end(), v.begin(), v.end());
    }
    return element(0xAE, std::span<const std::uint8_t>(payload));
}

}  // namespace zarnik::testsupport::ebml
