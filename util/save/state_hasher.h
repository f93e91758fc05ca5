#pragma once
// StateHasher: the 64-bit folding hasher behind every digest that machines must
// agree on (world state hash, per-entity and per-owner sub-digests, navigation
// history, INI and rule digests, configuration hashes).
//
// The step is a folded 128-bit multiplication: fold(x, k) = lo(x*k) ^ hi(x*k).
// A byte write runs four lanes over 32-byte blocks, then whole words, then the
// zero-padded tail and the byte count; the finish is MurmurHash3's fmix64.
// The algorithm and the feeding rules below are part of the replay and network
// contract: change nothing here without a new state-hash version.
//
// Feeding rules (hash_value in util/save/saved_hash.h feeds saved types by them):
//   integer of 8..64 bits, size, bool  one write_word, zero-extended (never sign-extended)
//   f32 / f64                          one write_word of the IEEE bit pattern (u32 zero-extended / u64)
//   u128 / i128                        two write_words: the low 64 bits, then the high 64 bits
//   string                             write(bytes), then write_word(0xFF)
//   vector/array/deque of integers     write_word(count), then one write of all elements' LE bytes
//   vector/array of anything else      write_word(count), then each element in order
//   ordered set                        exactly as a vector of its elements in ascending order
//   ordered map                        write_word(count), then key and value of each entry in key order
//   optional                           write_word(0) when absent, write_word(1) then the value when present
//   enumeration                        write_word(variant index), then the variant's fields in order
//   struct, tuple, pair                the fields in declaration order, nothing between them
//   owned pointer, Sparse, Synced      as the value they designate
// bool is not an integer for the packed rule: a vector of bool feeds one word per element.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "util/int128.h"

namespace zarnik::util::save {

class StateHasher {
public:
    static constexpr std::uint64_t kStandardSeed = 0x243f6a8885a308d3ULL;

    StateHasher() = default;
    explicit StateHasher(std::uint64_t seed) : state_(seed) {}

    // Folds the bytes and their count into the state. Each call stands alone.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view bytes) {
        write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }

    // Folds one integer, zero-extended from its own width.
    template <typename I>
        requires std::is_integral_v<I>
    void write_word(I value) {
        using U = std::make_unsigned_t<std::conditional_t<std::is_same_v<I, bool>, unsigned char, I>>;
        fold_word(static_cast<std::uint64_t>(static_cast<U>(value)));
    }

    // The digest of the current state; feeding may go on afterwards.
    std::uint64_t finish() const;

    std::uint64_t state() const { return state_; }

    static std::uint64_t fold(std::uint64_t x, std::uint64_t k) {
        const u128 p = static_cast<u128>(x) * k;
        return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
    }

    static constexpr std::uint64_t K0 = 0x9e3779b97f4a7c15ULL;
    static constexpr std::uint64_t K1 = 0xc2b2ae3d27d4eb4fULL;
    static constexpr std::uint64_t K2 = 0x165667b19e3779f9ULL;
    static constexpr std::uint64_t K3 = 0x85ebca77c2b2ae63ULL;

private:
    void fold_word(std::uint64_t w) { state_ = fold(state_ ^ w, K0); }

    std::uint64_t state_ = kStandardSeed;
};

// Feeds `count` and then the records, packed into blocks of at most 4096 bytes
// (4096 / N records each), one write per block. `encode(record)` returns
// std::array<std::uint8_t, N>. The count is the caller's and is not checked.
template <std::size_t N, typename Range, typename Encode>
void hash_record_iter(std::uint64_t count, Range&& records, StateHasher& hasher, Encode&& encode) {
    static_assert(N >= 1 && N <= 4096, "record size between 1 and 4096 bytes");
    constexpr std::size_t per_block = 4096 / N;
    hasher.write_word(count);
    std::array<std::uint8_t, 4096> block;
    std::size_t held = 0;
    for (auto&& record : records) {
        const std::array<std::uint8_t, N> bytes = encode(record);
        std::memcpy(block.data() + held * N, bytes.data(), N);
        if (++held == per_block) {
            hasher.write(std::span<const std::uint8_t>(block.data(), held * N));
            held = 0;
        }
    }
    if (held != 0) hasher.write(std::span<const std::uint8_t>(block.data(), held * N));
}

// Feeds the number of indices, then all of them as one write of LE u64 values.
void hash_indices(std::span<const std::size_t> indices, StateHasher& hasher);

}  // namespace zarnik::util::save
