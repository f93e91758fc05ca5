#include "assets/install/ice_pack.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::install::ice_pack {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using util::platform::IoError;
using util::platform::IoErrorKind;

// Digests come from the crypto library directly, not from the engine's hasher.
util::codecs::Sha256Digest oracle_sha256(std::string_view bytes) {
    util::codecs::Sha256Digest digest{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(length, digest.size());
    return digest;
}

const std::string kArchive = std::string("MIX\0\x01\x02 ice tiles", 17) + std::string(300, '\x7f');
const std::string kTilesIni = "[TileSet0001]\nSetName=Ice\nFileName=ice\nTilesInSet=4\n";

struct Fixture {
    TempDir dir{"ice-pack"};
    std::array<IcePackFile, 2> files{{
        {kArchiveName, kArchive.size(), oracle_sha256(kArchive)},
        {kTilesIniName, kTilesIni.size(), oracle_sha256(kTilesIni)},
    }};
    fs::path shipped() const { return dir / "shipped"; }
    void ship() const {
        dir.write("shipped/zarn_ice.mix", kArchive);
        dir.write("shipped/zarn_ice_tiles.ini", kTilesIni);
    }
};

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(IcePackLoad, CorrectPairLoadsBothFiles) {
    Fixture f;
    f.ship();
    auto pack = load(f.shipped(), f.files);
    ASSERT_TRUE(pack) << pack.error().display();
    EXPECT_EQ(as_text(pack->archive), kArchive);
    EXPECT_EQ(as_text(pack->tiles_ini), kTilesIni);
}

TEST(IcePackLoad, DamagedFilesFailWithPathAndReason) {
    enum class Damage { Missing, Short, Long, Altered };
    struct Case {
        const char* label;
        std::size_t file;  // 0 archive, 1 INI
        Damage damage;
    };
    const Case cases[] = {
        {"archive missing", 0, Damage::Missing}, {"archive short", 0, Damage::Short},
        {"archive long", 0, Damage::Long},       {"archive altered", 0, Damage::Altered},
        {"ini missing", 1, Damage::Missing},     {"ini short", 1, Damage::Short},
        {"ini long", 1, Damage::Long},           {"ini altered", 1, Damage::Altered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        f.ship();
        const fs::path path = f.shipped() / f.files[c.file].name;
        std::string content = c.file == 0 ? kArchive : kTilesIni;
        switch (c.damage) {
            case Damage::Missing: fs::remove(path); break;
            case Damage::Short: content.pop_back(); break;
            case Damage::Long: content.push_back('\n'); break;
            case Damage::Altered: content[content.size() / 2] ^= 0x01; break;
        }
        if (c.damage != Damage::Missing) f.dir.write(fmt::format("shipped/{}", f.files[c.file].name), content);

        auto pack = load(f.shipped(), f.files);
        ASSERT_FALSE(pack);
        const std::string reason =
            c.damage == Damage::Missing
                ? IoError::from_errno(ENOENT).display()
                : fmt::format("Terrain/{} does not match this build", f.files[c.file].name);
        EXPECT_EQ(pack.error().display(), fmt::format("{}: {}", path.native(), reason));
        EXPECT_EQ(pack.error().kind(), c.damage == Damage::Missing ? IoErrorKind::NotFound : IoErrorKind::InvalidData);
    }
}

TEST(IcePackLoad, ArchiveIsCheckedBeforeTheIni) {
    Fixture f;
    auto pack = load(f.shipped(), f.files);  // nothing shipped at all
    ASSERT_FALSE(pack);
    EXPECT_EQ(pack.error().display(),
              fmt::format("{}: {}", (f.shipped() / "zarn_ice.mix").native(), IoError::from_errno(ENOENT).display()));
}

TEST(IcePackVerify, MismatchNamesTheTerrainFolderWhateverFolderWasRead) {
    Fixture f;
    f.dir.write("elsewhere/zarn_ice_tiles.ini", kTilesIni + ";");
    auto bytes = verified_file(f.dir / "elsewhere", f.files[1]);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().display(), "Terrain/zarn_ice_tiles.ini does not match this build");
    EXPECT_EQ(bytes.error().kind(), IoErrorKind::InvalidData);

    f.dir.write("elsewhere/zarn_ice_tiles.ini", kTilesIni);
    auto good = verified_file(f.dir / "elsewhere", f.files[1]);
    ASSERT_TRUE(good) << good.error().display();
    EXPECT_EQ(as_text(*good), kTilesIni);
}

TEST(IcePackReadBounded, ReadsAtMostOneByteBeyondTheLimit) {
    TempDir dir;
    const std::string content = "0123456789";
    const fs::path path = dir.write("ten.bin", content);
    const fs::path empty = dir.write("empty.bin", "");
    struct Case {
        fs::path path;
        std::uint64_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {path, 4, "01234"},           {path, 9, content}, {path, 10, content}, {path, 100, content},
        {path, 0, "0"},               {empty, 0, ""},     {empty, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} limit {}", c.path.filename().native(), c.limit));
        auto bytes = read_bounded(c.path, c.limit);
        ASSERT_TRUE(bytes) << bytes.error().display();
        EXPECT_EQ(as_text(*bytes), c.expected);
    }
    auto missing = read_bounded(dir / "absent.bin", 10);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), IoErrorKind::NotFound);
}

