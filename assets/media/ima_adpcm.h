#pragma once
// IMA ADPCM: the nibble decoder shared by every compressed sound, and the
// block decoder of bag samples and IMA ADPCM WAV files.
//
// A block holds per channel a header (i16 initial sample, step index, a
// reserved 0 byte), then the nibbles: one channel reads them in order, low
// nibble first; more channels take groups of 4 bytes per channel, 8 samples
// each. Output is interleaved by frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarnik::assets::media {

struct ImaChannelState {
    std::int32_t index = 0;      // 0..88
    std::int32_t predictor = 0;  // -32768..32767
    bool operator==(const ImaChannelState&) const = default;
};

namespace ima_adpcm {

inline constexpr std::array<std::int32_t, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
inline constexpr std::array<std::int32_t, 8> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8};

// One nibble (its low four bits): updates the state and returns the sample.
inline std::int16_t decode_nibble(std::uint8_t nibble, ImaChannelState& state) {
    const std::int32_t step = kStepTable[static_cast<std::size_t>(state.index)];
    std::int32_t diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    std::int32_t predictor = (nibble & 8) ? state.predictor - diff : state.predictor + diff;
    predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
    std::int32_t index = state.index + kIndexTable[nibble & 7];
    index = index < 0 ? 0 : (index > 88 ? 88 : index);
    state.predictor = predictor;
    state.index = index;
    return static_cast<std::int16_t>(predictor);
}

// Every byte, low nibble then high nibble, appended to `out`.
void decode_nibbles(std::span<const std::uint8_t> bytes, ImaChannelState& state, std::vector<std::int16_t>& out);

// All blocks of `data`; see `ImaBlockDecoder`.
std::vector<std::int16_t> decode_blocks(std::span<const std::uint8_t> data, std::size_t channels,
                                        std::size_t block_size);

}  // namespace ima_adpcm

// Steps through IMA ADPCM blocks one call at a time. The decoder does not hold
// the data; each call is given it.
class ImaBlockDecoder {
public:
    // A channel count of 0 is taken as 1. Finished from the start when a block
    // cannot hold the channel headers.
    ImaBlockDecoder(std::size_t channels, std::size_t block_size);

    // Decodes the next block into `out` and returns true, or returns false when
    // nothing is left. A faulty block (step index above 88, reserved byte not 0,
    // data that is not whole groups) ends decoding: its samples are removed and
    // the samples of earlier blocks stay. A short block (at the end of the
    // data) decodes its headers and whole groups only.
    bool decode_next(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out);

    std::span<const ImaChannelState> channel_states() const { return channel_states_; }
    std::size_t channels() const { return channels_; }
    std::size_t block_size() const { return block_size_; }
    std::size_t position() const { return position_; }
    bool finished() const { return finished_; }

private:
    bool decode_block(std::span<const std::uint8_t> block, std::vector<std::int16_t>& out);

    std::vector<ImaChannelState> channel_states_;
    std::size_t channels_;
    std::size_t block_size_;
    std::size_t position_ = 0;
    bool finished_ = false;
};

}  // namespace zarnik::assets::media
