#include "rules/extensions/ozzar_armor.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "rules/ini/ini_parser.h"
#include "rules/rules_log.h"
#include "testsupport/x87_hardware.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::extensions {
namespace {

using util::classic::X87Ordering;

ini::IniFile ozzar_ini(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Ozzar); }

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The flags by the x87 unit itself: m - c > 0.001 under the classic control word.
bool hw_exceeds(double m, double c) {
    namespace hw = testsupport::x87hw;
    return hw::fcompare(hw::fsub(hw::fld_f64(bits(m)), hw::fld_f64(bits(c))), hw::fld_f64(bits(0.001))) ==
           X87Ordering::Greater;
}

TEST(Versus, ParseMatchesTheX87UnitNearTheThresholds) {
    REQUIRE_X87_HARDWARE();
    std::vector<double> values = {0.0,   -0.0,  0.001, 0.0010000000000000002, 0.011, 0.01099999999999999,
                                  0.021, 0.02,  0.0209, 0.02100000000000001, 1.0, -5.0, 0.005, 0.015};
    std::mt19937_64 rng(19);
    for (int i = 0; i < 2000; ++i) {
        // Values within a few units in the last place of the three thresholds.
        const double base = std::array{0.001, 0.011, 0.021}[static_cast<std::size_t>(i % 3)];
        values.push_back(std::bit_cast<double>(bits(base) + (rng() % 64) - 32));
    }
    for (double m : values) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", m);
        const Versus v = Versus::parse(text);
        ASSERT_EQ(v.multiplier, bits(m)) << text;
        const bool pa = hw_exceeds(m, 0.02);
        const bool re = pa || hw_exceeds(m, 0.01);
        const bool ff = re || hw_exceeds(m, 0.0);
        EXPECT_EQ(v.passive_acquire, pa) << text;
        EXPECT_EQ(v.retaliate, re) << text;
        EXPECT_EQ(v.force_fire, ff) << text;
    }
}

TEST(Versus, PercentMultipliersMatchTheX87Product) {
    REQUIRE_X87_HARDWARE();
    namespace hw = testsupport::x87hw;
    for (std::int32_t n : {1, 7, 10, 25, 33, 50, 99, 100, 150, 12345, -3, 2147483647}) {
        const std::string text = std::to_string(n) + "%";
        const std::uint64_t expected = hw::fstp_f64(hw::fmul(hw::fild_i32(n), hw::fld_f64(bits(0.01))));
        EXPECT_EQ(Versus::parse(text).multiplier, expected) << text;
    }
    EXPECT_EQ(Versus::parse("10%").multiplier_value(), 0.09999999999999999);
}

