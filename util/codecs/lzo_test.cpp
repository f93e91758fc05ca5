#include "util/codecs/lzo.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport/codec_samples.h"
#include "testsupport/test_env.h"

namespace zarnik::util::codecs::lzo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

using testsupport::sanitized;

// liblzo2's bounds-checked decoder; "input not consumed" (bytes after the end
// marker) counts as success, as it does for ours.
std::optional<Bytes> oracle_decode(const Bytes& in, std::size_t capacity) {
    static const bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    Bytes out(capacity);
    lzo_uint out_len = capacity;
    const int rc = lzo1x_decompress_safe(in.data(), in.size(), out.data(), &out_len, nullptr);
    if (rc != LZO_E_OK && rc != LZO_E_INPUT_NOT_CONSUMED) return std::nullopt;
    out.resize(out_len);
    return out;
}

Bytes oracle_compress(const Bytes& in, bool best) {
    Bytes out(in.size() + in.size() / 16 + 64 + 3);
    lzo_uint out_len = 0;
    std::vector<unsigned char> work(best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
    const int rc = best ? lzo1x_999_compress(in.data(), in.size(), out.data(), &out_len, work.data())
                        : lzo1x_1_compress(in.data(), in.size(), out.data(), &out_len, work.data());
    EXPECT_EQ(rc, LZO_E_OK);
    out.resize(out_len);
    return out;
}

std::expected<Bytes, LzoError> decode(const Bytes& in, std::size_t capacity) {
    Bytes out(capacity);
    auto n = lzo1x_decompress(in, out);
    if (!n) return std::unexpected(n.error());
    out.resize(*n);
    return out;
}

// The compressor's rules written out plainly, one byte at a time: the
// reference our fast compressor must equal byte for byte.
Bytes reference_stream(const Bytes& in, bool find_matches) {
    const std::size_t n = in.size();
    Bytes out;
    std::optional<std::size_t> marker;
    auto extension = [&](std::size_t v) {
        for (; v > 255; v -= 255) out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(v));
    };
    auto literals = [&](std::size_t from, std::size_t to) {
        const std::size_t len = to - from;
        if (len == 0) return;
        if (len <= 3 && marker) {
            out[*marker] = static_cast<std::uint8_t>(out[*marker] + len);
        } else if (out.empty() && len <= 238) {
            out.push_back(static_cast<std::uint8_t>(len + 17));
        } else if (len < 19 && !out.empty()) {
            out.push_back(static_cast<std::uint8_t>(len - 3));
        } else {
            out.push_back(0);
            extension(len - 18);
        }
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(from), in.begin() + static_cast<std::ptrdiff_t>(to));
        marker.reset();
    };
    auto hash = [&](std::size_t i) {
        const std::uint32_t v = in[i] + in[i + 1] * 256u + in[i + 2] * 65536u;
        return static_cast<std::uint32_t>(v * 0x9E3779B1u) >> 19;
    };
    std::size_t pending = 0;
    if (find_matches && n >= 3) {
        std::vector<std::optional<std::size_t>> table(8192);
        std::size_t i = 0;
        while (true) {
            const auto entry = table[hash(i)];
            table[hash(i)] = i;
            if (entry && i - *entry <= 16384 && in[*entry] == in[i] && in[*entry + 1] == in[i + 1] &&
                in[*entry + 2] == in[i + 2]) {
                const std::size_t q = *entry;
                std::size_t len = 3;
                while (i + len < n && in[q + len] == in[i + len]) ++len;
                const std::size_t dist = i - q;
                literals(pending, i);
                if (dist <= 2048 && len <= 8) {
                    marker = out.size();
                    out.push_back(static_cast<std::uint8_t>((len - 1) * 32 + ((dist - 1) & 7) * 4));
                    out.push_back(static_cast<std::uint8_t>((dist - 1) >> 3));
                } else {
                    if (len <= 33) {
                        out.push_back(static_cast<std::uint8_t>(32 + len - 2));
                    } else {
                        out.push_back(32);
                        extension(len - 33);
                    }
                    marker = out.size();
                    out.push_back(static_cast<std::uint8_t>(((dist - 1) * 4) & 0xFF));
                    out.push_back(static_cast<std::uint8_t>(((dist - 1) * 4) >> 8));
                }
                for (std::size_t k = i + 1; k < std::min(i + len, n - 2); ++k) table[hash(k)] = k;
                i += len;
                pending = i;
                if (i + 3 > n) break;
            } else {
                if (i + 4 > n) break;
                ++i;
            }
        }
    }
    literals(pending, n);
    out.insert(out.end(), {17, 0, 0});
    return out;
}

