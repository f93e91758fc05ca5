#include "rules/readers/superweapon_presentation_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/ini_parser.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;

struct Layer {
    IniFile file;
    explicit Layer(std::string_view body) : file(IniFile::from_str("[SW]\n" + std::string(body), IniDialect::Ozzar)) {}
    ini::SectionReader reader(ini::ReadRecorder* rec = nullptr) const {
        return {file.section_or_empty("SW"), {IniDialect::Ozzar, rec}};
    }
};

TEST(SuperWeaponPresentation, Defaults) {
    const auto p = default_presentation();
    EXPECT_EQ(p.visibility, 7);
    EXPECT_EQ(p.timer_visibility, 7);
    EXPECT_EQ(p.messages.color_scheme, -1);
    EXPECT_EQ(p.texts.preparing, "");
    EXPECT_EQ(p.texts.hold, "TXT_HOLD");
    EXPECT_EQ(p.texts.ready, "TXT_READY");
    EXPECT_EQ(p.texts.charging, "TXT_CHARGING");
    EXPECT_EQ(p.texts.active, "TXT_FIRESTORM_ON");
    EXPECT_FALSE(p.animation.has_value());
}

TEST(SuperWeaponPresentation, LayerReading) {
    auto p = default_presentation();
    ini::ReadRecorder rec;
    Layer first("SW.TimerVisibility=owner,allies\nSW.AnimationHeight=300\nSW.AnimationVisibility=enemies\n"
                "Message.FirerColor=yes\nMessage.Ready=TXT_NUKE_READY\nText.Hold=TXT_WAIT\n");
    read_presentation_pass(p, first.reader(&rec), model::TriText(std::optional<std::string>("NUKEANIM")), 4);
    EXPECT_EQ(p.timer_visibility, 3);
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.visibility, 4);
    EXPECT_TRUE(p.messages.firer_color);
    EXPECT_EQ(p.messages.color_scheme, 4);
    EXPECT_EQ(p.messages.ready, "TXT_NUKE_READY");
    EXPECT_EQ(p.texts.hold, "TXT_WAIT");
    EXPECT_EQ(p.animation, model::TriText(std::optional<std::string>("NUKEANIM")));
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().ozzar_keys(), "SW", "Message.Ready"));
    Layer second("SW.TimerVisibility=owner,bogus\n");
    read_presentation_pass(p, second.reader(), std::nullopt, 9);
    EXPECT_EQ(p.timer_visibility, 3);
    EXPECT_EQ(p.messages.color_scheme, 9);  // handed in on every reading
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.animation, model::TriText(std::optional<std::string>("NUKEANIM")));
}

TEST(SuperWeaponPresentation, EvaVoices) {
    model::OzzarSuperWeaponEva eva;
    eva.detected = "EVA_Old";
    const EvaReference registry = [](std::string_view value, std::string_view current) -> std::optional<std::string> {
        if (util::text::ascii::iequals(value, "EVA_NukeReady")) return "EVA_NukeReady";
        return current.empty() ? std::nullopt : std::optional<std::string>(current);
    };
    Layer l("EVA.Ready=eva_nukeready\nEVA.Detected=unknown\n");
    read_presentation_eva_pass(eva, l.reader(), registry);
    EXPECT_EQ(eva.ready, std::optional<std::string>("EVA_NukeReady"));
    EXPECT_EQ(eva.detected, std::optional<std::string>("EVA_Old"));
    EXPECT_FALSE(eva.activated.has_value());
}

}  // namespace
}  // namespace zarnik::rules::readers
