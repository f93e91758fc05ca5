#include "assets/media/ima_adpcm.h"

#include <algorithm>

namespace zarnik::assets::media {

namespace ima_adpcm {

void decode_nibbles(std::span<const std::uint8_t> bytes, ImaChannelState& state, std::vector<std::int16_t>& out) {
    const std::size_t base = out.size();
    out.resize(base + 2 * bytes.size());
    std::int16_t* dst = out.data() + base;
    ImaChannelState s = state;
    for (const std::uint8_t b : bytes) {
        *dst++ = decode_nibble(b & 0x0F, s);
        *dst++ = decode_nibble(b >> 4, s);
    }
    state = s;
}

std::vector<std::int16_t> decode_blocks(std::span<const std::uint8_t> data, std::size_t channels,
                                        std::size_t block_size) {
    ImaBlockDecoder decoder(channels, block_size);
    std::vector<std::int16_t> out;
    out.reserve(2 * data.size() + decoder.channels());
    while (decoder.decode_next(data, out)) {
    }
    return out;
}

}  // namespace ima_adpcm

ImaBlockDecoder::ImaBlockDecoder(std::size_t channels, std::size_t block_size)
    : channel_states_(std::max<std::size_t>(channels, 1)),
      channels_(std::max<std::size_t>(channels, 1)),
      block_size_(block_size),
      finished_(block_size < 4 * std::max<std::size_t>(channels, 1)) {}

bool ImaBlockDecoder::decode_next(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out) {
    if (finished_ || position_ >= data.size()) return false;
    const std::size_t headers = 4 * channels_;
    const std::size_t available = std::min(block_size_, data.size() - position_);
    std::span<const std::uint8_t> block = data.subspan(position_, available);
    if (available != block_size_) {
        // A block cut short by the end of the data: its headers and whole
        // groups only. (The last block is never completed with bytes of the
        // block before it; those would decode as stale samples.)
        if (available < headers) {
            finished_ = true;
            return false;
        }
        block = block.first(headers + (available - headers) / headers * headers);
    }
    const std::size_t mark = out.size();
    if (!decode_block(block, out)) {
        out.resize(mark);
        finished_ = true;
        return false;
    }
    // A block is always whole bytes of the stated size except the last, so
    // this ends decoding after a short block.
    position_ += block_size_;
    return true;
}

bool ImaBlockDecoder::decode_block(std::span<const std::uint8_t> block, std::vector<std::int16_t>& out) {
    const std::size_t headers = 4 * channels_;
    if ((block.size() - headers) % headers != 0) return false;
    for (std::size_t c = 0; c < channels_; ++c) {
        const std::uint8_t* h = block.data() + 4 * c;
        const auto sample = static_cast<std::int16_t>(h[0] | (h[1] << 8));
        if (h[2] > 88 || h[3] != 0) return false;
        channel_states_[c] = ImaChannelState{h[2], sample};
        out.push_back(sample);
    }
    const auto body = block.subspan(headers);
    if (channels_ == 1) {
        ima_adpcm::decode_nibbles(body, channel_states_[0], out);
        return true;
    }
    const std::size_t groups = body.size() / headers;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t base = out.size();
        out.resize(base + 8 * channels_);
        for (std::size_t c = 0; c < channels_; ++c) {
            const std::uint8_t* src = body.data() + g * headers + 4 * c;
            ImaChannelState& state = channel_states_[c];
            for (std::size_t k = 0; k < 4; ++k) {
                out[base + (2 * k) * channels_ + c] = ima_adpcm::decode_nibble(src[k] & 0x0F, state);
                out[base + (2 * k + 1) * channels_ + c] = ima_adpcm::decode_nibble(src[k] >> 4, state);
            }
        }
    }
    return true;
}

}  // namespace zarnik::assets::media