TEST(LzoDecompressTest, DecodesSmallStreams) {
    const std::pair<Bytes, std::string> ok[] = {
        {{}, ""},
        {{17, 0, 0}, ""},
        {{17, 0, 0, 99, 1, 2}, ""},  // bytes after the end marker are ignored
        {{20, 'a', 'b', 'c', 17, 0, 0}, "abc"},
        {{18, 'a', 192, 0, 17, 0, 0}, "aaaaaaaa"},  // length 7 at distance 1 overlaps itself
        {{16, 0, 1, 0, 0}, ""},                     // end marker with a length extension
        // One first literal, then in state 1 a 2-byte match at distance 1
        // carrying one literal, then in state 1 again a 2-byte match, none after.
        {{18, 'a', 1, 0, 'b', 0, 0, 17, 0, 0}, "aaabbb"},
        // A 4-byte match at distance 1 with no literals, then in state 0 a
        // literal run of 1 + 3 bytes.
        {{18, 'q', 32 + 2, 0, 0, 1, 'r', 's', 't', 'u', 17, 0, 0}, "qqqqqrstu"},
        // Literal run with a length extension: 18 + 255 + 2 = 275 bytes.
        {[] {
             Bytes b = {0, 0, 2};
             b.insert(b.end(), 275, 'z');
             b.insert(b.end(), {17, 0, 0});
             return b;
         }(),
         std::string(275, 'z')},
    };
    for (const auto& [in, want] : ok) {
        auto r = decode(in, 400);
        ASSERT_TRUE(r.has_value()) << r.error().display();
        EXPECT_EQ(std::string(r->begin(), r->end()), want);
        if (!in.empty()) {  // liblzo2 reads a first byte regardless
            EXPECT_EQ(oracle_decode(in, 400), *r) << testing::PrintToString(in);
        }
    }
}

TEST(LzoDecompressTest, ReportsMalformedStreams) {
    const auto trunc = LzoError::input_truncated();
    const auto over = LzoError::output_overflow();
    const std::pair<Bytes, LzoError> cases[] = {
        {{20, 'a', 'b', 'c'}, trunc},              // no end marker
        {{20, 'a', 'b'}, trunc},                   // literal run cut short
        {{17, 0}, trunc},                          // end marker cut short
        {{18, 'a', 192}, trunc},                   // match operand missing
        {{18, 'a', 32, 0, 0}, trunc},              // inside a length extension
        {{0, 0, 0}, trunc},                        // extension never ends
        {{30, 'a'}, trunc},                        // 13 literals announced, 1 present
        {{18, 'a', 0xE0, 0, 17, 0, 0}, over},      // match of 8 into 8 bytes of room
        {{18, 'a', 193, 0, 'b'}, over},            // trailing literal past the room
        {{18, 'a', 196, 0, 17, 0, 0}, LzoError::invalid_back_ref(2, 1)},
        // After a first run of four, a small instruction reaches 2049 back.
        {{21, 'a', 'b', 'c', 'd', 1, 0, 17, 0, 0}, LzoError::invalid_back_ref(2049, 4)},
        {{21, 'a', 'b', 'c', 'd', 1}, trunc},  // ... once its second byte is present
    };
    for (const auto& [in, want] : cases) {
        auto r = decode(in, 8);
        ASSERT_FALSE(r.has_value()) << testing::PrintToString(in);
        EXPECT_EQ(r.error(), want) << testing::PrintToString(in) << " gave " << r.error().display();
        EXPECT_FALSE(oracle_decode(in, 8).has_value()) << testing::PrintToString(in);
    }
}

