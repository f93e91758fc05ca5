#include "map/files/packed.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <random>

#include "map/files/test_log.h"
#include "testsupport/map_writer.h"
#include "util/codecs/lcw.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

using testsupport::IsoRecord;
using testsupport::MapBytes;

// liblzo2's own compressor, block by block: the stream a classic editor writes.
MapBytes liblzo_blocks(const MapBytes& raw, std::size_t block = 8192) {
    static const bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
    MapBytes out;
    for (std::size_t at = 0; at < raw.size(); at += block) {
        const std::size_t n = std::min(block, raw.size() - at);
        MapBytes packed(n + n / 16 + 64 + 3);
        lzo_uint len = 0;
        lzo1x_1_compress(raw.data() + at, n, packed.data(), &len, work.data());
        out.push_back(static_cast<std::uint8_t>(len));
        out.push_back(static_cast<std::uint8_t>(len >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len));
    }
    return out;
}

rules::ini::IniFile ini_with(std::string_view section, const MapBytes& stream, std::string_view extra = {}) {
    return rules::ini::IniFile::from_str(testsupport::packed_section(section, stream) + std::string(extra), kClassic);
}

TEST(IsoMapPackTest, LiblzoStreamsDecodeToTheRecords) {
    std::mt19937 rng(7);
    std::vector<IsoRecord> records;
    for (int i = 0; i < 4000; ++i) {
        records.push_back({static_cast<std::int16_t>(1 + rng() % 200), static_cast<std::int16_t>(rng() % 200),
                           static_cast<std::int32_t>(rng() % 900) - 3, static_cast<std::uint8_t>(rng()),
                           static_cast<std::uint8_t>(rng() % 15), static_cast<std::uint8_t>(rng())});
    }
    records.push_back({-1, 0, 5});     // outside the grid: a lookup only
    records.push_back({600, 3, 9});    // folds into the next row
    records.push_back({0, 0, 0});      // terminator
    records.push_back({7, 7, 1});      // never read
    // Blocks that cut records in two.
    const auto parsed = parse_iso_map_pack(ini_with("IsoMapPack5", liblzo_blocks(testsupport::iso_records(records), 1000)), 100, 100);
    ASSERT_TRUE(parsed) << parsed.error().display();
    ASSERT_EQ(parsed->lookups.size(), 4002u);
    ASSERT_EQ(parsed->cells.size(), 4001u);
    for (int i = 0; i < 4000; ++i) {
        const auto& c = parsed->cells[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.x, records[static_cast<std::size_t>(i)].x);
        EXPECT_EQ(c.tile_index, records[static_cast<std::size_t>(i)].tile);
        EXPECT_EQ(c.level, records[static_cast<std::size_t>(i)].level);
        EXPECT_EQ(c.ice_byte, records[static_cast<std::size_t>(i)].ice);
    }
    EXPECT_EQ(parsed->lookups[4000].cell, std::nullopt);
    EXPECT_EQ(parsed->lookups[4000].raw_x, -1);
    EXPECT_EQ(parsed->cells[4000].x, 88);
    EXPECT_EQ(parsed->cells[4000].y, 4);
}

