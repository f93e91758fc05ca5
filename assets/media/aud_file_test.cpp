#include "assets/media/aud_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assets/store/asset_log.h"
#include "testsupport/asset_writers.h"
#include "testsupport/audio_oracles.h"

namespace zarnik::assets::media {
namespace {

using testsupport::AudChunkDef;
using testsupport::Bytes;
using Samples = std::vector<std::int16_t>;

std::vector<std::pair<store::log::Level, std::string>> g_records;

struct LogCapture {
    store::log::Sink previous;
    LogCapture() {
        g_records.clear();
        previous = store::log::set_sink({store::log::Level::Trace, [](store::log::Level level, std::string_view target, std::string_view m) {
                                      if (target == media::aud_file::kLogTarget) g_records.emplace_back(level, std::string(m));
                                  }});
    }
    ~LogCapture() { store::log::set_sink(previous); }
};

TEST(AudFile, ImaChunksCarryOneStateAndMatchAudioop) {
    Samples source;
    for (int i = 0; i < 5000; ++i) source.push_back(static_cast<std::int16_t>(9000 * std::sin(i * 0.05) + (i % 7) * 300));
    const Bytes bytes = testsupport::write_ima_aud(22050, source, 1000);
    LogCapture capture;
    const auto clip = media::aud_file::decode_aud(bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sample_rate, 22050);
    EXPECT_EQ(clip->compression, 99);
    EXPECT_EQ(clip->output_size, 10000u);
    EXPECT_EQ(clip->compressed_size, bytes.size() - 12);
    ASSERT_EQ(clip->samples.size(), source.size());
    EXPECT_TRUE(g_records.empty());  // every chunk produced what it declared

    // The chunk data end to end, one state from (0, 0), through audioop.
    Bytes nibbles;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t n = bytes[at] | (bytes[at + 1] << 8);
        nibbles.insert(nibbles.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
        at += 8 + n;
    }
    const auto expected = testsupport::audioop_ima_decode(nibbles, 0, 0);
    if (!expected) GTEST_SKIP() << "python3 audioop is not installed";
    EXPECT_EQ(clip->samples, *expected);
}

TEST(AudFile, ByteCodeScheme) {
    struct Case {
        const char* name;
        Bytes data;
        Samples samples;
    };
    const Case cases[] = {
        {"repeat then set", {0x03, 0xC3}, {0, 0, 0, -14848}},
        {"raw 8-bit", {0x41, 0xFF}, {32512}},
        {"raw bytes cut by the end of data", {0x43, 0x00, 0x80}, {-32768, 0}},
        {"raw sample becomes the current one", {0x41, 0x80, 0x02}, {0, 0, 0}},
        {"nibble deltas", {0x81, 0x9F}, {112, 128}},  // +(15*16-128), then +(9*16-128)
        {"set from the code", {0xFF, 0x81, 0xFF}, {15872, 15984, 16096}},
        {"deltas saturate high", {0x41, 0xFF, 0x82, 0xFF, 0xFF}, {32512, 32624, 32736, 32767, 32767}},
        {"deltas saturate low", {0x41, 0x00, 0x81, 0x00}, {-32768, -32768, -32768}},
        {"deltas cut by the end of data", {0x85, 0x88}, {0, 0}},
    };
    for (const Case& c : cases) {
        Samples out;
        media::aud_file::decode_byte_code(c.data, out);
        EXPECT_EQ(out, c.samples) << c.name;
    }
    // The current sample restarts at 0 with every chunk.
    const auto clip = media::aud_file::decode_aud(testsupport::write_aud(8000, 0, 0, 1, {{{0xFF}, 2}, {{0x02}, 4}}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (Samples{-16384 + 63 * 512, 0, 0}));
}

TEST(AudFile, HeaderEdgesAndChunkFaults) {
    LogCapture capture;
    EXPECT_FALSE(media::aud_file::decode_aud(Bytes(11, 0)));
    EXPECT_TRUE(g_records.empty());

    EXPECT_FALSE(media::aud_file::decode_aud(testsupport::write_aud(8000, 0, 0, 2, {})));
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0], (std::pair{store::log::Level::Warn, std::string("Unsupported .aud format: 2")}));

    for (std::size_t length = 12; length < 20; ++length) {
        Bytes b = testsupport::write_aud(8000, 0, 0, 1, {{{0x05}, 10}});
        b.resize(length);
        const auto clip = media::aud_file::decode_aud(b);
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->samples.empty());
    }

    // A bad magic stops decoding and keeps what came before.
    g_records.clear();
    const Bytes bad = testsupport::write_aud(8000, 0xFFFFFFFF, 7, 1,
                                             {{{0x02}, 4}, {{0x02}, 4, 0x0000DEAE}, {{0x03}, 6}});
    const auto clip = media::aud_file::decode_aud(bad);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (Samples{0, 0}));
    EXPECT_EQ(clip->flags, 7);
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0].second, "Invalid chunk magic at offset 21: 0x0000DEAE (expected 0x0000DEAF)");

    // A chunk that states more data than the file holds is cut at the end, and
    // a declared size that differs is only noted.
    g_records.clear();
    Bytes cut = testsupport::write_aud(8000, 100, 0, 1, {{{0x02, 0x02, 0x02}, 6}});
    cut.resize(cut.size() - 1);
    const auto partial = media::aud_file::decode_aud(cut);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->samples.size(), 4u);
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0], (std::pair{store::log::Level::Debug,
                                       std::string("AUD chunk at 20: declared 6 output bytes, 8 produced from 3 compressed bytes")}));
}

}  // namespace
}  // namespace zarnik::assets::media