// Length extensions have no limit of their own: a long one makes a length
// far beyond the buffer or the input, which must fail the bounds checks and
// never wrap them.
TEST(LzoDecompressTest, HugeLengthExtensionsFailCleanly) {
    const std::size_t zeros = 1 << 20;  // a length of about 267 million
    Bytes far_match = {18, 'a', 32};
    far_match.insert(far_match.end(), zeros, 0);
    far_match.insert(far_match.end(), {255, 0, 0, 17, 0, 0});
    EXPECT_EQ(decode(far_match, 4096).error(), LzoError::output_overflow());

    Bytes long_literal = {0};
    long_literal.insert(long_literal.end(), zeros, 0);
    long_literal.insert(long_literal.end(), {255, 'x', 17, 0, 0});
    EXPECT_EQ(decode(long_literal, 4096).error(), LzoError::input_truncated());

    Bytes long_far = {18, 'a', 16};
    long_far.insert(long_far.end(), zeros, 0);
    long_far.insert(long_far.end(), {255, 4, 0, 17, 0, 0});
    EXPECT_EQ(decode(long_far, 4096).error(), LzoError::invalid_back_ref(16385, 1));
}

TEST(LzoDecompressTest, BackReferenceMayReachTheFirstByteOnly) {
    // Three literals, then a 3-byte match at distance d.
    auto stream = [](std::size_t d) {
        return Bytes{20, 'x', 'y', 'z', static_cast<std::uint8_t>(64 + ((d - 1) & 7) * 4),
                     static_cast<std::uint8_t>((d - 1) >> 3), 17, 0, 0};
    };
    auto ok = decode(stream(3), 16);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(std::string(ok->begin(), ok->end()), "xyzxyz");
    auto bad = decode(stream(4), 16);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), LzoError::invalid_back_ref(4, 3));
    EXPECT_EQ(bad.error().display(), "LZO: back-reference distance 4 at output pos 3");
    EXPECT_EQ(LzoError::input_truncated().display(), "LZO: input truncated");
    EXPECT_EQ(LzoError::output_overflow().display(), "LZO: output buffer overflow");
}

TEST(LzoDecompressTest, NeverWritesPastTheResult) {
    for (const auto& sample : testsupport::codec_samples(5000)) {
        const Bytes packed = lzo1x_stream(sample.bytes, true);
        Bytes out(sample.bytes.size() + 64, 0xEE);
        auto n = lzo1x_decompress(packed, out);
        ASSERT_TRUE(n.has_value()) << sample.name;
        ASSERT_EQ(*n, sample.bytes.size());
        EXPECT_TRUE(std::equal(sample.bytes.begin(), sample.bytes.end(), out.begin())) << sample.name;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(*n), out.end(),
                                [](std::uint8_t b) { return b == 0xEE; }))
            << sample.name;
        // One byte too little room is an overflow, never a short success.
        Bytes tight(sample.bytes.size() - 1);
        auto t = lzo1x_decompress(packed, tight);
        ASSERT_FALSE(t.has_value()) << sample.name;
        EXPECT_EQ(t.error(), LzoError::output_overflow());
    }
}

// liblzo2's fast and best compressors use every instruction form (short
// matches after literals, far matches, long extensions): ours decodes them all.
TEST(LzoDecompressTest, DecodesLiblzoStreams) {
    for (std::size_t size : {1, 2, 3, 100, 4096, 70000}) {
        for (const auto& sample : testsupport::codec_samples(size)) {
            for (bool best : {false, true}) {
                if (best && size > 4096 && sanitized()) continue;
                const Bytes packed = oracle_compress(sample.bytes, best);
                auto r = decode(packed, size);
                ASSERT_TRUE(r.has_value()) << sample.name << " " << size << ": " << r.error().display();
                ASSERT_EQ(*r, sample.bytes) << sample.name << " " << size << " best=" << best;
            }
        }
    }
}

