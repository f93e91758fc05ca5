#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/art/animation_sequence.h"
#include "rules/art/infantry_sequence.h"
#include "rules/art/sequence_catalog.h"
#include "rules/art/shp_vehicle_sequence.h"
#include "rules/ini/ini_parser.h"
#include "util/fatal.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::art {
namespace {

namespace sc = util::save::save_codec;
using ini::IniDialect;
using ini::IniFile;
using K = SequenceKind;

TEST(InfantrySequence, ParseSequenceValues) {
    const InfantrySequenceEntry start{1, 2, 3, FacingHint::S};
    struct Case {
        const char* value;
        InfantrySequenceEntry expect;
    } cases[] = {
        {"8,6,6", {8, 6, 6, FacingHint::S}},
        {"8", {8, 2, 3, FacingHint::S}},
        {"x8,6,6", start},
        {"176,20,0,E", {176, 20, 0, FacingHint::E}},
        {"176,20,0,e", {176, 20, 0, FacingHint::S}},
        {"86, 15 ,0", {86, 15, 3, FacingHint::S}},
        {"-5,+4,  7, NW trailing", {-5, 4, 7, FacingHint::NW}},
        {"9,", {9, 2, 3, FacingHint::S}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(infantry_sequence::parse_sequence_value(c.value, start), c.expect);
    }
}

TEST(InfantrySequence, KindMappings) {
    EXPECT_EQ(infantry_sequence::action_kind(0), static_cast<std::uint8_t>(K::Stand));
    for (std::size_t i : {1u, 20u, 21u, 25u, 39u, 42u, 100u}) EXPECT_EQ(infantry_sequence::action_kind(i), kNoKind);
    EXPECT_EQ(infantry_sequence::action_kind(36), static_cast<std::uint8_t>(K::AirDeathFinish));
    EXPECT_EQ(infantry_sequence::sequence_kind_from_ini_key("guard"), static_cast<std::uint8_t>(K::Stand));
    EXPECT_EQ(infantry_sequence::sequence_kind_from_ini_key("FireUp"), static_cast<std::uint8_t>(K::Attack));
    EXPECT_EQ(infantry_sequence::sequence_kind_from_ini_key("shovel"), static_cast<std::uint8_t>(K::Shovel));
    EXPECT_EQ(infantry_sequence::sequence_kind_from_ini_key("Tumble"), kNoKind);
    EXPECT_EQ(infantry_sequence::parse_facing_hint("NW"), 7);
    EXPECT_EQ(infantry_sequence::parse_facing_hint("nw"), kNoKind);
}

TEST(InfantrySequence, ReadPassLayersRecordsAndSounds) {
    const std::vector<std::string> sounds{"GIDie", "Yell"};
    const IniFile layer1 = IniFile::from_str(
        "[E1]\nSequence=E1Seq\n[E1Seq]\nReady=0,1,1\nWalk=8,6,6\nDie1Sounds=3 yell 5\n"
        "Cheer=176,20,0,E\nIdle1=1234567890123456789012345678901234,1,1\nStruggle=5,5,0\n",
        IniDialect::Classic);
    const IniFile layer2 = IniFile::from_str(
        "[E1]\nSequence=E1Seq\n[E1Seq]\nWalk=9\nDie1Sounds=1,GIDIE,2,Yell\n", IniDialect::Classic);
    InfantrySequenceBank bank;
    bank.read_pass(layer1, "E1", sounds);
    bank.read_pass(layer2, "E1", sounds);
    bank.read_pass(IniFile::from_str("[E1]\n", IniDialect::Classic), "E1", sounds);  // no Sequence: unchanged
    EXPECT_EQ(bank.records[3], (InfantrySequenceEntry{9, 6, 6, std::nullopt}));
    EXPECT_EQ(bank.records[32], (InfantrySequenceEntry{176, 20, 0, FacingHint::E}));
    // Cut to 31 bytes before parsing: the start overflows 32 bits and wraps.
    EXPECT_EQ(bank.records[9].frames_per_facing, 0);
    const std::vector<SequenceSoundIndex> die1{{3, 1}, {1, 0}};
    EXPECT_EQ(bank.sounds[11], die1);
    EXPECT_EQ(bank.struggle, (InfantrySequenceEntry{5, 5, 0, std::nullopt}));
    EXPECT_TRUE(bank.valid_saved_state());

    const SequenceSet set = bank.sequence_set();
    ASSERT_TRUE(set.records);
    EXPECT_EQ(set.records->size(), 43u);
    ASSERT_NE(set.get(K::Cheer), nullptr);
    EXPECT_EQ(set.get(K::Cheer)->facing, 64);
    EXPECT_EQ(set.get(K::Cheer)->facing_count, 1);
    EXPECT_TRUE(set.get(K::Cheer)->speed_scaled);
    EXPECT_EQ(set.get(K::Walk)->facing_count, 8);
    EXPECT_EQ(set.get(K::Walk)->rate, 3);

    const std::vector<std::string> registry_names{"GIDie", "Yell"};
    const SequenceSoundRegistry registry{registry_names, [](std::string_view n) -> std::optional<std::string> {
                                             if (n == "Yell") return std::string("Yell");
                                             return std::nullopt;
                                         }};
    const std::vector<SequenceSound> bound{{"Yell", 3, 11}};
    EXPECT_EQ(bank.bound_sounds(registry), bound);

    auto bytes = sc::serialize(bank);
    ASSERT_TRUE(bytes);
    auto back = sc::deserialize<InfantrySequenceBank>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bank);
}

TEST(InfantrySequence, SetsFromRecords) {
    InfantrySequenceBank empty;
    EXPECT_EQ(empty.sequence_set(), animation_sequence::default_infantry_sequences());
    const SequenceSet def = animation_sequence::default_infantry_sequences();
    EXPECT_EQ(def.get(K::Prone), nullptr);
    EXPECT_EQ(*def.get(K::Walk), (SequenceDef{8, 6, 8, 6, 3, false, std::nullopt, SequenceFollow::loop(), false}));
    EXPECT_EQ(SequenceSet{}.get(K::Stand), nullptr);

    std::vector<InfantrySequenceEntry> records(42);
    records[1] = {10, 1, 1, std::nullopt};  // Guard alone gives no Stand
    records[4] = {70000, 1, 1, std::nullopt};
    records[5] = {5, 2, -1, std::nullopt};
    records[9] = {3, 4, 0, std::nullopt};
    SequenceSet set = infantry_sequence::build_sequence_set_from_records(records);
    ASSERT_NE(set.get(K::Stand), nullptr);
    EXPECT_EQ(set.get(K::Stand)->start_frame, 0);  // from the empty "Ready", never from "Guard"
    EXPECT_EQ(set.get(K::Stand)->frame_count, 0);
    EXPECT_EQ(set.get(K::Attack), nullptr);
    EXPECT_EQ(set.get(K::Down), nullptr);
    ASSERT_NE(set.get(K::Idle1), nullptr);
    EXPECT_EQ(set.get(K::Idle1)->facing_count, 1);
    EXPECT_EQ(set.get(K::Idle1)->follow, SequenceFollow::next(K::Stand));
    records[0] = {4, 1, 1, std::nullopt};
    set = infantry_sequence::build_sequence_set_from_records(records);
    EXPECT_EQ(set.get(K::Stand)->start_frame, 4);
    EXPECT_EQ(set.get(K::Stand)->facing_count, 8);

    records.pop_back();
    EXPECT_THROW(infantry_sequence::build_sequence_set_from_records(records), util::FatalError);

    InfantrySequenceBank bad;
    bad.sounds[0] = {{1, 0}, {2, 0}, {3, 0}};
    EXPECT_FALSE(bad.valid_saved_state());
    bad = {};
    bad.sounds[4] = {{1, -1}};
    EXPECT_FALSE(bad.valid_saved_state());
    bad = {};
    bad.records.pop_back();
    EXPECT_FALSE(bad.valid_saved_state());
}

TEST(InfantrySequence, HashFoldsStruggleOnlyWhenSet) {
    InfantrySequenceBank bank;
    bank.records[2] = {1, 2, 3, FacingHint::SE};
    bank.sounds[7] = {{4, 5}};
    util::save::StateHasher expect;
    expect.write_word(std::uint64_t{42});
    for (std::size_t i = 0; i < 42; ++i) {
        const auto& r = bank.records[i];
        expect.write_word(r.start_frame);
        expect.write_word(r.frames_per_facing);
        expect.write_word(r.facings);
        expect.write_word(r.facing_hint ? 1u : 0u);
        if (r.facing_hint) expect.write_word(3u);
    }
    expect.write_word(std::uint64_t{42});
    for (std::size_t i = 0; i < 42; ++i) {
        expect.write_word(std::uint64_t{i == 7 ? 1u : 0u});
        if (i == 7) {
            expect.write_word(4);
            expect.write_word(5);
        }
    }
    util::save::StateHasher got;
    bank.hash(got);
    EXPECT_EQ(got.finish(), expect.finish());
    bank.struggle.start_frame = 1;
    util::save::StateHasher with_struggle;
    bank.hash(with_struggle);
    EXPECT_NE(with_struggle.finish(), got.finish());
}

TEST(SequenceKind, SavedNumbers) {
    auto bytes = *sc::serialize(K::AirDeathFinish);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{36, 0, 0, 0}));
    EXPECT_EQ(*sc::deserialize<K>(bytes), K::AirDeathFinish);
    bytes[0] = 37;
    auto bad = sc::deserialize<K>(bytes);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().display().starts_with("invalid value: "));
    EXPECT_EQ(sequence_kind_name(K::AirDeathFalling), "AirDeathFalling");
}

