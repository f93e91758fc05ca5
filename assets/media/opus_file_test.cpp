#include "assets/media/opus_file.h"

#include <cstring>

#include <gtest/gtest.h>

#include "testsupport/ebml_writer.h"
#include "testsupport/media_fixtures.h"
#include "testsupport/ogg_writer.h"

namespace zarnik::assets::media {
namespace {

namespace og = testsupport::ogg;
using og::Bytes;

constexpr std::uint32_t kSerial = 0x5EED;
// One 20 ms CELT frame of zero length: the decoder gives 960 samples.
const Bytes kFrame{0xF8};
// Code 3 with a frame count of 0: not a valid Opus packet.
const Bytes kBroken{0xFB, 0x00};

struct AudioPage {
    std::vector<Bytes> packets;
    std::int64_t granule;
};

Bytes ogg_opus(const Bytes& head, const std::vector<AudioPage>& pages, bool eos = true, bool tags_with_audio = false) {
    Bytes out = og::page(kSerial, 0, 0, og::kBos, {head});
    std::uint32_t sequence = 1;
    std::vector<Bytes> tags_page{og::opus_tags()};
    if (tags_with_audio) tags_page.push_back(kFrame);
    const Bytes tags = og::page(kSerial, sequence++, 0, 0, tags_page);
    out.insert(out.end(), tags.begin(), tags.end());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool last = i + 1 == pages.size();
        const Bytes p = og::page(kSerial, sequence++, pages[i].granule, last && eos ? og::kEos : 0, pages[i].packets);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes head(std::uint8_t channels, std::uint16_t pre_skip) { return testsupport::ebml::opus_head(channels, pre_skip, 0); }

std::vector<std::size_t> stream_chunks(const Bytes& file, std::vector<std::int16_t>* all = nullptr) {
    std::vector<std::size_t> sizes;
    auto stream = OpusStream::open(store::SharedBytes::copy_of(file));
    if (!stream) return sizes;
    std::vector<std::int16_t> out;
    while (true) {
        const std::size_t before = out.size();
        if (!stream->decode_next(out)) break;
        sizes.push_back((out.size() - before) / stream->channels());
    }
    EXPECT_FALSE(stream->decode_next(out));  // finished stays finished
    if (all) *all = out;
    return sizes;
}

TEST(OpusOverrideName, ReplacesOnlySoundEndings) {
    const std::pair<const char*, const char*> cases[] = {
        {"SPEECH.AUD", "SPEECH.opus"},  {"menu.wav", "menu.opus"},       {"music.mp3", "music.mp3.opus"},
        {"Intro.WAV", "Intro.opus"},    {"a.aud.bak", "a.aud.bak.opus"}, {".aud", ".opus"},
        {"aud", "aud.opus"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(opus_file::override_name(in), out) << in;
}

TEST(OpusDuration, ReadsTheLastGranuleWithoutDecoding) {
    constexpr std::int64_t kMaxSamples = 48000LL * 4294967295LL;
    struct Case {
        const char* name;
        std::vector<AudioPage> pages;
        std::optional<std::uint64_t> seconds;
    };
    const Case cases[] = {
        {"one minute", {{{kFrame}, 48000 * 60 + 312}}, 60},
        {"granule below pre-skip", {{{kFrame}, 100}}, 0},
        {"last page without a granule", {{{kFrame}, 48000 * 5 + 312}, {{}, -1}}, 5},
        {"largest", {{{kFrame}, kMaxSamples + 312}}, 4294967295ull},
        {"too long", {{{kFrame}, kMaxSamples + 313}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(opus_file::duration_seconds(ogg_opus(head(2, 312), c.pages)), c.seconds) << c.name;

    EXPECT_EQ(opus_file::duration_seconds(Bytes{'O', 'p', 'u', 's', 'H', 'e', 'a'}), std::nullopt);

    // The OpusHead must lie wholly within the first 65 307 bytes.
    constexpr std::size_t kWindow = 65307;
    const Bytes tail = og::page(kSerial, 2, 48000 * 3 + 312, og::kEos, {kFrame});
    for (std::size_t at : {kWindow - 8, kWindow - 7}) {
        Bytes file(at, 0);
        const Bytes h = head(1, 312);
        file.insert(file.end(), h.begin(), h.end());
        file.insert(file.end(), tail.begin(), tail.end());
        EXPECT_EQ(opus_file::duration_seconds(file), at == kWindow - 8 ? std::optional<std::uint64_t>(3) : std::nullopt) << at;
    }
    // No page start in the last 65 307 bytes.
    Bytes padded = ogg_opus(head(1, 312), {{{kFrame}, 48000 * 3 + 312}});
    padded.resize(padded.size() + kWindow, 0);
    EXPECT_EQ(opus_file::duration_seconds(padded), std::nullopt);
}

TEST(OpusDecode, TrimsPreSkipAndTheEndGranule) {
    for (std::uint8_t channels : {1, 2}) {
        for (bool eos : {true, false}) {
            const Bytes file = ogg_opus(head(channels, 312), {{{kFrame, kFrame}, 1920}, {{kFrame, kFrame}, 312 + 2000}}, eos);
            auto decoded = opus_file::decode(file);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->channels, channels);
            EXPECT_EQ(decoded->samples.size(), 2000u * channels);
            std::vector<std::int16_t> streamed;
            EXPECT_EQ(stream_chunks(file, &streamed), (std::vector<std::size_t>{648, 960, 392}));
            EXPECT_EQ(streamed, decoded->samples);
        }
    }
}

TEST(OpusDecode, RefusesUnusableHeaders) {
    Bytes surround = testsupport::ebml::opus_head(3, 312, 0, 1);
    surround.insert(surround.end(), {2, 1, 0, 1, 2});  // two streams, one coupled
    Bytes late_version = head(2, 312);
    late_version[8] = 0x10;
    struct Case {
        const char* name;
        Bytes file;
    };
    const std::vector<AudioPage> audio{{{kFrame}, 960}};
    Bytes no_tags = og::page(kSerial, 0, 0, og::kBos, {head(2, 312)});
    const Bytes audio_page = og::page(kSerial, 1, 960, og::kEos, {kFrame});
    no_tags.insert(no_tags.end(), audio_page.begin(), audio_page.end());
    const Case cases[] = {
        {"three channels, family 1", ogg_opus(surround, audio)},
        {"three channels, family 0", ogg_opus(head(3, 312), audio)},
        {"later major version", ogg_opus(late_version, audio)},
        {"tags share a page with audio", ogg_opus(head(2, 312), audio, true, true)},
        {"no tags", no_tags},
        {"not ogg", Bytes(100, 'x')},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(opus_file::decode(c.file).has_value()) << c.name;
        EXPECT_FALSE(OpusStream::open(store::SharedBytes::copy_of(c.file)).has_value()) << c.name;
    }
}

TEST(OpusDecode, StopsAtTheFirstUndecodablePacket) {
    const Bytes file = ogg_opus(head(1, 312), {{{kFrame, kFrame}, 1920}, {{kBroken, kFrame}, 3840}});
    auto decoded = opus_file::decode(file);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->samples.size(), 1920u - 312u);
    EXPECT_EQ(stream_chunks(file), (std::vector<std::size_t>{648, 960}));
    // Nothing before the damage: no result at all.
    EXPECT_FALSE(opus_file::decode(ogg_opus(head(1, 312), {{{kBroken}, 960}})).has_value());
}

// ffmpeg-made files: durations and sample counts as opusinfo reports them,
// samples equal to ffmpeg's own libopus decode.
TEST(OpusFfmpeg, MatchesOpusinfoAndFfmpeg) {
    struct Case {
        std::uint32_t milliseconds;
        int channels;
    };
    for (const Case c : {Case{700, 1}, Case{2345, 2}}) {
        auto file = testsupport::ffmpeg_ogg_opus(c.milliseconds, c.channels);
        if (!file) GTEST_SKIP() << "ffmpeg with libopus is not installed";
        ASSERT_FALSE(file->empty());
        auto decoded = opus_file::decode(*file);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->channels, c.channels);

        if (auto ms = testsupport::opusinfo_playback_ms(*file)) {
            EXPECT_EQ(*ms, c.milliseconds);
            EXPECT_EQ(decoded->samples.size() / decoded->channels, *ms * 48);
            EXPECT_EQ(opus_file::duration_seconds(*file), *ms / 1000);
        }
        auto oracle = testsupport::ffmpeg_decode_opus(*file, false);
        ASSERT_TRUE(oracle.has_value());
        ASSERT_EQ(oracle->size(), decoded->samples.size() * 2);
        EXPECT_EQ(std::memcmp(oracle->data(), decoded->samples.data(), oracle->size()), 0);

        std::vector<std::int16_t> streamed;
        stream_chunks(*file, &streamed);
        EXPECT_EQ(streamed, decoded->samples);
    }
}

TEST(OpusFfmpeg, CorruptionHalfWayKeepsWhatCameBefore) {
    auto file = testsupport::ffmpeg_ogg_opus(3500, 2);
    if (!file) GTEST_SKIP() << "ffmpeg with libopus is not installed";
    auto whole = opus_file::decode(*file);
    ASSERT_TRUE(whole.has_value());
    // Damage a byte of the last page's body.
    std::size_t last_page = 0;
    for (std::size_t p = 0; p + 4 <= file->size(); ++p)
        if (std::memcmp(file->data() + p, "OggS", 4) == 0) last_page = p;
    ASSERT_GT(last_page, file->size() / 2);
    Bytes damaged = *file;
    damaged[last_page + 40] ^= 0x55;
    auto partial = opus_file::decode(damaged);
    ASSERT_TRUE(partial.has_value());
    ASSERT_LT(partial->samples.size(), whole->samples.size());
    EXPECT_GT(partial->samples.size(), whole->samples.size() / 2);
    EXPECT_TRUE(std::equal(partial->samples.begin(), partial->samples.end(), whole->samples.begin()));
}

}  // namespace
}  // namespace zarnik::assets::media
