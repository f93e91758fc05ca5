#include "assets/archive/blowfish.h"

#include <gtest/gtest.h>

// The oracle is OpenSSL's own Blowfish; its low-level interface is deprecated
// but is exactly the block cipher we need to compare against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

#include <random>
#include <vector>

#include "assets/archive/mix_crypto.h"

namespace zarnik::assets::archive {
namespace {

std::array<std::uint8_t, 8> openssl_block(std::span<const std::uint8_t> key, std::array<std::uint8_t, 8> in,
                                          bool encrypt) {
    BF_KEY bf;
    BF_set_key(&bf, static_cast<int>(key.size()), key.data());
    std::array<std::uint8_t, 8> out{};
    BF_ecb_encrypt(in.data(), out.data(), &bf, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return out;
}

TEST(Blowfish, MatchesOpenSslForEveryKeyLength) {
    std::mt19937 rng(1993);
    for (std::size_t len = 4; len <= 56; ++len) {
        for (int round = 0; round < 4; ++round) {
            std::vector<std::uint8_t> key(len);
            for (auto& b : key) b = static_cast<std::uint8_t>(rng());
            auto cipher = Blowfish::create(key);
            ASSERT_TRUE(cipher.has_value());
            for (int i = 0; i < 8; ++i) {
                std::array<std::uint8_t, 8> block{};
                for (auto& b : block) b = static_cast<std::uint8_t>(rng());
                auto enc = block;
                cipher->encrypt_block(enc);
                EXPECT_EQ(enc, openssl_block(key, block, true)) << "key length " << len;
                auto dec = block;
                cipher->decrypt_block(dec);
                EXPECT_EQ(dec, openssl_block(key, block, false)) << "key length " << len;
                cipher->decrypt_block(enc);
                EXPECT_EQ(enc, block);
            }
        }
    }
}

TEST(Blowfish, PublishedVectors) {
    struct Vector {
        std::uint64_t key, plain, cipher;
    };
    const Vector vectors[] = {
        {0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull},
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull},
        {0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
        {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull},
        {0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull},
    };
    for (const auto& v : vectors) {
        std::array<std::uint8_t, 8> key{};
        for (int i = 0; i < 8; ++i) key[i] = static_cast<std::uint8_t>(v.key >> (56 - 8 * i));
        auto cipher = Blowfish::create(key);
        ASSERT_TRUE(cipher);
        auto [l, r] = cipher->encrypt(static_cast<std::uint32_t>(v.plain >> 32), static_cast<std::uint32_t>(v.plain));
        EXPECT_EQ((std::uint64_t{l} << 32) | r, v.cipher);
        auto [pl, pr] = cipher->decrypt(l, r);
        EXPECT_EQ((std::uint64_t{pl} << 32) | pr, v.plain);
    }
}

TEST(Blowfish, KeyLengthBounds) {
    std::vector<std::uint8_t> key(57, 1);
    EXPECT_FALSE(Blowfish::create(std::span(key).first(3)));
    EXPECT_TRUE(Blowfish::create(std::span(key).first(4)));
    EXPECT_TRUE(Blowfish::create(std::span(key).first(56)));
    EXPECT_FALSE(Blowfish::create(key));
}

TEST(BlowfishDecryptEcb, ChecksLengthBeforeKeyAndDecipherBlocksAlone) {
    std::vector<std::uint8_t> twelve(12, 0);
    auto r = archive::mix_crypto::blowfish_decrypt_ecb(std::vector<std::uint8_t>(3, 1), twelve);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "MIX decryption failed: Blowfish data length 12 is not a multiple of block size 8");

    std::vector<std::uint8_t> eight(8, 7);
    for (std::size_t len : {3u, 57u}) {
        auto e = archive::mix_crypto::blowfish_decrypt_ecb(std::vector<std::uint8_t>(len, 1), eight);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().display(),
                  "MIX decryption failed: Blowfish key length " + std::to_string(len) + " is not 4 to 56 bytes");
        EXPECT_EQ(eight, std::vector<std::uint8_t>(8, 7));
    }

    std::vector<std::uint8_t> empty;
    EXPECT_TRUE(archive::mix_crypto::blowfish_decrypt_ecb(std::vector<std::uint8_t>(8, 1), empty));

    // Electronic codebook: the first block deciphers alike alone and within the whole.
    std::vector<std::uint8_t> key(56);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> data(32);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 5);
    std::vector<std::uint8_t> first(data.begin(), data.begin() + 8);
    ASSERT_TRUE(archive::mix_crypto::blowfish_decrypt_ecb(key, first));
    ASSERT_TRUE(archive::mix_crypto::blowfish_decrypt_ecb(key, data));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
    for (std::size_t at = 0; at < data.size(); at += 8) {
        std::array<std::uint8_t, 8> block{};
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), 8, block.begin());
        // Enciphering each deciphered block with OpenSSL gives back the input.
        auto again = openssl_block(key, block, true);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(again[i], static_cast<std::uint8_t>((at + i) * 13 + 5));
    }
}

}  // namespace
}  // namespace zarnik::assets::archive
#pragma GCC diagnostic pop
