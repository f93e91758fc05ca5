#include "assets/media/webm_file.h"

#include <cstring>

#include <gtest/gtest.h>

#include "testsupport/asset_log_capture.h"
#include "testsupport/ebml_writer.h"
#include "testsupport/media_fixtures.h"

namespace zarnik::assets::media {
namespace {

namespace e = testsupport::ebml;
using e::Bytes;
using testsupport::AssetLogCapture;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes simple_block(std::uint64_t track, std::int16_t relative, std::string_view frame, std::uint8_t flags = 0x80) {
    const Bytes f = bytes_of(frame);
    return e::element(webm::kSimpleBlock, std::span<const std::uint8_t>(e::block_payload(track, relative, flags, f)));
}

Bytes block_group(std::uint64_t track, std::int16_t relative, std::string_view frame) {
    const Bytes f = bytes_of(frame);
    return e::element(webm::kBlockGroup,
                      {e::element(webm::kBlock, std::span<const std::uint8_t>(e::block_payload(track, relative, 0, f)))});
}

Bytes av1_track(std::uint64_t duration = 40'000'000, std::uint64_t width = 64, std::uint64_t height = 48) {
    return e::track_entry(1, 1, "V_AV1", duration, width, height);
}

Bytes opus_track(const Bytes& head) { return e::track_entry(2, 2, "A_OPUS", 0, 0, 0, head); }

Bytes tracks(std::initializer_list<Bytes> entries) { return e::element(webm::kTracks, entries); }

Bytes cluster(std::uint64_t timestamp, std::initializer_list<Bytes> blocks) {
    Bytes payload = e::uint_element(webm::kTimestamp, timestamp);
    for (const auto& b : blocks) payload.insert(payload.end(), b.begin(), b.end());
    return e::element(webm::kCluster, std::span<const std::uint8_t>(payload));
}

Bytes file(std::initializer_list<Bytes> segment_children) {
    return e::cat({e::ebml_header(), e::element(webm::kSegment, segment_children)});
}

std::expected<WebmMovie, store::AssetError> parse(const Bytes& bytes) { return WebmMovie::parse(store::SharedBytes::copy_of(bytes)); }

std::string text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WebmVint, ReadsValuesLengthsAndUnknownSizes) {
    struct Case {
        Bytes bytes;
        std::size_t maximum;
        std::uint64_t value;
        std::size_t length;
        bool unknown;
    };
    const Case cases[] = {
        {{0x81}, 8, 1, 1, false},
        {{0xFF}, 8, 0x7F, 1, true},
        {{0x40, 0x02}, 8, 2, 2, false},
        {{0x7F, 0xFF}, 8, 0x3FFF, 2, true},
        {{0x1A, 0x45, 0xDF, 0xA3}, 4, 0x0A45DFA3, 4, false},
        {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8, 0x00FFFFFFFFFFFFFF, 8, true},
        {{0x01, 0, 0, 0, 0, 0, 0, 5}, 8, 5, 8, false},
    };
    for (const auto& c : cases) {
        auto v = webm::vint(c.bytes, c.bytes.size(), 0, c.maximum);
        ASSERT_TRUE(v.has_value()) << v.error().display();
        EXPECT_EQ(v->value, c.value);
        EXPECT_EQ(v->length, c.length);
        EXPECT_EQ(v->unknown_size, c.unknown);
    }
    struct Bad {
        Bytes bytes;
        std::size_t limit;
        std::size_t maximum;
        const char* message;
    };
    const Bad bad[] = {
        {{}, 0, 8, "truncated EBML number"},
        {{0x40, 0x01}, 1, 8, "truncated EBML number"},
        {{0x10, 0x00}, 2, 8, "truncated EBML number"},
        {{0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 8, "EBML number too long"},
        {{0x08, 0, 0, 0, 0}, 5, 4, "EBML number too long"},
    };
    for (const auto& c : bad) {
        auto v = webm::vint(c.bytes, c.limit, 0, c.maximum);
        ASSERT_FALSE(v.has_value());
        EXPECT_EQ(v.error().display(), std::string("WebM movie error: ") + c.message);
    }
}

TEST(WebmElement, KeepsTheMarkerAndChecksTheParent) {
    const Bytes cues = e::element(webm::kCues, std::span<const std::uint8_t>(Bytes{1, 2, 3}));
    auto header = webm::element(cues, 0, cues.size());
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->id, webm::kCues);
    EXPECT_TRUE(header->has_size);
    EXPECT_EQ(header->data_start, 5u);
    EXPECT_EQ(header->end, 8u);

    auto past = webm::element(cues, 0, cues.size() - 1);
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().display(), "WebM movie error: element 0x1C53BB6B runs past its parent");
    auto limit = webm::element(cues, 0, cues.size() + 1);
    ASSERT_FALSE(limit.has_value());
    EXPECT_EQ(limit.error().display(), "WebM movie error: element limit out of range");