TEST(SequenceCatalog, HashOrder) {
    SequenceCatalog catalog;
    SequenceSet s;
    s.sequences[K::Attack] = SequenceDef{1, 2, 8, 3, 4, true, std::uint8_t{64}, SequenceFollow::next(K::Stand), true};
    s.move_rates = std::pair{5u, 6u};
    catalog["B"] = s;
    util::save::StateHasher expect;
    expect.write_word(std::uint64_t{1});
    expect.write(std::string_view("B"));
    expect.write_word(255u);
    for (std::uint64_t w : {1, 4, 1, 2, 8, 3, 4, 1, 1, 64, 2, 0, 1, /*records*/ 0, /*move*/ 1, 5, 6, 0, 0, 0}) {
        expect.write_word(w);
    }
    util::save::StateHasher got;
    animation_sequence::hash_catalog(got, catalog);
    EXPECT_EQ(got.finish(), expect.finish());
}

UnitShpReadState read_state(std::string_view art_body, bool turret) {
    const IniFile art = IniFile::from_str("[V]\n" + std::string(art_body), IniDialect::Classic);
    UnitShpReadState s;
    s.read_pass(art.section_or_empty("V"), turret);
    return s;
}

TEST(ShpVehicleSequence, ReadPassDerivesStarts) {
    UnitShpReadState bare = read_state("", false);
    EXPECT_EQ(bare.facings, 1);
    EXPECT_EQ(bare.start_walk_frame, 0);
    EXPECT_EQ(bare.start_stand_frame, 0);
    EXPECT_EQ(bare.start_firing_frame, 0);
    EXPECT_EQ(bare.start_death_frame, -1);
    EXPECT_EQ(bare.max_death_counter, -1);
    const SequenceSet set = shp_vehicle_sequence::build_shp_vehicle_sequences({}, 7, 9, &bare, false);
    EXPECT_EQ(*set.get(K::Walk), (SequenceDef{0, 12, 1, 12, 1, false, std::nullopt, SequenceFollow::loop(), true}));
    EXPECT_EQ(*set.get(K::Stand), (SequenceDef{0, 1, 1, 12, 1, false, std::nullopt, SequenceFollow::loop(), true}));
    EXPECT_EQ(set.move_rates, (std::pair{7u, 9u}));

    UnitShpReadState fire = read_state("FiringFrames=3\nWalkFrames=6\nFacings=8\nDeathFrames=5\n", false);
    EXPECT_EQ(fire.standing_frames, 1);
    EXPECT_EQ(fire.start_stand_frame, 48);
    EXPECT_EQ(fire.start_firing_frame, 56);
    EXPECT_EQ(fire.start_death_frame, 80);
    EXPECT_EQ(fire.max_death_counter, 85);
    const SequenceSet fs = shp_vehicle_sequence::build_shp_vehicle_sequences({}, 1, 1, &fire, true);
    EXPECT_EQ(fs.get(K::Attack)->rate, 2);
    EXPECT_EQ(fs.get(K::Attack)->start_frame, 56);
    EXPECT_EQ(fs.turret, (std::pair<std::uint16_t, std::uint16_t>{48, 32}));

    EXPECT_EQ(read_state("WalkFrames=300\n", false).walk_frames, 44);
    EXPECT_EQ(read_state("DeathFrameRate=-4\n", false).death_frame_rate, 1);

    UnitShpReadState wide = bare;
    wide.facings = 300;
    const SequenceSet ws = shp_vehicle_sequence::build_shp_vehicle_sequences({}, 1, 1, &wide, false);
    EXPECT_TRUE(ws.sequences.empty());
    EXPECT_TRUE(ws.death);
    UnitShpReadState unset = UnitShpReadState{};
    EXPECT_TRUE(shp_vehicle_sequence::build_shp_vehicle_sequences({}, 1, 1, &unset, false).sequences.empty());

    auto bytes = *sc::serialize(fire);
    EXPECT_EQ(bytes.size(), 2u + 9u * 4u);
    EXPECT_EQ(*sc::deserialize<UnitShpReadState>(bytes), fire);
}

