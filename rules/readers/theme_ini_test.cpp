#include "rules/readers/theme_ini.h"

#include <gtest/gtest.h>

#include "testsupport/asset_writers.h"
#include "testsupport/install_tree.h"
#include "testsupport/media_fixtures.h"

namespace zarnik::rules::readers {
namespace {

namespace ini = ::zarnik::rules::ini;
using Store = assets::store::AssetStore<assets::store::NoRoomInis>;
using model::ThemeEntry;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

std::string bytes_text(const testsupport::Bytes& b) { return std::string(b.begin(), b.end()); }

testsupport::Bytes wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                       std::uint32_t data_size) {
    testsupport::WavDef def;
    def.format_tag = tag;
    def.channels = channels;
    def.sample_rate = rate;
    def.bits_per_sample = bits;
    def.block_align = static_cast<std::uint16_t>(channels * std::max(1, bits / 8));
    if (tag == 0x11) def.samples_per_block = 1017;
    def.data = testsupport::Bytes(16, 0);
    def.declared_data_size = data_size;
    return testsupport::write_wav(def);
}

TEST(ThemeIni, CatalogReadsSectionsInAnyCase) {
    const auto themes = theme_ini::catalog_from_ini(classic(
        "[Themes]\n1=intro\n2=INTRO\n3=Quiet\n4=Lost\n5=\n6=NoSection\n"
        "[INTRO]\nSound=#$intro\nName=Intro Theme\nSide=Allied\nScenario=3\nRepeat=yes\n"
        "[Quiet]\nSound=grind.wav\nNormal=no\nName=Never read\n"
        "[Lost]\nSound=$$\n"));
    ASSERT_EQ(themes.size(), 4U);
    EXPECT_EQ(themes[0].name, "intro");
    EXPECT_EQ(themes[0].sound, "intro");
    EXPECT_EQ(themes[0].display_name, "Intro Theme");
    EXPECT_EQ(themes[0].side, "Allied");
    EXPECT_EQ(themes[0].scenario, 3);
    EXPECT_TRUE(themes[0].repeat);
    EXPECT_FALSE(themes[0].available);
    EXPECT_EQ(themes[1].display_name, "");  // not normal: "Name" is not read
    EXPECT_FALSE(themes[1].normal);
    EXPECT_EQ(themes[2].sound, "");
    ThemeEntry bare;
    bare.name = "NoSection";
    EXPECT_EQ(themes[3], bare);
    EXPECT_TRUE(theme_ini::catalog_from_ini(classic("[Themes]\n")).empty());
}

TEST(ThemeIni, WavDurations) {
    struct Case {
        std::uint16_t tag, channels;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint32_t data;
        std::uint32_t seconds;
    };
    for (const auto& c : {Case{0x11, 1, 22050, 4, 110250, 10}, Case{1, 2, 44100, 16, 1764000, 10},
                          Case{1, 1, 8000, 8, 80000, 10}, Case{1, 1, 8000, 4, 80000, 0},
                          Case{3, 1, 8000, 32, 80000, 0}, Case{1, 2, 0xFFFFFFFF, 16, 80000, 0}})
        EXPECT_EQ(theme_ini::wav_duration_seconds(wav(c.tag, c.channels, c.rate, c.bits, c.data)), c.seconds)
            << c.tag << " " << c.bits;
    EXPECT_EQ(theme_ini::wav_duration_seconds(testsupport::Bytes{1, 2, 3}), 0U);
}

TEST(ThemeIni, AvailabilityThroughTheStore) {
    testsupport::InstallTree tree;
    tree.file("grind.wav.wav", bytes_text(wav(1, 2, 44100, 16, 1764000)));
    tree.file("broken.wav", "not a wave file");
    const auto opus = testsupport::ffmpeg_ogg_opus(3500, 1);
    if (opus) tree.file("intro.opus", bytes_text(*opus));
    auto store = Store::from_ini_probe_root(tree.root());
    ASSERT_TRUE(store.has_value());

    auto themes = theme_ini::catalog_from_ini(
        classic("[Themes]\n1=A\n2=B\n3=C\n4=D\n5=E\n[A]\nSound=#intro\n[B]\nSound=grind.wav\n[C]\nSound=broken\n"
                "[D]\nSound=gone\n[E]\nSound=../grind.wav\n"));
    std::set<std::string> found{"earlier"};
    theme_ini::scan_catalog_availability(themes, *store, found);
    EXPECT_TRUE(themes[1].available);  // grind.opus absent: grind.wav.wav
    EXPECT_EQ(themes[1].duration, 10U);
    EXPECT_TRUE(themes[2].available);  // a WAV the parser refuses still plays nothing but is there
    EXPECT_EQ(themes[2].duration, 0U);
    EXPECT_FALSE(themes[3].available);
    EXPECT_FALSE(themes[4].available);  // a name leaving the folder is refused by the store
    if (!opus) GTEST_SKIP() << "ffmpeg with libopus is not installed";
    EXPECT_TRUE(themes[0].available);
    EXPECT_EQ(themes[0].duration, 3U);
    EXPECT_EQ(found, (std::set<std::string>{"earlier", "intro"}));
}

TEST(Movies, RegistryKeepsPlaceholdersAndSkipsCaseRepeats) {
    const auto r = movies::MovieRegistry::from_art(classic(
        "[Movies]\n1=INTRO\n2=intro\n3=<none>\n4=<NONE>\n5=\n6=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n"));
    EXPECT_EQ(r.names(), (std::vector<std::string>{"INTRO", "<none>", "<NONE>", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"}));
    EXPECT_EQ(r.find_index("Intro"), 0U);
    EXPECT_EQ(r.find_index("<none>"), std::nullopt);
    EXPECT_EQ(r.find_index(""), std::nullopt);
    EXPECT_EQ(r.find_index("abcdefghijklmnopqrstuvwxyz01234"), 3U);
}

}  // namespace
}  // namespace zarnik::rules::readers
