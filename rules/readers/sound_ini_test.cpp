#include "rules/readers/sound_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/rules_log_capture.h"
#include "testsupport/asset_writers.h"
#include "util/platform/iv2_launch.h"

namespace zarnik::rules::readers::sound_ini {
namespace {

namespace ini = ::zarnik::rules::ini;
using model::SoundReference;
namespace refs = model::sound_reference_variant;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }
ini::IniFile ozzar_ini(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Ozzar); }

// ---- EVA ----

constexpr std::string_view kEva =
    "[EVATypes]\n0=Thrane\n1=Allied\n2=thrane\n3=Moltar\n"
    "[DialogList]\n0=EVA_Ready\n1=eva_ready\n2=EVA_Lost\n3=EVA_Bare\n"
    "[EVA_Ready]\nAllied=ceva001x9\nRussian=ceva001r\nVashko=ceva001v\nThrane=teva001\nMoltar=meva001longname\n"
    "Type=queued_interrupt\nPriority=urgent\nVolume=0.5\n"
    "[EVA_Lost]\nVashko=lost\nType=Queue\nPriority=critical\n";

TEST(EvaRegistry, ReadsEventsOnceWithTheirVoiceFiles) {
    testsupport::RulesLogCapture log;
    const auto r = EvaRegistry::from_ini(classic(kEva), false);
    ASSERT_EQ(r.events().size(), 3U);
    EXPECT_TRUE(r.voices().empty());  // [EVATypes] is read only with the extension
    EXPECT_EQ(r.index_of("EVA_READY"), 0U);
    EXPECT_EQ(r.index_of("eva_lost"), 1U);
    EXPECT_FALSE(r.index_of("EVA_Missing").has_value());
    const EvaEntry& ready = r.events()[0];
    EXPECT_EQ(ready.name, "EVA_Ready");  // the first listing wins
    EXPECT_EQ(ready.allied, "ceva001x");
    EXPECT_EQ(ready.kind, 3);
    EXPECT_EQ(ready.priority, 1);  // "urgent" keeps the default
    EXPECT_EQ(ready.volume, 0.5F);
    EXPECT_EQ(r.events()[1].kind, 1);
    EXPECT_EQ(r.events()[1].priority, 3);
    const EvaEntry& bare = r.events()[2];
    EXPECT_FALSE(bare.allied.has_value());
    EXPECT_EQ(bare.volume, 1.0F);
    EXPECT_FALSE(bare.extra_columns.has_value());
    // Without extra columns every voice past Russian is Vashko's.
    EXPECT_EQ(ready.column_by_voice(5), "ceva001v");
    EXPECT_EQ(ready.column_by_voice(-1), "ceva001v");
    EXPECT_EQ(r.voice_count(), 3);
    EXPECT_EQ(log.targeted, (std::vector<std::string>{
                             "zarnik_rules::rules::sound_ini: EvaRegistry: loaded 3 EVA event definitions"}));
}

TEST(EvaRegistry, OzzarVoicesAddColumns) {
    const auto r = EvaRegistry::from_ini(ozzar_ini(kEva), true);
    EXPECT_EQ(r.voices(), (std::vector<std::string>{"Thrane", "Moltar"}));
    EXPECT_EQ(r.voice_count(), 5);
    EXPECT_EQ(r.voice_index_for_tag("russian"), 1);
    EXPECT_EQ(r.voice_index_for_tag("THRANE"), 3);
    EXPECT_EQ(r.voice_index_for_tag("Moltar"), 4);
    EXPECT_FALSE(r.voice_index_for_tag("Pellux").has_value());
    const EvaEntry& ready = r.events()[0];
    EXPECT_EQ(ready.column_by_voice(2), "ceva001v");
    EXPECT_EQ(ready.column_by_voice(3), "teva001");
    EXPECT_EQ(ready.column_by_voice(4), "meva001l");  // read with buffer 16, then 8 characters
    EXPECT_FALSE(ready.column_by_voice(5).has_value());
    EXPECT_FALSE(ready.column_by_voice(-1).has_value());
    ASSERT_TRUE(r.events()[2].extra_columns.has_value());
    EXPECT_EQ(r.events()[2].extra_columns->size(), 2U);
}

