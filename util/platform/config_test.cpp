#include "util/platform/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/temp_dir.h"
#include "util/platform/iv2_launch.h"
#include "util/platform/platform_dir.h"

namespace zarnik::util::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

// A HOME of its own so the default settings folder is known and outside every fixture.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", home_.path().c_str(), 1);
        platform::iv2_launch::IV2_REQUESTED.store(false);
    }
    void TearDown() override { platform::iv2_launch::IV2_REQUESTED.store(false); }
    fs::path default_settings() const { return home_.path() / ".local/share/ZARNik"; }

    TempDir home_{"zarnik-home"};
    TempDir dir_;
};

std::string parse_error(std::string_view text) {
    auto r = config::parse_text(text);
    if (r) return "<parsed>";
    return r.error().display();
}

TEST_F(ConfigTest, ParserMessages) {
    const std::string head = "[paths]\niv2_dir = '/g'\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"[paths\n", "line 1: unterminated `[section]`"},
        {"[paths] # x\niv2_dir = '/g'\njunk\n", "line 3: expected `key = value`"},
        {"[paths]\niv2_dir = '/g'\n[ini]\n[paths]\niv2_dir = '/h'\n", "line 5: duplicate key `iv2_dir` in [paths]"},
        {head + "[x]\nk = 1\nk = 2\n", "line 5: duplicate key `k` in [x]"},
        {"[paths]\niv2_dir = /g\n", "line 2: [paths] iv2_dir: expected a quoted string"},
        {"[paths]\niv2_dir =\n", "line 2: [paths] iv2_dir: expected a quoted string"},
        {"[paths]\niv2_dir = \"/g\n", "line 2: [paths] iv2_dir: unterminated string"},
        {"[paths]\niv2_dir = '/g\n", "line 2: [paths] iv2_dir: unterminated string"},
        {"[paths]\niv2_dir = \"/g\\\n", "line 2: [paths] iv2_dir: unterminated string"},
        {"[paths]\niv2_dir = \"C:\\Games\"\n", "line 2: [paths] iv2_dir: invalid escape `\\G`"},
        {"[paths]\niv2_dir = \"\\uD800\"\n", "line 2: [paths] iv2_dir: invalid escape `\\uD800`"},
        {"[paths]\niv2_dir = \"\\u00zz\"\n", "line 2: [paths] iv2_dir: invalid escape `\\u00zz`"},
        {"[paths]\niv2_dir = \"\\U0011FFFF\"\n", "line 2: [paths] iv2_dir: invalid escape `\\U0011FFFF`"},
        {"[paths]\niv2_dir = \"\\u12\"\n", "line 2: [paths] iv2_dir: invalid escape `\\u12\"`"},
        {"[paths]\niv2_dir = '/g' x\n", "line 2: [paths] iv2_dir: unexpected `x` after the value"},
        {head + "[graphics]\n\n\n\ntranslucent_fog = True\n",
         "line 7: [graphics] translucent_fog: expected true or false, found `True`"},
        {head + "[gameplay]\ninput_delay_ticks = -1\n",
         "line 4: [gameplay] input_delay_ticks: expected a whole number from 0 to 4294967295, found `-1`: "
         "invalid digit found in string"},
        {head + "[gameplay]\ninput_delay_ticks = 4294967296 # big\n",
         "line 4: [gameplay] input_delay_ticks: expected a whole number from 0 to 4294967295, found `4294967296`: "
         "number too large to fit in target type"},
        {head + "[gameplay]\ninput_delay_ticks = _\n",
         "line 4: [gameplay] input_delay_ticks: expected a whole number from 0 to 4294967295, found `_`: "
         "cannot parse integer from empty string"},
        {head + "[ini]\nprofile = \"VK\"\n",
         "line 4: [ini] profile: unknown INI profile 'VK'; use vk, auto, iv2 or custom with explicit file names"},
        {head + "[ini]\nrules = \"r.ini\"\n", "rules/art/ai overrides require profile=custom and all three names"},
        {"[graphics]\nextra_animations = false\n", "missing `iv2_dir` in [paths]"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

TEST_F(ConfigTest, ParserValues) {
    auto r = config::parse_text(
        "\xEF\xBB\xBF"
        "stray = 1\n"
        "  # comment\n"
        "[ paths ] # the folders\n"
        "iv2_dir = 'C:\\Games\\IV2' # literal keeps backslashes\n"
        "mod = \"\\u00e9\\u+0e9\\U0001F600\\t\\\"\"\n"
        "[ini]\nprofile = 'custom'\nrules = 'r.ini'\nart = 'a.INI'\nai = 'b.ini'\ntheater_suffix = ''\n"
        "[profile]\nname = '  Kane  '\n"
        "[graphics]\nextra_animations = false # off\ntranslucent_fog = true\n"
        "[gameplay]\ninput_delay_ticks = +1_000\n"
        "[paths]\nsettings_dir = 'set'\n"
        "[other]\niv2_dir = 3\n");
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(r->iv2_dir, "C:\\Games\\IV2");
    EXPECT_EQ(r->mod, "\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\t\"");
    EXPECT_EQ(r->settings_dir, "set");
    EXPECT_EQ(r->ini.profile, IniProfile::Custom);
    EXPECT_EQ(r->ini.art, "a.INI");
    EXPECT_EQ(r->ini.theater_suffix, "");
    EXPECT_EQ(r->profile.player_name(), "Kane");
    EXPECT_FALSE(r->graphics.extra_animations);
    EXPECT_TRUE(r->graphics.translucent_fog);
    EXPECT_FALSE(r->graphics.high_terrain_building_lift);
    EXPECT_EQ(r->gameplay.input_delay_ticks, 1000u);

    auto defaults = config::parse_text("[paths]\niv2_dir='/g'\n[profile]\nname = ' \t'");
    ASSERT_TRUE(defaults.has_value());
    EXPECT_TRUE(defaults->graphics.extra_animations);
    EXPECT_EQ(defaults->gameplay.input_delay_ticks, 15u);
    EXPECT_FALSE(defaults->gameplay.pause_on_focus_loss);
    EXPECT_EQ(defaults->ini, IniRootConfig{});
    EXPECT_EQ(defaults->default_settings_dir, default_settings());
    EXPECT_FALSE(defaults->profile.player_name().has_value());
}

TEST_F(ConfigTest, DefaultSettingsFolderNeedsHome) {
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(config::default_settings_dir().value(), fs::path("/xdg/data/ZARNik"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(config::default_settings_dir().value(), default_settings());
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(parse_error("[paths]\niv2_dir='/g'\n"), "Cannot locate ZARN's user settings folder");
    ::setenv("HOME", home_.path().c_str(), 1);
}

TEST_F(ConfigTest, LoadsFromWorkingFolderOrBesideExecutable) {
    fs::path work = dir_ / "work", bin = dir_ / "bin";
    fs::create_directories(work);
    fs::create_directories(bin);
    dir_.write("bin/config.toml", "[paths]\niv2_dir = \"game\"\nsettings_dir = \"../settings\"\n[paths]\nmod = \"\"\n");
    auto c = GameConfig::load_from(work, bin / "zarnik");
    ASSERT_TRUE(c.has_value()) << c.error().display();
    EXPECT_EQ(c->paths.iv2_dir, bin / "game");
    EXPECT_EQ(c->paths.settings_dir, bin / "../settings");
    EXPECT_EQ(c->paths.legacy_settings_dir, bin / "../settings");
    EXPECT_EQ(c->paths.mods_dir(), bin / "../settings" / "Mods");
    // An empty mod means no mod, even with ZARN HD installed.
    fs::create_directories(c->paths.mods_dir() / "ZARN HD");
    EXPECT_FALSE(c->paths.mod_name().has_value());
    c->paths.mod.reset();
    EXPECT_EQ(c->paths.mod_name(), "ZARN HD");
    c->paths.mod = " Mine ";
    EXPECT_EQ(c->paths.mod_name(), " Mine ");
    EXPECT_EQ(GameConfig::path_for(work, bin / "zarnik").value(), bin / "config.toml");

    // The working folder's file wins.
    dir_.write("work/config.toml", "[paths]\niv2_dir = '/abs/game'\n");
    auto w = GameConfig::load_from(work, bin / "zarnik");
    ASSERT_TRUE(w.has_value()) << w.error().display();
    EXPECT_EQ(w->paths.iv2_dir, fs::path("/abs/game"));
    EXPECT_EQ(w->paths.settings_dir, default_settings());
    EXPECT_EQ(w->paths.legacy_settings_dir, fs::path("/abs/game"));
    EXPECT_EQ(GameConfig::path_for(work, bin / "zarnik").value(), work / "config.toml");

    // A working-folder config that exists but cannot be read does not fall through.
    fs::remove(work / "config.toml");
    fs::create_directory(work / "config.toml");
    auto unreadable = GameConfig::load_from(work, bin / "zarnik");
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().message(), "Failed to read config file: " + (work / "config.toml").native());
}

TEST_F(ConfigTest, FallsBackToExecutableFolder) {
    auto c = GameConfig::load_from(dir_ / "work", dir_ / "bin" / "zarnik");
    ASSERT_TRUE(c.has_value()) << c.error().display();
    EXPECT_EQ(c->paths.iv2_dir, dir_ / "bin");
    EXPECT_EQ(c->paths.legacy_settings_dir, dir_ / "bin");
    EXPECT_EQ(c->paths.settings_dir, default_settings());
    EXPECT_EQ(c->ini, IniRootConfig{});
    EXPECT_TRUE(c->graphics.extra_animations);
    EXPECT_EQ(c->gameplay.input_delay_ticks, 15u);
    EXPECT_EQ(GameConfig::path_for(dir_ / "work", dir_ / "bin" / "zarnik").value(), dir_ / "work" / "config.toml");

    auto no_parent = GameConfig::load_from(dir_.path(), "zarnik");
    ASSERT_FALSE(no_parent.has_value());
    EXPECT_EQ(no_parent.error().display(), "Running executable has no containing directory: zarnik");
}

TEST_F(ConfigTest, FileErrorsCarryTheFileContext) {
    const std::string plain = "[paths]\r\niv2_dir = '/g'\r\n[graphics]\r\ntranslucent_fog = true\r\n";
    dir_.write("a/config.toml", "\xEF\xBB\xBF" + plain);
    dir_.write("b/config.toml", "[paths]\niv2_dir = '/g'\n[graphics]\ntranslucent_fog = true\n");
    auto a = GameConfig::load_from(dir_ / "a", "/nowhere/zarnik");
    auto b = GameConfig::load_from(dir_ / "b", "/nowhere/zarnik");
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(a->paths.iv2_dir, b->paths.iv2_dir);
    EXPECT_TRUE(a->graphics.translucent_fog);

    dir_.write("c/config.toml", std::string("[paths]\niv\xFF_dir = '/g'\n"));
    auto c = GameConfig::load_from(dir_ / "c", "/nowhere/zarnik");
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error().display(), "Failed to read config file: " + (dir_ / "c" / "config.toml").native() +
                                       ": the file is not UTF-8 text (invalid byte at offset 10); save it as UTF-8");

    dir_.write("d/config.toml", "[paths]\niv2_dir = '/g'\n\n\n\n[graphics]\ntranslucent_fog = True\n");
    auto d = GameConfig::load_from(dir_ / "d", "/nowhere/zarnik");
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().chain(),
              (std::vector<std::string>{"Failed to parse config file: " + (dir_ / "d" / "config.toml").native(),
                                        "line 7: [graphics] translucent_fog", "expected true or false, found `True`"}));
}

TEST_F(ConfigTest, SettingsStayOutsideTheGameFolder) {
    fs::create_directories(dir_ / "game");
    dir_.write("game/config.toml", "[paths]\niv2_dir = '.'\nsettings_dir = '.'\n");
    auto moved = GameConfig::load_from(dir_ / "game", "/nowhere/zarnik");
    ASSERT_TRUE(moved.has_value()) << moved.error().display();
    EXPECT_EQ(moved->paths.settings_dir, default_settings());
    EXPECT_EQ(moved->paths.legacy_settings_dir, dir_ / "game" / ".");

    ::setenv("HOME", (dir_ / "game" / "home").c_str(), 1);
    auto inside = GameConfig::load_from(dir_ / "game", "/nowhere/zarnik");
    ASSERT_FALSE(inside.has_value());
    EXPECT_EQ(inside.error().display(), "ZARN settings must be outside the game folder; set [paths] settings_dir");

    // The same check for a folder handed over at start-up.
    ::setenv("HOME", home_.path().c_str(), 1);
    GameConfig config = moved.value();
    config.paths.settings_dir = dir_ / "elsewhere" / "s";
    auto handed = GameConfig::with_retail_directory(config, dir_ / "elsewhere");
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->paths.iv2_dir, dir_ / "elsewhere");
    EXPECT_EQ(handed->paths.settings_dir, default_settings());
    EXPECT_EQ(handed->paths.legacy_settings_dir, moved->paths.legacy_settings_dir);
}

TEST_F(ConfigTest, ResolvedDirectoryKeepsMissingTails) {
    fs::create_directories(dir_ / "real");
    fs::create_directory_symlink(dir_ / "real", dir_ / "link");
    fs::path canonical_real = fs::canonical(dir_ / "real");
    EXPECT_EQ(config::resolved_directory(dir_ / "link"), canonical_real);
    EXPECT_EQ(config::resolved_directory(dir_ / "link" / "x" / "y"), canonical_real / "x" / "y");
    EXPECT_EQ(config::resolved_directory("missing-relative"), fs::path("missing-relative"));
}

TEST_F(ConfigTest, Iv2LaunchSelectsClassicRoots) {
    dir_.write("config.toml", "[paths]\niv2_dir = '/g'\n[ini]\nprofile='vk'\nsound='s.ini'\n");
    auto normal = GameConfig::load_from(dir_.path(), "/nowhere/zarnik");
    ASSERT_TRUE(normal.has_value());
    EXPECT_EQ(normal->ini.sound, "s.ini");

    GameConfig c = *normal;
    c.use_iv2_mode(false);
    EXPECT_EQ(c.ini.sound, "s.ini");
    c.use_iv2_mode(true);
    EXPECT_TRUE(platform::iv2_launch::enabled());
    EXPECT_EQ(c.ini.profile, IniProfile::Iv2);
    EXPECT_FALSE(c.ini.sound.has_value());

    auto classic = GameConfig::load_from(dir_.path(), "/nowhere/zarnik");
    ASSERT_TRUE(classic.has_value());
    EXPECT_EQ(classic->ini.profile, IniProfile::Iv2);
    c.use_iv2_mode(false);  // never clears the process flag
    EXPECT_TRUE(platform::iv2_launch::enabled());
}

TEST_F(ConfigTest, SetPathsKeyPlacesTheEntry) {
    struct Case {
        std::string text, key, value, expected;
    } cases[] = {
        {"", "iv2_dir", "/g", "[paths]\niv2_dir = \"/g\"\n"},
        {"[paths]\niv2_dir = 'a'\niv2_dir = 'b'\n", "iv2_dir", "c", "[paths]\niv2_dir = 'a'\niv2_dir = \"c\"\n"},
        {"[paths]\n# mod = \"x\"\n", "mod", "m", "[paths]\nmod = \"m\"\n"},
        {"[ini]\nmod = 'x'\n[paths]\nk = 1\n", "mod", "", "[ini]\nmod = 'x'\n[paths]\nmod = \"\"\nk = 1\n"},
        {"\xEF\xBB\xBF[a]\r\nx = 1", "mod", "q\"\\", "[a]\r\nx = 1\r\n\r\n[paths]\r\nmod = \"q\\\"\\\\\"\r\n"},
        {"[a]\n\n", "mod", "v", "[a]\n\n[paths]\nmod = \"v\"\n"},
        {"[paths]\n", "k", "a\nb\x7F\xC2\x85\xC3\xA9", "[paths]\nk = \"a\\u000Ab\\u007F\\u0085\xC3\xA9\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(config::set_paths_key(c.text, c.key, c.value), c.expected) << c.text;
}

TEST_F(ConfigTest, FirstLaunchTemplate) {
    std::string_view t = config::kFirstLaunchTemplate;
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 45);
    std::string text = config::set_paths_key(t, "iv2_dir", "/games/Iron Veil");
    text = config::set_paths_key(text, "settings_dir", ".");
    auto lines = [](std::string_view s) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < s.size()) {
            std::size_t lf = s.find('\n', start);
            out.emplace_back(s.substr(start, lf - start));
            start = lf + 1;
        }
        return out;
    };
    auto before = lines(t), after = lines(text);
    ASSERT_EQ(after.size(), 45u);
    for (std::size_t i = 0; i < 45; ++i) {
        if (i == 6) EXPECT_EQ(after[i], "iv2_dir = \"/games/Iron Veil\"");
        else if (i == 9) EXPECT_EQ(after[i], "settings_dir = \".\"");
        else EXPECT_EQ(after[i], before[i]) << i;
    }
    dir_.write("config.toml", text);
    auto c = GameConfig::load_from(dir_.path(), "/nowhere/zarnik");
    ASSERT_TRUE(c.has_value()) << c.error().display();
    EXPECT_EQ(c->paths.iv2_dir, fs::path("/games/Iron Veil"));
    EXPECT_EQ(c->ini.profile, IniProfile::Vk);
    EXPECT_TRUE(c->graphics.extra_animations);
}

