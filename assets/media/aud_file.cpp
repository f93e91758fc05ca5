#include "assets/media/aud_file.h"

#include <algorithm>

#include "assets/store/asset_log.h"
#include "assets/media/ima_adpcm.h"
#include "util/codecs/read_helpers.h"

namespace zarnik::assets::media::aud_file {

namespace {

std::int16_t saturate(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

}  // namespace

void decode_byte_code(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out) {
    std::int32_t s = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        const std::uint8_t code = data[i++];
        const std::size_t count = code & 63;
        switch (code >> 6) {
            case 0:
                out.insert(out.end(), count, static_cast<std::int16_t>(s));
                break;
            case 1: {
                const std::size_t n = std::min(count, data.size() - i);
                for (std::size_t k = 0; k < n; ++k) {
                    s = static_cast<std::int16_t>(static_cast<std::uint16_t>((data[i + k] << 8) ^ 0x8000));
                    out.push_back(static_cast<std::int16_t>(s));
                }
                i += n;
                break;
            }
            case 2: {
                const std::size_t n = std::min(count, data.size() - i);
                for (std::size_t k = 0; k < n; ++k) {
                    const std::uint8_t b = data[i + k];
                    s = saturate(s + (b & 0x0F) * 16 - 128);
                    out.push_back(static_cast<std::int16_t>(s));
                    s = saturate(s + (b >> 4) * 16 - 128);
                    out.push_back(static_cast<std::int16_t>(s));
                }
                i += n;
                break;
            }
            default:
                s = static_cast<std::int32_t>(count) * 512 - 16384;
                out.push_back(static_cast<std::int16_t>(s));
                break;
        }
    }
}

std::optional<AudClip> decode_aud(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12) return std::nullopt;
    AudClip clip;
    clip.sample_rate = *util::codecs::read_u16_le(bytes, 0);
    clip.compressed_size = *util::codecs::read_u32_le(bytes, 2);
    clip.output_size = *util::codecs::read_u32_le(bytes, 6);
    clip.flags = bytes[10];
    clip.compression = bytes[11];
    if (clip.compression != kByteCode && clip.compression != kImaAdpcm) {
        store::log::record(store::log::Level::Warn, kLogTarget, "Unsupported .aud format: {}", clip.compression);
        return std::nullopt;
    }
    // The stated size only sizes the output, never past what the file can give.
    clip.samples.reserve(std::min<std::size_t>(clip.output_size / 2, 2 * bytes.size()));
    ImaChannelState state;
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::uint16_t compressed = *util::codecs::read_u16_le(bytes, offset);
        const std::uint16_t declared = *util::codecs::read_u16_le(bytes, offset + 2);
        const std::uint32_t magic = *util::codecs::read_u32_le(bytes, offset + 4);
        if (magic != kChunkMagic) {
            store::log::record(store::log::Level::Warn, kLogTarget, "Invalid chunk magic at offset {}: 0x{:08X} (expected 0x0000DEAF)",
                        offset, magic);
            break;
        }
        const std::size_t start = offset + 8;
        const std::size_t end = std::min(start + compressed, bytes.size());
        const auto data = bytes.subspan(start, end - start);
        const std::size_t before = clip.samples.size();
        if (clip.compression == kImaAdpcm) {
            ima_adpcm::decode_nibbles(data, state, clip.samples);
        } else {
            decode_byte_code(data, clip.samples);
        }
        const std::size_t produced = 2 * (clip.samples.size() - before);
        if (produced != declared) {
            store::log::record(store::log::Level::Debug, kLogTarget,
                        "AUD chunk at {}: declared {} output bytes, {} produced from {} compressed bytes", start,
                        declared, produced, compressed);
        }
        offset = end;
    }
    return clip;
}

}  // namespace zarnik::assets::media::aud_file