TEST(EvaRegistry, RulesReferencesKeepUnknownNamesAndClearOnNone) {
    const auto r = EvaRegistry::from_ini(classic(kEva), false);
    const auto rules = classic("[SW]\nA=eva_lost\nB=Nonsense\nC=none\nD=<NONE>\nE=\n");
    ini::ReadRecorder recorder;
    const ini::SectionReader in(rules.section_or_empty("SW"), {ini::IniDialect::Classic, &recorder});
    EXPECT_EQ(r.read_rules_reference(&in, "A", "EVA_Ready"), "EVA_Lost");
    EXPECT_EQ(r.read_rules_reference(&in, "B", "eva_ready"), "EVA_Ready");
    EXPECT_EQ(r.read_rules_reference(&in, "C", "EVA_Ready"), std::nullopt);
    EXPECT_EQ(r.read_rules_reference(&in, "D", "EVA_Ready"), std::nullopt);
    EXPECT_EQ(r.read_rules_reference(&in, "E", "EVA_Ready"), "EVA_Ready");
    EXPECT_EQ(r.read_rules_reference(&in, "Missing", "Unregistered"), std::nullopt);
    EXPECT_EQ(r.read_rules_reference(nullptr, "A", "eva_lost"), "EVA_Lost");
    EXPECT_FALSE(recorder.reads().empty());
}

// ---- sound words ----

TEST(SoundWords, ControlTypePriorityAndPairs) {
    struct TypeCase {
        std::string_view text;
        std::uint32_t flags;
    };
    for (const auto& [text, flags] : {TypeCase{"LOCAL GLOBAL", 80}, TypeCase{"GLOBAL", 48},
                                      TypeCase{"SHROUD UNSHROUD", 1056}, TypeCase{"FOO", 32},
                                      TypeCase{"normal", 32}, TypeCase{"  ", 7}, TypeCase{"screen\tplayer", 160}})
        EXPECT_EQ(type_words(text, 7), flags) << text;
    EXPECT_EQ(control_words("loop attack", 9), 33U);
    EXPECT_EQ(control_words("bogus", 9), 0U);
    EXPECT_EQ(control_words("", 9), 9U);
    EXPECT_EQ(priority_word("Critical"), 4);
    EXPECT_EQ(priority_word("lowest"), 0);
    EXPECT_EQ(priority_word("urgent"), 2);
    EXPECT_EQ(control_words("LOOPLOOPLOOPLOOPX", 0), 0U);  // longer than 15 characters
    EXPECT_EQ(int_pair("7"), (ini_read::Pair{7, 7}));
    EXPECT_EQ(int_pair(" -3  12x 9"), (ini_read::Pair{-3, 12}));
    EXPECT_EQ(int_pair(""), (ini_read::Pair{0, 0}));
}

// ---- sound registry ----

constexpr std::string_view kSounds =
    "[Defaults]\nVolume=80\nMinVolume=30\nControl=random\nType=GLOBAL\nLimit=4\nRange=12\nPriority=high\n"
    "[SoundList]\n0=Boom\n1=Loud\n2=Plain\n3=boom\n4=\n5=NoSection\n6=Half\n7=Neg\n"
    "[Boom]\nSounds=$a #b\nControl=loop attack\nDelay=7\n"
    "[Loud]\nVolume=150\nVShift=300\nType=LOCAL GLOBAL\nControl=decay\nDecay=2\nFShift=-4 5\nPriority=critical\n"
    "[Plain]\nLimit=1\nType=\n"
    "[Half]\nVolume=50.5\nMinVolume=150\n"
    "[Neg]\nVolume=-5\n";