TEST(Versus, FlagTable) {
    struct Case {
        const char* text;
        double multiplier;
        bool ff, re, pa;
    };
    const Case cases[] = {
        {"0", 0.0, false, false, false},     {"0%", 0.0, false, false, false},  {"0.0", 0.0, false, false, false},
        {"1%", 0.01, true, false, false},    {"2%", 0.02, true, true, false},   {"00%", 0.0, true, true, true},
        {" 0%", 0.0, true, true, true},      {"0.015", 0.015, true, true, false}, {"0.005", 0.005, true, false, false},
        {"0.0005", 0.0005, false, false, false}, {"heavy", 0.0, false, false, false}, {"50%", 0.5, true, true, true},
        {"12.5%", 0.12, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Versus v = Versus::parse(c.text);
        if (std::string_view(c.text) != "12.5%") {
            EXPECT_EQ(v.multiplier_value(), c.multiplier);
        }
        EXPECT_EQ(v.force_fire, c.ff);
        EXPECT_EQ(v.retaliate, c.re);
        EXPECT_EQ(v.passive_acquire, c.pa);
    }
}

TEST(ArmorCatalog, DeclaresInheritsAndBinds) {
    ArmorCatalog catalog = ArmorCatalog::classic();
    ini::ReadRecorder recorder;
    const auto layer = ozzar_ini(
        "[ArmorTypes]\nflak=50%\nHEAVY=\nbunker=heavy\nself=self\nearly=late\nlate=25%\n"
        "very_long_armor_name_beyond_thirty_one=10%\n");
    catalog.read_pass(layer, &recorder);
    ASSERT_EQ(catalog.armors.size(), 16u);  // HEAVY repeats heavy
    EXPECT_EQ(catalog.armors[1].default_verses.multiplier_value(), 0.5);
    EXPECT_EQ(catalog.armors[1].default_index, std::nullopt);
    EXPECT_EQ(catalog.armors[11].name, "bunker");
    EXPECT_EQ(catalog.armors[11].default_index, 5u);
    EXPECT_EQ(catalog.armors[12].default_index, 12u);  // names itself: the table falls back
    EXPECT_EQ(catalog.armors[13].default_index, 14u);  // names a later armor
    EXPECT_EQ(catalog.armors[15].name, "very_long_armor_name_beyond_thi");
    EXPECT_TRUE(catalog.valid_saved_state());
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "ArmorTypes", "bunker"));

    // A warhead: classic entries from Verses, new armors inherited when they enter the table.
    const auto wh = ozzar_ini(
        "[WH]\nVerses=,,50%,10%,10%,10%,20%,30%,40%,50%,60%,70%,80%,90%,95%\nVersus.late=0\nVersus.late.ForceFire=yes\n");
    OzzarWarheadVerses table;
    table.read_pass(wh.section("WH"), catalog, &recorder);
    ASSERT_EQ(table.entries.size(), catalog.armors.size());
    EXPECT_TRUE(table.valid_saved_state(catalog));
    EXPECT_EQ(table.entries[0].multiplier_value(), 0.5);             // empty pieces dropped first
    EXPECT_EQ(table.entries[1].multiplier_value(), 0.09999999999999999);  // flak's 50% default is not used
    EXPECT_EQ(table.entries[10], Versus::parse("80%"));           // twelfth and later pieces ignored
    EXPECT_EQ(table.entries[11], table.entries[5]);                  // bunker copies heavy
    EXPECT_EQ(table.entries[12], Versus::parse("self"));             // multiplier 0, all flags false
    EXPECT_EQ(table.entries[13], Versus::parse("late"));
    EXPECT_EQ(table.entries[14].multiplier_value(), 0.0);
    EXPECT_TRUE(table.entries[14].force_fire);
    EXPECT_FALSE(table.entries[14].retaliate);

    // A later layer's armor grows a table whose warhead has no section there.
    catalog.read_pass(ozzar_ini("[ArmorTypes]\nextra=heavy\n"), &recorder);
    table.read_pass(nullptr, catalog, &recorder);
    ASSERT_EQ(table.entries.size(), 17u);
    EXPECT_EQ(table.entries[16], table.entries[5]);

    // Binding: absent keeps, known binds (case ignored), unknown warns and gives none.
    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    const auto types = ozzar_ini("[A]\nArmor=HEAVY\n[B]\nStrength=1\n[C\x01]\nArmor=tin\"\n");
    EXPECT_EQ(catalog.read_binding({*types.section("A"), {ini::IniDialect::Ozzar, &recorder}}, 3), 5u);
    EXPECT_EQ(catalog.read_binding({*types.section("B"), {ini::IniDialect::Ozzar, &recorder}}, 3), 3u);
    EXPECT_EQ(catalog.read_binding({*types.section("C\x01"), {ini::IniDialect::Ozzar, &recorder}}, 3), 0u);
    rules_log::set_thread_sink(previous);
    EXPECT_EQ(warnings, std::vector<std::string>{"Unknown Ozzar armor \"tin\\\"\" in [C\\u{1}]"});
    // The classic Armor key is not an Ozzar key.
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().outside_keys(), "A", "Armor"));
    EXPECT_FALSE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "A", "Armor"));
}

TEST(ArmorCatalog, RestoredCatalogsAreChecked) {
    namespace codec = util::save::save_codec;
    ArmorCatalog good = ArmorCatalog::classic();
    good.armors.push_back(ArmorDefinition{"bunker", 5u, {}});
    const auto bytes = codec::serialize(good);
    ASSERT_TRUE(bytes);
    const auto back = codec::deserialize<ArmorCatalog>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, good);
    EXPECT_TRUE(back->valid_saved_state());

    auto broken = [&](auto edit) {
        ArmorCatalog c = good;
        edit(c);
        return c.valid_saved_state();
    };
    EXPECT_FALSE(broken([](ArmorCatalog& c) { c.armors.resize(10); }));
    EXPECT_FALSE(broken([](ArmorCatalog& c) { c.armors[5].name = "Heavy"; }));
    EXPECT_FALSE(broken([](ArmorCatalog& c) { c.armors[11].name.assign(32, 'x'); }));
    EXPECT_FALSE(broken([](ArmorCatalog& c) { c.armors[11].default_index = 12; }));
    // Names are limited in characters, not bytes: 31 two-byte characters are fine.
    std::string wide;
    for (int i = 0; i < 31; ++i) wide += "\xc3\xa9";
    EXPECT_TRUE(broken([&](ArmorCatalog& c) { c.armors[11].name = wide; }));
    EXPECT_FALSE(broken([&](ArmorCatalog& c) { c.armors[11].name = wide + "\xc3\xa9"; }));

    OzzarWarheadVerses table;
    EXPECT_FALSE(table.valid_saved_state(good));  // one armor short
    table.entries.emplace_back();
    EXPECT_TRUE(table.valid_saved_state(good));
}

}  // namespace
}  // namespace zarnik::rules::extensions
