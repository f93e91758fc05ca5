#include "util/packaging/mod_package_native_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "testsupport/temp_dir.h"
#include "testsupport/zip_writer.h"

namespace zarnik::util::packaging::mod_package::native::import {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_zip;
using testsupport::zip_file;
using ::testing::HasSubstr;

std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).string();
        out.push_back(it->is_directory() ? rel + "/" : rel + "=" + read_file(it->path()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> hidden_leftovers(const fs::path& mods) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(mods)) {
        std::string n = e.path().filename().string();
        if (n.starts_with(kStagingPrefix)) out.push_back(n);
    }
    return out;
}

std::string error_of(const auto& result) { return result ? std::string("<ok>") : result.error().display(); }

TEST(ModImportTest, PlanningAndNames) {
    TempDir dir;
    auto zip = write_zip(dir / "My Mod.zip", {zip_file("rules.ini", "x")});
    fs::create_directories(dir / "pack.zip");
    dir.write("thing.7z", "x");
    fs::create_directory_symlink(dir / "pack.zip", dir / "link");
    fs::create_directories(dir / "my mod");

    EXPECT_EQ(error_of(ModImport::plan({})), "choose a ZIP archive or a mod folder");
    std::vector<fs::path> many(33, zip);
    EXPECT_EQ(error_of(ModImport::plan(many)), "a mod can have at most 32 parts");
    for (const char* bad : {"thing.7z", "link"}) {
        EXPECT_EQ(error_of(ModImport::plan({{dir / bad}})),
                  "choose a ZIP archive or an extracted mod folder: " + (dir / bad).string());
    }
    auto folder = ModImport::plan({{dir / "pack.zip"}});
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->parts()[0], (Part{dir / "pack.zip", "pack.zip", true}));
    EXPECT_THAT(error_of(ModImport::plan({{zip, dir / "my mod"}})), HasSubstr("more than one mod part is named"));
    EXPECT_THAT(error_of(ModImport::plan({{dir / "bad\xFF.zip"}})), HasSubstr("needs a Unicode filename"));

    struct Case {
        std::string part;
        std::string name;
    };
    const Case cases[] = {
        {"  My Mod \t", "My Mod"}, {"con", "Imported Mod"}, {".hidden", "Imported Mod"},
        {"a:b", "Imported Mod"},   {std::string(250, 'n'), std::string(245, 'n')},
        {std::string(244, 'n') + "\xC3\xA9", std::string(244, 'n')},
    };
    for (const Case& c : cases) {
        fs::create_directories(dir / "names" / c.part);
        auto import = ModImport::plan({{dir / "names" / c.part}});
        ASSERT_TRUE(import.has_value()) << error_of(import);
        EXPECT_EQ(import->name(), c.name);
        fs::remove_all(dir / "names");
    }
}

TEST(ModImportTest, AddingAndMovingParts) {
    TempDir dir;
    std::vector<fs::path> paths;
    for (int i = 0; i < 34; ++i) paths.push_back(write_zip(dir / fmt::format("p{:02}.zip", i), {zip_file("x", "1")}));
    auto import = ModImport::plan({{paths[5], paths[3]}});
    ASSERT_TRUE(import.has_value());
    EXPECT_EQ(import->add_paths({{paths[3], paths[5]}}), false);
    EXPECT_EQ(import->add_paths({{paths[4], paths[4]}}), true);
    std::vector<std::string> names;
    for (const auto& p : import->parts()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"p03", "p04", "p05"}));

    ASSERT_TRUE(import->move_part(0, 2));
    EXPECT_FALSE(import->move_part(1, 1));
    EXPECT_FALSE(import->move_part(0, 3));
    EXPECT_EQ(import->add_paths({{paths[2], paths[1]}}), true);
    names.clear();
    for (const auto& p : import->parts()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"p04", "p05", "p03", "p01", "p02"}));

    // 31 present, two more would be 33: nothing is added.
    std::vector<fs::path> first31(paths.begin(), paths.begin() + 31);
    auto full = ModImport::plan(first31);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(error_of(full->add_paths({{paths[31], paths[32]}})), "a mod can have at most 32 parts");
    EXPECT_EQ(full->parts().size(), 31u);
    fs::create_directories(dir / "P01");
    EXPECT_THAT(error_of(full->add_paths({{dir / "P01"}})), HasSubstr("more than one mod part is named \"P01\""));
    EXPECT_EQ(full->parts().size(), 31u);
}

