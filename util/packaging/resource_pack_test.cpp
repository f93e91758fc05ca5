#include "util/packaging/resource_pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <fmt/format.h>

#include "testsupport/temp_dir.h"
#include "testsupport/zip_writer.h"
#include "util/platform/config.h"
#include "util/packaging/pack_import.h"

namespace zarnik::util::packaging::resource_pack {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::ZipWriterEntry;
using testsupport::zip_file;
using testsupport::zip_folder;
using testsupport::zip_symlink;
using ::testing::HasSubstr;

constexpr std::uint64_t kMiB = 1 << 20;

std::expected<Plan, PackError> plan_of(const std::vector<ZipWriterEntry>& entries) {
    auto archive = packaging::zip_archive::Archive::open_memory(testsupport::build_zip(entries));
    EXPECT_TRUE(archive.has_value());
    return plan(*archive);
}

std::string outcome(const std::expected<Plan, PackError>& p) {
    if (!p) return "error: " + p.error().display();
    return fmt::format("{} hd={} total={}", p->game, p->hd, p->total);
}

TEST(ResourcePackPlanTest, FindsTheOneGameFolder) {
    auto sized = [](std::string name, std::uint32_t size) {
        auto e = zip_file(std::move(name), "");
        e.declared_size = size;
        return e;
    };
    const struct {
        const char* what;
        std::vector<ZipWriterEntry> entries;
        std::string expected;
    } cases[] = {
        {"plain", {zip_folder("Game"), sized("Game/iv2.mix", 10), sized("Game/iv2md.mix", 20), sized("Other/x", 5)},
         "Game hd=false total=30"},
        {"letter case folded", {sized("G/IV2.MIX", 1), sized("G/iv2md.MIX", 2)}, "G hd=false total=3"},
        {"hd folder counts", {sized("G/iv2.mix", 1), sized("G/iv2md.mix", 2), sized("ZARN HD/a.png", 4)},
         "G hd=true total=7"},
        {"hd folder entry alone", {sized("G/iv2.mix", 1), sized("G/iv2md.mix", 2), zip_folder("ZARN HD")},
         "G hd=true total=3"},
        {"top level only", {sized("iv2.mix", 1), sized("iv2md.mix", 2)},
         "error: no folder in that ZIP holds iv2md.mix and iv2.mix"},
        {"empty", {}, "error: no folder in that ZIP holds iv2md.mix and iv2.mix"},
        {"two folders", {sized("A/iv2.mix", 1), sized("A/iv2md.mix", 1), sized("B/iv2.mix", 1), sized("B/iv2md.mix", 1)},
         "error: cannot read that ZIP (more than one game folder)"},
        {"excluded names",
         {sized("MODS/iv2.mix", 1), sized("MODS/iv2md.mix", 1), sized(".x/iv2.mix", 1), sized(".x/iv2md.mix", 1),
          sized("ZARN HD/iv2.mix", 1), sized("ZARN HD/iv2md.mix", 1)},
         "error: no folder in that ZIP holds iv2md.mix and iv2.mix"},
        {"one level deeper", {sized("G/sub/iv2.mix", 1), sized("G/sub/iv2md.mix", 1)},
         "error: no folder in that ZIP holds iv2md.mix and iv2.mix"},
        {"ignored not counted",
         {sized("G/iv2.mix", 1), sized("G/iv2md.mix", 2), sized("__MACOSX/G/._iv2.mix", 100), sized("G/.DS_STORE", 100),
          sized("G/sub/thumbs.DB", 100), sized("G/__macosx/x", 8)},
         "G hd=false total=11"},
        {"escaping entry", {sized("G/iv2.mix", 1), sized("G/iv2md.mix", 1), sized("G/../../evil", 1)},
         "error: cannot read that ZIP (a path outside its folder: G/../../evil)"},
        {"absolute entry", {sized("/etc/evil", 1), sized("G/iv2.mix", 1), sized("G/iv2md.mix", 1)},
         "error: cannot read that ZIP (a path outside its folder: /etc/evil)"},
        {"link anywhere", {sized("G/iv2.mix", 1), sized("G/iv2md.mix", 1), zip_symlink("Other/l", "/etc")},
         "error: cannot read that ZIP (a link at Other/l)"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(plan_of(c.entries)), c.expected) << c.what;
    EXPECT_TRUE(ignored(std::vector<std::string>{"a", "__MACOSX"}));
    EXPECT_FALSE(ignored(std::vector<std::string>{"__macosx"}));
}

// A root folder with an old installation and a config naming it.
struct Install {
    TempDir dir;
    fs::path root = dir / "root";
    std::atomic<bool> stop{false};
    std::uint64_t free = 1ULL << 40;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;

    Install() { fs::create_directories(root); }
    std::expected<Installed, PackError> run(const fs::path& zip, const Progress& extra = {}) {
        return install(
            zip, root, stop, [this](const fs::path&) -> std::expected<std::uint64_t, platform::IoError> { return free; },
            [&](std::uint64_t done, std::uint64_t total) {
                seen.emplace_back(done, total);
                if (extra) extra(done, total);
            });
    }
    std::vector<std::string> root_entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::vector<ZipWriterEntry> game_pack(std::string big = "data") {
    return {zip_folder("Game"), zip_file("Game/iv2.mix", big), zip_file("Game/IV2MD.MIX", "md"),
            zip_file("Game/sub/rules.ini", "r"), zip_file("ZARN HD/art.png", "hd"), zip_file("Readme.txt", "skip"),
            zip_file("__MACOSX/Game/._iv2.mix", "junk")};
}

TEST(ResourcePackInstallTest, ReplacesTheOldInstallationAndPointsTheConfig) {
    Install t;
    t.dir.write("root/Game/old.mix", "old");
    t.dir.write("root/Mods/ZARN HD/old.png", "old hd");
    t.dir.write("root/config.toml", "[paths]\r\niv2_dir = \"/somewhere/else\"\r\n[graphics]\r\nx = 1\r\n");
    fs::create_directories(t.root / ".iv2-pack-stale/sub");
    t.dir.write("root/.iv2-pack-file", "a plain file stays");
    auto zip = testsupport::write_zip(t.dir / "pack.zip", game_pack());

    auto done = t.run(zip);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    EXPECT_EQ(*done, (Installed{t.root / "Game", t.root / "Mods/ZARN HD"}));
    EXPECT_EQ(read_file(t.root / "Game/iv2.mix"), "data");
    EXPECT_EQ(read_file(t.root / "Game/sub/rules.ini"), "r");
    EXPECT_FALSE(fs::exists(t.root / "Game/old.mix"));
    EXPECT_EQ(read_file(t.root / "Mods/ZARN HD/art.png"), "hd");
    EXPECT_FALSE(fs::exists(t.root / "Mods/ZARN HD/old.png"));
    EXPECT_EQ(t.root_entries(), (std::vector<std::string>{".iv2-pack-file", "Game", "Mods", "config.toml"}));
    std::string config = read_file(t.root / "config.toml");
    EXPECT_THAT(config, HasSubstr((t.root / "Game").string()));
    EXPECT_THAT(config, HasSubstr("[graphics]\r\nx = 1"));
    EXPECT_EQ(config.find("/somewhere/else"), std::string::npos);
    ASSERT_FALSE(t.seen.empty());
    EXPECT_EQ(t.seen.front(), (std::pair<std::uint64_t, std::uint64_t>{0, 9}));
    EXPECT_EQ(t.seen.back(), (std::pair<std::uint64_t, std::uint64_t>{9, 9}));
    EXPECT_EQ(debug_string(*done), fmt::format("Installed {{ game: \"{}\", hd: Some(\"{}\") }}",
                                               (t.root / "Game").string(), (t.root / "Mods/ZARN HD").string()));
}

TEST(ResourcePackInstallTest, FirstInstallWithoutConfigCreatesNone) {
    Install t;
    auto zip = testsupport::write_zip(t.dir / "pack.zip",
                                      {zip_file("G/iv2.mix", "a"), zip_file("G/iv2md.mix", "b")});
    auto done = t.run(zip);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    EXPECT_EQ(*done, (Installed{t.root / "G", std::nullopt}));
    EXPECT_EQ(debug_string(*done), fmt::format("Installed {{ game: \"{}\", hd: None }}", (t.root / "G").string()));
    EXPECT_EQ(t.root_entries(), (std::vector<std::string>{"G"}));
}

TEST(ResourcePackInstallTest, FailuresBeforeTheSwapChangeNothing) {
    auto big = zip_file("Game/big.bin", "x");
    big.declared_size = 100 * kMiB - 2;  // with the two master archives: 100 MiB
    std::vector<ZipWriterEntry> hundred = {zip_file("Game/iv2.mix", "a"), zip_file("Game/iv2md.mix", "b"), big};
    const struct {
        const char* what;
        std::vector<ZipWriterEntry> entries;
        std::uint64_t free;
        std::string error;
    } cases[] = {
        {"no room", hundred, 163 * kMiB, "not enough space: 164 MB needed, 163 MB free"},
        {"escaping", {zip_file("Game/iv2.mix", "a"), zip_file("Game/iv2md.mix", "b"), zip_file("../x", "evil")},
         1ULL << 40, "cannot read that ZIP (a path outside its folder: ../x)"},
        {"link", {zip_file("Game/iv2.mix", "a"), zip_file("Game/iv2md.mix", "b"), zip_symlink("Game/l", "/")},
         1ULL << 40, "cannot read that ZIP (a link at Game/l)"},
        {"no game", {zip_file("x", "a")}, 1ULL << 40, "no folder in that ZIP holds iv2md.mix and iv2.mix"},
    };
    for (const auto& c : cases) {
        Install t;
        t.free = c.free;
        t.dir.write("root/Game/old.mix", "old");
        t.dir.write("root/config.toml", "[paths]\niv2_dir = \"old\"\n");
        fs::create_directories(t.root / ".iv2-pack-stale");
        auto zip = testsupport::write_zip(t.dir / "pack.zip", c.entries);
        auto done = t.run(zip);
        ASSERT_FALSE(done.has_value()) << c.what;
        EXPECT_EQ(done.error().display(), c.error) << c.what;
        EXPECT_EQ(t.root_entries(), (std::vector<std::string>{"Game", "config.toml"})) << c.what;
        EXPECT_EQ(read_file(t.root / "Game/old.mix"), "old");
        EXPECT_EQ(read_file(t.root / "config.toml"), "[paths]\niv2_dir = \"old\"\n");
        EXPECT_FALSE(fs::exists(t.dir / "x"));
    }
    // 164 MiB free is enough for 100 MiB: the install passes the check (and
    // then meets the forged size).
    Install t;
    t.free = 164 * kMiB;
    auto done = t.run(testsupport::write_zip(t.dir / "pack.zip", hundred));
    ASSERT_FALSE(done.has_value());
    EXPECT_FALSE(done.error().is(PackError::Kind::NoSpace)) << done.error().display();
    EXPECT_EQ(t.seen.front(), (std::pair<std::uint64_t, std::uint64_t>{0, 100 * kMiB}));
}

TEST(ResourcePackInstallTest, StopFlagLeavesTheOldGameFolder) {
    Install t;
    t.dir.write("root/Game/old.mix", "old");
    t.dir.write("root/config.toml", "[paths]\niv2_dir = \"old\"\n");
    // Two chunks of data: the stop is seen between them.
    auto zip = testsupport::write_zip(t.dir / "pack.zip", game_pack(std::string(3 * kMiB / 2, 'z')));
    auto done = t.run(zip, [&](std::uint64_t d, std::uint64_t) {
        if (d > 0) t.stop = true;
    });
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(done.error().is(PackError::Kind::Cancelled));
    EXPECT_EQ(done.error().display(), "cancelled");
    EXPECT_EQ(t.root_entries(), (std::vector<std::string>{"Game", "config.toml"}));
    EXPECT_EQ(read_file(t.root / "Game/old.mix"), "old");
    EXPECT_EQ(read_file(t.root / "config.toml"), "[paths]\niv2_dir = \"old\"\n");
    EXPECT_EQ(t.seen.size(), 2u);  // (0, total) and the first chunk
}

TEST(ResourcePackInstallTest, NeverTakesThePlaceOfUserFoldersOrFiles) {
    for (const char* name : {"Maps", "MapPreviews", "musics", "wasm-storage", "logs", "LOGS"}) {
        Install t;
        t.dir.write(fmt::format("root/{}/mine.map", name), "mine");
        auto zip = testsupport::write_zip(t.dir / "pack.zip", {zip_file(fmt::format("{}/iv2.mix", name), "a"),
                                                               zip_file(fmt::format("{}/iv2md.mix", name), "b")});
        auto done = t.run(zip);
        ASSERT_FALSE(done.has_value()) << name;
        EXPECT_THAT(done.error().display(), HasSubstr("has the name of a folder of your own files"));
        EXPECT_EQ(read_file(t.root / name / "mine.map"), "mine");
    }
    {
        // Unless config.toml already names it as the game folder.
        Install t;
        t.dir.write("root/logs/old.mix", "old");
        t.dir.write("root/config.toml", fmt::format("[paths]\niv2_dir = \"{}\"\n", (t.root / "logs").string()));
        auto zip = testsupport::write_zip(t.dir / "pack.zip", {zip_file("logs/iv2.mix", "a"), zip_file("logs/iv2md.mix", "b")});
        auto done = t.run(zip);
        ASSERT_TRUE(done.has_value()) << done.error().display();
        EXPECT_EQ(read_file(t.root / "logs/iv2.mix"), "a");
    }
    {
        Install t;
        t.dir.write("root/config.toml", "precious");
        auto zip = testsupport::write_zip(t.dir / "pack.zip",
                                          {zip_file("config.toml/iv2.mix", "a"), zip_file("config.toml/iv2md.mix", "b")});
        auto done = t.run(zip);
        ASSERT_FALSE(done.has_value());
        EXPECT_THAT(done.error().display(), HasSubstr("would replace a file of the same name"));
        EXPECT_EQ(read_file(t.root / "config.toml"), "precious");
    }
}

TEST(ResourcePackInstallTest, ConfigFailureKeepsTheNewFolders) {
    Install t;
    fs::create_directories(t.root / "config.toml");  // unreadable as a file
    auto zip = testsupport::write_zip(t.dir / "pack.zip", {zip_file("G/iv2.mix", "a"), zip_file("G/iv2md.mix", "b")});
    auto done = t.run(zip);
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(done.error().is(PackError::Kind::Io));
    EXPECT_EQ(read_file(t.root / "G/iv2.mix"), "a");
    EXPECT_EQ(t.root_entries(), (std::vector<std::string>{"G", "config.toml"}));
}

TEST(ResourcePackTest, ReplaceRestoreAndConfig) {
    TempDir dir;
    dir.write("src/new", "new");
    dir.write("dst/old", "old");
    ASSERT_TRUE(replace(dir / "src", dir / "dst", dir / "bak").has_value());
    EXPECT_EQ(read_file(dir / "dst/new"), "new");
    EXPECT_EQ(read_file(dir / "bak/old"), "old");
    restore(dir / "dst", dir / "bak");
    EXPECT_EQ(read_file(dir / "dst/old"), "old");
    EXPECT_FALSE(fs::exists(dir / "bak"));
    // A failing second rename puts the destination back.
    auto failed = replace(dir / "missing", dir / "dst", dir / "bak");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(read_file(dir / "dst/old"), "old");
    EXPECT_FALSE(fs::exists(dir / "bak"));
    restore(dir / "dst", dir / "nothing");  // no backup: the destination goes
    EXPECT_FALSE(fs::exists(dir / "dst"));

    dir.write("root/config.toml", "# mine\n[paths]\niv2_dir = \"a\"\n");
    ASSERT_TRUE(point_config_at(dir / "root", dir / "root/G").has_value());
    EXPECT_EQ(read_file(dir / "root/config.toml"),
              platform::config::set_paths_key("# mine\n[paths]\niv2_dir = \"a\"\n", "iv2_dir", (dir / "root/G").string()));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "root")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"config.toml"});  // no staging file left
    EXPECT_TRUE(point_config_at(dir / "none", dir / "G").has_value());
    EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST(ResourcePackTest, FreeSpace) {
    TempDir dir;
    auto space = free_space(dir.path());
    ASSERT_TRUE(space.has_value());
    struct ::statvfs st {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &st), 0);
    const std::uint64_t expected = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    // Other processes write meanwhile; the two readings agree closely.
    EXPECT_LT(*space > expected ? *space - expected : expected - *space, 256 * kMiB);
    EXPECT_FALSE(free_space(dir / "missing").has_value());
    EXPECT_FALSE(free_space(std::string("a\0b", 3)).has_value());
}