    // A size near 2^56 must not wrap around the end computation.
    const Bytes huge = e::cat({e::id(webm::kTags), Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}});
    EXPECT_FALSE(webm::element(huge, 0, huge.size()).has_value());

    const Bytes unknown = e::cat({e::id(webm::kCluster), e::unknown_size(8)});
    auto open = webm::element(unknown, 0, unknown.size());
    ASSERT_TRUE(open.has_value());
    EXPECT_FALSE(open->has_size);
    EXPECT_EQ(open->data_start, 12u);
}

TEST(WebmMovieParse, ReadsTracksFramesAndTimedPackets) {
    const Bytes head = e::opus_head(2, 312, -256);
    const Bytes bytes = file({
        e::element(webm::kInfo, {e::uint_element(webm::kTimestampScale, 500'000)}),
        tracks({av1_track(), opus_track(head), e::track_entry(3, 1, "V_VP9", 40'000'000, 8, 8)}),
        cluster(100, {simple_block(1, 0, "frame0"), simple_block(2, -1, "audio0"), simple_block(3, 0, "vp9"),
                      block_group(1, 40, "frame1"), simple_block(2, 20, "audio1")}),
        cluster(0, {simple_block(1, 0, "frame2")}),
    });
    auto movie = parse(bytes);
    ASSERT_TRUE(movie.has_value()) << movie.error().display();
    EXPECT_EQ(movie->width(), 64u);
    EXPECT_EQ(movie->height(), 48u);
    EXPECT_EQ(movie->frame_rate_numerator(), 25u);
    EXPECT_EQ(movie->frame_rate_denominator(), 1u);
    ASSERT_EQ(movie->frame_count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto frame = movie->video_packet(i);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(text(*frame), "frame" + std::to_string(i));
    }
    auto past = movie->video_packet(3);
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().display(), "WebM movie error: video frame 3 out of range");

    ASSERT_TRUE(movie->soundtrack().has_value());
    const auto& sound = *movie->soundtrack();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.pre_skip, 312u);
    EXPECT_EQ(sound.output_gain, -256);
    ASSERT_EQ(sound.packets.size(), 2u);
    EXPECT_EQ(sound.packets[0].timestamp_ns, 99 * 500'000);
    EXPECT_EQ(sound.packets[1].timestamp_ns, 120 * 500'000);
    const auto data = movie->data().as_slice();
    EXPECT_EQ(text(data.subspan(sound.packets[1].range.start, sound.packets[1].range.end - sound.packets[1].range.start)),
              "audio1");
}

TEST(WebmMovieParse, NegativeRelativeTimestampAtClusterZero) {
    const Bytes bytes = file({tracks({av1_track(), opus_track(e::opus_head(1, 0, 0))}),
                              cluster(0, {simple_block(1, 0, "v"), simple_block(2, -1, "a")})});
    auto movie = parse(bytes);
    ASSERT_TRUE(movie.has_value());
    ASSERT_EQ(movie->soundtrack()->packets.size(), 1u);
    EXPECT_EQ(movie->soundtrack()->packets[0].timestamp_ns, -1'000'000);
}

TEST(WebmMovieParse, UnknownSizeClusterEndsAtTheNextTopElement) {
    for (std::uint32_t terminator : {webm::kCluster, webm::kCues, webm::kTags, webm::kChapters, webm::kSeekHead,
                                     webm::kInfo, webm::kTracks}) {
        Bytes next;
        if (terminator == webm::kCluster)
            next = cluster(7, {simple_block(1, 0, "b")});
        else if (terminator == webm::kTracks)
            next = tracks({});
        else if (terminator == webm::kInfo)
            next = e::element(webm::kInfo, {e::uint_element(webm::kTimestampScale, 1'000'000)});
        else
            next = e::element(terminator, std::span<const std::uint8_t>(Bytes{0xEC, 0x80}));
        const Bytes bytes = e::cat({e::ebml_header(),
                                    e::unknown_element(webm::kSegment, {
                                        tracks({av1_track(), opus_track(e::opus_head(1, 0, 0))}),
                                        e::unknown_element(webm::kCluster, {e::uint_element(webm::kTimestamp, 3),
                                                                            simple_block(1, 0, "a"),
                                                                            simple_block(2, 2, "s")}),
                                        next,
                                        cluster(9, {simple_block(2, 0, "t")}),
                                    })});
        auto movie = parse(bytes);
        ASSERT_TRUE(movie.has_value()) << std::hex << terminator << ": " << movie.error().display();
        EXPECT_EQ(movie->frame_count(), terminator == webm::kCluster ? 2u : 1u) << std::hex << terminator;
        const auto& packets = movie->soundtrack()->packets;
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].timestamp_ns, 5'000'000);
        EXPECT_EQ(packets[1].timestamp_ns, 9'000'000);  // the next cluster's own timestamp
    }
}

TEST(WebmMovieParse, FailuresNameWhatIsWrong) {
    const Bytes good_tracks = tracks({av1_track()});
    const Bytes good_cluster = cluster(0, {simple_block(1, 0, "f")});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    const Bytes nine_byte_scale = e::element(webm::kTimestampScale, std::span<const std::uint8_t>(Bytes(9, 1)));
    const Bytes empty_scale = e::element(webm::kTimestampScale, std::span<const std::uint8_t>(Bytes{}));
    const Case cases[] = {
        {"empty", {}, "no AV1 video track"},
        {"segment first", e::element(webm::kSegment, {good_tracks, good_cluster}), "not an EBML file"},
        {"other element first", e::cat({e::element(0xEC, std::span<const std::uint8_t>()), e::ebml_header()}), "not an EBML file"},
        {"no tracks", file({good_cluster}), "no AV1 video track"},
        {"av1 as audio", file({tracks({e::track_entry(1, 2, "V_AV1", 40'000'000, 8, 8)}), good_cluster}),
         "no AV1 video track"},
        {"codec prefix only", file({tracks({e::track_entry(1, 1, "V_AV1X", 40'000'000, 8, 8)}), good_cluster}),
         "no AV1 video track"},
        {"no duration", file({tracks({av1_track(0)}), good_cluster}), "video track has no frame duration"},
        {"duration without a rate", file({tracks({av1_track(4'294'979'641ull)}), good_cluster}),
         "video track has no frame duration"},
        {"zero width", file({tracks({av1_track(40'000'000, 0, 48)}), good_cluster}), "unusable picture size 0x48"},
        {"wide", file({tracks({av1_track(40'000'000, 7681, 48)}), good_cluster}), "unusable picture size 7681x48"},
        {"tall", file({tracks({av1_track(40'000'000, 64, 4801)}), good_cluster}), "unusable picture size 64x4801"},
        {"width past 32 bits", file({tracks({av1_track(40'000'000, 1ull << 32, 48)}), good_cluster}),
         "unusable picture size 0x48"},
        {"zero-byte scale", file({e::element(webm::kInfo, {empty_scale}), good_tracks, good_cluster}),
         "zero timestamp scale"},
        {"long scale", file({e::element(webm::kInfo, {nine_byte_scale}), good_tracks, good_cluster}),
         "integer element longer than 8 bytes"},
        {"no frames", file({good_tracks, cluster(0, {simple_block(2, 0, "x")})}), "no video frames"},
        {"xiph lacing", file({good_tracks, cluster(0, {simple_block(1, 0, "f", 0x82)})}),
         "laced blocks are not supported"},
        {"fixed lacing", file({good_tracks, cluster(0, {simple_block(1, 0, "f", 0x84)})}),
         "laced blocks are not supported"},
        {"ebml lacing", file({good_tracks, cluster(0, {simple_block(1, 0, "f", 0x86)})}),
         "laced blocks are not supported"},
        {"short block", file({good_tracks, e::element(webm::kCluster, {e::element(webm::kSimpleBlock, std::span<const std::uint8_t>(Bytes{0x81, 0}))})}),
         "truncated block header"},
        {"unknown child in cluster",
         file({good_tracks, e::element(webm::kCluster, {e::unknown_element(webm::kBlockGroup, {})})}),
         "unknown-size element inside a cluster"},
        {"unknown segment child", file({e::unknown_element(webm::kTracks, {av1_track()}), good_cluster}),
         "unknown-size segment child"},
        {"cluster past segment",
         e::cat({e::ebml_header(), e::id(webm::kSegment), e::size(good_tracks.size() + 6), good_tracks,
                 e::id(webm::kCluster), e::size(200)}),
         "element 0x1F43B675 runs past its parent"},
        {"unknown in block group",
         file({good_tracks, e::element(webm::kCluster, {e::element(webm::kBlockGroup, {e::unknown_element(webm::kBlock, {})})})}),
         "element 0xA1 has no size"},
        {"unknown in info", file({e::element(webm::kInfo, {e::unknown_element(webm::kTimestampScale, {})}), good_tracks}),
         "element 0x2AD7B1 has no size"},
        {"cluster timestamp bit 63",
         file({good_tracks, e::element(webm::kCluster, {e::uint_element(webm::kTimestamp, 1ull << 63), simple_block(1, 0, "f")})}),
         "cluster timestamp out of range"},
        {"zero identifier byte", e::cat({e::ebml_header(), Bytes{0x00, 0x81}}), "EBML number too long"},
        {"truncated header", Bytes{0x1A, 0x45}, "truncated EBML number"},
    };
    for (const auto& c : cases) {
        auto movie = parse(c.bytes);
        ASSERT_FALSE(movie.has_value()) << c.name;
        EXPECT_EQ(movie.error().kind(), store::AssetError::Kind::WebmMovieError) << c.name;
        EXPECT_EQ(movie.error().display(), "WebM movie error: " + c.message) << c.name;
    }
}

TEST(WebmMovieParse, RepeatedElementsKeepTheLast) {
    const Bytes bytes = file({
        e::element(webm::kInfo, {e::uint_element(webm::kTimestampScale, 0), e::uint_element(webm::kTimestampScale, 2)}),
        tracks({e::element(webm::kTrackEntry, {e::uint_element(webm::kTrackNumber, 9), e::uint_element(webm::kTrackNumber, 1),
                                               e::uint_element(webm::kTrackType, 1), e::text_element(webm::kCodecId, "V_AV1"),
                                               e::uint_element(webm::kDefaultDuration, 1), e::uint_element(webm::kDefaultDuration, 41'708'333),
                                               e::element(webm::kVideo, {e::uint_element(webm::kPixelWidth, 853),
                                                                         e::uint_element(webm::kPixelHeight, 480)})})}),
        cluster(0, {simple_block(1, 0, "f")}),
    });
    auto movie = parse(bytes);
    ASSERT_TRUE(movie.has_value()) << movie.error().display();
    EXPECT_EQ(movie->frame_rate_numerator(), 24000u);
    EXPECT_EQ(movie->frame_rate_denominator(), 1001u);
    EXPECT_EQ(movie->width(), 853u);
}

TEST(WebmFrameRate, RecognisesCommonRatesAndFallsBack) {
    struct Case {
        std::uint64_t duration;
        std::uint32_t num;
        std::uint32_t den;
    };
    const Case cases[] = {
        {40'000'000, 25, 1},         {33'333'333, 30, 1},          {33'366'667, 30000, 1001},
        {41'708'333, 24000, 1001},   {5'000'000'000, 1, 5},        {123'456'789, 1'000'000'000, 123'456'789},
        {1, 1'000'000'000, 1},
    };
    for (const auto& c : cases) {
        auto rate = webm::frame_rate(c.duration);
        ASSERT_TRUE(rate.has_value()) << c.duration;
        EXPECT_EQ(rate->first, c.num) << c.duration;
        EXPECT_EQ(rate->second, c.den) << c.duration;
    }
}

TEST(WebmSoundtrack, UnplayableHeadsLeaveTheMovieSilentWithAWarning) {
    struct Case {
        Bytes track;
        std::string warning;
    };
    const std::string kOnly = "WebM movie soundtrack ignored: WebM movie error: only mono and stereo Opus soundtracks are played";
    const std::string kNoHead = "WebM movie soundtrack ignored: WebM movie error: Opus track without an OpusHead";
    Bytes short_head = e::opus_head(2, 0, 0);
    short_head.pop_back();
    Bytes bad_magic = e::opus_head(2, 0, 0);
    bad_magic[4] = 'X';
    const Case cases[] = {
        {opus_track(e::opus_head(3, 0, 0)), kOnly},
        {opus_track(e::opus_head(0, 0, 0)), kOnly},
        {opus_track(e::opus_head(2, 0, 0, 1)), kOnly},
        {e::track_entry(2, 2, "A_OPUS", 0, 0, 0), kNoHead},
        {opus_track(short_head), kNoHead},
        {opus_track(bad_magic), kNoHead},
    };
    for (const auto& c : cases) {
        AssetLogCapture log;
        auto movie = parse(file({tracks({av1_track(), c.track}), cluster(0, {simple_block(1, 0, "f"), simple_block(2, 0, "a")})}));
        ASSERT_TRUE(movie.has_value()) << c.warning;
        EXPECT_FALSE(movie->soundtrack().has_value());
        ASSERT_EQ(log.messages(store::log::Level::Warn).size(), 1u);
        EXPECT_EQ(log.messages(store::log::Level::Warn)[0], c.warning);
        EXPECT_EQ(log.all()[0].target, "zarnik_assets::assets::webm_file");
    }
    // "A_OPUS" in a video track is not a soundtrack, and "V_AV1" must be a video track.
    AssetLogCapture log;
    auto movie = parse(file({tracks({av1_track(), e::track_entry(2, 1, "A_OPUS", 0, 0, 0, e::opus_head(2, 0, 0))}),
                             cluster(0, {simple_block(1, 0, "f")})}));
    ASSERT_TRUE(movie.has_value());
    EXPECT_FALSE(movie->soundtrack().has_value());
    EXPECT_TRUE(log.all().empty());
}

TEST(WebmNames, ReplacementNameSwapsOnlyAFinalBik) {
    const std::pair<const char*, const char*> cases[] = {
        {"INTRO.BIK", "INTRO.webm"}, {"intro", "intro.webm"},         {"Intro.Bik", "Intro.webm"},
        {"intro.bik.bak", "intro.bik.bak.webm"}, {".bik", ".webm"}, {"bik", "bik.webm"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(replacement_name(in), out) << in;
}

TEST(OpusPacketDecoderTest, IndexesOutsideTheSoundtrackFail) {
    auto silent = parse(file({tracks({av1_track()}), cluster(0, {simple_block(1, 0, "f")})}));
    ASSERT_TRUE(silent.has_value());
    OpusTrack track;
    track.channels = 1;
    auto decoder = OpusPacketDecoder::create(track);
    ASSERT_TRUE(decoder.has_value());
    auto none = decoder->decode(*silent, 0);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().display(), "WebM movie error: audio packet 0 out of range");

    auto sounding = parse(file({tracks({av1_track(), opus_track(e::opus_head(1, 0, 0))}),
                                cluster(0, {simple_block(1, 0, "f"), simple_block(2, 0, std::string_view("\x00\x01", 0))})}));
    ASSERT_TRUE(sounding.has_value());
    auto past = decoder->decode(*sounding, 1);
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().display(), "WebM movie error: audio packet 1 out of range");
    // An empty packet is no Opus packet; it is not concealed as a lost one.
    auto empty = decoder->decode(*sounding, 0);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().display().rfind("WebM movie error: Opus packet 0: ", 0), 0u) << empty.error().display();
}

// An ffmpeg-made movie: frame and packet counts as ffmpeg wrote them, and the
// soundtrack equal to ffmpeg's libopus decode (which ends at the stream's
// end padding, where ours keeps the whole last packet).
TEST(WebmFfmpeg, SoundtrackMatchesFfmpegsDecode) {
    auto webm = testsupport::ffmpeg_av1_webm(33, 17, 10, 2);
    if (!webm) GTEST_SKIP() << "ffmpeg with libaom-av1 and libopus is not installed";
    ASSERT_FALSE(webm->empty());
    auto movie = parse(*webm);
    ASSERT_TRUE(movie.has_value()) << movie.error().display();
    EXPECT_EQ(movie->frame_count(), 10u);
    EXPECT_EQ(movie->width(), 33u);
    EXPECT_EQ(movie->height(), 17u);
    ASSERT_TRUE(movie->soundtrack().has_value());
    const auto& sound = *movie->soundtrack();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.pre_skip, 312u);

    auto decoder = OpusPacketDecoder::create(sound);
    ASSERT_TRUE(decoder.has_value());
    std::vector<float> ours;
    for (std::size_t i = 0; i < sound.packets.size(); ++i) {
        auto samples = decoder->decode(*movie, i);
        ASSERT_TRUE(samples.has_value()) << samples.error().display();
        if (i == 0) {
            EXPECT_EQ(samples->size(), (960u - 312u) * 2);  // 20 ms packets
        } else if (i == 1) {
            EXPECT_EQ(samples->size(), 960u * 2);
        }
        ours.insert(ours.end(), samples->begin(), samples->end());
    }
    auto oracle = testsupport::ffmpeg_decode_opus(*webm, true);
    ASSERT_TRUE(oracle.has_value());
    ASSERT_FALSE(oracle->empty());
    const std::size_t count = oracle->size() / sizeof(float);
    ASSERT_LE(count, ours.size());
    EXPECT_GT(count + 960 * 2, ours.size());
    EXPECT_EQ(std::memcmp(ours.data(), oracle->data(), count * sizeof(float)), 0);
}

}  // namespace
}  // namespace zarnik::assets::media
