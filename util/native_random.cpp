#include "util/native_random.h"

#include "util/native_x87_masked.h"

namespace zarnik::util::native_random {

std::array<std::uint32_t, kSeededWords> seeded_words(std::uint32_t seed) {
    // The words are independent: a plain loop the compiler can run four lanes wide.
    std::array<std::uint32_t, kSeededWords> words{};
    for (std::uint32_t i = 0; i < kSeededWords; ++i) {
        const std::uint32_t c1 = mix(i ^ 0xBAA96887u, 0x4B0F3B58u);
        const std::uint32_t c2 = mix(c1 ^ seed ^ 0x1E17D32Cu, 0xE874F0C3u);
        const std::uint32_t c3 = mix(c2 ^ i ^ 0x03BCDC3Cu, 0x6955C5A6u);
        const std::uint32_t c4 = mix(c3 ^ c1 ^ seed ^ 0x0F33D1B2u, 0x55A7CA46u);
        words[i] = c4 ^ c2 ^ i;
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

}  // namespace zarnik::util::native_random