struct Fixture {
    TempDir dir;
    fs::path mods = dir / "Mods";
    std::atomic<bool> stop{false};

    std::expected<std::string, platform::IoError> import_new(std::vector<fs::path> picked) {
        auto import = ModImport::plan(picked);
        if (!import) return std::unexpected(import.error());
        auto prepared = std::move(*import).prepare(mods, stop);
        if (!prepared) return std::unexpected(prepared.error());
        return std::move(*prepared).install();
    }
    std::expected<PreparedModAppend, platform::IoError> prepare_append(std::vector<fs::path> picked, std::string_view target) {
        auto import = ModImport::plan(picked);
        if (!import) return std::unexpected(import.error());
        return std::move(*import).prepare_append(mods, target, stop);
    }
};

TEST(ModImportTest, InstallsUnderFreeNames) {
    Fixture f;
    auto zip = write_zip(f.dir / "in/My Mod.zip", {zip_file("ini/rules.ini", "r"), zip_file("a.mix", "m")});
    fs::create_directories(f.mods / "my mod");
    auto installed = f.import_new({zip});
    ASSERT_TRUE(installed.has_value()) << error_of(installed);
    EXPECT_EQ(*installed, "My Mod 2");
    EXPECT_EQ(tree(f.mods / "My Mod 2"), (std::vector<std::string>{"a.mix=m", "ini/", "ini/rules.ini=r"}));

    for (int n = 3; n <= 999; ++n) fs::create_directory(f.mods / fmt::format("MY MOD {}", n));
    auto taken = f.import_new({zip});
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().display(), "every mod folder name is taken");
    EXPECT_TRUE(taken.error().is(platform::IoErrorKind::AlreadyExists));
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());

    auto no_game = write_zip(f.dir / "in/Docs.zip", {zip_file("readme.doc", "x")});
    EXPECT_EQ(error_of(f.import_new({no_game})),
              "No game files found at the top level. Choose the folder that contains the mod's game files");
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());
}

TEST(ModImportTest, RefusesTheModsFolderItself) {
    Fixture f;
    fs::create_directories(f.mods / "Installed");
    f.dir.write("Mods/Installed/rules.ini", "x");
    for (const fs::path& picked : {f.mods, f.dir.path()}) {
        EXPECT_EQ(error_of(f.import_new({picked})), "choose the mod's folder outside the Mods folder itself");
    }
    auto copied = f.import_new({f.mods / "Installed"});
    ASSERT_TRUE(copied.has_value()) << error_of(copied);
    EXPECT_EQ(*copied, "Installed 2");
}

TEST(ModImportTest, StopBeforeStagingLeavesModsUnchanged) {
    Fixture f;
    auto zip = write_zip(f.dir / "in/A.zip", {zip_file("a.ini", "1")});
    f.stop = true;
    auto result = f.import_new({zip});
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is(platform::IoErrorKind::Interrupted));
    f.stop = false;
    fs::create_directories(f.mods);
    auto import = ModImport::plan({{zip}});
    f.stop = true;
    auto staged = std::move(*import).prepare_append(f.mods, "x", f.stop);
    EXPECT_FALSE(staged.has_value());
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());
}

TEST(ModImportTest, AddsToAPlainModByExchange) {
    Fixture f;
    f.dir.write("Mods/Plain/Mod.ini", "installed manifest");
    f.dir.write("Mods/Plain/INI/Rules.ini", "old rules");
    f.dir.write("Mods/Plain/keep.shp", "kept");
    auto zip = write_zip(f.dir / "in/Extra.zip",
                         {zip_file("mod.ini", "incoming"), zip_file("ini/rules.ini", "new rules"),
                          zip_file("ini/art.ini", "art"), zip_file("docs.txt", "a doc")});
    struct ::stat kept_before {};
    ASSERT_EQ(::stat((f.mods / "Plain/keep.shp").c_str(), &kept_before), 0);

    auto prepared = f.prepare_append({zip}, "Plain");
    ASSERT_TRUE(prepared.has_value()) << error_of(prepared);
    EXPECT_EQ(prepared->files, 3u);
    // Nothing is visible before publishing.
    EXPECT_EQ(read_file(f.mods / "Plain/INI/Rules.ini"), "old rules");
    EXPECT_FALSE(fs::exists(f.mods / "Plain/docs.txt"));
    auto published = std::move(*prepared).publish();
    ASSERT_TRUE(published.has_value()) << error_of(published);
    EXPECT_EQ(*published, 3u);
    prepared = std::unexpected(platform::IoError());  // drop: the old content goes
    EXPECT_EQ(tree(f.mods / "Plain"),
              (std::vector<std::string>{"INI/", "INI/Rules.ini=new rules", "INI/art.ini=art", "Mod.ini=installed manifest",
                                        "docs.txt=a doc", "keep.shp=kept"}));
    struct ::stat kept_after {};
    ASSERT_EQ(::stat((f.mods / "Plain/keep.shp").c_str(), &kept_after), 0);
    EXPECT_EQ(kept_after.st_ino, kept_before.st_ino);  // linked, never copied
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());

    // Zero files: nothing changes.
    fs::create_directories(f.dir / "in/Empty");
    auto none = f.prepare_append({f.dir / "in/Empty"}, "Plain");
    ASSERT_TRUE(none.has_value()) << error_of(none);
    EXPECT_EQ(std::move(*none).publish(), 0u);
    EXPECT_EQ(read_file(f.mods / "Plain/INI/Rules.ini"), "new rules");
}