// Every value set_paths_key writes reads back unchanged, through our parser and
// through Python's TOML reader.
TEST_F(ConfigTest, SetPathsKeyRoundTrips) {
    const std::string values[] = {
        "/plain/path", "C:\\Games\\IV2", "quote\"s", "tab\tnew\nline\r", std::string("nul\0byte", 8),
        "\x7F\xC2\x80\xC2\x9F\xC2\xA0", "\xE2\x80\xA8 emoji \xF0\x9F\x98\x80", "'single'", "# not a comment", "",
    };
    bool python = std::system("python3 -c 'import tomllib' >/dev/null 2>&1") == 0;
    for (const auto& v : values) {
        std::string text = config::set_paths_key("[paths]\niv2_dir = 'old'\n", "iv2_dir", v);
        auto parsed = config::parse_text(text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
        EXPECT_EQ(parsed->iv2_dir, v);
        if (!python) continue;
        fs::path toml = dir_.write("rt.toml", text);
        fs::path expected = dir_.write("expected.bin", v);
        std::string cmd = "python3 -c \"import sys,tomllib; d=tomllib.load(open(sys.argv[1],'rb')); "
                          "sys.exit(0 if d['paths']['iv2_dir'].encode('utf-8')==open(sys.argv[2],'rb').read() else 1)\" '" +
                          toml.native() + "' '" + expected.native() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "tomllib disagrees for " << v;
    }
    if (!python) GTEST_SKIP() << "python3 with tomllib is missing";
}

TEST_F(ConfigTest, PackagedResourceFolders) {
    fs::path exe = dir_ / "app" / "bin";
    fs::create_directories(exe);
    EXPECT_FALSE(platform::platform_dir::packaged_resource_dir(exe, "languages").has_value());
    fs::create_directories(dir_ / "app" / "share" / "zarnik" / "languages");
    EXPECT_EQ(platform::platform_dir::packaged_resource_dir(exe, "languages"), exe / "../share/zarnik" / "languages");
    fs::create_directories(exe / "languages");
    EXPECT_EQ(platform::platform_dir::packaged_resource_dir(exe, "languages"), exe / "languages");
    dir_.write("app/bin/Terrain", "a file, not a folder");
    EXPECT_FALSE(platform::platform_dir::packaged_resource_dir(exe, "Terrain").has_value());
}

}  // namespace
}  // namespace zarnik::util::platform
