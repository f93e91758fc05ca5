#include "util/codecs/lcw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport/codec_samples.h"
#include "testsupport/test_env.h"

namespace zarnik::util::codecs::lcw {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::sanitized;

// The command table read plainly, one byte at a time: the oracle for the
// decoder's wide copies and its order of checks.
std::expected<Bytes, LcwError> reference_decode(const Bytes& in, Bytes buf) {
    std::size_t ip = 0, op = 0;
    const std::size_t cap = buf.size();
    auto copy = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) buf[op + k] = buf[from + k];
    };
    while (ip < in.size()) {
        const std::size_t c = in[ip], left = in.size() - ip;
        std::size_t need_in = 0, count = 0;
        if (c == 0x80) break;
        if (c < 0x80) need_in = 2;
        else if (c < 0xC0) need_in = 1 + (c & 0x3F);
        else if (c == 0xFE) need_in = 4;
        else if (c == 0xFF) need_in = 5;
        else need_in = 3;
        if (left < need_in) return std::unexpected(LcwError::input_truncated());
        auto u16 = [&](std::size_t at) { return std::size_t{in[at]} | std::size_t{in[at + 1]} << 8; };
        std::size_t from = 0;
        if (c < 0x80) {
            count = ((c >> 4) & 7) + 3;
            const std::size_t dist = (c & 15) * 256 + in[ip + 1];
            if (dist > op) return std::unexpected(LcwError::invalid_back_ref(op - dist, op));
            from = op - dist;
        } else if (c < 0xC0) {
            count = c & 0x3F;
        } else if (c == 0xFE) {
            count = u16(ip + 1);
        } else {
            count = c == 0xFF ? u16(ip + 1) : (c & 0x3F) + 3;
            from = u16(c == 0xFF ? ip + 3 : ip + 1);
            if (from >= op) return std::unexpected(LcwError::invalid_back_ref(from, op));
        }
        if (op + count > cap) return std::unexpected(LcwError::output_overflow(op + count, cap));
        if (c >= 0x80 && c < 0xC0) {
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(ip + 1), count, buf.begin() + static_cast<std::ptrdiff_t>(op));
        } else if (c == 0xFE) {
            std::fill_n(buf.begin() + static_cast<std::ptrdiff_t>(op), count, in[ip + 3]);
        } else {
            copy(from, count);
        }
        op += count;
        ip += need_in;
    }
    buf.resize(op);
    return buf;
}

std::expected<Bytes, LcwError> decode(const Bytes& in, std::size_t capacity, std::uint8_t fill = 0) {
    Bytes out(capacity, fill);
    auto n = lcw_decompress(in, out);
    if (!n) return std::unexpected(n.error());
    out.resize(*n);
    return out;
}

std::string text(const std::expected<Bytes, LcwError>& r) {
    return r ? std::string(r->begin(), r->end()) : "error: " + r.error().display();
}

TEST(LcwDecompressTest, DecodesCommands) {
    const std::pair<Bytes, std::string_view> cases[] = {
        {{}, ""},
        {{0x80}, ""},
        {{0x81, 'A', 0x80, 0x81, 'B'}, "A"},               // input after the end byte is ignored
        {{0x81, 'A', 0x00, 0x01}, "AAAA"},                 // relative copy of 3 at distance 1, no end byte
        {{0x82, 'A', 'B', 0x70, 0x02}, "ABABABABABAB"},    // 10 bytes at distance 2
        {{0x81, 'Q', 0xC0, 0x00, 0x00}, "QQQQ"},           // absolute copy from 0 runs into itself
        {{0x82, 'x', 'y', 0xFF, 5, 0, 1, 0}, "xyyyyyy"},   // long absolute copy from position 1
        {{0xFE, 3, 0, 'z', 0xFE, 0, 0, 'w'}, "zzz"},       // fills, one of count 0
        {{0x82, 'a', 'b', 0xFF, 0, 0, 1, 0}, "ab"},        // long copy of count 0 writes nothing
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(text(decode(in, 16)), want) << testing::PrintToString(in);
        EXPECT_EQ(text(reference_decode(in, Bytes(16))), want);
    }
}

TEST(LcwDecompressTest, RelativeCopyOfDistanceZeroKeepsTheBuffer) {
    auto r = decode({0x81, 'A', 0x10, 0x00}, 8, '.');
    EXPECT_EQ(text(r), "A....");
}

