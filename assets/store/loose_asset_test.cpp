#include "assets/store/loose_asset.h"

#include <gtest/gtest.h>

#include <thread>

#include "testsupport/asset_log_capture.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::store {
namespace {

std::string text(std::span<const std::uint8_t> s) { return std::string(s.begin(), s.end()); }

TEST(LooseAsset, LabelAndLazySnapshot) {
    testsupport::TempDir dir;
    auto path = dir.write("RULES.INI", "[General]");
    LooseAsset asset(path);
    EXPECT_EQ(asset.label(), "loose:" + path.string());
    EXPECT_FALSE(asset.has_snapshot());
    ASSERT_TRUE(asset.bytes());
    EXPECT_EQ(text(*asset.bytes()), "[General]");
    // A change on disk after the snapshot is not seen.
    dir.write("RULES.INI", "changed");
    EXPECT_EQ(text(*asset.bytes()), "[General]");
    EXPECT_EQ(text(asset.shared()->as_slice()), "[General]");
}

TEST(LooseAsset, BoundedReadsAndTheSnapshot) {
    testsupport::TempDir dir;
    LooseAsset asset(dir.write("big.bin", std::string(101, 'b')));
    auto over = asset.bytes_bounded(100);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), "Asset exceeds 100-byte read limit (observed 101 bytes)");
    EXPECT_FALSE(asset.has_snapshot());
    ASSERT_TRUE(asset.bytes());
    EXPECT_EQ(asset.bytes()->size(), 101u);
    auto again = asset.bytes_bounded(100);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), AssetError::read_limit_exceeded(100, 101));

    LooseAsset exact(dir.write("exact.bin", std::string(100, 'e')));
    auto ok = exact.bytes_bounded(100);
    ASSERT_TRUE(ok && *ok);
    EXPECT_EQ((*ok)->size(), 100u);

    LooseAsset direct(dir / "exact.bin");
    EXPECT_EQ(direct.read(true, 99).error(), AssetError::read_limit_exceeded(99, 100));
    EXPECT_EQ(direct.read(true, 100)->size(), 100u);
    EXPECT_FALSE(direct.has_snapshot());
}

TEST(LooseAsset, UnreadableFilesAreSkippedOnceAndRemembered) {
    testsupport::TempDir dir;
    testsupport::AssetLogCapture capture;
    auto path = dir.write("gone.ini", "x");
    LooseAsset asset(path);
    std::filesystem::remove(path);
    EXPECT_FALSE(asset.bytes());
    auto lines = capture.messages(store::log::Level::Debug);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Skipping loose " + path.string() + ": IO error reading asset file: "));
    dir.write("gone.ini", "back again");
    EXPECT_FALSE(asset.bytes());
    EXPECT_FALSE(asset.shared());
    auto bounded = asset.bytes_bounded(1000);
    ASSERT_TRUE(bounded);
    EXPECT_FALSE(*bounded);
    EXPECT_EQ(capture.messages(store::log::Level::Debug).size(), 1u);

    // A folder in place of a file is an I/O failure too.
    std::filesystem::create_directory(dir / "folder.ini");
    LooseAsset folder(dir / "folder.ini");
    EXPECT_EQ(folder.read(false, 0).error().kind(), AssetError::Kind::Io);
    EXPECT_FALSE(folder.bytes());
}

TEST(LooseAsset, LargeFilesAreMappedUntilASnapshotExists) {
    testsupport::TempDir dir;
    LooseAsset small(dir.write("small.bin", std::string(LooseAsset::kMapThreshold - 1, 's')));
    auto s = small.shared();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->is_mapped());
    EXPECT_TRUE(small.has_snapshot());

    LooseAsset large(dir.write("large.bin", std::string(LooseAsset::kMapThreshold, 'l')));
    auto a = large.shared();
    auto b = large.shared();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->is_mapped());
    EXPECT_TRUE(b->is_mapped());
    EXPECT_NE(a->data(), b->data());  // mapped anew each time
    EXPECT_FALSE(large.has_snapshot());
    ASSERT_TRUE(large.bytes());
    EXPECT_FALSE(large.shared()->is_mapped());
}

TEST(LooseAsset, ConcurrentReadersShareOneSnapshot) {
    testsupport::TempDir dir;
    LooseAsset asset(dir.write("x.bin", std::string(5000, 'x')));
    std::vector<const std::uint8_t*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (i % 2) {
                seen[i] = asset.bytes()->data();
            } else {
                seen[i] = (*asset.bytes_bounded(10000))->data();
            }
        });
    }
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace zarnik::assets::store
