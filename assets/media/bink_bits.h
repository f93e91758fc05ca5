#pragma once
// Bit reading for Bink packets: least-significant-bit first, with the prefix
// code tables of the video bitstream.
//
// Stream bit k is bit (k mod 8) of byte (k div 8); a value of n bits gathers
// its first bit into bit 0. The reader keeps an explicit end so that the video
// decoder's symbol lookups may run past it (they never fail; the next tested
// read does).

#include <array>
#include <bit>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::media {

class BitReader {
public:
    BitReader() = default;
    // Reads the whole of `data`, from bit 0.
    explicit BitReader(std::span<const std::uint8_t> data)
        : data_(data.data()), size_(data.size()), end_(static_cast<std::uint64_t>(data.size()) * 8) {}
    BitReader(std::span<const std::uint8_t> data, std::uint64_t position, std::uint64_t end)
        : data_(data.data()), size_(data.size()), position_(position), end_(end) {}

    std::uint64_t position() const { return position_; }
    std::uint64_t end() const { return end_; }
    void set_position(std::uint64_t position) { position_ = position; }
    // end - position as a signed number: negative once a symbol decode ran past the end.
    std::int64_t left() const { return static_cast<std::int64_t>(end_) - static_cast<std::int64_t>(position_); }

    std::expected<bool, store::AssetError> read_bit() {
        if (left() < 1) [[unlikely]]
            return exhausted();
        const std::uint64_t byte = position_ >> 3;
        const bool bit = byte < size_ && ((data_[byte] >> (position_ & 7)) & 1) != 0;
        ++position_;
        return bit;
    }
    // n from 1 to 32.
    std::expected<std::uint32_t, store::AssetError> read_bits(unsigned n) {
        if (left() < static_cast<std::int64_t>(n)) [[unlikely]]
            return exhausted(n);
        return unchecked_bits(n);
    }
    // The next n bits (0 to 32) without moving; bits beyond the data read as 0.
    std::uint32_t peek_bits(unsigned n) const {
        const std::uint64_t first = position_ >> 3;
        if (n != 0 && first + 8 <= size_) [[likely]] {
            // Eight bytes hold any 32 bits starting within the first of them.
            std::uint64_t word;
            std::memcpy(&word, data_ + first, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            return static_cast<std::uint32_t>((word >> (position_ & 7)) & ((std::uint64_t{1} << n) - 1));
        }
        return peek_bits_near_end(n);
    }
    // Moves up to the next multiple of 32 (stays on one).
    void align32() { position_ = (position_ + 31) & ~std::uint64_t{31}; }
    void skip(std::uint64_t n) { position_ += n; }

    // The next n bits, moving past them; the caller checked the room left.
    std::uint32_t unchecked_bits(unsigned n) {
        const std::uint32_t v = peek_bits(n);
        position_ += n;
        return v;
    }

private:
    std::uint32_t peek_bits_near_end(unsigned n) const;
    static std::unexpected<store::AssetError> exhausted();
    static std::unexpected<store::AssetError> exhausted(unsigned n);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
};

// "bitstream exhausted" / "bitstream exhausted reading {n} bits".
store::AssetError bits_exhausted();
store::AssetError bits_exhausted(unsigned n);

class VlcTable {
public:
    // codes[s] and lengths[s] for symbols 0 to 15; a length of 0 means no code.
    static std::expected<VlcTable, store::AssetError> build(const std::array<std::uint8_t, 16>& codes,
                                                     const std::array<std::uint8_t, 16>& lengths);

    // The next symbol; the reader moves by its code length even past the end.
    std::uint32_t decode_vlc(BitReader& reader) const {
        const std::int64_t left = reader.left();
        const unsigned k = left >= static_cast<std::int64_t>(max_length_) ? max_length_
                           : left > 0                                     ? static_cast<unsigned>(left)
                                                                          : 0;
        const std::uint32_t entry = entries_[reader.peek_bits(k)];
        reader.skip(entry >> 16);
        return entry & 0xFFFF;
    }

    unsigned max_length() const { return max_length_; }
    const std::vector<std::uint32_t>& entries() const { return entries_; }

private:
    std::vector<std::uint32_t> entries_;
    unsigned max_length_ = 0;
};

}  // namespace zarnik::assets::media
