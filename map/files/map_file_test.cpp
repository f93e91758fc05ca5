#include "map/files/map_file.h"

#include <gtest/gtest.h>

#include "map/files/test_log.h"
#include "testsupport/map_writer.h"
#include "testsupport/mix_writer.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

using testsupport::IsoRecord;

std::expected<MapFile, MapError> load(std::string_view text) {
    return MapFile::from_bytes(testsupport::to_bytes(text), kClassic);
}

TEST(MapFileTest, LoadsEverySectionFamily) {
    const std::string text = testsupport::map_text(
        64, 64, {{10, 20, 5, 1, 2, 3}, {11, 20, 6}},
        "[Basic]\nName=Ice\nNewINIFormat=4\n[Waypoints]\n0=20010\n[Units]\n0=A,MTNK,256,10,20,0,Guard\n"
        "[Terrain]\n20010=TREE\n[Triggers]\nT=A,<none>,x,0\n[Tags]\nG=0,n,T\n[Events]\nT=1,1,0,0\n"
        "[Actions]\nT=1,1,0,0\n[VariableNames]\n0=v\n[Digest]\n1=abc\n");
    MapLogCapture log;
    auto map = load(text);
    ASSERT_TRUE(map) << map.error().display();
    EXPECT_EQ(map->header.theater, "SNOW");
    EXPECT_EQ(map->basic.name, "Ice");
    EXPECT_EQ(map->iso_map_pack.cells.size(), 2u);
    EXPECT_EQ(map->entities.size(), 1u);
    EXPECT_EQ(map->terrain_objects.at(0).rx, 10);
    EXPECT_EQ(map->waypoints.at(0).ry, 20);
    EXPECT_EQ(map->triggers.size(), 1u);
    EXPECT_EQ(map->tags.size(), 1u);
    EXPECT_EQ(map->events.size(), 1u);
    EXPECT_EQ(map->actions.size(), 1u);
    EXPECT_EQ(map->local_variables.size(), 1u);
    EXPECT_EQ(map->ini.section("Digest"), nullptr);  // its data is not kept
    EXPECT_TRUE(map->authored_overlay_packs.is_full());
    const auto warnings = log.at(map_log::Level::Warn);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "Map preview unavailable; continuing without preview because [Preview] size or "
                         "[PreviewPack] data is missing"),
              1);
}

TEST(MapFileTest, SizeRulesAndRequiredSections) {
    const std::vector<IsoRecord> cells = {{1, 1, 1}};
    struct Case {
        std::string text;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"[Map]\nTheater=x\n" + testsupport::packed_section("IsoMapPack5", testsupport::lzo_literal_blocks(testsupport::iso_records(cells))),
         "Map dimensions 0x0 exceed the fixed cell grid"},
        {testsupport::map_text(512, 512, cells), std::nullopt},
        {testsupport::map_text(512, 513, cells), "Map dimensions 512x513 exceed the fixed cell grid"},
        {"[Map]\nSize=0,0,-1,5\n", "Map dimensions 4294967295x5 exceed the fixed cell grid"},
        {"[Basic]\nName=x\n", "Missing [Map] section in map"},
        {"[Map]\nSize=0,0,5,5\n[IsoMapPack5]\n1=\n", "No [IsoMapPack5] data in map"},
        {"[Map]\nSize=0,0,5,5\n", "No [IsoMapPack5] data in map"},
    };
    for (const auto& c : cases) {
        auto map = load(c.text);
        if (c.error) {
            ASSERT_FALSE(map) << *c.error;
            EXPECT_EQ(map.error().display(), *c.error);
        } else {
            ASSERT_TRUE(map) << map.error().display();
        }
    }
}

TEST(MapFileTest, HomeWaypoint) {
    auto map = load(testsupport::map_text(60, 40, {{1, 1, 1}}));
    ASSERT_TRUE(map);
    map->initialize_authored_home_waypoint();
    EXPECT_EQ(map->waypoints.at(699), (Waypoint{699, 50, 50}));
    auto at_origin = load(testsupport::map_text(60, 40, {{1, 1, 1}}, "[Waypoints]\n699=0\n"));
    at_origin->waypoints[699] = Waypoint{699, 0, 0};
    at_origin->initialize_authored_home_waypoint();
    EXPECT_EQ(at_origin->waypoints.at(699).rx, 50);
    auto kept = load(testsupport::map_text(60, 40, {{1, 1, 1}}, "[Waypoints]\n699=3004\n"));
    kept->initialize_authored_home_waypoint();
    EXPECT_EQ(kept->waypoints.at(699), (Waypoint{699, 4, 3}));
    auto far = load(testsupport::map_text(60, 40, {{1, 1, 1}}, "[Basic]\nHomeCell=20000\n"));
    far->initialize_authored_home_waypoint();
    EXPECT_TRUE(far->waypoints.empty());
}