TEST(ShpVehicleSequence, AircraftFromArtEntry) {
    const SequenceSet a = shp_vehicle_sequence::build_shp_vehicle_sequences({32, 20, std::nullopt, 1}, 1, 1, nullptr, false);
    EXPECT_EQ(a.get(K::Stand)->start_frame, 640);
    const SequenceSet over =
        shp_vehicle_sequence::build_shp_vehicle_sequences({32, 3000, std::nullopt, 1}, 1, 1, nullptr, false);
    EXPECT_TRUE(over.sequences.empty());
    EXPECT_FALSE(over.firing);
    EXPECT_TRUE(over.move_rates);
    const SequenceSet big =
        shp_vehicle_sequence::build_shp_vehicle_sequences({0, 9000, std::nullopt, std::nullopt}, 1, 1, nullptr, true);
    EXPECT_EQ(big.get(K::Walk)->frame_count, 9000);
    EXPECT_FALSE(big.turret);
    const SequenceSet firing =
        shp_vehicle_sequence::build_shp_vehicle_sequences({8, 6, 2, std::nullopt}, 1, 1, nullptr, false);
    EXPECT_EQ(firing.get(K::Attack)->rate, 1);
    EXPECT_EQ(firing.get(K::Attack)->start_frame, 56);
    EXPECT_EQ(firing.get(K::Stand)->start_frame, 48);
}

}  // namespace
}  // namespace zarnik::rules::art

