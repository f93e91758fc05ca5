#include "rules/extensions/ozzar_bounty.h"

#include <gtest/gtest.h>

#include "rules/ini/ini_parser.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::extensions {
namespace {

ini::IniFile ozzar_ini(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Ozzar); }

TEST(BountyTypeRules, RanksAccumulateOverLayers) {
    const auto one = ozzar_ini("[T]\nBounty.Value=100\nBounty.EliteValue=300\nBounty.Display=no\n");
    const auto two = ozzar_ini("[T]\nBounty.VeteranValue=200\n");
    BountyTypeRules r;
    r.read_pass(*one.section("T"));
    EXPECT_EQ(r.values, (std::array<std::int32_t, 3>{100, 100, 300}));
    EXPECT_FALSE(r.enabled);  // values alone do not enable it
    EXPECT_EQ(r.display, false);
    r.read_pass(*two.section("T"));
    EXPECT_EQ(r.values, (std::array<std::int32_t, 3>{100, 200, 300}));
    EXPECT_EQ(r.display, false);
    const auto bytes = util::save::save_codec::serialize(r);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 12u + 1u + 2u);
    EXPECT_EQ(util::save::save_codec::deserialize<BountyTypeRules>(*bytes).value(), r);
}

TEST(BountyGlobalRules, EnablersDisplayAndDelay) {
    BountyGlobalRules g;
    ini::ReadRecorder recorder;
    const auto plain = ozzar_ini("[General]\nX=1\n");
    g.read_before_type_data(plain, &recorder);
    EXPECT_EQ(g.display_delay, std::bit_cast<std::uint64_t>(0.02));
    const auto layer = ozzar_ini("[AudioVisual]\nDisplayCreditsDelay=0.5\nBountyDisplay=yes\n");
    g.read_before_type_data(layer, &recorder);
    g.read_after_type_data(layer, std::vector<std::string>{"GI", "E1"}, &recorder);
    EXPECT_EQ(std::bit_cast<double>(g.display_delay), 0.5);
    EXPECT_TRUE(g.display);
    EXPECT_EQ(g.enablers, (std::vector<std::string>{"GI", "E1"}));
    g.read_after_type_data(plain, std::nullopt, &recorder);  // no key: the list stays
    EXPECT_EQ(g.enablers.size(), 2u);
    g.read_after_type_data(plain, std::vector<std::string>{}, &recorder);  // only unknown names: emptied
    EXPECT_TRUE(g.enablers.empty());
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "AudioVisual", "BountyDisplay"));
}

}  // namespace
}  // namespace zarnik::rules::extensions