TEST(ModImportTest, ChangesDuringAnAdditionAreCaught) {
    Fixture f;
    f.dir.write("Mods/Plain/rules.ini", "x");
    auto zip = write_zip(f.dir / "in/Extra.zip", {zip_file("art.ini", "a")});
    auto prepared = f.prepare_append({zip}, "Plain");
    ASSERT_TRUE(prepared.has_value()) << error_of(prepared);
    f.dir.write("Mods/Plain/new.ini", "added meanwhile");
    auto published = std::move(*prepared).publish();
    EXPECT_EQ(error_of(published), (f.mods / "Plain").string() + " changed while adding files; try again");
    EXPECT_FALSE(fs::exists(f.mods / "Plain/art.ini"));
    prepared = std::unexpected(platform::IoError());  // releases the lock

    EXPECT_EQ(check_original(f.mods / "Plain", {0, 0}).error().display(),
              (f.mods / "Plain").string() + " changed while adding files; try again");
    for (const char* bad : {"", "a/b", "..", "a\\b"}) {
        EXPECT_EQ(error_of(f.prepare_append({zip}, bad)), "choose an installed mod folder") << bad;
    }
    f.dir.write("Mods/file", "x");
    EXPECT_EQ(error_of(f.prepare_append({zip}, "file")), (f.mods / "file").string() + " is not a plain mod directory");
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());
}

TEST(ModImportTest, SnapshotLinksFilesAndWatchesEveryFolder) {
    TempDir dir;
    dir.write("mod/a.ini", "a");
    dir.write("mod/sub/deep/b.ini", "b");
    fs::create_directories(dir / "copy");
    std::atomic<bool> stop{false};
    std::vector<WatchedEntry> watched;
    ASSERT_TRUE(snapshot(dir / "mod", dir / "copy", 0, stop, watched).has_value());
    EXPECT_EQ(tree(dir / "copy"), tree(dir / "mod"));
    EXPECT_EQ(fs::hard_link_count(dir / "mod/sub/deep/b.ini"), 2u);
    ASSERT_EQ(watched.size(), 3u);  // the three folders; every file was linked
    for (const auto& w : watched) EXPECT_TRUE(check_original(w.path, w.modified).has_value()) << w.path;
    // A file added deep inside is seen by the watch of its folder.
    dir.write("mod/sub/deep/new.ini", "n");
    bool caught = false;
    for (const auto& w : watched) caught |= !check_original(w.path, w.modified).has_value();
    EXPECT_TRUE(caught);

    fs::create_directory_symlink("/etc", dir / "mod/link");
    fs::remove_all(dir / "copy2");
    fs::create_directories(dir / "copy2");
    watched.clear();
    auto refused = snapshot(dir / "mod", dir / "copy2", 0, stop, watched);
    EXPECT_EQ(error_of(refused), (dir / "mod/link").string() + " is a link or special file");

    std::string deep = "mod2";
    for (int i = 0; i < 17; ++i) deep += "/d";
    fs::create_directories(dir / deep);
    fs::create_directories(dir / "copy3");
    EXPECT_EQ(error_of(snapshot(dir / "mod2", dir / "copy3", 0, stop, watched)),
              "installed mod exceeds the supported directory depth");
}

