#include "util/packaging/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/temp_dir.h"
#include "testsupport/zip_writer.h"

namespace zarnik::util::packaging::zip_archive {
namespace {

using namespace zarnik::testsupport;

std::string read_all(const Archive& archive, std::uint64_t index) {
    auto reader = archive.open_entry(index);
    EXPECT_TRUE(reader.has_value());
    std::string out;
    std::uint8_t buffer[7];
    for (;;) {
        auto n = reader->read(buffer);
        EXPECT_TRUE(n.has_value()) << (n ? "" : n.error().display());
        if (!n || *n == 0) break;
        out.append(reinterpret_cast<char*>(buffer), *n);
    }
    return out;
}

TEST(ZipArchiveTest, ReadsWhatTheTestWriterWritesAndUnzipAgrees) {
    TempDir dir;
    auto path = write_zip(dir / "a.zip", {zip_folder("Game"), zip_file("Game/iv2.mix", "hello world"),
                                          zip_symlink("Game/link", "../../etc/passwd"),
                                          zip_file("Game/empty.ini", "")});
    // The system's unzip is the independent judge of the writer's format.
    std::string command = "unzip -tq '" + path.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);

    auto archive = Archive::open(path);
    ASSERT_TRUE(archive.has_value()) << archive.error().display();
    ASSERT_EQ(archive->size(), 4u);
    auto folder = archive->entry(0);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->name, "Game/");
    EXPECT_TRUE(folder->is_folder);
    EXPECT_EQ(folder->unix_mode, 040755u);
    auto file = archive->entry(1);
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->is_folder);
    EXPECT_FALSE(file->is_symlink);
    EXPECT_FALSE(file->unix_mode.has_value());
    EXPECT_EQ(file->size, 11u);
    EXPECT_EQ(read_all(*archive, 1), "hello world");
    EXPECT_TRUE(archive->entry(2)->is_symlink);
    EXPECT_EQ(read_all(*archive, 3), "");

    auto bytes = build_zip({zip_file("x", "y")});
    auto in_memory = Archive::open_memory(bytes);
    ASSERT_TRUE(in_memory.has_value());
    EXPECT_EQ(read_all(*in_memory, 0), "y");
}

TEST(ZipArchiveTest, Code437NamesAreConverted) {
    auto entry = zip_file("caf\x82.ini", "x");  // 0x82 is "é" in code page 437
    entry.utf8_flag = false;
    auto archive = Archive::open_memory(build_zip({entry}));
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->entry(0)->name, "caf\xC3\xA9.ini");
}

TEST(ZipArchiveTest, DamagedArchivesAreErrorsNotCrashes) {
    auto bytes = build_zip({zip_file("a/b", "data")});
    auto truncated = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(Archive::open_memory(truncated).has_value());
    // Zero bytes read as an archive without entries.
    auto empty = Archive::open_memory(std::vector<std::uint8_t>{});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->size(), 0u);
    auto missing = Archive::open("/nonexistent/x.zip");
    ASSERT_FALSE(missing.has_value());
    ASSERT_TRUE(missing.error().io.has_value());
    EXPECT_TRUE(missing.error().io->is(platform::IoErrorKind::NotFound));

    auto bad_crc = zip_file("a", "data");
    bad_crc.crc = 1;
    auto archive = Archive::open_memory(build_zip({bad_crc}));
    ASSERT_TRUE(archive.has_value());
    auto reader = archive->open_entry(0);
    ASSERT_TRUE(reader.has_value());
    std::uint8_t buffer[64];
    bool failed = false;
    for (int i = 0; i < 4 && !failed; ++i) {
        auto n = reader->read(buffer);
        if (!n) failed = true;
        else if (*n == 0) break;
    }
    EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace zarnik::util::packaging::zip_archive