namespace zarnik::rules::art {
namespace {

TEST(SequenceCatalog, BuildOrderAndMissingVehicleState) {
    using namespace animation_sequence;
    UnitShpReadState state;
    state.facings = 1;
    state.start_walk_frame = state.start_stand_frame = state.start_firing_frame = 0;
    CatalogInput in;
    in.infantry = {{"E1", default_infantry_sequences()}, {"SAME", default_infantry_sequences()}};
    in.buildings = {"POWR", "SAME"};
    in.vehicles = {{"HTK", ShpFrameCounts{}, false, 4, 5, false, &state}, {"NOART", std::nullopt, false, 0, 0, false, nullptr}};
    in.aircraft = {{"VOX", ShpFrameCounts{8, 10, std::nullopt, std::nullopt}, true, 0, 0, false, nullptr},
                   {"FIRE", ShpFrameCounts{8, std::nullopt, 2, std::nullopt}, false, 0, 0, false, nullptr},
                   {"BARE", ShpFrameCounts{8, std::nullopt, std::nullopt, std::nullopt}, false, 0, 0, false, nullptr}};
    auto catalog = build_animation_sequence_catalog(in);
    ASSERT_TRUE(catalog);
    std::vector<std::string> keys;
    for (const auto& [k, v] : *catalog) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"E1", "FIRE", "HTK", "POWR", "SAME"}));
    EXPECT_EQ(catalog->at("SAME").sequences.size(), 1u);  // the building replaced the infantry set
    EXPECT_EQ(catalog->at("POWR").get(SequenceKind::Stand)->facing_count, 1);
    EXPECT_EQ(catalog->at("HTK").move_rates, (std::pair{4u, 5u}));

    in.vehicles[0].retained = nullptr;
    auto refused = build_animation_sequence_catalog(in);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().type_id, "HTK");
    EXPECT_NE(refused.error().display().find("\"HTK\""), std::string::npos);
}

}  // namespace
}  // namespace zarnik::rules::art