TEST(LzoStreamTest, MatchesPublishedBytes) {
    EXPECT_EQ(lzo1x_stream(bytes_of("aaaaaaaa"), true), (Bytes{18, 'a', 192, 0, 17, 0, 0}));
    EXPECT_EQ(lzo1x_stream({}, true), (Bytes{17, 0, 0}));
    EXPECT_EQ(lzo1x_stream({}, false), (Bytes{17, 0, 0}));
    EXPECT_EQ(lzo1x_stream(bytes_of("abc"), false), (Bytes{20, 'a', 'b', 'c', 17, 0, 0}));
    EXPECT_EQ(compress_chunks(bytes_of("abc"), 8192), (Bytes{7, 0, 3, 0, 20, 'a', 'b', 'c', 17, 0, 0}));
    EXPECT_TRUE(compress_chunks({}, 8192).empty());
}

// Our compressor equals the plain statement of its rules byte for byte, and
// liblzo2 and our decoder both give the input back.
TEST(LzoStreamTest, EqualsReferenceAndRoundTrips) {
    std::vector<testsupport::CodecSample> samples;
    for (std::size_t size : {1, 2, 3, 4, 5, 17, 239, 240, 300, 4096, 65024, 100000}) {
        for (auto& s : testsupport::codec_samples(size)) samples.push_back(std::move(s));
    }
    for (std::size_t n = 0; n < 300; ++n) samples.push_back({"long-run", Bytes(n * 7, 'r')});
    for (const auto& sample : samples) {
        const auto size = sample.bytes.size();
        for (bool matches : {true, false}) {
            const Bytes packed = lzo1x_stream(sample.bytes, matches);
            ASSERT_EQ(packed, reference_stream(sample.bytes, matches)) << sample.name << " " << size;
            ASSERT_EQ(oracle_decode(packed, size), sample.bytes) << sample.name << " " << size;
            auto ours = decode(packed, size);
            ASSERT_TRUE(ours.has_value()) << sample.name << " " << size;
            ASSERT_EQ(*ours, sample.bytes) << sample.name << " " << size;
        }
    }
}

TEST(LzoChunksTest, CutsChunksBySizeAndRoundTrips) {
    const Bytes cells = testsupport::map_cells(20000, 1);  // 220000 bytes
    struct Case {
        std::size_t chunk_size;
        std::size_t input;
        std::size_t chunk_len;
    };
    for (const Case c : {Case{0, 40, 1}, Case{8192, 220000, 8192}, Case{65024, 220000, 65024},
                         Case{100000, 220000, 65024}, Case{8192, 5000, 5000}}) {
        const Bytes input(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(c.input));
        const Bytes framed = compress_chunks(input, c.chunk_size);
        std::size_t pos = 0;
        std::size_t covered = 0;
        while (pos < framed.size()) {
            ASSERT_LE(pos + 4, framed.size());
            const std::size_t packed = framed[pos] | framed[pos + 1] << 8;
            const std::size_t unpacked = framed[pos + 2] | framed[pos + 3] << 8;
            EXPECT_EQ(unpacked, std::min(c.chunk_len, c.input - covered));
            const Bytes stream(framed.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               framed.begin() + static_cast<std::ptrdiff_t>(pos + 4 + packed));
            ASSERT_EQ(oracle_decode(stream, unpacked),
                      Bytes(input.begin() + static_cast<std::ptrdiff_t>(covered),
                            input.begin() + static_cast<std::ptrdiff_t>(covered + unpacked)));
            covered += unpacked;
            pos += 4 + packed;
        }
        EXPECT_EQ(covered, c.input);
        auto back = decompress_chunks(framed, c.input);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, input);
    }
}

TEST(LzoChunksTest, ChunkWhereMatchesDoNotPayIsOneLiteralRun) {
    // Noise with a 3-byte repeat from far back every 50 bytes: each match costs
    // as much as its bytes and splits the literals, so matching loses.
    Bytes data = testsupport::codec_samples(8192).front().bytes;
    for (std::size_t i = 3000; i + 3 <= data.size(); i += 50) std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i - 2999), 3, data.begin() + static_cast<std::ptrdiff_t>(i));
    const Bytes matched = lzo1x_stream(data, true);
    const Bytes plain = lzo1x_stream(data, false);
    ASSERT_GT(matched.size(), data.size());
    ASSERT_LT(plain.size(), matched.size());
    const Bytes framed = compress_chunks(data, 8192);
    EXPECT_EQ(Bytes(framed.begin() + 4, framed.end()), plain);
    // The worst case at the largest chunk still fits the 16-bit packed size.
    const Bytes noise = testsupport::codec_samples(65024).front().bytes;
    const Bytes big_framed = compress_chunks(noise, 65024);
    EXPECT_EQ(decompress_chunks(big_framed, 65024), noise);
    EXPECT_LE(big_framed.size() - 4, 0xFFFFu);
}

