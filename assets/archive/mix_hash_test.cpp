#include "assets/archive/mix_hash.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace zarnik::assets::archive::mix_hash {
namespace {

TEST(MixHash, WorkedExamples) {
    struct Case {
        std::string_view name;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"local.mix", 0xA8548FD9u}, {"LOCAL.MIX", 0xA8548FD9u}, {"conquer.mix", 0x55DE03CCu},
        {"abcd", 0xDB1720A5u},      {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(mix_hash(c.name), c.id) << c.name;
    EXPECT_EQ(mix_hash("abcd"), crc32("ABCD"));
    EXPECT_EQ(mix_hash("a"), crc32(std::string("A\x01" "AA")));
    EXPECT_EQ(crc_engine("abcde"), crc32(std::string("abcde\x01" "ee")));
    EXPECT_NE(crc_engine("abcde"), mix_hash("abcde"));
    // Only ASCII letters fold: a Latin-1 lower-case letter keeps its case.
    EXPECT_NE(mix_hash("\xE9t\xE9"), mix_hash("\xC9T\xC9"));
    EXPECT_EQ(crc_engine(""), 0u);
    EXPECT_EQ(crc32(""), 0u);
}

TEST(MixHash, TableAndCrcMatchZlib) {
    EXPECT_EQ(CRC32_TABLE[1], 0x77073096u);
    EXPECT_EQ(CRC32_TABLE[255], 0x2D02EF8Du);
    std::mt19937 rng(7);
    for (int len = 0; len < 300; ++len) {
        std::string bytes(static_cast<std::size_t>(len), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        const auto oracle = static_cast<std::uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        EXPECT_EQ(crc32(bytes), oracle) << len;
        // The padded form is zlib's CRC of the explicitly padded stream.
        std::string padded = bytes;
        if (const std::size_t r = bytes.size() % 4; r != 0) {
            padded += static_cast<char>(r);
            padded.append(3 - r, bytes[bytes.size() - r]);
        }
        EXPECT_EQ(crc_engine(bytes), static_cast<std::uint32_t>(::crc32(
                                         0, reinterpret_cast<const Bytef*>(padded.data()),
                                         static_cast<uInt>(padded.size()))))
            << len;
    }
}

}  // namespace
}  // namespace zarnik::assets::archive::mix_hash
