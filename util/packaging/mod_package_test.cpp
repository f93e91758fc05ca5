#include "util/packaging/mod_package.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "testsupport/temp_dir.h"
#include "testsupport/zip_writer.h"
#include "util/packaging/mod_package_native.h"

namespace zarnik::util::packaging::mod_package {
namespace {

namespace fs = std::filesystem;
using namespace native;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_zip;
using testsupport::zip_file;
using testsupport::zip_folder;
using ::testing::HasSubstr;

// Points the system's temporary folder at a private one for the test, so
// leftovers of expansions can be counted.
class PrivateTmp {
public:
    PrivateTmp() : old_(std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt) {
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~PrivateTmp() {
        if (old_) ::setenv("TMPDIR", old_->c_str(), 1); else ::unsetenv("TMPDIR");
    }
    // Expansion folders left in it.
    std::size_t entries() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_.path())) n += e.path().filename().string().starts_with("zarnik-mod-");
        return n;
    }

private:
    TempDir dir_;
    std::optional<std::string> old_;
};

std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        out.push_back(it->is_directory() ? rel + "/" : rel + "=" + read_file(it->path()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ModPackageTest, RecognisesPackagesAndPlainFolders) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // names ending in "/" are folders
        bool package;
    };
    const Case cases[] = {
        {"zip parts and definitions", {"Mod 1.zip", "Mod 2.zip", "mod.ini", "readme.txt", "notes.md", ".DS_Store"},
         true},
        {"asset folder", {"Mod 1.zip", "INI/"}, false},
        {"other top file", {"Mod 1.zip", "rules.ini"}, false},
        {"one subfolder", {"a/x.ini"}, false},
        {"two subfolders, one a game root", {"a/x.shp", "b/readme"}, true},
        {"two subfolders, asset folder inside", {"a/maps/x", "b/readme"}, true},
        {"two subfolders, nothing of the game", {"a/readme", "b/x.doc"}, false},
        {"strings files are loose", {"p.zip", "Strings.PT-BR.ini", "zarnui.ini", "mod-files.txt"}, true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& f : c.files) {
            if (f.ends_with("/")) fs::create_directories(dir / f);
            else if (f.ends_with(".zip")) write_zip(dir / f, {zip_file("x.ini", "1")});
            else dir.write(f, "x");
        }
        auto found = package(dir.path(), nullptr);
        ASSERT_TRUE(found.has_value()) << c.what << ": " << found.error().display();
        EXPECT_EQ(found->has_value(), c.package) << c.what;
    }
    // A name that is not UTF-8 makes the folder plain.
    TempDir dir;
    write_zip(dir / "a.zip", {zip_file("x.ini", "1")});
    dir.write("b\xFF.txt", "x");
    EXPECT_FALSE(package(dir.path(), nullptr)->has_value());
}

