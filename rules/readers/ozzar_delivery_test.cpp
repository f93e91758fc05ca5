#include "rules/readers/ozzar_delivery.h"

#include <gtest/gtest.h>

#include <map>

#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers::ozzar_delivery {
namespace {

namespace ini = ::zarnik::rules::ini;
using model::ObjectCategory;
using model::OzzarParaDropOwner;
using model::TechnoTypeReference;
namespace owner_kind = model::paradrop_owner;

ini::IniFile ozzar(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Ozzar); }

TEST(OzzarLightning, ReadsClampsAndMasks) {
    model::OzzarLightningRules rules;
    lightning_kind_defaults(rules);
    const auto none = ozzar("[Storm]\n");
    read_lightning_pass(rules, {none.section_or_empty("Storm"), {ini::IniDialect::Ozzar, nullptr}}, std::nullopt,
                        std::nullopt);
    EXPECT_EQ(rules.scatter_count, 1);
    EXPECT_EQ(rules.debris_min, 2);
    EXPECT_EQ(rules.debris_max, 4);
    EXPECT_EQ(rules.radar_outage_affects, 4);

    const auto file = ozzar("[Storm]\nLightning.ScatterCount=5000\nLightning.DebrisMin=300\nLightning.DebrisMax=3\n"
                            "Lightning.Duration=240\nLightning.RadarOutageAffects=allies,enemies\n"
                            "Lightning.PrintText=no\n[Negative]\nLightning.ScatterCount=-2\n"
                            "Lightning.RadarOutageAffects=owner,foo\n");
    ini::ReadRecorder recorder;
    const OzzarLightningReads lists{model::Texts{"CLOUD"}, std::nullopt, std::nullopt, std::nullopt};
    read_lightning_pass(rules, {file.section_or_empty("Storm"), {ini::IniDialect::Ozzar, &recorder}},
                        model::TriText(std::optional<std::string>("BOOM")), lists);
    EXPECT_EQ(rules.scatter_count, 1024);
    EXPECT_EQ(rules.debris_min, 256);
    EXPECT_EQ(rules.debris_max, 3);
    EXPECT_EQ(rules.duration, 240);
    EXPECT_EQ(rules.print_text, false);
    EXPECT_EQ(rules.radar_outage_affects, 6);
    EXPECT_EQ(rules.bolt_explosion, model::TriText(std::optional<std::string>("BOOM")));
    EXPECT_EQ(rules.clouds, model::Texts{"CLOUD"});
    EXPECT_FALSE(rules.bolts.has_value());
    EXPECT_FALSE(recorder.reads().empty());

    read_lightning_pass(rules, {file.section_or_empty("Negative"), {ini::IniDialect::Ozzar, nullptr}}, std::nullopt,
                        std::nullopt);
    EXPECT_EQ(rules.scatter_count, -2);
    EXPECT_EQ(rules.radar_outage_affects, 6);  // one unknown word voids the value
    EXPECT_EQ(rules.clouds, model::Texts{"CLOUD"});
}

TEST(OzzarDropPod, GlobalRules) {
    model::OzzarDropPodGlobalRules rules;
    const auto file = ozzar("[General]\nDropPodMinimum=3\nDropPodMaximum=-1\n");
    const ini::SectionReader in(file.section_or_empty("General"), {ini::IniDialect::Ozzar, nullptr});
    read_drop_pod_global_pass(rules, &in, model::TriText(std::optional<std::string>()),
                              std::vector<TechnoTypeReference>{{ObjectCategory::Infantry, "E1"}});
    EXPECT_EQ(rules.minimum, 3);
    EXPECT_EQ(rules.maximum, -1);
    EXPECT_EQ(rules.trailer, model::TriText(std::optional<std::string>()));
    EXPECT_EQ(rules.types.size(), 1U);
    read_drop_pod_global_pass(rules, nullptr, std::nullopt, std::nullopt);
    EXPECT_EQ(rules.types.size(), 1U);
    EXPECT_EQ(rules.minimum, 3);
}