TEST(MapFileTest, WithAdditionsRereadsTheMap) {
    auto map = load(testsupport::map_text(40, 40, {{1, 1, 1}}, "[Basic]\nName=A\n"));
    ASSERT_TRUE(map);
    auto same = load(testsupport::map_text(40, 40, {{1, 1, 1}}, "[Basic]\nName=A\n"));
    auto again = MapFile::with_additions(std::move(*map), {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->basic, same->basic);
    EXPECT_EQ(again->iso_map_pack, same->iso_map_pack);
    EXPECT_EQ(again->ini, same->ini);
    const rules::ini::IniFile addition = rules::ini::IniFile::from_str("[Waypoints]\n3=5005\n", kClassic);
    auto added = MapFile::with_additions(std::move(*again), std::span(&addition, 1));
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->waypoints.contains(3));
}

TEST(MapFileTest, TransferBytesAreChecked) {
    auto fail = [](std::vector<std::uint8_t> bytes, bool archive) {
        auto r = ini_from_transfer_bytes(std::move(bytes), archive, kClassic);
        return r ? std::string("ok") : r.error().display();
    };
    EXPECT_EQ(fail({0x00}, true), "Invalid transferred map: INI contains binary control bytes");
    EXPECT_EQ(fail({0x00, 0x00}, false), "Invalid transferred map: seed must be plaintext INI");
    EXPECT_EQ(fail({'[', 'a', ']', 0x7F}, true), "Invalid transferred map: INI contains binary control bytes");
    EXPECT_EQ(fail({'[', 'a', ']', '\r', '\n', 0xE9, '=', '1'}, false), "ok");
    EXPECT_EQ(fail({}, false), "ok");
}

std::vector<std::uint8_t> mix_of(std::vector<testsupport::MixFile> files) { return testsupport::write_mix(files); }

TEST(MapFileTest, ArchiveMemberChoice) {
    const std::string map_text = testsupport::map_text(20, 20, {{1, 1, 1}});
    const std::string bigger = testsupport::map_text(20, 20, {{1, 1, 1}, {2, 2, 2}}, "[Basic]\nName=big\n");
    const auto meta_ok = testsupport::mix_file("meta.ini", "[MultiMaps]\n1=Lake\n[Lake]\nDescription=x\n");
    const auto meta_bad = testsupport::mix_file("meta.ini", "[MultiMaps]\n1=Lake\n[Lake]\nA=1\n[Basic]\nName=x\n");
    const auto member = testsupport::mix_file("lake.map", map_text);

    auto ok = ini_from_transfer_bytes(mix_of({member, meta_ok}), true, kClassic);
    ASSERT_TRUE(ok) << ok.error().display();
    EXPECT_NE(ok->section("Map"), nullptr);
    auto bad = ini_from_transfer_bytes(mix_of({member, meta_bad}), true, kClassic);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "Invalid transferred map: Unrelated MIX metadata section");
    auto not_description =
        ini_from_transfer_bytes(mix_of({member, testsupport::mix_file("x.ini", "[Other]\nA=1\n")}), true, kClassic);
    EXPECT_EQ(not_description.error().display(), "Invalid transferred map: MIX member is not a map description");

    const auto two = mix_of({member, testsupport::mix_file("big.map", bigger)});
    auto from_file = ini_from_file_bytes(two, kClassic);
    ASSERT_TRUE(from_file);
    EXPECT_NE(from_file->section("Basic"), nullptr);  // the larger member
    auto from_peer = ini_from_transfer_bytes(two, true, kClassic);
    EXPECT_EQ(from_peer.error().display(), "Invalid transferred map: Ambiguous MIX map member");
    auto lower = ini_from_transfer_bytes(
        mix_of({testsupport::mix_file("l.map", "[MAP]\nSize=0,0,5,5\n")}), true, kClassic);
    EXPECT_EQ(lower.error().display(), "Invalid transferred map: Ambiguous MIX map member");

    auto binary_member = ini_from_transfer_bytes(mix_of({testsupport::mix_file("b.map", std::string("[Map]\n\x01", 8))}), true, kClassic);
    EXPECT_EQ(binary_member.error().display(), "Invalid transferred map: INI contains binary control bytes");
}

TEST(MapFileTest, ArchiveBudgets) {
    std::vector<testsupport::MixFile> files;
    for (int i = 0; i < 65; ++i) files.push_back(testsupport::mix_file("f" + std::to_string(i) + ".ini", "[A]\nB=1\n"));
    auto over = ini_from_file_bytes(mix_of(files), kClassic);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), "MIX map selection exceeds its parsing budget");
    EXPECT_EQ(ini_from_transfer_bytes(mix_of(files), true, kClassic).error().display(),
              "MIX map selection exceeds its parsing budget");
    files.pop_back();
    auto none = ini_from_file_bytes(mix_of(files), kClassic);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().display(), "No [IsoMapPack5] data in map");
    EXPECT_EQ(ini_from_file_bytes(mix_of({}), kClassic).error().display(), "No [IsoMapPack5] data in map");
    // Members above 32 MiB in total are not examined.
    std::vector<testsupport::MixFile> large = {testsupport::mix_file("a.ini", std::string(20u << 20, ' ')),
                                               testsupport::mix_file("b.ini", std::string(13u << 20, ' '))};
    EXPECT_EQ(ini_from_file_bytes(mix_of(large), kClassic).error().display(), "MIX map selection exceeds its parsing budget");
}

}  // namespace
}  // namespace zarnik::map::files