TEST(ModPackageTest, PartsMergeInNameOrderAndKeepFirstLetterCase) {
    PrivateTmp tmp;
    TempDir dir;
    write_zip(dir / "mod 2.zip", {zip_file("INI/Rules.ini", "second"), zip_file("INI/Art.ini", "art")});
    write_zip(dir / "Mod 1.zip", {zip_folder("ini"), zip_file("ini/rules.ini", "first"), zip_file("mod.ini", "part")});
    dir.write("mod.ini", "loose");
    auto opened = ModFolder::open(dir.path());
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    ASSERT_TRUE(opened->expanded());
    EXPECT_EQ(tree(opened->root()),
              (std::vector<std::string>{"ini/", "ini/Art.ini=art", "ini/rules.ini=second", "mod.ini=loose"}));
    EXPECT_EQ(tmp.entries(), 1u);
    // The folder lives as long as its last holder.
    fs::path root = opened->root();
    {
        std::optional<ModFolder> first(std::move(*opened));
        ModFolder copy = *first;
        first.reset();
        EXPECT_TRUE(fs::exists(root));
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(tmp.entries(), 0u);

    TempDir plain;
    plain.write("rules.ini", "x");
    auto p = ModFolder::open(plain.path());
    ASSERT_TRUE(p.has_value());
    EXPECT_FALSE(p->expanded());
    EXPECT_EQ(p->root(), plain.path());
}

TEST(ModPackageTest, ArchivesDecompressedByAnotherWriter) {
    PrivateTmp tmp;
    TempDir dir;
    std::string script = "import zipfile\nz=zipfile.ZipFile('" + (dir / "p1.zip").string() +
                         "','w',zipfile.ZIP_DEFLATED)\nz.writestr('ini/big.ini','abc'*100000)\n"
                         "z.writestr('maps/','')\nz.close()\n";
    std::ofstream(dir / "make.py") << script;
    ASSERT_EQ(std::system(("python3 " + (dir / "make.py").string()).c_str()), 0);
    fs::remove(dir / "make.py");
    write_zip(dir / "p2.zip", {zip_file("x.ini", "x")});
    auto opened = ModFolder::open(dir.path());
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    std::string big;
    for (int i = 0; i < 100000; ++i) big += "abc";
    EXPECT_EQ(read_file(opened->root() / "ini/big.ini"), big);
    EXPECT_TRUE(fs::is_directory(opened->root() / "maps"));
}

// Expands a package of one archive holding `entries` plus a harmless part.
std::expected<ModFolder, platform::IoError> expand_one(const TempDir& dir, std::vector<testsupport::ZipWriterEntry> entries) {
    write_zip(dir / "a.zip", entries);
    write_zip(dir / "b.zip", {zip_file("z.ini", "z")});
    return ModFolder::open(dir.path());
}

TEST(ModPackageTest, ArchiveEntryNameRules) {
    PrivateTmp tmp;
    struct Case {
        std::string name;
        std::string error;  // empty: laid
    };
    std::string deep, too_deep;
    for (int i = 0; i < 15; ++i) deep += "d/";
    deep += "f.ini";
    too_deep = "d/" + deep;
    const Case cases[] = {
        {"a/../b.ini", "unsafe mod package path component \"..\""},
        {"a//b.ini", "unsafe mod package path component \"\""},
        {"/etc/x.ini", "unsafe mod package path component \"\""},
        {"con.txt", "unsafe mod package path component \"con.txt\""},
        {"LPT1", "unsafe mod package path component \"LPT1\""},
        {"com\xC2\xB2", "unsafe mod package path component \"com\xC2\xB2\""},
        {"name.", "unsafe mod package path component \"name.\""},
        {"x:y", "unsafe mod package path component \"x:y\""},
        {"a\\..\\b", "unsafe mod package path component \"..\""},
        {"tab\there", "unsafe mod package path component \"tab\\there\""},
        {"__MACOSX/a:b", "unsafe mod package path component \"a:b\""},
        {too_deep, "mod package paths exceed 16 levels"},
        {"con-x.ini", ""},
        {"lpt10", ""},
        {deep, ""},
        {"__MACOSX/._x.ini", ""},
        {".git/config", ""},
        {"a/b/Thumbs.db", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto opened = expand_one(dir, {zip_file(c.name, "v")});
        if (c.error.empty()) {
            ASSERT_TRUE(opened.has_value()) << c.name << ": " << opened.error().display();
            bool skipped = c.name.find("__MACOSX") != std::string::npos || c.name.starts_with(".git") ||
                           c.name.ends_with("Thumbs.db");
            EXPECT_EQ(fs::exists(opened->root() / c.name), !skipped) << c.name;
        } else {
            ASSERT_FALSE(opened.has_value()) << c.name;
            EXPECT_EQ(opened.error().display(), (dir / "a.zip").string() + ": " + c.error);
            EXPECT_TRUE(opened.error().is(platform::IoErrorKind::InvalidData));
        }
    }
    EXPECT_EQ(tmp.entries(), 0u);
}

TEST(ModPackageTest, LinksSpecialFilesAndClashes) {
    PrivateTmp tmp;
    auto device = zip_file("dev", "");
    device.unix_mode = 020644;  // character device
    auto folder_as_file = zip_file("f", "x");
    folder_as_file.unix_mode = 040755;
    const struct {
        std::vector<testsupport::ZipWriterEntry> entries;
        std::string error;
    } cases[] = {
        {{testsupport::zip_symlink("evil", "/etc/passwd")}, "mod package contains a link or special file at \"evil\""},
        {{device}, "mod package contains a link or special file at \"dev\""},
        {{folder_as_file}, "mod package contains a link or special file at \"f\""},
        {{zip_file("x.ini", "1"), zip_file("X.INI", "2")}, "a mod part contains X.INI twice"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto opened = expand_one(dir, c.entries);
        ASSERT_FALSE(opened.has_value()) << c.error;
        EXPECT_EQ(opened.error().display(), (dir / "a.zip").string() + ": " + c.error);
    }
    // A file in one part and a folder of the same name in a later part.
    TempDir dir;
    write_zip(dir / "a.zip", {zip_file("data/a", "file")});
    write_zip(dir / "b.zip", {zip_file("Data/A/b.ini", "x")});
    auto opened = ModFolder::open(dir.path());
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().display(),
              (dir / "b.zip").string() + ": mod package uses data/a as both a file and a directory");
    EXPECT_EQ(tmp.entries(), 0u);
}

TEST(ModPackageTest, DeclaredSizesAreChecked) {
    PrivateTmp tmp;
    // A shorter entry is refused by the reader itself (its sizes disagree);
    // a longer one by the merge's count.
    for (auto [declared, error] : {std::pair<std::uint32_t, const char*>{10, ""}, {2, "x.ini grew while being read"}}) {
        TempDir dir;
        auto entry = zip_file("x.ini", "hello");
        entry.declared_size = declared;
        auto opened = expand_one(dir, {entry});
        ASSERT_FALSE(opened.has_value()) << error;
        EXPECT_THAT(opened.error().display(), HasSubstr((dir / "a.zip").string() + ": " + error));
    }
    EXPECT_EQ(tmp.entries(), 0u);
}

TEST(ModPackageTest, PartNamesAndCounts) {
    {
        TempDir dir;
        write_zip(dir / "Part.ZIP", {zip_file("x.ini", "1")});
        write_zip(dir / "part.zip", {zip_file("x.ini", "1")});
        auto found = package(dir.path(), nullptr);
        ASSERT_FALSE(found.has_value());
        EXPECT_THAT(found.error().display(), HasSubstr("more than one mod part is named \"Part"));
        EXPECT_THAT(found.error().display(), HasSubstr(". Keep one copy of each part"));
    }
    {
        TempDir dir;
        for (int i = 0; i < 33; ++i) write_zip(dir / fmt::format("p{:02}.zip", i), {zip_file("x.ini", "1")});
        auto found = package(dir.path(), nullptr);
        ASSERT_FALSE(found.has_value());
        EXPECT_EQ(found.error().display(), "a mod can have at most 32 parts");
    }
    std::vector<Part> parts = {{"/b", "b", false}, {"/A", "A", true}, {"/a2", "a", false}};
    sort_parts(parts);
    EXPECT_EQ(parts[0].path, "/A");
    EXPECT_EQ(parts[1].path, "/a2");  // equal keys keep their order
    EXPECT_EQ(parts[2].path, "/b");
}

TEST(ModPackageTest, FolderPartRules) {
    PrivateTmp tmp;
    {
        TempDir dir;
        dir.write("a/x.ini", "1");
        dir.write("b/y.ini", "2");
        fs::create_directory_symlink("/etc", dir / "b/sneaky");
        auto opened = ModFolder::open(dir.path());
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().display(), (dir / "b").string() + ": mod package contains a link at \"sneaky\"");
    }
    {
        TempDir dir;
        dir.write("a/x.ini", "1");
        dir.write("b/.hidden\xFF", "2");  // would be ignored, but is not Unicode
        auto opened = ModFolder::open(dir.path());
        ASSERT_FALSE(opened.has_value());
        EXPECT_THAT(opened.error().display(), HasSubstr("mod package filename is not Unicode"));
    }
    {
        TempDir dir;
        dir.write("a/x.ini", "1");
        dir.write("b/.hidden", "2");
        dir.write("b/Thumbs.db", "2");
        dir.write("b/sub/y.ini", "3");
        auto opened = ModFolder::open(dir.path());
        ASSERT_TRUE(opened.has_value()) << opened.error().display();
        EXPECT_EQ(tree(opened->root()), (std::vector<std::string>{"sub/", "sub/y.ini=3", "x.ini=1"}));
    }
    EXPECT_EQ(tmp.entries(), 0u);
}

TEST(ModPackageTest, StopFlagInterruptsAndLeavesNothing) {
    PrivateTmp tmp;
    TempDir dir;
    write_zip(dir / "a.zip", {zip_file("x.ini", "1")});
    std::atomic<bool> stop{true};
    auto opened = ModFolder::open(dir.path(), &stop);
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().is(platform::IoErrorKind::Interrupted));
    EXPECT_EQ(tmp.entries(), 0u);

    // Stopped while merging: the error carries the part's path and kind.
    Merge merge(tmp.entries() == 0 ? dir.path() / "out" : dir.path(), &stop);
    fs::create_directory(dir / "out");
    stop = false;
    std::vector<Part> parts = {{dir / "a.zip", "a", false}};
    std::atomic<bool>* flag = &stop;
    Reader endless = [flag](std::span<std::uint8_t> into) -> std::expected<std::size_t, platform::IoError> {
        flag->store(true);
        return into.size();
    };
    auto out = ::open((dir / "out/f").c_str(), O_WRONLY | O_CREAT, 0600);
    platform::file_system::OwnedFile file(out);
    auto written = merge.write_file(endless, 1ULL << 40, "f", file);
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().is(platform::IoErrorKind::Interrupted));
}

