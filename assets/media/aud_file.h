#pragma once
// AUD sounds: a 12-byte header and chunks, compressed with IMA ADPCM (99) or
// the byte-code scheme (1), decoded to signed 16-bit PCM.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarnik::assets::media {

struct AudClip {
    std::uint32_t compressed_size = 0;
    std::uint32_t output_size = 0;
    std::uint16_t sample_rate = 0;
    std::uint8_t flags = 0;
    std::uint8_t compression = 0;
    std::vector<std::int16_t> samples;
};

namespace aud_file {

inline constexpr std::string_view kLogTarget = "zarnik_assets::assets::aud_file";
inline constexpr std::uint32_t kChunkMagic = 0x0000DEAF;
inline constexpr std::uint8_t kByteCode = 1;
inline constexpr std::uint8_t kImaAdpcm = 99;

// Nothing for a file under 12 bytes or of another compression (with a
// warning). A chunk with a bad magic ends decoding with a warning and keeps the
// samples decoded before it.
std::optional<AudClip> decode_aud(std::span<const std::uint8_t> bytes);

// The byte-code scheme over one chunk's data; the sample starts at 0.
void decode_byte_code(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out);

}  // namespace aud_file
}  // namespace zarnik::assets::media