TEST(IcePackReadBounded, LargeFileBeyondOneChunk) {
    TempDir dir;
    std::string content(200'000, 'x');
    content[150'000] = 'y';
    const fs::path path = dir.write("large.bin", content);
    auto whole = read_bounded(path, content.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(as_text(*whole), content);
    auto cut = read_bounded(path, 150'000);
    ASSERT_TRUE(cut);
    EXPECT_EQ(as_text(*cut), content.substr(0, 150'001));
}

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IcePackInstall, CopiesBothFilesIntoANewTerrainFolder) {
    Fixture f;
    f.ship();
    const fs::path install = f.dir / "classic";
    auto done = install_editor_files(install, f.shipped(), f.files);
    ASSERT_TRUE(done) << done.error().display();
    EXPECT_EQ(read_file(install / "Terrain/zarn_ice.mix"), kArchive);
    EXPECT_EQ(read_file(install / "Terrain/zarn_ice_tiles.ini"), kTilesIni);
    EXPECT_EQ(entries(install / "Terrain"), (std::vector<std::string>{"zarn_ice.mix", "zarn_ice_tiles.ini"}));
}

TEST(IcePackInstall, CorrectFilesInTheInstallationAreNotWritten) {
    Fixture f;  // nothing shipped: any attempt to copy would fail
    const fs::path archive = f.dir.write("classic/Terrain/zarn_ice.mix", kArchive);
    const fs::path ini = f.dir.write("classic/Terrain/zarn_ice_tiles.ini", kTilesIni);
    const ino_t archive_inode = inode_of(archive);
    const ino_t ini_inode = inode_of(ini);
    auto done = install_editor_files(f.dir / "classic", f.shipped(), f.files);
    ASSERT_TRUE(done) << done.error().display();
    EXPECT_EQ(inode_of(archive), archive_inode);
    EXPECT_EQ(inode_of(ini), ini_inode);
}

TEST(IcePackInstall, DamagedInstalledCopyIsReplaced) {
    Fixture f;
    f.ship();
    f.dir.write("classic/Terrain/zarn_ice.mix", kArchive.substr(0, 20));
    f.dir.write("classic/Terrain/zarn_ice_tiles.ini", kTilesIni);
    auto done = install_editor_files(f.dir / "classic", f.shipped(), f.files);
    ASSERT_TRUE(done) << done.error().display();
    EXPECT_EQ(read_file(f.dir / "classic/Terrain/zarn_ice.mix"), kArchive);
    EXPECT_EQ(entries(f.dir / "classic/Terrain"), (std::vector<std::string>{"zarn_ice.mix", "zarn_ice_tiles.ini"}));
}

TEST(IcePackInstall, DamagedShippedCopyFailsBeforeWritingIt) {
    Fixture f;
    f.ship();
    f.dir.write("shipped/zarn_ice_tiles.ini", kTilesIni + "Extra=1\n");
    const std::string old_ini = "[Old]\n";
    f.dir.write("classic/Terrain/zarn_ice_tiles.ini", old_ini);
    auto done = install_editor_files(f.dir / "classic", f.shipped(), f.files);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().display(), "Terrain/zarn_ice_tiles.ini does not match this build");
    EXPECT_EQ(done.error().kind(), IoErrorKind::InvalidData);
    // The archive went in before the failure and stays; the old INI is untouched.
    EXPECT_EQ(read_file(f.dir / "classic/Terrain/zarn_ice.mix"), kArchive);
    EXPECT_EQ(read_file(f.dir / "classic/Terrain/zarn_ice_tiles.ini"), old_ini);
    EXPECT_EQ(entries(f.dir / "classic/Terrain"), (std::vector<std::string>{"zarn_ice.mix", "zarn_ice_tiles.ini"}));
}

TEST(IcePackInstall, MissingShippedFileEndsTheInstallation) {
    Fixture f;
    f.dir.write("shipped/zarn_ice_tiles.ini", kTilesIni);
    auto done = install_editor_files(f.dir / "classic", f.shipped(), f.files);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind(), IoErrorKind::NotFound);
    EXPECT_FALSE(fs::exists(f.dir / "classic/Terrain/zarn_ice_tiles.ini"));
}

TEST(IcePackTerrainDirectory, SearchOrder) {
    TempDir dir("ice-terrain");
    const fs::path tmp = dir.path();
    const DevelopmentLayout layout{tmp / "tree/src", tmp / "tree", "zarnik-ice-test.marker"};
    const fs::path development = tmp / "tree/data/Terrain";
    dir.write("tree/src/assets/x.cpp", "");
    dir.write("pkg/bin/Terrain/zarn_ice.mix", "");
    dir.write("app/Resources/Terrain/zarn_ice.mix", "");
    fs::create_directories(tmp / "app/MacOS");
    dir.write("out/zarnik-ice-test.marker", "");
    dir.write("folder-marker/zarnik-ice-test.marker/inside", "");
    const fs::path outside = tmp / "elsewhere";

    struct Case {
        const char* label;
        fs::path executable;
        std::optional<fs::path> working_folder;
        fs::path expected;
    };
    const Case cases[] = {
        {"package beside the executable", tmp / "pkg/bin/zarnik", tmp / "tree", tmp / "pkg/bin/Terrain"},
        {"package resources folder", tmp / "app/MacOS/zarnik", tmp / "tree", tmp / "app/MacOS/../Resources/Terrain"},
        {"marker in the executable folder", tmp / "out/zarnik", outside, development},
        {"marker in an ancestor", tmp / "out/app/deep/zarnik", outside, development},
        {"marker that is a folder", tmp / "folder-marker/zarnik", outside, tmp / "folder-marker/Terrain"},
        {"working folder is the root", tmp / "bin/zarnik", tmp / "tree", development},
        {"working folder inside src", tmp / "bin/zarnik", tmp / "tree/src/assets", development},
        {"working folder is src", tmp / "bin/zarnik", tmp / "tree/src", development},
        {"working folder inside root but not src", tmp / "bin/zarnik", tmp / "tree/data", tmp / "bin/Terrain"},
        {"working folder outside", tmp / "bin/zarnik", outside, tmp / "bin/Terrain"},
        {"working folder sharing a name prefix", tmp / "bin/zarnik", tmp / "tree/srcx", tmp / "bin/Terrain"},
        {"working folder unreadable", tmp / "bin/zarnik", std::nullopt, tmp / "bin/Terrain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto folder = terrain_directory_for(c.executable, c.working_folder, layout);
        ASSERT_TRUE(folder) << folder.error().display();
        EXPECT_EQ(*folder, c.expected);
    }

    auto bare = terrain_directory_for("zarnik", tmp, layout);
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error().display(), "game executable has no directory");
}

TEST(IcePackShipped, DescriptorsNameTheArchiveThenTheIni) {
    EXPECT_EQ(shipped_files()[0].name, "zarn_ice.mix");
    EXPECT_EQ(shipped_files()[1].name, "zarn_ice_tiles.ini");
}

}  // namespace
}  // namespace zarnik::assets::install::ice_pack