TEST(LzoChunksTest, ReadsFramingEdgeCases) {
    const Bytes abc = {7, 0, 3, 0, 20, 'a', 'b', 'c', 17, 0, 0};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto text = [](const std::expected<Bytes, LzoError>& r) {
        return r ? std::string(r->begin(), r->end()) : "error: " + r.error().display();
    };
    const Bytes de_fixed = {6, 0, 2, 0, 19, 'd', 'e', 17, 0, 0};
    EXPECT_EQ(text(decompress_chunks(join({abc, de_fixed}), 100)), "abcde");
    EXPECT_EQ(text(decompress_chunks(join({abc, {0, 0, 0, 0}, de_fixed}), 100)), "abc");
    EXPECT_EQ(text(decompress_chunks(join({abc, {9}}), 100)), "abc");
    EXPECT_EQ(text(decompress_chunks(join({abc, {9, 9, 9}}), 100)), "abc");
    EXPECT_EQ(text(decompress_chunks({}, 0)), "");
    // A chunk declaring more than it produces leaves no gap.
    const Bytes short_chunk = {7, 0, 9, 0, 20, 'x', 'y', 'z', 17, 0, 0};
    EXPECT_EQ(text(decompress_chunks(join({short_chunk, abc}), 100)), "xyzabc");
    // Packed size past the input.
    EXPECT_EQ(decompress_chunks(join({abc, {8, 0, 3, 0, 20, 'a'}}), 100).error(), LzoError::input_truncated());
    // The limit is checked before the chunk is decoded (its body is garbage).
    EXPECT_EQ(decompress_chunks(join({abc, {2, 0, 98, 0, 0xFF, 0xFF}}), 100).error(), LzoError::output_overflow());
    EXPECT_EQ(decompress_chunks(abc, 2).error(), LzoError::output_overflow());
    EXPECT_EQ(text(decompress_chunks(abc, 3)), "abc");
    // A chunk producing more than it declares.
    EXPECT_EQ(decompress_chunks(Bytes{7, 0, 2, 0, 20, 'a', 'b', 'c', 17, 0, 0}, 100).error(),
              LzoError::output_overflow());
    // A bad chunk after good ones fails the whole call.
    EXPECT_EQ(decompress_chunks(join({abc, {3, 0, 3, 0, 20, 'a', 'b'}}), 100).error(), LzoError::input_truncated());
}

// Damaged streams: ours and liblzo2 agree on which decode, and on what they
// decode to.
TEST(LzoDecompressTest, AgreesWithLiblzoOnDamagedStreams) {
    std::mt19937 rng(77);
    const int rounds = sanitized() ? 3000 : 20000;
    const auto samples = testsupport::codec_samples(600);
    for (int round = 0; round < rounds; ++round) {
        const auto& sample = samples[static_cast<std::size_t>(round) % samples.size()];
        Bytes packed = round % 2 ? lzo1x_stream(sample.bytes, true) : oracle_compress(sample.bytes, round % 4 == 0);
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !packed.empty(); ++e) {
            const std::size_t at = rng() % packed.size();
            switch (rng() % 4) {
                case 0: packed[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: packed[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 2: packed.resize(at); break;
                default: packed.insert(packed.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
            }
        }
        const std::size_t capacity = rng() % 8 == 0 ? rng() % 700 : 700;
        auto ours = decode(packed, capacity);
        auto theirs = oracle_decode(packed, capacity);
        if (packed.empty()) continue;  // liblzo2 reads a first byte regardless
        ASSERT_EQ(ours.has_value(), theirs.has_value())
            << testing::PrintToString(packed) << (ours ? "" : " ours: " + ours.error().display());
        if (ours) {
            ASSERT_EQ(*ours, *theirs);
        }
    }
}

}  // namespace
}  // namespace zarnik::util::codecs::lzo