TEST(SoundRegistry, ReadsEntriesWithDefaultsAndRepeats) {
    testsupport::RulesLogCapture log;
    const auto r = SoundRegistry::from_ini_admitting(classic(kSounds), nullptr, false);
    EXPECT_EQ(r.names(), (std::vector<std::string>{"BOOM", "LOUD", "PLAIN", "NOSECTION", "HALF", "NEG"}));
    EXPECT_EQ(r.defaults().priority, 3);
    EXPECT_EQ(r.defaults().type_flags, 48U);

    const SoundEntry* boom = r.get("bOOm");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->name, "Boom");
    // Listed twice: read again from the same section, samples added once more.
    EXPECT_EQ(boom->samples, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(boom->control, 33U);
    EXPECT_EQ(boom->attack, 1);
    EXPECT_EQ(boom->delay, (ini_read::Pair{7, 7}));
    EXPECT_EQ(boom->volume, 13107);  // the [Defaults] 80
    EXPECT_EQ(boom->priority, 2);    // [Defaults] Priority is not a sound's default
    EXPECT_EQ(boom->limit, 4);
    EXPECT_EQ(boom->range, 12);
    EXPECT_EQ(boom->type_flags, 48U);
    EXPECT_FLOAT_EQ(boom->min_volume, 0.3F);

    const SoundEntry* loud = r.get("LOUD");
    EXPECT_EQ(loud->volume, 16384);
    EXPECT_EQ(loud->volume_percent, 100);
    EXPECT_EQ(loud->volume_shift, 100);
    EXPECT_EQ(loud->type_flags, 80U);
    EXPECT_EQ(loud->attack, 0);
    EXPECT_EQ(loud->decay, 2);
    EXPECT_EQ(loud->frequency_shift, (ini_read::Pair{-4, 5}));
    EXPECT_EQ(loud->priority, 4);

    EXPECT_EQ(r.get("Plain")->type_flags, 48U);  // an empty Type keeps the default
    EXPECT_EQ(r.get("half")->volume, 8273);
    EXPECT_EQ(r.get("half")->volume_percent, 51);
    EXPECT_EQ(r.get("half")->min_volume, 1.0F);
    EXPECT_EQ(r.get("neg")->volume, 0);
    EXPECT_EQ(r.get("neg")->volume_percent, 0);

    // No section: the fixed entry, not the [Defaults] values.
    const SoundEntry* bare = r.get("nosection");
    EXPECT_EQ(bare->limit, 3);
    EXPECT_EQ(bare->range, 10);
    EXPECT_EQ(bare->volume, 16384);
    EXPECT_FLOAT_EQ(bare->min_volume, 0.2F);

    EXPECT_EQ(log.targeted.back(), "zarnik_rules::rules::sound_ini: SoundRegistry: loaded 6 sound definitions");
}

TEST(SoundRegistry, VolumeScaleAndSampleLimit) {
    std::string many = "[SoundList]\n0=Full\n1=Many\n[Full]\nVolume=100\n[Many]\nSounds=";
    for (int i = 0; i < 40; ++i) many += "s" + std::to_string(i) + " ";
    const auto r = SoundRegistry::from_ini_admitting(classic(many), nullptr, false);
    EXPECT_EQ(r.get("Full")->volume, 16383);  // 100 x the single-precision 0.01 stays below 1
    EXPECT_EQ(r.get("Full")->volume_percent, 100);
    ASSERT_EQ(r.get("Many")->samples.size(), 32U);
    EXPECT_EQ(r.get("Many")->samples.back(), "s31");
    // A volume that is no number reads as 0.
    const auto nan = SoundRegistry::from_ini_admitting(classic("[SoundList]\n0=N\n[N]\nVolume=nan\n"), nullptr, false);
    EXPECT_GE(nan.get("N")->volume, 0);
    EXPECT_LE(nan.get("N")->volume, 16384);
}

TEST(SoundRegistry, AudioIndexAdmitsSamplesOutsideOzzar) {
    testsupport::BagEntryDef known;
    known.name = "boom";
    known.sample = {1, 2};
    const auto pair = testsupport::write_audio_bag({known}, 0, 1, 32);
    auto index = assets::media::AudioIndex::parse(pair.idx, pair.bag, false);
    ASSERT_TRUE(index.has_value());
    const auto ini = classic("[SoundList]\n0=S\n[S]\nSounds=$boom missing #BOOM\n");
    const auto checked = SoundRegistry::from_ini_admitting(ini, &*index, false);
    EXPECT_EQ(checked.get("S")->samples, (std::vector<std::string>{"boom", "BOOM"}));
    EXPECT_FALSE(checked.get("S")->samples_admitted);
    const auto ozzar = SoundRegistry::from_ini_admitting(ini, &*index, true);
    EXPECT_EQ(ozzar.get("S")->samples.size(), 3U);
    EXPECT_TRUE(ozzar.get("S")->samples_admitted);
}

