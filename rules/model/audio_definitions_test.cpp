#include "rules/model/audio_definitions.h"

#include <expected>
#include <map>

#include <gtest/gtest.h>

#include "rules/rules_log.h"

namespace zarnik::rules::model {
namespace {

struct Registry {
    std::string read_from;  // the chosen file, empty for the built-in defaults
    bool filtered = false;
};

// An installation whose INI files are a table; records the thread mode.
struct FakeInstall {
    struct Choice {
        std::string identity;
    };
    bool ozzar = true;
    bool way = false;
    std::vector<bool> ways_seen;  // the mode while each file was read
    std::map<std::string, std::string, std::less<>> files;  // logical name -> identity
    std::map<std::string, std::vector<ThemeEntry>, std::less<>> themes;

    bool ozzar_flag() const { return ozzar; }
    bool set_ozzar_way(bool w) { return std::exchange(way, w); }
    AudioIniNames ini_names() const { return {"soundmd.ini", "evamd.ini", "thememd.ini"}; }
    std::expected<Choice, std::string> select_game_ini(std::string_view name, bool) const {
        auto it = files.find(name);
        if (it == files.end()) return std::unexpected("no " + std::string(name) + " in the installation");
        return Choice{it->second};
    }
    Registry read_sounds(const Choice* c, const int* filter) {
        ways_seen.push_back(way);
        return {c ? c->identity : "", filter != nullptr};
    }
    Registry read_eva(const Choice* c) {
        ways_seen.push_back(way);
        return {c ? c->identity : "", false};
    }
    std::optional<std::vector<ThemeEntry>> read_theme_ini(std::string_view name, bool) const {
        auto it = themes.find(name);
        if (it == themes.end()) return std::nullopt;
        return it->second;
    }
    void scan_availability(std::vector<ThemeEntry>& list, std::set<std::string, std::less<>>& found) const {
        for (ThemeEntry& t : list) {
            t.available = t.sound != "missing.wav";
            if (t.available) found.insert(t.sound);
        }
    }
};

ThemeEntry theme(std::string name, std::string sound, bool normal = true, bool repeat = false) {
    ThemeEntry t;
    t.name = std::move(name);
    t.sound = std::move(sound);
    t.normal = normal;
    t.repeat = repeat;
    return t;
}

TEST(AudioDefinitions, OzzarFlag) {
    EXPECT_TRUE(audio_ozzar_flag(OzzarSetting::On, false));
    EXPECT_FALSE(audio_ozzar_flag(OzzarSetting::Off, true));
    EXPECT_TRUE(audio_ozzar_flag(OzzarSetting::Automatic, true));
    EXPECT_FALSE(audio_ozzar_flag(OzzarSetting::Automatic, false));
}

TEST(AudioDefinitions, MissingSoundFileWarnsAndTheEvaFileIsStillRead) {
    FakeInstall install;
    install.files["evamd.ini"] = "evamd.ini@ra2md.mix";
    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    const int filter = 1;
    auto defs = select_audio_definitions<Registry, Registry>(install, &filter);
    rules_log::set_thread_sink(std::move(previous));
    EXPECT_EQ(defs.sound_source, std::nullopt);
    EXPECT_EQ(defs.sounds->read_from, "");
    EXPECT_TRUE(defs.sounds->filtered);
    EXPECT_EQ(defs.eva_source, "evamd.ini@ra2md.mix");
    EXPECT_EQ(defs.eva->read_from, "evamd.ini@ra2md.mix");
    EXPECT_EQ(warnings, std::vector<std::string>{"Audio definitions: no soundmd.ini in the installation"});
    // Read in the Ozzar mode, which is restored afterwards.
    EXPECT_EQ(install.ways_seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(install.way);
}

TEST(AudioDefinitions, ThemeCatalogGainsTheBasePlayableThemesItLacks) {
    FakeInstall install;
    install.themes["thememd.ini"] = {theme("Grinder", "grinder.wav"), theme("Drok", "missing.wav")};
    install.themes["theme.ini"] = {theme("GRINDER", "grinder2.wav"), theme("Bog", "bog.wav", true, true),
                                   theme("Quiet", "quiet.wav", false), theme("Gone", "missing.wav")};
    const ThemeCatalog catalog = ThemeCatalog::select(install);
    ASSERT_EQ(catalog.themes.size(), 3u);
    EXPECT_EQ(catalog.themes[2].name, "Bog");
    EXPECT_TRUE(catalog.themes[2].repeat);
    EXPECT_TRUE(catalog.themes[2].available);
    EXPECT_FALSE(catalog.themes[1].available);
    EXPECT_EQ(*catalog.found_files,
              (std::set<std::string, std::less<>>{"bog.wav", "grinder.wav", "grinder2.wav", "quiet.wav"}));
    EXPECT_EQ(catalog.from_name("bog"), 2);
    EXPECT_EQ(catalog.from_name(""), -1);

    // Without an expansion list the base themes alone are offered.
    install.themes.erase("thememd.ini");
    EXPECT_EQ(ThemeCatalog::select(install).themes.size(), 2u);
}

}  // namespace
}  // namespace zarnik::rules::model