TEST(IsoMapPackTest, EndingsAndTruncation) {
    const MapBytes one = testsupport::iso_records({{3, 4, 10}});
    auto with_tail = [&](MapBytes tail) {
        MapBytes raw = one;
        raw.insert(raw.end(), tail.begin(), tail.end());
        return parse_iso_map_pack(ini_with("IsoMapPack5", testsupport::lzo_literal_blocks(raw)), 64, 64);
    };
    struct Case {
        MapBytes tail;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{1, 0, 2, 0, 9}, "Cell data truncated: need 11 bytes, got 5"},
        {{0, 0, 0, 0, 9}, std::nullopt},  // a terminator
        {{0, 1}, "Cell data truncated: need 4 bytes, got 2"},
        {{0, 0}, std::nullopt},  // zero padding
        {{0, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = with_tail(c.tail);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().display(), *c.error);
        } else {
            ASSERT_TRUE(r) << r.error().display();
            EXPECT_EQ(r->cells.size(), 1u);
        }
    }
    // A pack that starts with the terminator is empty and fine.
    auto empty = parse_iso_map_pack(ini_with("IsoMapPack5", testsupport::lzo_literal_blocks(testsupport::iso_records({{0, 0, 1}, {5, 5, 1}}))), 64, 64);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->lookups.empty());
    // Any byte without a record fails.
    auto lone = parse_iso_map_pack(ini_with("IsoMapPack5", testsupport::lzo_literal_blocks({0})), 64, 64);
    ASSERT_FALSE(lone);
    EXPECT_EQ(lone.error().display(), "Cell data truncated: need 4 bytes, got 1");
}

TEST(IsoMapPackTest, BudgetZeroHeaderAndMissingSection) {
    // A block claiming more than 11 * 2^18 + 4 bytes in total.
    const MapBytes stream = liblzo_blocks(MapBytes(45 * 65000, 1), 65000);
    auto over = parse_iso_map_pack(ini_with("IsoMapPack5", stream), 64, 64);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), "LZO decompress error: LZO: output buffer overflow");

    // A zero header ends the IsoMapPack5 stream: what follows is not read.
    MapBytes first = testsupport::lzo_literal_blocks(testsupport::iso_records({{3, 4, 10}}));
    MapBytes rest = testsupport::lzo_literal_blocks(testsupport::iso_records({{5, 6, 10}}));
    MapBytes joined = first;
    joined.insert(joined.end(), {0, 0, 0, 0});
    joined.insert(joined.end(), rest.begin(), rest.end());
    auto stopped = parse_iso_map_pack(ini_with("IsoMapPack5", joined), 64, 64);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->cells.size(), 1u);

    auto missing = parse_iso_map_pack(rules::ini::IniFile::from_str("[Map]\nSize=0,0,4,4\n", kClassic), 4, 4);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "No [IsoMapPack5] data in map");
}

TEST(OverlayPackTest, EntriesDataAndZeroHeaders) {
    MapBytes ids(262144, 255), data(1000, 0);
    ids[5] = 3;
    ids[512 * 2 + 7] = 24;
    ids[262143] = 1;
    data[5] = 9;
    // A zero header in the middle of the identity pack is skipped.
    MapBytes id_stream = testsupport::lcw_literal_blocks(MapBytes(ids.begin(), ids.begin() + 8192));
    id_stream.insert(id_stream.end(), {0, 0, 0, 0});
    auto rest = testsupport::lcw_literal_blocks(MapBytes(ids.begin() + 8192, ids.end()));
    id_stream.insert(id_stream.end(), rest.begin(), rest.end());
    const auto ini = rules::ini::IniFile::from_str(testsupport::packed_section("OverlayPack", id_stream) +
                                              testsupport::packed_section("OverlayDataPack",
                                                                          testsupport::lcw_literal_blocks(data)), kClassic);
    MapLogCapture log;
    auto packs = parse_overlay_packs(ini, false);
    ASSERT_EQ(packs.entries.size(), 3u);
    EXPECT_EQ(packs.entries[0], (OverlayEntry{5, 0, 3, 9}));
    EXPECT_EQ(packs.entries[1], (OverlayEntry{7, 2, 24, 0}));
    EXPECT_EQ(packs.entries[2], (OverlayEntry{511, 511, 1, 0}));  // beyond the data pack: 0
    EXPECT_TRUE(packs.data.present);
    EXPECT_EQ(packs.identity.read_byte(7, 2), 24);
    EXPECT_EQ(packs.identity.read_byte(512, 0), std::nullopt);
    EXPECT_EQ(packs.data.read_byte(0, 500), std::nullopt);
    EXPECT_EQ(packs.data.byte_at(0, 500), 0);
    EXPECT_TRUE(log.has(map_log::Level::Info, "Parsed 3 overlay entries from OverlayPack"));
}

