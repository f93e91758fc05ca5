#include "assets/media/bink_decode.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "util/fatal.h"
#include "util/error.h"

namespace zarnik::assets::media {

namespace {

store::AssetError bink(std::string text) { return store::AssetError::bink_error(std::move(text)); }


}  // namespace

const std::uint8_t bink_code_lengths[16][16] = {
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {2, 2, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5}, {3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5},
    {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5}, {1, 3, 3, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    {1, 2, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {1, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6},
    {2, 2, 3, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6}, {1, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
    {2, 2, 2, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {1, 3, 3, 3, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7},
    {1, 3, 3, 3, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {2, 2, 3, 3, 3, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7},
};
const std::uint8_t bink_code_bits[16][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0, 1, 3, 5, 7, 9, 11, 13, 15, 19, 21, 23, 25, 27, 29, 31},
    {0, 2, 1, 9, 5, 21, 13, 29, 3, 19, 11, 27, 7, 23, 15, 31},
    {0, 2, 6, 1, 9, 5, 13, 29, 3, 19, 11, 27, 7, 23, 15, 31},
    {0, 4, 2, 6, 1, 9, 5, 13, 3, 19, 11, 27, 7, 23, 15, 31},
    {0, 4, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 23, 15, 31},
    {0, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 27, 7, 23, 15, 31},
    {0, 1, 5, 3, 19, 11, 27, 59, 7, 39, 23, 55, 15, 47, 31, 63},
    {0, 1, 3, 19, 11, 43, 27, 59, 7, 39, 23, 55, 15, 47, 31, 63},
    {0, 1, 5, 13, 3, 19, 11, 27, 7, 39, 23, 55, 15, 47, 31, 63},
    {0, 2, 1, 5, 13, 3, 19, 11, 27, 7, 23, 55, 15, 47, 31, 63},
    {0, 1, 9, 5, 13, 3, 19, 11, 27, 7, 23, 55, 15, 47, 31, 63},
    {0, 2, 1, 3, 19, 11, 27, 59, 7, 39, 23, 55, 15, 47, 31, 63},
    {0, 1, 5, 3, 7, 39, 23, 55, 15, 79, 47, 111, 31, 95, 63, 127},
    {0, 1, 5, 3, 7, 23, 55, 119, 15, 79, 47, 111, 31, 95, 63, 127},
    {0, 2, 1, 5, 3, 7, 39, 23, 55, 15, 47, 111, 31, 95, 63, 127},
};

namespace {

constexpr std::size_t lb(std::size_t x) {
    std::size_t v = x + 511, r = 0;
    while (v > 1) v >>= 1, ++r;
    return r + 1;
}

}  // namespace

std::uint32_t bink_count_width(std::size_t x) { return static_cast<std::uint32_t>(lb(x)); }

const std::array<std::uint8_t, 64> bink_scan = {
    0,  1,  8,  9,  2,  3,  10, 11, 4,  5,  12, 13, 6,  7,  14, 15, 20, 21, 28, 29, 22, 23,
    30, 31, 16, 17, 24, 25, 32, 33, 40, 41, 34, 35, 42, 43, 48, 49, 56, 57, 50, 51, 58, 59,
    18, 19, 26, 27, 36, 37, 44, 45, 38, 39, 46, 47, 52, 53, 60, 61, 54, 55, 62, 63};

const std::array<std::array<std::uint8_t, 64>, 16> bink_patterns = {{
    {0, 8, 16, 24, 32, 40, 48, 56, 57, 49, 41, 33, 25, 17, 9, 1, 2, 10, 18, 26, 34, 42, 50, 58, 59, 51, 43, 35, 27, 19, 11, 3, 4, 12, 20, 28, 36, 44, 52, 60, 61, 53, 45, 37, 29, 21, 13, 5, 6, 14, 22, 30, 38, 46, 54, 62, 63, 55, 47, 39, 31, 23, 15, 7},
    {59, 58, 57, 56, 48, 49, 50, 51, 43, 42, 41, 40, 32, 33, 34, 35, 27, 26, 25, 24, 16, 17, 18, 19, 11, 10, 9, 8, 0, 1, 2, 3, 4, 5, 6, 7, 15, 14, 13, 12, 20, 21, 22, 23, 31, 30, 29, 28, 36, 37, 38, 39, 47, 46, 45, 44, 52, 53, 54, 55, 63, 62, 61, 60},
    {25, 17, 18, 26, 27, 19, 11, 3, 2, 10, 9, 1, 0, 8, 16, 24, 32, 40, 48, 56, 57, 49, 41, 42, 50, 58, 59, 51, 43, 35, 34, 33, 29, 21, 22, 30, 31, 23, 15, 7, 6, 14, 13, 5, 4, 12, 20, 28, 36, 44, 52, 60, 61, 53, 45, 46, 54, 62, 63, 55, 47, 39, 38, 37},
    {3, 11, 2, 10, 1, 9, 0, 8, 16, 24, 17, 25, 18, 26, 19, 27, 35, 43, 34, 42, 33, 41, 32, 40, 48, 56, 49, 57, 50, 58, 51, 59, 60, 52, 61, 53, 62, 54, 63, 55, 47, 39, 46, 38, 45, 37, 44, 36, 28, 20, 29, 21, 30, 22, 31, 23, 15, 7, 14, 6, 13, 5, 12, 4},
    {24, 25, 16, 17, 8, 9, 0, 1, 2, 3, 10, 11, 18, 19, 26, 27, 28, 29, 20, 21, 12, 13, 4, 5, 6, 7, 14, 15, 22, 23, 30, 31, 39, 38, 47, 46, 55, 54, 63, 62, 61, 60, 53, 52, 45, 44, 37, 36, 35, 34, 43, 42, 51, 50, 59, 58, 57, 56, 49, 48, 41, 40, 33, 32},
    {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27, 32, 33, 34, 35, 40, 41, 42, 43, 48, 49, 50, 51, 56, 57, 58, 59, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31, 36, 37, 38, 39, 44, 45, 46, 47, 52, 53, 54, 55, 60, 61, 62, 63},
    {6, 7, 15, 14, 13, 5, 12, 4, 3, 11, 2, 10, 9, 1, 0, 8, 16, 24, 17, 25, 18, 26, 19, 27, 20, 28, 21, 29, 22, 30, 23, 31, 39, 47, 38, 46, 37, 45, 36, 44, 35, 43, 34, 42, 33, 41, 32, 40, 49, 48, 56, 57, 58, 50, 59, 51, 60, 52, 61, 53, 54, 55, 63, 62},
    {0, 1, 2, 3, 4, 5, 6, 7, 15, 14, 13, 12, 11, 10, 9, 8, 16, 17, 18, 19, 20, 21, 22, 23, 31, 30, 29, 28, 27, 26, 25, 24, 32, 33, 34, 35, 36, 37, 38, 39, 47, 46, 45, 44, 43, 42, 41, 40, 48, 49, 50, 51, 52, 53, 54, 55, 63, 62, 61, 60, 59, 58, 57, 56},
    {0, 8, 9, 1, 2, 3, 11, 10, 18, 19, 27, 26, 25, 17, 16, 24, 32, 40, 41, 33, 34, 35, 43, 42, 50, 49, 48, 56, 57, 58, 59, 51, 52, 60, 61, 62, 63, 55, 54, 53, 45, 44, 36, 37, 38, 46, 47, 39, 31, 23, 22, 30, 29, 28, 20, 21, 13, 12, 4, 5, 6, 14, 15, 7},
    {24, 25, 16, 17, 8, 9, 0, 1, 2, 3, 10, 11, 18, 19, 26, 27, 28, 29, 20, 21, 12, 13, 4, 5, 6, 7, 14, 15, 22, 23, 30, 31, 38, 39, 46, 47, 54, 55, 62, 63, 60, 61, 52, 53, 44, 45, 36, 37, 34, 35, 42, 43, 50, 51, 58, 59, 56, 57, 48, 49, 40, 41, 32, 33},
    {0, 8, 1, 9, 2, 10, 3, 11, 19, 27, 18, 26, 17, 25, 16, 24, 32, 40, 33, 41, 34, 42, 35, 43, 51, 59, 50, 58, 49, 57, 48, 56, 60, 52, 61, 53, 62, 54, 63, 55, 47, 39, 46, 38, 45, 37, 44, 36, 31, 23, 30, 22, 29, 21, 28, 20, 12, 4, 13, 5, 14, 6, 15, 7},
    {0, 8, 16, 24, 25, 26, 27, 19, 11, 3, 2, 1, 9, 17, 18, 10, 4, 12, 20, 28, 29, 30, 31, 23, 15, 7, 6, 5, 13, 21, 22, 14, 36, 44, 52, 60, 61, 62, 63, 55, 47, 39, 38, 37, 45, 53, 54, 46, 32, 40, 48, 56, 57, 58, 59, 51, 43, 35, 34, 33, 41, 49, 50, 42},
    {0, 8, 9, 1, 2, 3, 11, 10, 19, 27, 26, 18, 17, 16, 24, 25, 33, 32, 40, 41, 42, 34, 35, 43, 51, 59, 58, 50, 49, 57, 56, 48, 52, 60, 61, 53, 54, 62, 63, 55, 47, 39, 38, 46, 45, 44, 36, 37, 29, 28, 20, 21, 22, 30, 31, 23, 14, 15, 7, 6, 5, 13, 12, 4},
    {24, 16, 8, 0, 1, 2, 3, 11, 19, 27, 26, 25, 17, 10, 9, 18, 28, 20, 12, 4, 5, 6, 7, 15, 23, 31, 30, 29, 21, 14, 13, 22, 60, 52, 44, 36, 37, 38, 39, 47, 55, 63, 62, 61, 53, 46, 45, 54, 56, 48, 40, 32, 33, 34, 35, 43, 51, 59, 58, 57, 49, 42, 41, 50},
    {0, 8, 9, 1, 2, 10, 18, 17, 16, 24, 25, 26, 27, 19, 11, 3, 7, 6, 14, 15, 23, 22, 21, 13, 5, 4, 12, 20, 28, 29, 30, 31, 63, 62, 54, 55, 47, 46, 45, 53, 61, 60, 52, 44, 36, 37, 38, 39, 56, 48, 49, 57, 58, 50, 42, 41, 40, 32, 33, 34, 35, 43, 51, 59},
    {0, 1, 8, 9, 16, 17, 24, 25, 32, 33, 40, 41, 48, 49, 56, 57, 58, 59, 50, 51, 42, 43, 34, 35, 26, 27, 18, 19, 10, 11, 2, 3, 4, 5, 12, 13, 20, 21, 28, 29, 36, 37, 44, 45, 52, 53, 60, 61, 62, 63, 54, 55, 46, 47, 38, 39, 30, 31, 22, 23, 14, 15, 6, 7},
}};

// ---------------------------------------------------------------- trees

std::expected<HuffmanTree, store::AssetError> HuffmanTree::read(BitReader& reader) {
    if (reader.left() < 4) return std::unexpected(bink("tree descriptor EOF"));
    HuffmanTree tree;
    tree.table = reader.unchecked_bits(4);
    if (tree.table == 0) return tree;
    ZARNIK_TRY_ASSIGN(const auto listed, reader.read_bit());
    if (listed) {
        ZARNIK_TRY_ASSIGN(const auto n, reader.read_bits(3));
        std::array<bool, 16> used{};
        for (std::uint32_t k = 0; k <= n; ++k) {
            ZARNIK_TRY_ASSIGN(const auto v, reader.read_bits(4));
            tree.symbols[k] = static_cast<std::uint8_t>(v);
            used[v] = true;
        }
        std::uint32_t p = n;
        for (std::uint32_t v = 0; v < 16 && p < 15; ++v)
            if (!used[v]) tree.symbols[++p] = static_cast<std::uint8_t>(v);
        return tree;
    }
    ZARNIK_TRY_ASSIGN(const auto depth, reader.read_bits(2));
    std::array<std::uint8_t, 16> list, out;
    for (std::uint8_t i = 0; i < 16; ++i) list[i] = i;
    for (std::uint32_t level = 0; level <= depth; ++level) {
        const std::size_t size = std::size_t{1} << level;
        for (std::size_t t = 0; t < 16; t += 2 * size) {
            std::size_t a = t, b = t + size, o = t;
            const std::size_t a_end = t + size, b_end = t + 2 * size;
            while (a < a_end && b < b_end) {
                ZARNIK_TRY_ASSIGN(const auto bit, reader.read_bit());
                out[o++] = bit ? list[b++] : list[a++];
            }
            while (a < a_end) out[o++] = list[a++];
            while (b < b_end) out[o++] = list[b++];
        }
        list = out;
    }
    tree.symbols = list;
    return tree;
}

// ---------------------------------------------------------------- creation

std::expected<BinkDecoder, store::AssetError> BinkDecoder::create(const BinkHeader& header) {
    if (header.video_flags & 0x20000u) return std::unexpected(bink("grayscale Bink not supported"));
    if (header.width < 1 || header.width > 7680 || header.height < 1 || header.height > 4800)
        return std::unexpected(bink(fmt::format("invalid frame size {}x{}", header.width, header.height)));
    BinkDecoder d;
    const std::size_t blocks = ((header.width + 7) / 8) * std::size_t{(header.height + 7) / 8};
    d.storage_.assign(576 * blocks, 0);
    d.tables_.reserve(16);
    for (int t = 0; t < 16; ++t) {
        std::array<std::uint8_t, 16> codes, lengths;
        std::copy(std::begin(bink_code_bits[t]), std::end(bink_code_bits[t]), codes.begin());
        std::copy(std::begin(bink_code_lengths[t]), std::end(bink_code_lengths[t]), lengths.begin());
        ZARNIK_TRY_ASSIGN(auto table, VlcTable::build(codes, lengths));
        d.tables_.push_back(std::move(table));
    }
    d.version_k_ = header.version == BinkVersion::K;
    d.current_ = BinkFrame::alloc(header.width, header.height, d.version_k_);
    d.previous_ = BinkFrame::alloc(header.width, header.height, d.version_k_);
    for (std::size_t i = 0; i < 9; ++i) {
        Bundle& b = d.bundles_[i];
        b.region_start = 64 * blocks * i;
        b.region_end = 64 * blocks * (i + 1);
        b.write = b.read = b.region_start;
    }
    d.width_ = header.width;
    d.height_ = header.height;
    d.alpha_ = (header.video_flags & 0x100000u) != 0;
    return d;
}

// ---------------------------------------------------------------- frames and planes

std::expected<const BinkFrame*, store::AssetError> BinkDecoder::decode_frame(std::span<const std::uint8_t> packet) {
    if (alpha_) return std::unexpected(bink("alpha Bink not supported"));
    if (packet.size() < 4) return std::unexpected(bink("video packet too short"));
    BitReader reader(packet, 32, static_cast<std::uint64_t>(packet.size()) * 8);
    std::swap(current_, previous_);
    for (const int plane : {0, 2, 1}) {
        if (auto r = decode_plane(reader, plane); !r) {
            std::swap(current_, previous_);
            return std::unexpected(std::move(r.error()));
        }
        if (reader.left() <= 0) break;
    }
    ++frame_count;
    decoded = true;
    return &current_;
}

std::expected<void, store::AssetError> BinkDecoder::decode_plane(BitReader& reader, int plane) {
    const bool chroma = plane != 0;
    const std::size_t stride = current_.stride(plane);
    const std::size_t pw = chroma ? width_ / 2 : width_;
    const std::size_t ph = chroma ? height_ / 2 : height_;
    const std::size_t bw = chroma ? (width_ + 15) / 16 : (width_ + 7) / 8;
    const std::size_t bh = chroma ? (height_ + 15) / 16 : (height_ + 7) / 8;
    std::uint8_t* dst = current_.planes[static_cast<std::size_t>(plane)].data();

    if (version_k_) {
        ZARNIK_TRY_ASSIGN(const auto flat, reader.read_bit());
        if (flat) {
            ZARNIK_TRY_ASSIGN(const auto value, reader.read_bits(8));
            for (std::size_t y = 0; y < ph; ++y) std::memset(dst + y * stride, static_cast<int>(value), pw);
            reader.align32();
            return {};
        }
    }

    const std::size_t w = std::max<std::size_t>(pw, 8) + 7;
    const std::size_t widths[9] = {lb(w / 8), lb(w / 16), lb(bw * 64), lb(bw * 8), lb(w / 8),
                                   lb(w / 8), lb(w / 8),  lb(w / 8),   lb(bw * 48)};
    for (std::size_t i = 0; i < 9; ++i) bundles_[i].count_width = static_cast<std::uint32_t>(widths[i]);

    for (std::size_t i = 0; i < 9; ++i) {
        if (i == 2) {
            for (auto& tree : color_high_) {
                ZARNIK_TRY_ASSIGN(auto t, HuffmanTree::read(reader));
                tree = t;
            }
            last_color_high_ = 0;
        }
        Bundle& b = bundles_[i];
        if (i != 6 && i != 7) {
            ZARNIK_TRY_ASSIGN(auto t, HuffmanTree::read(reader));
            b.tree = t;
        }
        b.write = b.read = b.region_start;
        b.done = false;
    }
    for (std::size_t i = 0; i < 64; ++i) coord_[i] = (i % 8) + (i / 8) * stride;

    for (std::size_t r = 0; r < bh; ++r) {
        ZARNIK_TRY(read_block_types(reader, 0));
        ZARNIK_TRY(read_block_types(reader, 1));
        ZARNIK_TRY(read_colors(reader));
        ZARNIK_TRY(read_patterns(reader));
        ZARNIK_TRY(read_motion_values(reader, 4));
        ZARNIK_TRY(read_motion_values(reader, 5));
        ZARNIK_TRY(read_dcs(reader, 6, false));
        ZARNIK_TRY(read_dcs(reader, 7, true));
        ZARNIK_TRY(read_runs(reader));
        ZARNIK_TRY(decode_row(reader, plane, r, bw, bh));
    }
    reader.align32();
    return {};
}

// ---------------------------------------------------------------- bundles

std::expected<std::uint32_t, store::AssetError> BinkDecoder::read_count(BitReader& reader, Bundle& b) {
    if (reader.left() < static_cast<std::int64_t>(b.count_width)) return std::unexpected(bits_exhausted(b.count_width));
    const std::uint32_t t = reader.unchecked_bits(b.count_width);
    if (t == 0) b.done = true;
    return t;
}

std::expected<void, store::AssetError> BinkDecoder::read_block_types(BitReader& reader, int index) {
    Bundle& b = bundles_[static_cast<std::size_t>(index)];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto count, read_count(reader, b));
    std::uint32_t t = count;
    if (t == 0) return {};
    if (version_k_) {
        if (t == 0xBB) {
            b.done = true;
            return {};
        }
        t ^= 0xBB;
    }
    if (b.write + t > b.region_end) return std::unexpected(bink("Too many block type values"));
    if (reader.left() < 1) return std::unexpected(bink("read_block_types EOF"));
    std::uint8_t* out = storage_.data() + b.write;
    if (reader.unchecked_bits(1)) {
        ZARNIK_TRY_ASSIGN(const auto v, reader.read_bits(4));
        std::memset(out, static_cast<int>(v), t);
    } else {
        std::uint8_t last = 0;
        std::uint32_t written = 0;
        while (written < t) {
            const std::uint32_t v = decode_tree(reader, b.tree);
            if (v < 12) {
                last = static_cast<std::uint8_t>(v);
                out[written++] = last;
            } else {
                static constexpr std::uint32_t repeats[4] = {4, 8, 12, 32};
                const std::uint32_t n = repeats[v - 12];
                if (t - written < n) return std::unexpected(bink("block-type RLE out of bounds"));
                std::memset(out + written, last, n);
                written += n;
            }
        }
    }
    b.write += t;
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::read_colors(BitReader& reader) {
    Bundle& b = bundles_[2];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto t, read_count(reader, b));
    if (t == 0) return {};
    if (b.write + t > b.region_end) return std::unexpected(bink("Too many color values"));
    if (reader.left() < 1) return std::unexpected(bink("read_colors EOF"));
    std::uint8_t* out = storage_.data() + b.write;
    if (reader.unchecked_bits(1)) {
        const std::uint32_t hi = decode_tree(reader, color_high_[last_color_high_]);
        last_color_high_ = static_cast<std::uint8_t>(hi);
        const std::uint32_t lo = decode_tree(reader, b.tree);
        std::memset(out, static_cast<int>(hi * 16 + lo), t);
    } else {
        for (std::uint32_t i = 0; i < t; ++i) {
            if (reader.left() < 2) return std::unexpected(bink("read_colors EOF mid-stream"));
            const std::uint32_t hi = decode_tree(reader, color_high_[last_color_high_]);
            last_color_high_ = static_cast<std::uint8_t>(hi);
            const std::uint32_t lo = decode_tree(reader, b.tree);
            out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
    }
    b.write += t;
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::read_patterns(BitReader& reader) {
    Bundle& b = bundles_[3];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto t, read_count(reader, b));
    if (t == 0) return {};
    if (b.write + t > b.region_end) return std::unexpected(bink("Too many pattern values"));
    std::uint8_t* out = storage_.data() + b.write;
    for (std::uint32_t i = 0; i < t; ++i) {
        if (reader.left() < 2) return std::unexpected(bink("read_patterns EOF"));
        const std::uint32_t lo = decode_tree(reader, b.tree);
        const std::uint32_t hi = decode_tree(reader, b.tree);
        out[i] = static_cast<std::uint8_t>(lo + 16 * hi);
    }
    b.write += t;
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::read_motion_values(BitReader& reader, int index) {
    Bundle& b = bundles_[static_cast<std::size_t>(index)];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto t, read_count(reader, b));
    if (t == 0) return {};
    if (b.write + t > b.region_end) return std::unexpected(bink("Too many motion values"));
    if (reader.left() < 1) return std::unexpected(bink("read_motion_values EOF"));
    std::uint8_t* out = storage_.data() + b.write;
    if (reader.unchecked_bits(1)) {
        ZARNIK_TRY_ASSIGN(const auto v4, reader.read_bits(4));
        int v = static_cast<int>(v4);
        if (v != 0) {
            ZARNIK_TRY_ASSIGN(const auto sign, reader.read_bit());
            if (sign) v = -v;
        }
        std::memset(out, static_cast<std::uint8_t>(v), t);
    } else {
        for (std::uint32_t i = 0; i < t; ++i) {
            int v = static_cast<int>(decode_tree(reader, b.tree));
            if (v != 0) {
                ZARNIK_TRY_ASSIGN(const auto sign, reader.read_bit());
                if (sign) v = -v;
            }
            out[i] = static_cast<std::uint8_t>(v);
        }
    }
    b.write += t;
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::read_dcs(BitReader& reader, int index, bool signed_start) {
    Bundle& b = bundles_[static_cast<std::size_t>(index)];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto t, read_count(reader, b));
    if (t == 0) return {};
    const unsigned start_bits = signed_start ? 10 : 11;
    if (reader.left() < static_cast<std::int64_t>(start_bits)) return std::unexpected(bink("read_dcs EOF at first value"));
    std::int32_t v = static_cast<std::int32_t>(reader.unchecked_bits(start_bits));
    if (signed_start && v != 0) {
        ZARNIK_TRY_ASSIGN(const auto sign, reader.read_bit());
        if (sign) v = -v;
    }
    const auto store = [&](std::int32_t value) {
        const auto u = static_cast<std::uint16_t>(value);
        storage_[b.write] = static_cast<std::uint8_t>(u & 0xFF);
        storage_[b.write + 1] = static_cast<std::uint8_t>(u >> 8);
        b.write += 2;
    };
    if (b.region_end - b.write < 2) return std::unexpected(bink("DC buffer full"));
    store(v);
    for (std::uint32_t i = 1; i < t; i += 8) {
        const std::uint32_t n = std::min<std::uint32_t>(8, t - i);
        if ((b.region_end - b.write) / 2 < n) return std::unexpected(bink("DC run out of bounds"));
        ZARNIK_TRY_ASSIGN(const auto width, reader.read_bits(4));
        if (width == 0) {
            for (std::uint32_t j = 0; j < n; ++j) store(v);
            continue;
        }
        for (std::uint32_t j = 0; j < n; ++j) {
            ZARNIK_TRY_ASSIGN(const auto d0, reader.read_bits(width));
            std::int32_t d = static_cast<std::int32_t>(d0);
            if (d != 0) {
                ZARNIK_TRY_ASSIGN(const auto sign, reader.read_bit());
                if (sign) d = -d;
            }
            v += d;
            if (v < -32768 || v > 32767) return std::unexpected(bink(fmt::format("DC value out of range: {}", v)));
            store(v);
        }
    }
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::read_runs(BitReader& reader) {
    Bundle& b = bundles_[8];
    if (b.done || b.write > b.read) return {};
    ZARNIK_TRY_ASSIGN(const auto t, read_count(reader, b));
    if (t == 0) return {};
    if (b.write + t > b.region_end) return std::unexpected(bink("Run value went out of bounds"));
    if (reader.left() < 1) return std::unexpected(bink("read_runs EOF"));
    std::uint8_t* out = storage_.data() + b.write;
    if (reader.unchecked_bits(1)) {
        ZARNIK_TRY_ASSIGN(const auto v, reader.read_bits(4));
        std::memset(out, static_cast<int>(v), t);
    } else {
        for (std::uint32_t i = 0; i < t; ++i) out[i] = static_cast<std::uint8_t>(decode_tree(reader, b.tree));
    }
    b.write += t;
    return {};
}

// ---------------------------------------------------------------- coefficients and residues

namespace {

// The work list shared by the coefficient and residue readers: entries (position, mode),
// mode 3 entries put in front of the start, mode 2 entries appended at the end.
struct WorkList {
    std::uint8_t pos[128];
    std::uint8_t mode[128];
    int start = 64;
    int end = 64;

    void push_back(int k, int m) {
        ZARNIK_ASSERT(end < 128, "the work list never passes its last slot");
        pos[end] = static_cast<std::uint8_t>(k);
        mode[end] = static_cast<std::uint8_t>(m);
        ++end;
    }
    void push_front(int k) {
        ZARNIK_ASSERT(start > 0, "the work list never passes its first slot");
        --start;
        pos[start] = static_cast<std::uint8_t>(k);
        mode[start] = 3;
    }
};

// Walks the list once; `value(j)` reads the value of position j and returns
// false to stop the walk (the residue's count ran out), or an error.
template <class Value>
std::expected<bool, store::AssetError> walk(BitReader& reader, WorkList& list, Value&& value) {
    int s = list.start;
    while (s < list.end) {
        const int k = list.pos[s];
        const int m = list.mode[s];
        if (k == 0 && m == 0) {
            ++s;
            continue;
        }
        ZARNIK_TRY_ASSIGN(auto bit, reader.read_bit());
        if (!bit) {
            ++s;
            continue;
        }
        const auto group = [&](int first) -> std::expected<bool, store::AssetError> {
            for (int j = first; j < first + 4; ++j) {
                ZARNIK_TRY_ASSIGN(auto g, reader.read_bit());
                if (g) {
                    list.push_front(j);
                } else {
                    auto r = value(j);
                    if (!r || !*r) return r;
                }
            }
            return true;
        };
        switch (m) {
            case 0: {
                list.pos[s] = static_cast<std::uint8_t>(k + 4);
                list.mode[s] = 1;
                auto r = group(k);
                if (!r || !*r) return r;
                break;
            }
            case 1:
                list.mode[s] = 2;
                list.push_back(k + 4, 2);
                list.push_back(k + 8, 2);
                list.push_back(k + 12, 2);
                break;
            case 2: {
                list.pos[s] = 0;
                list.mode[s] = 0;
                ++s;
                auto r = group(k);
                if (!r || !*r) return r;
                break;
            }
            case 3: {
                list.pos[s] = 0;
                list.mode[s] = 0;
                ++s;
                auto r = value(k);
                if (!r || !*r) return r;
                break;
            }
            default: util::fatal("this decoder writes only modes 0 to 3 to its list");
        }
    }
    return true;
}

}  // namespace

std::expected<std::uint32_t, store::AssetError> BinkDecoder::read_dct_coeffs(BitReader& reader, std::int32_t* block,
                                                                      std::uint8_t* positions, int& position_count) {
    if (reader.left() < 4) return std::unexpected(bink("read_dct_coeffs EOF"));
    WorkList list;
    list.push_back(4, 0);
    list.push_back(24, 0);
    list.push_back(44, 0);
    list.push_back(1, 3);
    list.push_back(2, 3);
    list.push_back(3, 3);
    const int levels = static_cast<int>(reader.unchecked_bits(4));
    for (int b = levels - 1; b >= 0; --b) {
        auto r = walk(reader, list, [&](int j) -> std::expected<bool, store::AssetError> {
            std::int32_t v;
            if (b == 0) {
                ZARNIK_TRY_ASSIGN(auto s, reader.read_bit());
                v = s ? -1 : 1;
            } else {
                ZARNIK_TRY_ASSIGN(auto bits, reader.read_bits(static_cast<unsigned>(b)));
                ZARNIK_TRY_ASSIGN(auto s, reader.read_bit());
                v = static_cast<std::int32_t>(bits) + (1 << b);
                if (s) v = -v;
            }
            block[bink_scan[static_cast<std::size_t>(j)]] = v;
            ZARNIK_ASSERT(position_count < 64, "each coefficient position is read at most once");
            positions[position_count++] = static_cast<std::uint8_t>(j);
            return true;
        });
        if (!r) return std::unexpected(std::move(r.error()));
    }
    ZARNIK_TRY_ASSIGN(auto q, reader.read_bits(4));
    return q;
}

void BinkDecoder::unquantise(std::int32_t* block, const std::uint8_t* positions, int position_count,
                             const std::uint32_t (&table)[16][64], std::uint32_t q) {
    const auto scale = [&](std::int32_t v, std::uint32_t f) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * f) >> 11;
    };
    block[0] = scale(block[0], table[q][0]);
    for (int i = 0; i < position_count; ++i) {
        const std::size_t j = positions[i];
        std::int32_t& c = block[bink_scan[j]];
        c = scale(c, table[q][j]);
    }
}

std::expected<void, store::AssetError> BinkDecoder::read_residue(BitReader& reader, std::int16_t* block, int mask_count) {
    WorkList list;
    list.push_back(4, 0);
    list.push_back(24, 0);
    list.push_back(44, 0);
    list.push_back(0, 2);
    std::uint8_t nonzero[64];
    int nonzero_count = 0;
    if (reader.left() < 3) return std::unexpected(bits_exhausted(3));
    const int exponent = static_cast<int>(reader.unchecked_bits(3));
    int c = mask_count;
    for (int mask = 1 << exponent; mask >= 1; mask >>= 1) {
        const int known = nonzero_count;
        for (int i = 0; i < known; ++i) {
            ZARNIK_TRY_ASSIGN(auto bit, reader.read_bit());
            if (!bit) continue;
            std::int16_t& v = block[nonzero[i]];
            v = static_cast<std::int16_t>(v < 0 ? v - mask : v + mask);
            if (--c < 0) return {};
        }
        auto r = walk(reader, list, [&](int j) -> std::expected<bool, store::AssetError> {
            ZARNIK_ASSERT(nonzero_count < 64, "each residue position is set at most once");
            const std::uint8_t index = bink_scan[static_cast<std::size_t>(j)];
            nonzero[nonzero_count++] = index;
            ZARNIK_TRY_ASSIGN(auto s, reader.read_bit());
            block[index] = static_cast<std::int16_t>(s ? -mask : mask);
            return --c >= 0;
        });
        if (!r) return std::unexpected(std::move(r.error()));
        if (!*r) return {};
    }
    return {};
}

// ---------------------------------------------------------------- blocks

std::expected<void, store::AssetError> BinkDecoder::motion_copy(int plane, std::size_t origin, std::size_t bw, std::size_t bh) {
    const std::size_t stride = current_.stride(plane);
    const int dx = static_cast<std::int8_t>(take(4));
    const int dy = static_cast<std::int8_t>(take(5));
    const std::int64_t ref = static_cast<std::int64_t>(origin) + dx + static_cast<std::int64_t>(dy) * static_cast<std::int64_t>(stride);
    const std::int64_t limit = static_cast<std::int64_t>(8 * (bw - 1) + 8 * stride * (bh - 1));
    if (ref < 0 || ref > limit) return std::unexpected(bink(fmt::format("motion copy out of bounds @{}, {}", dx, dy)));
    const auto p = static_cast<std::size_t>(plane);
    copy_block8(current_.planes[p].data() + origin, stride, previous_.planes[p].data() + ref, stride);
    return {};
}

std::expected<void, store::AssetError> BinkDecoder::decode_row(BitReader& reader, int plane, std::size_t r, std::size_t bw,
                                                        std::size_t bh) {
    const auto p = static_cast<std::size_t>(plane);
    const std::size_t stride = current_.stride(plane);
    std::uint8_t* const base = current_.planes[p].data();
    const std::uint8_t* const prev = previous_.planes[p].data();

    // Fills `n` run positions of pattern q starting at k, writing through `put`.
    const auto run_block = [&](const auto& put, const char* oob) -> std::expected<void, store::AssetError> {
        if (reader.left() < 4) return std::unexpected(bits_exhausted(4));
        const auto& pattern = bink_patterns[reader.unchecked_bits(4)];
        int k = 0;
        do {
            const int n = take(8) + 1;
            const int k2 = k + n;
            if (k2 > 64) return std::unexpected(bink(oob));
            if (reader.left() < 1) return std::unexpected(bits_exhausted());
            if (reader.unchecked_bits(1)) {
                const std::uint8_t v = take(2);
                for (int j = k; j < k2; ++j) put(pattern[static_cast<std::size_t>(j)], v);
            } else {
                for (int j = k; j < k2; ++j) put(pattern[static_cast<std::size_t>(j)], take(2));
            }
            k = k2;
        } while (k < 63);
        if (k == 63) put(pattern[63], take(2));
        return {};
    };
    const auto pattern_block = [&](const auto& put) {
        const std::uint8_t c0 = take(2);
        const std::uint8_t c1 = take(2);
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t m = take(3);
            for (int x = 0; x < 8; ++x) put(y * 8 + x, ((m >> x) & 1) ? c1 : c0);
        }
    };
    const auto dct_block = [&](std::int32_t dc, const std::uint32_t(&table)[16][64],
                               std::int32_t* coeffs) -> std::expected<void, store::AssetError> {
        std::fill(coeffs, coeffs + 64, 0);
        coeffs[0] = dc;
        std::uint8_t positions[64];
        int count = 0;
        ZARNIK_TRY_ASSIGN(auto q, read_dct_coeffs(reader, coeffs, positions, count));
        unquantise(coeffs, positions, count, table, q);
        return {};
    };

    std::size_t c = 0;
    while (c < bw) {
        const std::uint8_t t = take(0);
        if (t == 1 && ((r & 1) || (c & 1))) {
            c += 2;
            continue;
        }
        const std::size_t o = 8 * r * stride + 8 * c;
        std::uint8_t* dst = base + o;
        switch (t) {
            case 0: copy_block8(dst, stride, prev + o, stride); break;
            case 1: {
                const std::uint8_t s = take(1);
                if (s == 6) {
                    const std::uint8_t v = take(2);
                    for (int y = 0; y < 16; ++y) std::memset(dst + y * stride, v, 16);
                    break;
                }
                std::uint8_t tmp[64] = {};
                const auto put = [&](int j, std::uint8_t v) { tmp[j] = v; };
                switch (s) {
                    case 3: ZARNIK_TRY(run_block(put, "scaled run OOB")); break;
                    case 5: {
                        std::int32_t coeffs[64];
                        ZARNIK_TRY(dct_block(take_dc(6), bink_intra_quant, coeffs));
                        bink_idct_put(tmp, 8, coeffs);
                        break;
                    }
                    case 8: pattern_block(put); break;
                    case 9:
                        for (int j = 0; j < 64; ++j) tmp[j] = take(2);
                        break;
                    default: return std::unexpected(bink(fmt::format("bad scaled sub-block {}", s)));
                }
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) dst[y * stride + x] = tmp[(y / 2) * 8 + x / 2];
                break;
            }
            case 2: ZARNIK_TRY(motion_copy(plane, o, bw, bh)); break;
            case 3:
                ZARNIK_TRY(run_block([&](int j, std::uint8_t v) { dst[coord_[static_cast<std::size_t>(j)]] = v; }, "run OOB"));
                break;
            case 4: {
                ZARNIK_TRY(motion_copy(plane, o, bw, bh));
                if (reader.left() < 7) return std::unexpected(bits_exhausted(7));
                const int masks = static_cast<int>(reader.unchecked_bits(7));
                std::int16_t residue[64] = {};
                ZARNIK_TRY(read_residue(reader, residue, masks));
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        std::uint8_t& s = dst[y * stride + x];
                        s = static_cast<std::uint8_t>(s + residue[y * 8 + x]);
                    }
                break;
            }
            case 5: {
                std::int32_t coeffs[64];
                ZARNIK_TRY(dct_block(take_dc(6), bink_intra_quant, coeffs));
                bink_idct_put(dst, stride, coeffs);
                break;
            }
            case 6: {
                const std::uint8_t v = take(2);
                for (int y = 0; y < 8; ++y) std::memset(dst + y * stride, v, 8);
                break;
            }
            case 7: {
                ZARNIK_TRY(motion_copy(plane, o, bw, bh));
                std::int32_t coeffs[64];
                ZARNIK_TRY(dct_block(take_dc(7), bink_inter_quant, coeffs));
                bink_idct_add(dst, stride, coeffs);
                break;
            }
            case 8:
                pattern_block([&](int j, std::uint8_t v) { dst[coord_[static_cast<std::size_t>(j)]] = v; });
                break;
            case 9: {
                Bundle& colors = bundles_[2];
                if (colors.read >= storage_.size() || storage_.size() - colors.read < 64)
                    return std::unexpected(bink("RAW block COLORS OOB"));
                for (int y = 0; y < 8; ++y) std::memcpy(dst + y * stride, storage_.data() + colors.read + 8 * y, 8);
                colors.read += 64;
                break;
            }
            default: return std::unexpected(bink(fmt::format("unknown block type {}", t)));
        }
        c += t == 1 ? 2 : 1;
    }
    return {};
}

}  // namespace zarnik::assets::media