TEST(LcwDecompressTest, ReportsMalformedStreams) {
    const auto trunc = LcwError::input_truncated();
    const std::pair<Bytes, LcwError> cases[] = {
        {{0x00}, trunc},
        {{0x83, 'a', 'b'}, trunc},
        {{0xFE, 1, 0}, trunc},
        {{0xFF, 1, 0, 0}, trunc},
        {{0xC0, 0}, trunc},
        {{0x00, 0x01}, LcwError::invalid_back_ref(18446744073709551615u, 0)},
        {{0x81, 'a', 0x0F, 0xFF}, LcwError::invalid_back_ref(1 - 4095 + 18446744073709551615u + 1, 1)},
        {{0xC0, 0, 0}, LcwError::invalid_back_ref(0, 0)},
        {{0x81, 'a', 0xC0, 1, 0}, LcwError::invalid_back_ref(1, 1)},
        {{0x81, 'a', 0xFF, 0, 0, 1, 0}, LcwError::invalid_back_ref(1, 1)},  // checked even for count 0
        {{0x81, 'a', 0xFE, 8, 0, 'b'}, LcwError::output_overflow(9, 8)},
        {{0x81, 'a', 0x70, 0x01}, LcwError::output_overflow(11, 8)},
        {{0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9}, LcwError::output_overflow(9, 8)},
        {{0x81, 'a', 0xFF, 9, 0, 0, 0}, LcwError::output_overflow(10, 8)},
    };
    for (const auto& [in, want] : cases) {
        auto r = decode(in, 8);
        ASSERT_FALSE(r.has_value()) << testing::PrintToString(in);
        EXPECT_EQ(r.error(), want) << testing::PrintToString(in) << " gave " << r.error().display();
        EXPECT_EQ(reference_decode(in, Bytes(8)).error(), want);
    }
    EXPECT_EQ(LcwError::input_truncated().display(), "LCW input data truncated");
    EXPECT_EQ(LcwError::invalid_back_ref(18446744073709551615u, 0).display(),
              "LCW invalid back-ref: src=18446744073709551615 dest=0");
    EXPECT_EQ(LcwError::output_overflow(9, 8).display(), "LCW output overflow: need 9 bytes, buffer is 8");
}