TEST(PackImportTest, EventsOfAnImport) {
    (void)packaging::import_status::drain();
    {
        Install t;
        auto zip = testsupport::write_zip(t.dir / "pack.zip", {zip_file("G/iv2.mix", ""), zip_file("G/iv2md.mix", "")});
        packaging::import_status::note(ImportEvent::started());
        auto probe = [](const fs::path&) -> std::expected<std::uint64_t, platform::IoError> { return 1ULL << 40; };
        std::optional<Installed> completed;
        auto last = packaging::pack_import::install(zip, t.root, t.stop, probe, [&](const Installed& i) -> std::expected<void, platform::IoError> {
            completed = i;
            return {};
        });
        packaging::import_status::note(last);
        EXPECT_EQ(packaging::import_status::drain(),
                  (std::vector<ImportEvent>{ImportEvent::started(), ImportEvent::total(0), ImportEvent::progress(0),
                                            ImportEvent::finished((t.root / "G").string())}));
        EXPECT_TRUE(completed.has_value());

        auto failing = packaging::pack_import::install(zip, t.root, t.stop, probe, [](const Installed&) -> std::expected<void, platform::IoError> {
            return std::unexpected(platform::IoError::custom(platform::IoErrorKind::Other, "completion broke"));
        });
        EXPECT_EQ(failing, ImportEvent::failed("completion broke"));
        auto tight = packaging::pack_import::install(zip, t.root, t.stop,
                                          [](const fs::path&) -> std::expected<std::uint64_t, platform::IoError> { return 5; }, {});
        EXPECT_EQ(tight, ImportEvent::no_space(64 * kMiB, 5));
        t.stop = true;
        EXPECT_EQ(packaging::pack_import::install(zip, t.root, t.stop, probe, {}), ImportEvent::cancelled());
        EXPECT_EQ(packaging::pack_import::install(t.dir / "missing.zip", t.root, t.stop, probe, {}).kind, ImportEvent::Kind::Failed);
    }
    (void)packaging::import_status::drain();
    auto notes = packaging::pack_import::progress_notes();
    const std::uint64_t total = 40 * kMiB;
    for (std::uint64_t done = 0; done <= total; done += kMiB) notes(done, total);
    EXPECT_EQ(packaging::import_status::drain(),
              (std::vector<ImportEvent>{ImportEvent::total(total), ImportEvent::progress(16 * kMiB),
                                        ImportEvent::progress(32 * kMiB), ImportEvent::progress(40 * kMiB)}));
    EXPECT_TRUE(packaging::import_status::drain().empty());
}

}  // namespace
}  // namespace zarnik::util::packaging::resource_pack
