#include "assets/media/wav_file.h"

#include <gtest/gtest.h>

#include <random>

#include "testsupport/asset_writers.h"
#include "testsupport/audio_oracles.h"

namespace zarnik::assets::media {
namespace {

using testsupport::Bytes;
using Samples = std::vector<std::int16_t>;

Bytes chunk(const char* id, const Bytes& data, std::optional<std::uint32_t> size = std::nullopt) {
    Bytes out(id, id + 4);
    testsupport::put_u32(out, size.value_or(static_cast<std::uint32_t>(data.size())));
    testsupport::put_bytes(out, data);
    if (data.size() & 1) out.push_back(0);
    return out;
}

Bytes fmt_data(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
               std::uint16_t bits, std::size_t size = 16) {
    Bytes out;
    testsupport::put_u16(out, tag);
    testsupport::put_u16(out, channels);
    testsupport::put_u32(out, rate);
    testsupport::put_u32(out, rate * align);
    testsupport::put_u16(out, align);
    testsupport::put_u16(out, bits);
    out.resize(size, 0);
    return out;
}

Bytes riff(std::initializer_list<Bytes> chunks) {
    Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) testsupport::put_bytes(out, c);
    testsupport::set_u32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

Samples decode_all(std::span<const std::uint8_t> file) {
    const auto wav = WavFile::parse(file);
    if (!wav) return {};
    auto cursor = WavPcmCursor::make(*wav);
    if (!cursor) return {};
    Samples out;
    while (cursor->decode_next(wav->data, out)) {
    }
    return out;
}

TEST(WavFile, FindsFormatAndDataChunks) {
    const Bytes minimal = riff({chunk("fmt ", fmt_data(1, 2, 44100, 4, 16)), chunk("data", {})});
    ASSERT_EQ(minimal.size(), 44u);
    const auto wav = WavFile::parse(minimal);
    ASSERT_TRUE(wav);
    EXPECT_TRUE(wav->data.empty());
    EXPECT_EQ(wav->data_offset, 44u);
    EXPECT_EQ(wav->sample_rate, 44100u);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->block_align, 4);
    EXPECT_EQ(wav->bits_per_sample, 16);
    auto cursor = WavPcmCursor::make(*wav);
    ASSERT_TRUE(cursor);
    Samples out;
    EXPECT_FALSE(cursor->decode_next(wav->data, out));

    // A data chunk ahead of the format is skipped; an odd chunk is padded.
    const Bytes ordered = riff({chunk("data", {9, 9}), chunk("junk", {1, 2, 3}), chunk("fmt ", fmt_data(1, 1, 8000, 1, 8)),
                                chunk("data", {0, 128, 255})});
    const auto second = WavFile::parse(ordered);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data_offset, 12u + 10 + 12 + 24 + 8);
    EXPECT_EQ(Bytes(second->data.begin(), second->data.end()), (Bytes{0, 128, 255}));
    EXPECT_EQ(decode_all(ordered), (Samples{-32768, 0, 32512}));

    // A data chunk stating more than the file holds is cut at the end.
    const Bytes long_data = riff({chunk("fmt ", fmt_data(1, 1, 8000, 1, 8)), chunk("data", Bytes(100, 1), 1000)});
    const auto cut = WavFile::parse(long_data);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->data.size(), 100u);
    EXPECT_EQ(cut->data_size, 1000u);
}

