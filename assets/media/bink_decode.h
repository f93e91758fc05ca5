#pragma once
// The Bink video decoder (container versions i and k): turns each frame's video
// packet into a planar 4:2:0 `BinkFrame`.
//
// A plane is coded as rows of 8x8 blocks whose values travel in nine bundles
// (block types, sub-block types, colours, patterns, x and y motion, intra and
// inter DC, runs), each refilled from the bitstream at the start of a block
// row through per-plane Huffman trees. Blocks are skipped, motion-copied from
// the previous frame, filled, patterned, run-coded, raw, DCT-coded, or carry a
// residue; a scaled block covers 16x16 samples at half resolution.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/media/bink_bits.h"
#include "assets/media/bink_file.h"
#include "assets/media/bink_frame.h"

namespace zarnik::assets::media {

struct HuffmanTree {
    std::array<std::uint8_t, 16> symbols{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::uint32_t table = 0;

    static std::expected<HuffmanTree, store::AssetError> read(BitReader& reader);
};

struct Bundle {
    std::size_t region_start = 0;
    std::size_t region_end = 0;
    std::size_t write = 0;
    std::size_t read = 0;
    std::uint32_t count_width = 0;
    HuffmanTree tree;
    bool done = false;
};

// The sixteen prefix codes of the bitstream, by table and symbol; bit 0 of a
// code is its first bit in the stream.
extern const std::uint8_t bink_code_lengths[16][16];
extern const std::uint8_t bink_code_bits[16][16];
// The count width of a bundle refill for a count of at most about x values.
std::uint32_t bink_count_width(std::size_t x);
// The scan order of coefficients and residues: coding position -> block index.
extern const std::array<std::uint8_t, 64> bink_scan;
// The 16 run-block scan patterns: pattern -> position -> block index (y * 8 + x).
extern const std::array<std::array<std::uint8_t, 64>, 16> bink_patterns;
// Unquantisation factors: [quantiser index][coding position].
extern const std::uint32_t bink_intra_quant[16][64];
extern const std::uint32_t bink_inter_quant[16][64];

class BinkDecoder {
public:
    static std::expected<BinkDecoder, store::AssetError> create(const BinkHeader& header);

    // The decoded frame, valid until the next call. On failure the frame last
    // returned stays the reference for the next call.
    std::expected<const BinkFrame*, store::AssetError> decode_frame(std::span<const std::uint8_t> packet);

    const BinkFrame& current_frame() const { return current_; }

    // Frames decoded successfully, and whether any was; the caller clears both
    // when a looping movie starts again.
    std::uint32_t frame_count = 0;
    bool decoded = false;

    // Reads one block's coefficients into `block` (natural order); appends the
    // coding positions read to `positions` and returns the quantiser index.
    static std::expected<std::uint32_t, store::AssetError> read_dct_coeffs(BitReader& reader, std::int32_t* block,
                                                                    std::uint8_t* positions, int& position_count);
    // Reads a residue of at most `mask_count` + 1 values into `block` (natural order).
    static std::expected<void, store::AssetError> read_residue(BitReader& reader, std::int16_t* block, int mask_count);
    static void unquantise(std::int32_t* block, const std::uint8_t* positions, int position_count,
                           const std::uint32_t (&table)[16][64], std::uint32_t q);

private:
    BinkDecoder() = default;

    std::expected<void, store::AssetError> decode_plane(BitReader& reader, int plane);
    std::expected<void, store::AssetError> decode_row(BitReader& reader, int plane, std::size_t row, std::size_t bw,
                                               std::size_t bh);
    std::expected<void, store::AssetError> motion_copy(int plane, std::size_t origin, std::size_t bw, std::size_t bh);

    std::expected<std::uint32_t, store::AssetError> read_count(BitReader& reader, Bundle& b);
    std::expected<void, store::AssetError> read_block_types(BitReader& reader, int index);
    std::expected<void, store::AssetError> read_colors(BitReader& reader);
    std::expected<void, store::AssetError> read_patterns(BitReader& reader);
    std::expected<void, store::AssetError> read_motion_values(BitReader& reader, int index);
    std::expected<void, store::AssetError> read_dcs(BitReader& reader, int index, bool signed_start);
    std::expected<void, store::AssetError> read_runs(BitReader& reader);

    std::uint32_t decode_tree(BitReader& reader, const HuffmanTree& tree) const {
        return tree.symbols[tables_[tree.table].decode_vlc(reader) & 15];
    }
    std::uint8_t take(int index) {
        Bundle& b = bundles_[static_cast<std::size_t>(index)];
        const std::uint8_t v = b.read < storage_.size() ? storage_[b.read] : 0;
        ++b.read;
        return v;
    }
    std::int16_t take_dc(int index) {
        Bundle& b = bundles_[static_cast<std::size_t>(index)];
        const std::uint32_t lo = b.read < storage_.size() ? storage_[b.read] : 0;
        const std::uint32_t hi = b.read + 1 < storage_.size() ? storage_[b.read + 1] : 0;
        b.read += 2;
        return static_cast<std::int16_t>(lo | hi << 8);
    }

    std::vector<VlcTable> tables_;
    std::vector<std::uint8_t> storage_;
    std::array<Bundle, 9> bundles_{};
    BinkFrame current_;
    BinkFrame previous_;
    std::array<HuffmanTree, 16> color_high_{};
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool version_k_ = false;
    bool alpha_ = false;
    std::uint8_t last_color_high_ = 0;
    std::array<std::size_t, 64> coord_{};
};

}  // namespace zarnik::assets::media
