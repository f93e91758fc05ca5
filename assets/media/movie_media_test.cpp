#include "assets/media/movie_media.h"

#include <gtest/gtest.h>

#include "testsupport/asset_log_capture.h"
#include "testsupport/bink_writer.h"
#include "testsupport/ebml_writer.h"
#include "testsupport/install_tree.h"
#include "testsupport/media_fixtures.h"

namespace zarnik::assets::media {
namespace {

namespace bw = testsupport::bink;
namespace e = testsupport::ebml;
using testsupport::AssetLogCapture;
using testsupport::InstallTree;
using Store = store::AssetStore<store::NoRoomInis>;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::uint8_t> bink_movie() {
    bw::Movie movie;
    movie.width = 32;
    movie.height = 16;
    bw::Frame frame;
    frame.video = bw::Bytes(6, 0xA0);
    frame.keyframe = true;
    movie.frames.push_back(frame);
    return bw::write_movie(movie);
}

// A well-formed WebM whose video is VP9: there is no AV1 track to play.
std::vector<std::uint8_t> vp9_movie() {
    const e::Bytes frame{1, 2, 3};
    return e::cat({e::ebml_header(),
                   e::element(webm::kSegment,
                              {e::element(webm::kTracks, {e::track_entry(1, 1, "V_VP9", 40'000'000, 32, 16)}),
                               e::element(webm::kCluster,
                                          {e::uint_element(webm::kTimestamp, 0),
                                           e::element(webm::kSimpleBlock, std::span<const std::uint8_t>(
                                                                              e::block_payload(1, 0, 0x80, frame)))})})});
}

Store store_over(const InstallTree& tree) {
    auto store = Store::from_ini_probe_root(tree.root());
    EXPECT_TRUE(store.has_value());
    return std::move(*store);
}

std::string source_of(const Store& store, std::string_view name) { return std::string(store.resolve_ref(name)->source); }

TEST(MovieMedia, BinkAloneOpensWithoutLogging) {
    InstallTree tree;
    tree.file("INTRO.BIK", text_of(bink_movie()));
    const Store store = store_over(tree);
    AssetLogCapture log;
    auto opened = movie_media::open_movie(store, "INTRO.BIK");
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    ASSERT_TRUE(opened->has_value());
    EXPECT_FALSE((*opened)->media.is_webm());
    EXPECT_EQ((*opened)->source, source_of(store, "INTRO.BIK"));
    auto packet = (*opened)->media.video_packet(0);
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->size(), 6u);
    EXPECT_TRUE(log.all().empty());
    EXPECT_TRUE(movie_media::movie_installed(store, "INTRO.BIK"));
}

TEST(MovieMedia, BrokenReplacementsFallBackToBinkWithAWarning) {
    const std::pair<const char*, std::string> replacements[] = {
        {"VP9 video", text_of(vp9_movie())},
        {"not EBML", "garbage!"},
    };
    for (const auto& [what, webm] : replacements) {
        InstallTree tree;
        tree.file("INTRO.BIK", text_of(bink_movie()));
        tree.file("INTRO.webm", webm);
        const Store store = store_over(tree);
        AssetLogCapture log;
        auto opened = movie_media::open_movie(store, "INTRO.BIK");
        ASSERT_TRUE(opened.has_value()) << what;
        ASSERT_TRUE(opened->has_value()) << what;
        EXPECT_FALSE((*opened)->media.is_webm()) << what;
        const auto error = WebmMovie::parse(store::SharedBytes::copy_of(std::span(
                                                reinterpret_cast<const std::uint8_t*>(webm.data()), webm.size())))
                               .error();
        const auto warnings = log.messages(store::log::Level::Warn);
        ASSERT_EQ(warnings.size(), 1u) << what;
        EXPECT_EQ(warnings[0], fmt::format("Skipping movie INTRO.webm from {}: {}", source_of(store, "INTRO.webm"),
                                           error.display()));
        EXPECT_EQ(log.all()[0].target, "zarnik_assets::assets::movie_media");
    }
}

TEST(MovieMedia, WhatIsMissingOrBrokenDecidesTheOutcome) {
    {
        InstallTree tree;
        tree.file("INTRO.webm", text_of(vp9_movie()));
        const Store store = store_over(tree);
        auto opened = movie_media::open_movie(store, "INTRO.BIK");
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().display(), "WebM movie error: no AV1 video track");
        EXPECT_TRUE(movie_media::movie_installed(store, "INTRO.BIK"));
    }
    {
        InstallTree tree;
        tree.file("INTRO.webm", text_of(vp9_movie()));
        tree.file("INTRO.BIK", "not a bink movie");
        const Store store = store_over(tree);
        auto opened = movie_media::open_movie(store, "INTRO.BIK");
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().kind(), store::AssetError::Kind::BinkError);  // the WebM error is dropped
    }
    {
        InstallTree tree;
        tree.file("OTHER.BIK", text_of(bink_movie()));
        const Store store = store_over(tree);
        AssetLogCapture log;
        auto opened = movie_media::open_movie(store, "INTRO.BIK");
        ASSERT_TRUE(opened.has_value());
        EXPECT_FALSE(opened->has_value());
        EXPECT_FALSE(movie_media::movie_installed(store, "INTRO.BIK"));
        EXPECT_TRUE(log.all().empty());
    }
}

TEST(MovieMedia, NamesWithoutTheBinkEndingAreLookedUpUnchanged) {
    std::vector<std::string> asked;
    const movie_media::Resolver resolve = [&](std::string_view name) -> std::optional<store::AssetResolutionRef> {
        asked.emplace_back(name);
        return std::nullopt;
    };
    auto opened = movie_media::open_movie_with("intro", resolve);
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(opened->has_value());
    EXPECT_EQ(asked, (std::vector<std::string>{"intro.webm", "intro"}));
}

TEST(MovieMedia, PlayableReplacementWinsAndIsAnnounced) {
    auto webm = testsupport::ffmpeg_av1_webm(33, 17, 10, 2);
    if (!webm) GTEST_SKIP() << "ffmpeg with libaom-av1 and libopus is not installed";
    ASSERT_FALSE(webm->empty());
    InstallTree tree;
    tree.file("INTRO.BIK", text_of(bink_movie()));
    tree.file("INTRO.webm", text_of(*webm));
    const Store store = store_over(tree);
    AssetLogCapture log;
    auto opened = movie_media::open_movie(store, "INTRO.BIK");
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    ASSERT_TRUE(opened->has_value());
    ASSERT_TRUE((*opened)->media.is_webm());
    EXPECT_EQ((*opened)->source, source_of(store, "INTRO.webm"));
    EXPECT_EQ((*opened)->media.webm()->frame_count(), 10u);
    auto packet = (*opened)->media.video_packet(9);
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->data(), (*opened)->media.webm()->video_packet(9)->data());
    const auto infos = log.messages(store::log::Level::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], fmt::format("Movie INTRO.BIK plays from INTRO.webm ({}): AV1 33x17 at 25/1 fps, 10 frames, "
                                    "Opus audio",
                                    source_of(store, "INTRO.webm")));
    EXPECT_TRUE(log.messages(store::log::Level::Warn).empty());
}

}  // namespace
}  // namespace zarnik::assets::media
