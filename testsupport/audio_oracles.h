#pragma once
// Independent decoders run as separate programs, for audio tests: python3's
// audioop IMA ADPCM decoder and ffmpeg's WAV decoders. Each answers nothing
// when its program (or module) is not installed, so tests can skip.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarnik::testsupport {

// audioop.adpcm2lin over `nibbles` from the state (predictor, index). audioop
// takes the high nibble of each byte first; the bytes are handed to it with
// their nibbles swapped, so the result is the low-nibble-first stream.
std::optional<std::vector<std::int16_t>> audioop_ima_decode(std::span<const std::uint8_t> nibbles,
                                                            std::int32_t predictor, std::int32_t index);

// Whole IMA ADPCM blocks decoded by a small python3 program: per block and
// channel, the header and that channel's 4-byte pieces go through
// audioop.adpcm2lin; the channels are interleaved by frame.
std::optional<std::vector<std::int16_t>> audioop_ima_blocks(std::span<const std::uint8_t> data, std::size_t channels,
                                                            std::size_t block_size);

// `ffmpeg -f wav -i file -f s16le -`: the interleaved samples of a WAV file.
std::optional<std::vector<std::int16_t>> ffmpeg_decode_wav(std::span<const std::uint8_t> wav);

}  // namespace zarnik::testsupport
