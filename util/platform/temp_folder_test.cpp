#include "util/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/temp_dir.h"
#include "util/platform/file_system.h"

namespace zarnik::util::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

TEST(TempFolderTest, DeletedUnlessKeptAndLinksNotFollowed) {
    TempDir dir;
    dir.write("outside/keep.txt", "k");
    fs::path made;
    {
        auto t = TempFolder::create_in(dir.path(), ".x-");
        ASSERT_TRUE(t.has_value());
        made = t->path();
        EXPECT_EQ(made.filename().string().size(), 3u + 6u);
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directory_symlink(dir / "outside", made / "link");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(read_file(dir / "outside/keep.txt"), "k");
    auto kept = TempFolder::create("zarnik-test-kept-");
    ASSERT_TRUE(kept.has_value());
    fs::path path = kept->keep();
    EXPECT_TRUE(fs::is_directory(path));
    fs::remove_all(path);
}

TEST(FileSystemExchangeTest, SwapsFoldersAtomicallyAndRefusesMissingOnes) {
    TempDir dir;
    dir.write("a/one", "1");
    dir.write("b/two", "2");
    ASSERT_TRUE(platform::file_system::exchange(dir / "a", dir / "b").has_value());
    EXPECT_EQ(read_file(dir / "a/two"), "2");
    EXPECT_EQ(read_file(dir / "b/one"), "1");
    auto missing = platform::file_system::exchange(dir / "a", dir / "c");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
    EXPECT_EQ(read_file(dir / "a/two"), "2");
}

}  // namespace
}  // namespace zarnik::util::platform
