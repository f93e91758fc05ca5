#include "util/classic/random_seed.h"

#include "util/classic/x87_masked.h"

namespace zarnik::util::classic::random_seed {

namespace {

// Four words at a time in 4-lane 32-bit vectors. Products are taken unsigned
// (the same low 32 bits as the signed ones); only the shifts that must fill
// with the sign go through the signed lane type.
typedef std::uint32_t U4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

inline U4 mix4(U4 v, std::uint32_t k) {
    const U4 lo = v & 0xFFFFu;
    const U4 hi = reinterpret_cast<U4>(reinterpret_cast<I4>(v) >> 16);
    const U4 t = lo * lo + ~(hi * hi);
    const U4 u = (t << 16) | reinterpret_cast<U4>(reinterpret_cast<I4>(t) >> 16);
    return (u ^ k) + hi * lo;
}

}  // namespace

std::array<std::uint32_t, kSeededWords> seeded_words(std::uint32_t seed) {
    std::array<std::uint32_t, kSeededWords> words{};
    constexpr std::size_t kGroups = (kSeededWords + 3) / 4;
    for (std::size_t g = 0; g < kGroups; ++g) {
        const auto first = static_cast<std::uint32_t>(4 * g);
        const U4 i = {first, first + 1, first + 2, first + 3};
        const U4 c1 = mix4(i ^ 0xBAA96887u, 0x4B0F3B58u);
        const U4 c2 = mix4(c1 ^ seed ^ 0x1E17D32Cu, 0xE874F0C3u);
        const U4 c3 = mix4(c2 ^ i ^ 0x03BCDC3Cu, 0x6955C5A6u);
        const U4 c4 = mix4(c3 ^ c1 ^ seed ^ 0x0F33D1B2u, 0x55A7CA46u);
        const U4 w = c4 ^ c2 ^ i;
        for (std::size_t lane = 0; lane < 4 && 4 * g + lane < kSeededWords; ++lane) words[4 * g + lane] = w[lane];
    }
    return words;
}

TimerFrames minutes_timer_frames(std::uint64_t minutes_bits, std::int32_t r) {
    using M = MaskedX87Chop53;
    constexpr std::uint64_t kTwo = 0x4000000000000000ull;
    constexpr std::uint64_t kHalf = 0x3FE0000000000000ull;
    constexpr std::uint64_t kInverseDrawRange = 0x3E00000000400000ull;  // closest f64 to 1/2147483646

    // The whole step runs in the masked arithmetic, so rule values that are
    // NaN or infinite go on as the classic engine's did instead of stopping.
    const MaskedX87Value p = M::mul(M::load_f64(minutes_bits), X87Chop53::load_i32(900));
    const std::uint64_t hi_bits = M::store_f64_masked_chop(M::mul(p, M::load_f64(kTwo)));
    const std::uint64_t lo_bits = M::store_f64_masked_chop(M::mul(p, M::load_f64(kHalf)));
    const MaskedX87Value hi = M::load_f64(hi_bits);
    const MaskedX87Value lo = M::load_f64(lo_bits);
    const MaskedX87Value q = M::mul(X87Chop53::load_i32(r), M::load_f64(kInverseDrawRange));
    const MaskedX87Value y = M::add(M::mul(M::sub(hi, lo), q), lo);
    return {M::ftol_i32_low_masked(y), hi_bits};
}

}  // namespace zarnik::util::classic::random_seed
