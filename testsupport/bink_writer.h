#pragma once
// A test-only Bink writer: the container, video packets built from block-level
// descriptions of each plane, and audio packets built from quantised
// coefficients. It writes exactly what it is told; descriptions the format
// cannot carry raise std::invalid_argument.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarnik::testsupport::bink {

using Bytes = std::vector<std::uint8_t>;

// Least-significant-bit-first bit writer.
class BitWriter {
public:
    void put(std::uint32_t value, unsigned n);
    void put_bit(bool bit) { put(bit ? 1 : 0, 1); }
    void align32();
    void append(const BitWriter& other);
    std::size_t bit_count() const { return bits_; }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::size_t bits_ = 0;
};

// --- container ---
struct Track {
    std::uint16_t sample_rate = 22050;
    std::uint16_t flags = 0;  // 0x1000 DCT, 0x2000 stereo
};

struct Frame {
    std::vector<Bytes> audio;  // one packet per track (may be empty: size word 0)
    Bytes video;
    bool keyframe = false;
};

struct Movie {
    bool version_k = false;
    std::uint32_t width = 16;
    std::uint32_t height = 16;
    std::uint32_t fps_numerator = 15;
    std::uint32_t fps_denominator = 1;
    std::uint32_t video_flags = 0;
    std::vector<Track> tracks;
    std::vector<Frame> frames;
};

Bytes write_movie(const Movie& movie);

// --- video ---
enum class Block : std::uint8_t { Skip = 0, Scaled = 1, Motion = 2, Run = 3, Residue = 4, Intra = 5, Fill = 6, Inter = 7, Pattern = 8, Raw = 9, Covered = 255 };

struct RunSpan {
    int length = 1;                    // 1 to 16 positions
    std::vector<std::uint8_t> colors;  // one colour (a fill) or `length` colours
};

struct BlockDesc {
    Block type = Block::Skip;
    Block sub = Block::Fill;  // for Scaled: Run, Intra, Fill, Pattern or Raw
    int dx = 0, dy = 0;       // Motion, Residue, Inter: -15 to 15
    std::uint8_t fill = 0;    // Fill
    std::uint8_t c0 = 0, c1 = 0;
    std::array<std::uint8_t, 8> rows{};     // Pattern: bit x of row y picks c1
    std::array<std::uint8_t, 64> raw{};     // Raw
    int pattern = 0;                        // Run: scan pattern 0 to 15
    std::vector<RunSpan> runs;              // Run: spans covering 63 or 64 positions
    std::uint8_t last_color = 0;            // Run: position 63 when the spans cover 63
    std::int32_t dc = 0;                    // Intra, Inter
    std::array<std::int32_t, 64> coeffs{};  // Intra, Inter: by coding position (0 unused)
    std::uint32_t q = 0;                    // Intra, Inter: quantiser index
    std::array<std::int16_t, 64> residue{}; // Residue: natural order
};

// How a plane's Huffman trees are written; the writer derives the symbols.
struct TreeStyle {
    std::uint32_t seed = 0;  // 0: every tree the identity with table 0
};

struct PlaneDesc {
    std::optional<std::uint8_t> flat;  // version k: the whole plane one value
    // bw * bh blocks, row-major; a Scaled block at an even row and column makes
    // its three neighbours of the 2x2 group Covered.
    std::vector<BlockDesc> blocks;
    TreeStyle trees;
};

struct VideoFrameDesc {
    std::array<PlaneDesc, 3> planes;  // 0 Y, 1 Cb, 2 Cr
    // Planes written, in stream order (Y, Cr, Cb); fewer stops the packet early.
    int planes_written = 3;
};

// The block grid of plane p: luma (w+7)/8 x (h+7)/8, chroma (w+15)/16 x (h+15)/16.
std::pair<std::size_t, std::size_t> block_grid(std::uint32_t width, std::uint32_t height, int plane);

Bytes write_video_packet(std::uint32_t width, std::uint32_t height, bool version_k, const VideoFrameDesc& frame);

// Bits of one coefficient block (levels, values, quantiser) as the video
// decoder reads them; coeffs by coding position, 0 unused.
BitWriter encode_coefficients(const std::array<std::int32_t, 64>& coeffs, std::uint32_t q);
// Bits of a residue (mask exponent and values; the 7-bit mask count first).
BitWriter encode_residue(const std::array<std::int16_t, 64>& residue);

// --- audio ---
struct AudioChannelBlock {
    float c0 = 0, c1 = 0;               // written as packed floats (exactly representable ones)
    std::vector<std::uint8_t> band_q;   // one 8-bit code per band
    std::vector<std::int32_t> coeffs;   // frame length values, indexes 0 and 1 unused
};

struct AudioBlock {
    std::vector<AudioChannelBlock> channels;  // one per decoded channel
};

struct AudioLayout {
    std::size_t frame_length = 0;
    std::size_t overlap = 0;
    std::size_t bands = 0;
    std::size_t decoded_channels = 1;
    bool dct = false;
};

// The packet: declared PCM byte count (default: what the blocks decode to),
// then the blocks, each aligned to 32 bits.
Bytes write_audio_packet(const AudioLayout& layout, const std::vector<AudioBlock>& blocks,
                         std::optional<std::uint32_t> declared_bytes = std::nullopt);

}  // namespace zarnik::testsupport::bink

namespace zarnik::testsupport::bink {

// Options of a random, well-formed video frame: every block type, motion that
// stays inside the visible plane, values the writer can carry.
struct RandomFrameOptions {
    bool version_k = false;
    bool intra_only = false;          // the first frame: no block reads the previous frame
    std::uint32_t max_q = 0;          // quantiser indexes 0 to max_q
    int max_level = 7;                // coefficient magnitudes below 2^max_level
    std::uint32_t tree_seed = 1;      // 0: identity trees
    // Relative weights of the block types 0 to 9.
    std::array<int, 10> weights{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

VideoFrameDesc random_frame(std::uint32_t width, std::uint32_t height, const RandomFrameOptions& options,
                            std::uint32_t seed);

}  // namespace zarnik::testsupport::bink