TEST(WavFile, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes not_riff = riff({chunk("fmt ", fmt_data(1, 1, 8000, 2, 16)), chunk("data", Bytes(8))});
    not_riff[0] = 'X';
    Bytes not_wave = riff({chunk("fmt ", fmt_data(1, 1, 8000, 2, 16)), chunk("data", Bytes(8))});
    not_wave[11] = 'X';
    const Case cases[] = {
        {"under 44 bytes", Bytes(43, 0)},
        {"not RIFF", not_riff},
        {"not WAVE", not_wave},
        {"format chunk of 14 bytes", riff({chunk("fmt ", fmt_data(1, 1, 8000, 2, 16, 14)), chunk("data", Bytes(8))})},
        {"no format chunk", riff({chunk("data", Bytes(40))})},
        {"format running past the end", riff({chunk("data", Bytes(20)), chunk("fmt ", fmt_data(1, 1, 8000, 2, 16), 400)})},
        {"a chunk size running far past the end", riff({chunk("fmt ", fmt_data(1, 1, 8000, 2, 16)),
                                                         chunk("junk", Bytes(8), 0xFFFFFFF0u), chunk("data", Bytes(8))})},
    };
    for (const Case& c : cases) EXPECT_FALSE(WavFile::parse(c.bytes)) << c.name;

    struct FormatCase {
        std::uint16_t tag, bits;
        bool cursor;
    };
    for (const FormatCase f : {FormatCase{1, 8, true}, {1, 16, true}, {1, 24, false}, {3, 32, false}, {0x11, 4, true}}) {
        const Bytes file = riff({chunk("fmt ", fmt_data(f.tag, 1, 8000, 2, f.bits)), chunk("data", Bytes(8))});
        const auto wav = WavFile::parse(file);
        ASSERT_TRUE(wav);
        EXPECT_EQ(WavPcmCursor::make(*wav).has_value(), f.cursor) << f.tag << "/" << f.bits;
    }
    // IMA ADPCM stereo with a block too small for its headers decodes nothing.
    const Bytes ima_file = riff({chunk("fmt ", fmt_data(0x11, 2, 8000, 4, 4)), chunk("data", Bytes(64, 1))});
    const auto ima = WavFile::parse(ima_file);
    ASSERT_TRUE(ima);
    auto cursor = WavPcmCursor::make(*ima);
    ASSERT_TRUE(cursor);
    Samples out;
    EXPECT_FALSE(cursor->decode_next(ima->data, out));
}

TEST(WavPcmCursor, BoundedPiecesOfWholeSamples) {
    struct Case {
        std::uint16_t bits;
        std::size_t bytes;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {16, 4097, {2048}},
        {16, 8192, {2048, 2048}},
        {8, 5000, {4096, 904}},
        {16, 1, {}},
    };
    for (const Case& c : cases) {
        const Bytes file =
            riff({chunk("fmt ", fmt_data(1, 1, 8000, c.bits / 8, c.bits)), chunk("data", Bytes(c.bytes, 3))});
        const auto wav = WavFile::parse(file);  // a view into `file`
        ASSERT_TRUE(wav);
        auto cursor = WavPcmCursor::make(*wav);
        ASSERT_TRUE(cursor);
        std::vector<std::size_t> pieces;
        Samples out;
        std::size_t before = 0;
        while (cursor->decode_next(wav->data, out)) {
            pieces.push_back(out.size() - before);
            before = out.size();
        }
        EXPECT_EQ(pieces, c.pieces) << c.bits << " bits, " << c.bytes << " bytes";
        EXPECT_FALSE(cursor->decode_next(wav->data, out));
    }
    // Plain PCM is taken as stored: little-endian signed 16-bit, channels interleaved.
    const Bytes pcm = riff({chunk("fmt ", fmt_data(1, 2, 8000, 4, 16)), chunk("data", {0x01, 0x80, 0xFF, 0x7F, 0xFE, 0xFF})});
    EXPECT_EQ(decode_all(pcm), (Samples{-32767, 32767, -2}));
}

TEST(WavPcmCursor, PcmMatchesFfmpeg) {
    std::mt19937 rng(5);
    Bytes data(6000);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (const std::uint16_t bits : {8, 16}) {
        testsupport::WavDef def;
        def.channels = 2;
        def.bits_per_sample = bits;
        def.block_align = static_cast<std::uint16_t>(2 * bits / 8);
        def.data = data;
        const Bytes wav = testsupport::write_wav(def);
        const auto expected = testsupport::ffmpeg_decode_wav(wav);
        if (!expected) GTEST_SKIP() << "ffmpeg is not installed";
        EXPECT_EQ(decode_all(wav), *expected) << bits;
    }
}

}  // namespace
}  // namespace zarnik::assets::media