TEST(OverlayPackTest, OversizedBlocksAreDroppedNotFatal) {
    // The pack is cut at one byte per cell.
    MapBytes big(262144 + 5000, 7);
    auto cut = decode_pack_section(rules::ini::IniFile::from_str(testsupport::packed_section("OverlayPack", testsupport::lcw_literal_blocks(big)), kClassic), "OverlayPack", false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 262144u);

    // A block header above the remaining budget and 8192 fails the pack with a warning.
    MapBytes blocks = testsupport::lcw_literal_blocks(MapBytes(262144 - 100, 1));
    auto b = testsupport::raw_block(1, 9000, {0x80});
    blocks.insert(blocks.end(), b.begin(), b.end());
    MapLogCapture log;
    auto refused = parse_overlay_packs(rules::ini::IniFile::from_str(testsupport::packed_section("OverlayPack", blocks), kClassic), false);
    EXPECT_TRUE(refused.identity.bytes.empty());
    EXPECT_FALSE(refused.identity.large);
    EXPECT_TRUE(log.has(map_log::Level::Warn,
                        "OverlayPack LCW decompress failed: LCW output overflow: need 9000 bytes, buffer is 8192"));
}

TEST(OverlayPackTest, DataPackFromCells) {
    const std::tuple<std::uint16_t, std::uint16_t, std::uint8_t> small[] = {{1, 2, 5}, {1, 2, 6}};
    auto a = OverlayDataPack::from_cells(small);
    EXPECT_FALSE(a.large);
    EXPECT_EQ(a.bytes.size(), 262144u);
    EXPECT_EQ(a.byte_at(1, 2), 6);
    const std::tuple<std::uint16_t, std::uint16_t, std::uint8_t> wide[] = {{700, 2, 5}};
    auto b = OverlayDataPack::from_cells(wide);
    EXPECT_TRUE(b.large);
    EXPECT_EQ(b.bytes.size(), 1048576u);
    EXPECT_EQ(b.byte_at(700, 2), 5);
}

TEST(OverlayPackTest, SlotIsTakenOnce) {
    AuthoredOverlayPackSlot slot(OverlayIdentityPack{{1, 2}, false}, OverlayDataPack{});
    auto first = slot.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->identity.bytes.size(), 2u);
    auto second = slot.take();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().display(), "authored OverlayPack/OverlayDataPack receipt was already consumed");
}

TEST(TerrainSmudgeTest, KeysCellsAndSkippedLines) {
    const auto ini = rules::ini::IniFile::from_str(
        "[Terrain]\n35270=TREE01\n12=\n[Smudge]\n0=cr1,10,20,0\n1=cr1,10,20,1\n2=cr1,10\n3=bib2,5,6\n", kClassic);
    auto four = parse_terrain_objects(ini, 4);
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(four[0], (TerrainObject{270, 35, "TREE01"}));
    auto zero = parse_terrain_objects(ini, 0);
    EXPECT_EQ(zero[0].rx, 70);
    EXPECT_EQ(zero[0].ry, 275);
    auto smudges = parse_smudges(ini);
    ASSERT_EQ(smudges.size(), 2u);
    EXPECT_EQ(smudges[0], (MapSmudgeEntry{"CR1", 10, 20}));
    EXPECT_EQ(smudges[1], (MapSmudgeEntry{"BIB2", 5, 6}));
    MapLogCapture log;
    EXPECT_TRUE(parse_terrain_objects(rules::ini::IniFile::from_str("[Map]\nA=1\n", kClassic), 4).empty());
    EXPECT_TRUE(log.has(map_log::Level::Trace, "No [Terrain] section in map"));
}

}  // namespace
}  // namespace zarnik::map::files
