#include "rules/readers/sound_binding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::readers {
namespace {

using namespace model;
using ini::IniFile;
using Mode = ini::IniDialect;
using Optional = std::optional<std::string>;

// A sound registry holding a few names, spelled as the sound INI spells them.
class Registry : public SoundRegistryLookup {
public:
    Registry() {
        for (std::string n : {"GIMove", "GIAttack", "Tank Go", "Boom", "Promoted", " Lead"}) {
            std::string upper = n;
            for (auto& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            names_[upper] = n;
        }
    }
    std::optional<std::string_view> find_upper(std::string_view upper) const override {
        auto it = names_.find(std::string(upper));
        if (it == names_.end()) return std::nullopt;
        return std::string_view(it->second);
    }

private:
    std::map<std::string, std::string> names_;
};

TEST(SoundBinding, ListsKeepRegisteredNamesOnly) {
    const Registry registry;
    const IniFile ini = IniFile::from_str(
        "[E1]\nVoiceMove=gimove,<NONE>,Unknown, Lead,GIAttack\nVoiceAttack=<none>\nVoiceEnter=Nope\n"
        "VoiceCapture=boom\n",
        Mode::Classic);
    ObjectType t;
    bind_order_voice_references(t, &ini.section_or_empty("E1"), {}, registry);
    EXPECT_EQ(t.voice_move, (std::vector<std::string>{"GIMove", " Lead", "GIAttack"}));
    EXPECT_TRUE(t.voice_attack.empty());
    EXPECT_FALSE(t.voice_enter);
    EXPECT_EQ(t.voice_capture, "Boom");

    bind_order_voice_references(t, nullptr, {}, registry);
    EXPECT_TRUE(t.voice_move.empty());
    EXPECT_FALSE(t.voice_capture);
}

TEST(SoundBinding, LaterLayersNamingRegisteredSoundsWin) {
    const Registry registry;
    ini::IniSection layered("E1");
    layered.set("VoiceEnter", "Nope");
    IniFile file = IniFile::from_sections({layered});
    ObjectType t;
    bind_order_voice_references(t, &file.section_or_empty("E1"), {}, registry);
    EXPECT_FALSE(t.voice_enter);
    layered.set("VoiceEnter", "boom");
    bind_order_voice_references(t, &layered, {}, registry);
    EXPECT_EQ(t.voice_enter, "Boom");
}

TEST(SoundBinding, OzzarSoundsOnlyInTheOzzarDialect) {
    const Registry registry;
    const IniFile ini = IniFile::from_str(
        "[T]\nPromote.VeteranSound=promoted\nCloakSound=Missing\nVoiceRepair=Boom\nCreateSound=tank go\n",
        Mode::Classic);
    ObjectType t;
    t.voice_repair = "Kept";
    bind_scalar_sound_references(t, &ini.section_or_empty("T"), {Mode::Classic, nullptr}, registry);
    bind_order_voice_references(t, &ini.section_or_empty("T"), {Mode::Classic, nullptr}, registry);
    EXPECT_EQ(t.create_sound, "Tank Go");
    EXPECT_FALSE(t.promote_veteran_sound);
    EXPECT_EQ(t.voice_repair, "Kept");

    ini::ReadRecorder recorder;
    bind_scalar_sound_references(t, &ini.section_or_empty("T"), {Mode::Ozzar, &recorder}, registry);
    bind_order_voice_references(t, &ini.section_or_empty("T"), {Mode::Ozzar, &recorder}, registry);
    EXPECT_EQ(t.promote_veteran_sound, ObjectType::TriName(Optional("Promoted")));
    EXPECT_FALSE(t.cloak_sound);  // unregistered: not given
    EXPECT_EQ(t.voice_repair, "Boom");
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "T", "Promote.VeteranSound"));
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().outside_keys(), "T", "CreateSound"));
}

TEST(SoundNamesTable, FirstAppearanceKeepsItsIndexAndSerialsGoStale) {
    RuleSet rs = testsupport::RuleSetBuilder()
                     .type(ObjectCategory::Infantry, "E1",
                           [](ObjectType& t) {
                               t.voice_move = {"GIMove", "CloakUp"};
                               t.create_sound = "gimove";
                           })
                     .weapon("Gun")
                     .edit([](RuleSet& r) {
                         r.general.sound(GeneralSound::CloakSound) = "CloakUp";
                         r.weapon_records[0].sound_lists[0] = {"Bang"};
                         r.overlay_sounds.assign(300, std::nullopt);
                         r.overlay_sounds[3] = "Crack";
                         r.overlay_sounds[299] = "TooFar";
                     })
                     .build();
    rs.rebuild_sound_names();
    const auto& names = rs.sound_names.names();
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names[0], "CloakUp");  // the general rules come first
    EXPECT_EQ(*rs.sound_names.index_of_name("CloakUp"), 0u);
    EXPECT_TRUE(rs.sound_names.index_of_name("GIMove"));
    EXPECT_TRUE(rs.sound_names.index_of_name("gimove"));  // a different entry
    EXPECT_NE(rs.sound_names.index_of_name("GIMove"), rs.sound_names.index_of_name("gimove"));
    EXPECT_TRUE(rs.sound_names.index_of_name("Bang"));
    EXPECT_TRUE(rs.sound_names.index_of_name("Crack"));
    EXPECT_FALSE(rs.sound_names.index_of_name("TooFar"));

    const SoundName bang = rs.sound_name("Bang");
    EXPECT_TRUE(bang.is_index());
    EXPECT_EQ(bang.resolve(&rs.sound_names), "Bang");
    rs.rebuild_sound_names();
    EXPECT_FALSE(bang.resolve(&rs.sound_names).has_value());  // stale serial
    const SoundName other = rs.sound_name("NotARule");
    EXPECT_FALSE(other.is_index());
    EXPECT_EQ(other.resolve(nullptr), "NotARule");
}

TEST(SoundNamesTable, NamesBeginningWithNulStayWholeAndDistinct) {
    const std::string nul_name("\0Boom", 5);
    const std::vector<std::string> names{nul_name, "Boom", std::string("\0", 1)};
    const SoundNames table = SoundNames::build(names);
    ASSERT_EQ(table.names().size(), 3u);
    EXPECT_EQ(table.names()[0], nul_name);
    EXPECT_EQ(table.index_of_name(nul_name), 0u);
    EXPECT_EQ(table.index_of_name("Boom"), 1u);
    EXPECT_EQ(table.name(nul_name).resolve(&table), std::string_view(nul_name));

    RuleSet rs = testsupport::RuleSetBuilder().type(ObjectCategory::Vehicle, std::string("\0TANK", 5)).build();
    EXPECT_TRUE(rs.type_handle(std::string_view("\0tank", 5)));
    EXPECT_FALSE(rs.type_handle("TANK"));
}

}  // namespace
}  // namespace zarnik::rules::readers