ParaDropResolvers fake_resolvers(const ini::IniFile& file, std::string_view section) {
    static const std::map<std::string, ObjectCategory> kTypes{
        {"E1", ObjectCategory::Infantry}, {"ORCA", ObjectCategory::Aircraft}, {"HTNK", ObjectCategory::Vehicle}};
    const ini::IniSection& s = file.section_or_empty(section);
    ParaDropResolvers r;
    r.aircraft = [&s](std::string_view key) -> model::TriText {
        const auto v = s.get(key);
        if (!v) return std::nullopt;
        if (util::text::ascii::iequals(*v, "none")) return std::optional<std::string>();
        return std::optional<std::string>(std::string(*v));
    };
    r.types = [&s](std::string_view key) -> std::optional<std::vector<TechnoTypeReference>> {
        const auto v = s.get(key);
        if (!v) return std::nullopt;
        std::vector<TechnoTypeReference> out;
        for (auto piece : ini::ini_value::strtok(*v, ",").collect())
            if (const auto it = kTypes.find(std::string(piece)); it != kTypes.end())
                out.push_back({it->second, it->first});
        return out;
    };
    return r;
}

TEST(OzzarParaDrop, PlanesPerOwner) {
    const auto file = ozzar("[SW]\nParaDrop.Count=3\nParaDrop.Aircraft=PDPLANE\nParaDrop.Types=E1,ORCA,HTNK\n"
                            "ParaDrop.Num=2,1\nParaDrop.Plane2.Types=E1,HTNK\nParaDrop.Plane2.Num=1,2,3\n"
                            "ParaDrop.Plane3.Aircraft=none\n"
                            "[Zero]\nParaDrop.Count=0\n[Huge]\nParaDrop.Count=5000\n[Later]\n");
    model::OzzarParaDropRules rules;
    const OzzarParaDropOwner russians(owner_kind::Country{"Russians"});
    const ini::SectionReader sw(file.section_or_empty("SW"), {ini::IniDialect::Ozzar, nullptr});
    EXPECT_EQ(read_paradrop_pass(rules, sw, russians, "ParaDrop", 1, fake_resolvers(file, "SW")), 3U);
    const auto* list = planes(rules, OzzarParaDropOwner(owner_kind::Country{"RUSSIANS"}));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((*list)[0].aircraft, "PDPLANE");
    EXPECT_EQ((*list)[0].types, (std::vector<TechnoTypeReference>{{ObjectCategory::Infantry, "E1"},
                                                                  {ObjectCategory::Vehicle, "HTNK"}}));
    EXPECT_EQ((*list)[0].counts, (std::vector<std::int32_t>{2, 1}));
    EXPECT_TRUE((*list)[1].types.empty());  // three numbers for two types
    EXPECT_TRUE((*list)[1].counts.empty());
    EXPECT_FALSE((*list)[2].aircraft.has_value());

    // A later layer without ".Count" keeps the owner's plane count.
    const ini::SectionReader later(file.section_or_empty("Later"), {ini::IniDialect::Ozzar, nullptr});
    EXPECT_EQ(read_paradrop_pass(rules, later, russians, "ParaDrop", 1, fake_resolvers(file, "Later")), 3U);
    const ini::SectionReader zero(file.section_or_empty("Zero"), {ini::IniDialect::Ozzar, nullptr});
    const OzzarParaDropOwner side(owner_kind::Side{2});
    EXPECT_EQ(read_paradrop_pass(rules, zero, side, "ParaDrop", 1, fake_resolvers(file, "Zero")), 0U);
    ASSERT_NE(planes(rules, side), nullptr);
    const ini::SectionReader huge(file.section_or_empty("Huge"), {ini::IniDialect::Ozzar, nullptr});
    EXPECT_EQ(read_paradrop_pass(rules, huge, OzzarParaDropOwner(owner_kind::Default{}), "ParaDrop", 1,
                                 fake_resolvers(file, "Huge")),
              1024U);
    EXPECT_EQ(planes(rules, OzzarParaDropOwner(owner_kind::Side{3})), nullptr);

    model::OzzarParaDropRules american;
    initialize_american(american, {{ObjectCategory::Infantry, "E1"}}, {5});
    initialize_american(american, {{ObjectCategory::Infantry, "E2"}}, {6});
    ASSERT_EQ(american.lists.size(), 1U);
    EXPECT_EQ(american.lists[0].second.size(), 2U);
    // Insertion compares country names exactly, lookup ignores case.
    EXPECT_TRUE(try_emplace(rules, OzzarParaDropOwner(owner_kind::Country{"RUSSIANS"})).second);
}

}  // namespace
}  // namespace zarnik::rules::readers::ozzar_delivery