TEST(LcwChunksTest, WritesRunsAsFillsAndTheRestAsLiterals) {
    const std::string input = "AAAAAAB";
    EXPECT_EQ(compress_chunks(Bytes(input.begin(), input.end()), 8192),
              (Bytes{7, 0, 7, 0, 0xFE, 6, 0, 'A', 0x81, 'B', 0x80}));
    EXPECT_EQ(compress_chunks(Bytes{'x', 'x', 'x'}, 8192), (Bytes{5, 0, 3, 0, 0x83, 'x', 'x', 'x', 0x80}));
    EXPECT_TRUE(compress_chunks({}, 8192).empty());

    Bytes distinct(100);
    for (std::size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<std::uint8_t>(i);
    const Bytes framed = compress_chunks(distinct, 8192);
    ASSERT_EQ(framed.size(), 4u + 1 + 63 + 1 + 37 + 1);
    EXPECT_EQ(framed[4], 0xBF);
    EXPECT_EQ(framed[4 + 64], 0xA5);
    EXPECT_EQ(framed.back(), 0x80);

    EXPECT_EQ(compress_chunks(Bytes{'p', 'q'}, 0), (Bytes{3, 0, 1, 0, 0x81, 'p', 0x80, 3, 0, 1, 0, 0x81, 'q', 0x80}));
}

// Chunks decode back with the decoder as the overlay reader calls it (into a
// zero-filled buffer of the unpacked size), for every chunk size class.
TEST(LcwChunksTest, RoundTripsThroughTheDecoder) {
    std::vector<testsupport::CodecSample> samples = testsupport::codec_samples(70000);
    // Overlay planes: mostly 0xFF (no overlay) with patches of walls and ore.
    Bytes overlay(512 * 512, 0xFF);
    std::mt19937 rng(3);
    for (int patch = 0; patch < 200; ++patch) {
        const std::size_t at = rng() % (overlay.size() - 40);
        for (std::size_t k = 0; k < 40; ++k) overlay[at + k] = static_cast<std::uint8_t>(rng() % 3 ? 0x66 : rng());
    }
    samples.push_back({"overlay", overlay});
    // One literal between runs of four, the writer's worst case.
    Bytes worst;
    for (std::size_t i = 0; worst.size() < 70000; ++i) {
        worst.push_back(static_cast<std::uint8_t>(2 * i));
        worst.insert(worst.end(), 4, static_cast<std::uint8_t>(2 * i + 1));
    }
    samples.push_back({"worst", worst});

    for (const auto& sample : samples) {
        for (std::size_t chunk_size : {std::size_t{8192}, std::size_t{65535}, std::size_t{100000}}) {
            const Bytes framed = compress_chunks(sample.bytes, chunk_size);
            Bytes joined;
            std::size_t pos = 0;
            while (pos < framed.size()) {
                ASSERT_LE(pos + 4, framed.size());
                const std::size_t packed = framed[pos] | framed[pos + 1] << 8;
                const std::size_t unpacked = framed[pos + 2] | framed[pos + 3] << 8;
                ASSERT_LE(pos + 4 + packed, framed.size());
                ASSERT_EQ(framed[pos + 4 + packed - 1], 0x80);
                const Bytes stream(framed.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                   framed.begin() + static_cast<std::ptrdiff_t>(pos + 4 + packed));
                auto chunk = decode(stream, unpacked);
                ASSERT_TRUE(chunk.has_value()) << sample.name << ": " << chunk.error().display();
                ASSERT_EQ(chunk->size(), unpacked);
                joined.insert(joined.end(), chunk->begin(), chunk->end());
                pos += 4 + packed;
            }
            ASSERT_EQ(joined, sample.bytes) << sample.name << " " << chunk_size;
        }
    }
}

TEST(LcwChunksTest, ChunkTooBigForItsFrameIsCutShorter) {
    Bytes worst;
    for (std::size_t i = 0; worst.size() < 65535; ++i) {
        worst.push_back(static_cast<std::uint8_t>(2 * i));
        worst.insert(worst.end(), 4, static_cast<std::uint8_t>(2 * i + 1));
    }
    worst.resize(65535);
    const Bytes framed = compress_chunks(worst, 65535);
    const std::size_t first_unpacked = framed[2] | framed[3] << 8;
    EXPECT_EQ(first_unpacked, 54611u);
    // Data that fits keeps the requested chunk size.
    const Bytes flat(65535, 7);
    const Bytes flat_framed = compress_chunks(flat, 100000);
    EXPECT_EQ(flat_framed, (Bytes{5, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 7, 0x80}));
}

// Random and damaged streams: the decoder equals the plain reading, errors
// included, and never writes past its result.
TEST(LcwDecompressTest, MatchesPlainReadingOnRandomStreams) {
    std::mt19937 rng(11);
    const int rounds = sanitized() ? 5000 : 40000;
    for (int round = 0; round < rounds; ++round) {
        Bytes in;
        const int commands = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < commands; ++k) {
            switch (rng() % 6) {
                case 0: in.insert(in.end(), {static_cast<std::uint8_t>(rng() % 0x80), static_cast<std::uint8_t>(rng() % 24)}); break;
                case 1: {
                    const std::size_t len = 1 + rng() % 20;
                    in.push_back(static_cast<std::uint8_t>(0x80 + len));
                    for (std::size_t j = 0; j < len; ++j) in.push_back(static_cast<std::uint8_t>(rng()));
                    break;
                }
                case 2: in.insert(in.end(), {0xFE, static_cast<std::uint8_t>(rng() % 40), 0, static_cast<std::uint8_t>(rng())}); break;
                case 3: in.insert(in.end(), {0xFF, static_cast<std::uint8_t>(rng() % 40), 0, static_cast<std::uint8_t>(rng() % 30), 0}); break;
                case 4: in.insert(in.end(), {static_cast<std::uint8_t>(0xC0 + rng() % 0x3E), static_cast<std::uint8_t>(rng() % 30), 0}); break;
                default: in.push_back(static_cast<std::uint8_t>(rng())); break;
            }
        }
        if (rng() % 3 == 0 && !in.empty()) in.resize(rng() % in.size());
        const std::size_t capacity = rng() % 160;
        const std::uint8_t fill = static_cast<std::uint8_t>(rng());
        Bytes out(capacity + 16, fill);
        auto n = lcw_decompress(in, std::span(out).first(capacity));
        auto want = reference_decode(in, Bytes(capacity, fill));
        ASSERT_EQ(n.has_value(), want.has_value()) << testing::PrintToString(in);
        if (!n) {
            ASSERT_EQ(n.error(), want.error());
            continue;
        }
        ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n)), *want);
        for (std::size_t i = *n; i < out.size(); ++i) ASSERT_EQ(out[i], fill);
    }
}

}  // namespace
}  // namespace zarnik::util::codecs::lcw