TEST(SoundRegistry, LookupsByIndexAndSortedSamples) {
    testsupport::RulesLogCapture log;
    const auto empty = SoundRegistry::from_ini_admitting(classic("[Defaults]\nLimit=9\n"), nullptr, false);
    EXPECT_EQ(empty.size(), 0U);
    EXPECT_EQ(empty.defaults().limit, 9);
    EXPECT_EQ(log.targeted.back(), "zarnik_rules::rules::sound_ini: SoundRegistry: no [SoundList] section, 0 sound definitions");

    const auto r = SoundRegistry::from_ini_admitting(
        classic("[SoundList]\n0=Zed\n1=Alpha\n[Zed]\nSounds=z y\n[Alpha]\nSounds=m a\n"), nullptr, false);
    EXPECT_EQ(r.sample_names(), (std::vector<std::string>{"a", "m", "y", "z"}));
    EXPECT_EQ(r.entry_by_index(1)->name, "Alpha");
    EXPECT_EQ(r.entry_by_index(-1), nullptr);
    EXPECT_EQ(r.entry_by_index(2), nullptr);
    EXPECT_EQ(r.index_of("alpha"), 1U);
    EXPECT_FALSE(r.index_of("alph").has_value());
    EXPECT_EQ(r.get(std::string(200, 'x')), nullptr);  // long names are looked up, never cut
    const SoundEntry* zed = r.get("zed");
    EXPECT_EQ(zed->body_range(), (std::pair<std::size_t, std::size_t>{0, 2}));

    SoundEntry shaped;
    shaped.samples = {"1", "2", "3", "4"};
    shaped.attack = 1;
    shaped.decay = 2;
    EXPECT_EQ(shaped.body_range(), (std::pair<std::size_t, std::size_t>{1, 2}));
    shaped.attack = 9;
    EXPECT_EQ(shaped.body_range(), (std::pair<std::size_t, std::size_t>{4, 4}));
    shaped.attack = -3;
    shaped.decay = -3;
    EXPECT_EQ(shaped.body_range(), (std::pair<std::size_t, std::size_t>{0, 4}));

    EXPECT_EQ(sound_of(SoundReference(refs::Name{"ZED"}), r), "Zed");
    EXPECT_EQ(sound_of(SoundReference(refs::Index{1}), r), "Alpha");
    EXPECT_EQ(sound_of(SoundReference(refs::Index{5}), r), std::nullopt);
    const auto eva = EvaRegistry::from_ini(classic(kEva), false);
    EXPECT_EQ(eva_index_of(SoundReference(refs::Name{"eva_lost"}), eva), 1U);
    EXPECT_EQ(eva_index_of(SoundReference(refs::Index{2}), eva), 2U);
    EXPECT_EQ(eva_index_of(SoundReference(refs::Index{3}), eva), std::nullopt);
    EXPECT_EQ(eva_index_of(SoundReference(refs::Index{-1}), eva), std::nullopt);
}

TEST(SoundRegistry, RulesReferencesAcrossLayers) {
    const auto r = SoundRegistry::from_ini_admitting(classic("[SoundList]\n0=Boom\n1=Click\n"), nullptr, false);
    const auto rules = classic("[T]\nA=boom\nB=Unknown\nC=none\nL=click,<none>,nope,BOOM,,click\n");
    const ini::SectionReader in(rules.section_or_empty("T"));
    EXPECT_EQ(r.read_rules_reference(in, "A", 128, std::nullopt), "Boom");
    EXPECT_EQ(r.read_rules_reference(in, "B", 128, "Click"), "Click");
    EXPECT_EQ(r.read_rules_reference(in, "C", 128, "Click"), "Click");  // only the Ozzar form clears
    EXPECT_EQ(r.read_rules_reference(in, "A", 0, "Click"), "Click");
    EXPECT_EQ(r.read_rules_sound_list(in, "L", 128), (std::vector<std::string>{"Click", "Boom", "Click"}));
    EXPECT_TRUE(r.read_rules_sound_list(in, "Missing", 128).empty());
    using Tri = std::optional<std::optional<std::string>>;
    EXPECT_EQ(r.read_ozzar_reference(in, "A"), Tri(std::optional<std::string>("Boom")));
    EXPECT_EQ(r.read_ozzar_reference(in, "B"), Tri());
    EXPECT_EQ(r.read_ozzar_reference(in, "C"), Tri(std::optional<std::string>()));
    EXPECT_EQ(r.read_ozzar_reference(in, "Missing"), Tri());

    // [AudioVisual] over two layers: a later layer overrides only what it names.
    model::GlobalSoundReferences global;
    read_global_sound_references(global, classic("[AudioVisual]\nGUIBuildSound=boom\nGUITabSound=click\n"
                                                 "BuildingDrop=boom\n"),
                                 r);
    read_global_sound_references(global, classic("[AudioVisual]\nGUIBuildSound=click\nGUITabSound=gone\n"), r);
    read_global_sound_references(global, classic("[General]\nGUIBuildSound=boom\n"), r);
    EXPECT_EQ(global.gui_build, "Click");
    EXPECT_EQ(global.gui_tab, "Click");
    EXPECT_EQ(global.building_drop, std::nullopt);  // read only in the classic launch mode
}

}  // namespace
}  // namespace zarnik::rules::readers::sound_ini
