#include "assets/media/bink_file.h"

#include <gtest/gtest.h>

#include "testsupport/bink_writer.h"

namespace zarnik::assets::media {
namespace {

namespace bw = testsupport::bink;

void set32(bw::Bytes& b, std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

bw::Movie two_frames(bool version_k, std::size_t tracks) {
    bw::Movie m;
    m.version_k = version_k;
    m.width = 32;
    m.height = 16;
    for (std::size_t t = 0; t < tracks; ++t) m.tracks.push_back({static_cast<std::uint16_t>(11025 * (t + 1)), static_cast<std::uint16_t>(0x3000 + t)});
    for (int f = 0; f < 2; ++f) {
        bw::Frame frame;
        for (std::size_t t = 0; t < tracks; ++t) frame.audio.push_back(bw::Bytes(4 + t + static_cast<std::size_t>(f), static_cast<std::uint8_t>(0x40 + t)));
        frame.video = bw::Bytes(6, static_cast<std::uint8_t>(0xA0 + f));
        frame.keyframe = f == 1;
        m.frames.push_back(frame);
    }
    return m;
}

TEST(BinkFile, ParsesHeaderTracksIndexAndPackets) {
    for (bool k : {false, true}) {
        const auto bytes = bw::write_movie(two_frames(k, 2));
        auto file = BinkFile::parse(store::SharedBytes::copy_of(bytes));
        ASSERT_TRUE(file) << file.error().display();
        const BinkHeader& h = file->header();
        EXPECT_EQ(h.version, k ? BinkVersion::K : BinkVersion::I);
        EXPECT_EQ(h.frame_count, 2u);
        EXPECT_EQ(h.width, 32u);
        EXPECT_EQ(h.file_size, bytes.size());
        ASSERT_EQ(h.audio_tracks.size(), 2u);
        EXPECT_EQ(h.audio_tracks[1].sample_rate, 22050);
        EXPECT_EQ(h.audio_tracks[1].flags, 0x3001);
        ASSERT_EQ(file->frames().size(), 2u);
        EXPECT_TRUE(file->frames()[0].keyframe);
        EXPECT_TRUE(file->frames()[1].keyframe);
        const auto audio = file->audio_packets(1).value();
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[1].track, 1u);
        EXPECT_EQ(audio[1].bytes.size(), 6u);
        const auto video = file->video_packet(1).value();
        EXPECT_EQ(video.size(), 7u);  // the writer pads packets to even sizes
        EXPECT_EQ(video[0], 0xA1);
        // Views, not copies.
        EXPECT_GE(video.data(), file->bytes().data());
        auto out = file->video_packet(2);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().display(), "Bink frame index 2 out of range (file has 2 frames)");
    }
}

TEST(BinkFile, KeyframeFlagAndShortAudioPackets) {
    auto m = two_frames(false, 2);
    m.frames[0].audio[0] = bw::Bytes(3, 1);  // under 4 bytes: stepped over
    m.frames[1].keyframe = false;
    auto bytes = bw::write_movie(m);
    const std::size_t index = 44 + 24;
    set32(bytes, index, bytes[index] & ~1u);  // frame 0 without the flag is still a keyframe
    auto file = BinkFile::parse(store::SharedBytes::copy_of(bytes)).value();
    EXPECT_TRUE(file.frames()[0].keyframe);
    EXPECT_FALSE(file.frames()[1].keyframe);
    const auto audio = file.audio_packets(0).value();
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].track, 1u);
    EXPECT_EQ(file.video_packet(0).value()[0], 0xA0);
    // No tracks: the video packet is the whole frame packet.
    auto plain = BinkFile::parse(store::SharedBytes::copy_of(bw::write_movie(two_frames(false, 0)))).value();
    EXPECT_EQ(plain.video_packet(0).value().size(), plain.frames()[0].size);
}

TEST(BinkFile, HeaderLimitsAndErrors) {
    const auto good = bw::write_movie(two_frames(false, 0));
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {8, 1'000'000, "frame index table truncated"},  // the limit itself passes the header
        {8, 1'000'001, "invalid num_frames 1000001"},
        {8, 0, "invalid num_frames 0"},
        {20, 7680, nullptr},
        {20, 7681, "invalid width 7681"},
        {24, 4800, nullptr},
        {24, 4801, "invalid height 4801"},
        {24, 0, "invalid height 0"},
        {28, 0, "invalid fps 0/1"},
        {32, 0, "invalid fps 15/0"},
        {40, 256, "audio track descriptors truncated"},
        {40, 257, "too many audio tracks: 257"},
        {12, 0xFFFFFFF0, "largest_frame greater than file_size"},
        {0, 0x624B4942, "unsupported Bink signature 0x624B4942 (not BIKi or BIKk)"},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        set32(bytes, c.offset, c.value);
        auto file = BinkFile::parse(store::SharedBytes::copy_of(bytes));
        if (!c.message) {
            EXPECT_TRUE(file) << c.offset << ": " << file.error().display();
        } else {
            ASSERT_FALSE(file) << c.offset;
            EXPECT_EQ(file.error().display(), std::string("Bink error: ") + c.message);
        }
    }
    auto short_file = BinkHeader::probe(std::span(good).first(43));
    EXPECT_EQ(short_file.error().display(), "Bink error: Bink header truncated: 43 bytes, need at least 0x2C");
    auto k = bw::write_movie(two_frames(true, 0));
    EXPECT_EQ(BinkHeader::probe(std::span(k).first(47)).error().display(),
              "Bink error: BIKk header truncated: missing extra 4-byte field");
    auto i44 = bw::Bytes(k.begin(), k.begin() + 44);
    i44[3] = 'i';
    EXPECT_TRUE(BinkHeader::probe(i44));
}

TEST(BinkFile, FrameIndexAndPacketErrors) {
    auto m = two_frames(false, 1);
    auto bytes = bw::write_movie(m);
    const std::size_t index = 44 + 12;
    // Equal consecutive offsets (an empty frame).
    auto equal = bytes;
    set32(equal, index + 4, bytes[index] | bytes[index + 1] << 8);
    EXPECT_EQ(BinkFile::parse(store::SharedBytes::copy_of(equal)).error().display(),
              "Bink error: invalid frame index at 0: next <= current");
    // The index cut short.
    EXPECT_EQ(BinkFile::parse(store::SharedBytes::copy_of(std::span(bytes).first(index + 6))).error().display(),
              "Bink error: frame index table truncated");
    // A frame reaching past the data fails only when asked for.
    auto cut = bytes;
    cut.resize(cut.size() - 2);
    auto file = BinkFile::parse(store::SharedBytes::copy_of(cut)).value();
    EXPECT_TRUE(file.video_packet(0));
    EXPECT_EQ(file.video_packet(1).error().display(), "Bink error: frame 1 packet extends past EOF");
    // An audio size larger than the packet.
    auto big = bytes;
    const std::uint32_t frame0 = (bytes[index] | bytes[index + 1] << 8) & ~1u;
    set32(big, frame0, 1000);
    EXPECT_EQ(BinkFile::parse(store::SharedBytes::copy_of(big)).value().audio_packets(0).error().display(),
              "Bink error: frame 0 audio size 1000 overflows packet");
}

}  // namespace
}  // namespace zarnik::assets::media