TEST(ModImportTest, AddsAPartToAPackage) {
    Fixture f;
    write_zip(f.mods / "Pack/Big Mod.zip", {zip_file("rules.ini", "1")});
    write_zip(f.mods / "Pack/Alpha.zip", {zip_file("art.ini", "1")});
    f.dir.write("Mods/Pack/mod.ini", "manifest");
    f.dir.write("Mods/Pack/zarnui.ini", "ui");
    auto extra = write_zip(f.dir / "in/Extra.zip", {zip_file("MOD.INI", "incoming"), zip_file("new.ini", "n")});

    auto prepared = f.prepare_append({extra}, "Pack");
    ASSERT_TRUE(prepared.has_value()) << error_of(prepared);
    EXPECT_EQ(prepared->new_part, "Big Mod + Parts");
    EXPECT_EQ(prepared->files, 1u);
    ASSERT_EQ(std::move(*prepared).publish(), 1u);
    prepared = std::unexpected(platform::IoError());
    EXPECT_EQ(tree(f.mods / "Pack/Big Mod + Parts"), (std::vector<std::string>{"new.ini=n"}));

    // The next addition follows the part just added.
    auto again = f.prepare_append({extra}, "Pack");
    ASSERT_TRUE(again.has_value()) << error_of(again);
    EXPECT_EQ(again->new_part, "Big Mod + Parts + Parts");
    again = std::unexpected(platform::IoError());

    auto ui = write_zip(f.dir / "in/Ui.zip", {zip_file("ZarnUI.ini", "mine")});
    EXPECT_EQ(error_of(f.prepare_append({ui}, "Pack")),
              "The package already overrides zarnui.ini in its top folder. Move that override into an earlier part "
              "before adding these files.");
    // The whole mod must still fit: a file where the package has a folder.
    write_zip(f.mods / "Pack3/a.zip", {zip_file("data/x.ini", "1")});
    auto clash = write_zip(f.dir / "in/Clash.zip", {zip_file("Data", "file")});
    EXPECT_THAT(error_of(f.prepare_append({clash}, "Pack3")), HasSubstr("as both a file and a directory"));
    EXPECT_TRUE(hidden_leftovers(f.mods).empty());
}

TEST(ModImportTest, TheLockRefusesASecondImport) {
    Fixture f;
    f.dir.write("Mods/Plain/rules.ini", "x");
    auto zip = write_zip(f.dir / "in/Extra.zip", {zip_file("art.ini", "a")});
    auto holding = f.prepare_append({zip}, "Plain");
    ASSERT_TRUE(holding.has_value()) << error_of(holding);
    auto second = f.import_new({zip});
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().display(), "another copy of ZARNIK is adding a mod; try again");
    EXPECT_TRUE(second.error().is(platform::IoErrorKind::WouldBlock));
    holding = std::unexpected(platform::IoError());
    EXPECT_TRUE(f.import_new({zip}).has_value());
    EXPECT_TRUE(fs::exists(f.mods / ".zarnik-import.lock"));
}

// Two processes import into one Mods folder at once; each retries while the
// other holds the lock. Every import lands whole under its own name.
TEST(ModImportTest, TwoProcessesImportingAtOnce) {
    Fixture f;
    std::vector<testsupport::ZipWriterEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(zip_file(fmt::format("ini/f{}.ini", i), std::string(4096, 'a' + i % 26)));
    auto zip = write_zip(f.dir / "in/Race.zip", entries);
    constexpr int kRounds = 6;
    auto run = [&] {
        int done = 0;
        for (int attempt = 0; done < kRounds && attempt < 100000; ++attempt) {
            auto result = f.import_new({zip});
            if (result) ++done;
            else if (!result.error().is(platform::IoErrorKind::WouldBlock)) return 10;
        }
        return done == kRounds ? 0 : 11;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(run());
    int mine = run();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mine, 0);

    std::vector<std::string> expected_tree = tree(f.mods / "Race");
    EXPECT_EQ(expected_tree.size(), 41u);
    int folders = 0;
    for (const auto& e : fs::directory_iterator(f.mods)) {
        std::string n = e.path().filename().string();
        if (n == ".zarnik-import.lock") continue;
        ASSERT_TRUE(n == "Race" || n.starts_with("Race ")) << n;
        EXPECT_EQ(tree(e.path()), expected_tree) << n;
        ++folders;
    }
    EXPECT_EQ(folders, 2 * kRounds);
}

}  // namespace
}  // namespace zarnik::util::packaging::mod_package::native::import