TEST(ModPackageTest, StringsFiles) {
    for (const char* yes : {"strings.ini", "strings.de.ini", "Strings.PT-BR.ini", "strings.zh-hant-tw.ini",
                            "STRINGS.EN.INI", "strings.sgn-be-fr-x1.ini"}) {
        EXPECT_TRUE(is_mod_strings_file(yes)) << yes;
    }
    for (const char* no : {"strings.qps-ploc.ini", "strings..ini", "strings.e.ini", "strings.en_us.ini",
                           "strings.english.ini", "strings.en-a.ini", "strings.en-a1-b2-c3-d4.ini", "string.ini",
                           "strings.en.txt"}) {
        EXPECT_FALSE(is_mod_strings_file(no)) << no;
    }
}

TEST(ModPackageTest, NameRules) {
    EXPECT_FALSE(ignored(""));
    EXPECT_TRUE(ignored(".x"));
    EXPECT_TRUE(ignored("__MACOSX"));
    EXPECT_TRUE(ignored("Desktop.INI"));
    EXPECT_FALSE(ignored("thumbs.db.bak"));
    EXPECT_TRUE(asset_directory("HD_Art"));
    EXPECT_FALSE(asset_directory("art"));
    EXPECT_TRUE(portable_component("Con-x.ini").has_value());
    EXPECT_FALSE(portable_component("AUX .txt").has_value());
    EXPECT_FALSE(portable_component("CONOUT$").has_value());
    EXPECT_FALSE(portable_component("a\xC2\x85z").has_value());  // U+0085
    EXPECT_FALSE(portable_component(std::string(256, 'a')).has_value());
    EXPECT_TRUE(portable_component(std::string(255, 'a')).has_value());
}

}  // namespace
}  // namespace zarnik::util::packaging::mod_package
