#include "util/codecs/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace zarnik::util::codecs {
namespace {

std::string str(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

std::string decoded(std::string_view text) {
    auto r = base64_decode(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << r.error().display();
    return r ? str(*r) : std::string();
}

std::string decode_error(std::string_view text) {
    auto r = base64_decode(text);
    EXPECT_FALSE(r.has_value()) << text;
    return r ? std::string() : r.error().display();
}

std::string packed(std::string_view text) {
    std::string out;
    for (std::uint8_t b : packed_section_bytes(text)) out += static_cast<char>(b);
    return out;
}

// The crypto library's encoder: an independent oracle for the alphabet and padding.
std::string oracle_encode(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST(Base64Test, DecodesValidText) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {" \t\r\n\f", ""},   {"QUJD", "ABC"},  {"QUI=", "AB"},
        {"QQ==", "A"},    {"QUJDRA==", "ABCD"}, {" Q U\nJ D\r\n", "ABC"},
        {"QUJDR===", "ABC"},  // a lone fifth value gives nothing
        {"QUJD====", ""},     // three bytes less four
        {"QQ= =", "A"},       // blanks between and after padding
        {"QR==", "A"},        // spare low bits are not examined
    };
    for (auto [text, want] : cases) EXPECT_EQ(decoded(text), want) << text;
}

TEST(Base64Test, RejectsMalformedTextWithItsMessage) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"QQ", "Invalid base64: length 2 (+ 0 padding) is not a multiple of 4"},
        {"QUJD=", "Invalid base64: length 4 (+ 1 padding) is not a multiple of 4"},
        {"QQ=A", "Invalid base64: data after padding"},
        {"QQ=-", "Invalid base64: data after padding"},
        {"QU-D", "Invalid base64 character: '-'"},
        {"QU\vD", "Invalid base64 character: '\\u{b}'"},
        {std::string_view("QU\0D", 4), "Invalid base64 character: '\\0'"},
        {"QU'D", "Invalid base64 character: '\\''"},
        {"QU\\D", "Invalid base64 character: '\\\\'"},
        {"QU\"D", "Invalid base64 character: '\"'"},
        {"QU\xC3\xA9\x44", "Invalid base64 character: '\xC3\xA9'"},   // é stands as it is
        {"QU\xCC\x81\x44", "Invalid base64 character: '\\u{301}'"},  // combining acute accent
        {"QU\xC2\xA0\x44", "Invalid base64 character: '\\u{a0}'"},   // no-break space
        {"QU\xE2\x80\x8B\x44", "Invalid base64 character: '\\u{200b}'"},  // zero-width space
        {"QU\x7F\x44", "Invalid base64 character: '\\u{7f}'"},
        {"QU\xFF\x44", "Invalid base64 character: '\xEF\xBF\xBD'"},  // not UTF-8
        {"QUJDQUJD-", "Invalid base64 character: '-'"},  // after the fast whole groups
    };
    for (auto [text, want] : cases) EXPECT_EQ(decode_error(text), want);

    // Callers branch on the kind and its details, not on the text.
    using E = Base64Error;
    EXPECT_EQ(base64_decode("QU\xC3\xA9\x44").error(), E::invalid_character(U'\u00E9'));
    EXPECT_EQ(base64_decode("QU\xFF\x44").error(), E::invalid_character(U'\uFFFD'));
    EXPECT_EQ(base64_decode("QQ=A").error().kind, E::Kind::DataAfterPadding);
    EXPECT_EQ(base64_decode("QUJD=").error(), E::bad_length(4, 1));
}

TEST(Base64Test, EncodesWithPadding) {
    EXPECT_EQ(base64_encode(std::string_view("")), "");
    EXPECT_EQ(base64_encode(std::string_view("A")), "QQ==");
    EXPECT_EQ(base64_encode(std::string_view("AB")), "QUI=");
    EXPECT_EQ(base64_encode(std::string_view("ABC")), "QUJD");
}

// Lengths 0 to 4096: encoding equals the crypto library's, and both decoders
// give the bytes back, the strict one also with white space cut in at random.
TEST(Base64Test, AgreesWithCryptoLibraryForEveryLength) {
    std::mt19937 rng(64);
    for (std::size_t n = 0; n <= 4096; ++n) {
        std::string bytes(n, '\0');
        for (auto& c : bytes) c = static_cast<char>(rng());
        const std::string text = oracle_encode(bytes);
        ASSERT_EQ(base64_encode(bytes), text) << n;
        ASSERT_EQ(decoded(text), bytes) << n;
        ASSERT_EQ(packed(text), bytes) << n;

        std::string spaced;
        for (char c : text) {
            if (rng() % 8 == 0) spaced += " \t\n\f\r"[rng() % 5];
            spaced += c;
        }
        ASSERT_EQ(decoded(spaced), bytes) << n;
    }
}

TEST(PackedSectionBytesTest, DecodesLeniently) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"QUJD", "ABC"},
        {"QUJDRA", "ABCD"},
        {"Q", "@"},
        {"====", std::string_view("\0", 1)},
        {"QU J", "AB"},  // the blank uses up a place; Q, U and J are placed
        {"QUJDQUJD QUJD", "ABCABCAB\x0C"},  // " QUJ" gives "AB", then "D" one byte
        {"QQ==QUJD", "AABC"},
        {"Q=JDQUJD", "@ABC"},  // "=" drops the rest of its group
        {"Q\xC3\xA9UJQUJD", "ABABC"},  // a two-byte character uses up one place
    };
    for (auto [text, want] : cases) EXPECT_EQ(packed(text), want) << text;
}

TEST(PackedSectionBytesTest, ReadsHeadersThenBodiesInPieces) {
    const std::string text = oracle_encode(std::string("\x07\x00\x03\x00" "chunk-bytes", 4 + 11));
    PackedSectionBytes stream(text);
    std::uint8_t header[4];
    ASSERT_EQ(stream.read(header), 4u);
    EXPECT_EQ(header[0], 7);
    EXPECT_EQ(header[2], 3);
    EXPECT_EQ(stream.next(), std::optional<std::uint8_t>('c'));
    std::uint8_t body[64];
    ASSERT_EQ(stream.read(body), 10u);  // only what is left
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), 10), "hunk-bytes");
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_EQ(stream.read(body), 0u);
}

// Reads of any size give the bytes that byte-by-byte reading gives, whatever
// mix of whole groups, blanks, pads and foreign characters the text holds.
TEST(PackedSectionBytesTest, ReadsOfAnySizeMatchByteReads) {
    std::mt19937 rng(5);
    const std::string_view pieces[] = {"QUJD", "QUJD", "QUJD", "QUJD", " ", "\n", "=", "Q=", "\xC3\xA9", "*", "QQ=="};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        std::string want;
        PackedSectionBytes bytewise(text);
        while (auto b = bytewise.next()) want.push_back(static_cast<char>(*b));
        PackedSectionBytes chunked(text);
        std::string got;
        for (;;) {
            std::uint8_t buf[16];
            const std::size_t asked = 1 + rng() % sizeof buf;
            const std::size_t n_read = chunked.read(std::span(buf, asked));
            got.append(reinterpret_cast<const char*>(buf), n_read);
            if (n_read < asked) break;
        }
        ASSERT_EQ(got, want) << text;
    }
}

}  // namespace
}  // namespace zarnik::util::codecs
