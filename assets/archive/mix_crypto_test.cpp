#include "assets/archive/mix_crypto.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testsupport/mix_writer.h"

namespace zarnik::assets::archive::mix_crypto {
namespace {

// Oracle: GMP's own modular power over the little-endian halves.
std::vector<std::uint8_t> gmp_unwrap(std::span<const std::uint8_t> half, const PublicKey& key) {
    mpz_t c, n, m;
    mpz_inits(c, n, m, nullptr);
    mpz_import(c, half.size(), -1, 1, 0, 0, half.data());
    mpz_import(n, key.modulus_le.size(), -1, 1, 0, 0, key.modulus_le.data());
    if (mpz_cmp(c, n) < 0) {
        mpz_powm_ui(m, c, 65537, n);
    } else {
        mpz_set_ui(m, 1);
    }
    std::vector<std::uint8_t> out(41, 0);
    std::size_t written = 0;
    mpz_export(out.data(), &written, -1, 1, 0, 0, m);
    mpz_clears(c, n, m, nullptr);
    return out;
}

TEST(ExtractBlowfishKey, MatchesGmpForRandomBlocks) {
    std::mt19937 rng(65537);
    for (const PublicKey& key : {classic_public_key(), testsupport::test_public_key()}) {
        for (int round = 0; round < 64; ++round) {
            std::array<std::uint8_t, 80> block{};
            for (auto& b : block) b = static_cast<std::uint8_t>(rng());
            // Keep some halves below the modulus (the common case) and leave others as they came.
            if (round % 2 == 0) {
                block[39] = static_cast<std::uint8_t>(block[39] & 0x3F);
                block[79] = static_cast<std::uint8_t>(block[79] & 0x3F);
            }
            auto got = extract_blowfish_key(block, key);
            ASSERT_TRUE(got);
            auto m1 = gmp_unwrap(std::span(block).first(40), key);
            auto m2 = gmp_unwrap(std::span(block).subspan(40, 40), key);
            for (int i = 0; i < 39; ++i) EXPECT_EQ((*got)[i], m1[i]);
            for (int i = 0; i < 17; ++i) EXPECT_EQ((*got)[39 + i], m2[i]);
        }
    }
}

TEST(ExtractBlowfishKey, TestKeyPairRoundTrips) {
    auto key = testsupport::test_blowfish_key();
    auto block = testsupport::wrap_blowfish_key(key);
    auto got = extract_blowfish_key(block, testsupport::test_public_key());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, key);
}

TEST(ExtractBlowfishKey, ShortBlockAndHalvesAtTheModulus) {
    std::vector<std::uint8_t> short_block(79, 0);
    auto r = extract_blowfish_key(short_block);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "MIX decryption failed: RSA key block too small: 79 bytes (need 80)");

    // Halves equal to the modulus count as 1: each part is 0x01 followed by zeros.
    PublicKey key = classic_public_key();
    std::array<std::uint8_t, 80> block{};
    std::copy(key.modulus_le.begin(), key.modulus_le.end(), block.begin());
    std::copy(key.modulus_le.begin(), key.modulus_le.end(), block.begin() + 40);
    auto got = extract_blowfish_key(block, key);
    ASSERT_TRUE(got);
    BlowfishKey expected{};
    expected[0] = 1;
    expected[39] = 1;
    EXPECT_EQ(*got, expected);

    // Zero halves unwrap to zero.
    std::array<std::uint8_t, 80> zero{};
    EXPECT_EQ(*extract_blowfish_key(zero, key), BlowfishKey{});
}

TEST(MixPublicKey, DefaultIsTheClassicModulusAndCanBeChanged) {
    EXPECT_EQ(public_key(), classic_public_key());
    EXPECT_EQ(classic_public_key().modulus_le[39], 0x51);
    EXPECT_EQ(classic_public_key().modulus_le[0], 0x15);
    {
        testsupport::ScopedTestMixKey scoped;
        EXPECT_EQ(public_key(), testsupport::test_public_key());
    }
    EXPECT_EQ(public_key(), classic_public_key());
}

}  // namespace
}  // namespace zarnik::assets::archive::mix_crypto
