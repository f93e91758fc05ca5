#include "map/files/network_map.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/map_writer.h"
#include "testsupport/mix_writer.h"
#include "testsupport/pcx_writer.h"
#include "testsupport/temp_dir.h"
#include "util/codecs/sha256.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes map_bytes(std::string_view extra = {}) {
    return testsupport::to_bytes(testsupport::map_text(30, 30, {{1, 1, 1}}, extra));
}

Bytes pcx_header(std::uint16_t w, std::uint16_t h, std::uint8_t planes, std::uint16_t per_line) {
    testsupport::PcxSpec pcx;
    pcx.x_max = static_cast<std::uint16_t>(w - 1);
    pcx.y_max = static_cast<std::uint16_t>(h - 1);
    pcx.planes = planes;
    pcx.bytes_per_line = per_line;
    pcx.rle = Bytes{};
    return testsupport::write_pcx(pcx);
}

TEST(NetworkMapTest, NamesFromPeersAreCheckedBeforeAnySearch) {
    testsupport::TempDir dir("zarnik-net-names");
    const fs::path game = dir / "game";
    const Bytes good = map_bytes();
    const std::string text(good.begin(), good.end());
    dir.write("secret.map", text);
    for (std::string name : {(dir / "secret.map").string(), std::string("../secret.map"), std::string("a/../../secret.map")}) {
        auto r = load_network_map_ini(game, name, nullptr, kClassic);
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().display(), "invalid logical multiplayer map name");
    }
    dir.write("game/ok.map", text);
    auto ok = load_network_map_ini(game, "ok.map", nullptr, kClassic);
    ASSERT_TRUE(ok) << ok.error().display();
    EXPECT_NE(ok->ini.section("Map"), nullptr);
    dir.write("game/huge.map", std::string(kMapTransferLimit + 1, ' '));
    EXPECT_EQ(load_network_map_ini(game, "huge.map", nullptr, kClassic).error().display(), "map exceeds transfer size limit");
}

TEST(NetworkMapTest, DigestIgnoresTheDigestSectionAndContentIsChecked) {
    const auto a = rules::ini::IniFile::from_bytes(map_bytes("[Digest]\n1=AAAA\n"), kClassic);
    const auto b = rules::ini::IniFile::from_bytes(map_bytes("[Digest]\n1=BBBB\n"), kClassic);
    const auto c = rules::ini::IniFile::from_bytes(map_bytes("[Basic]\nName=x\n"), kClassic);
    EXPECT_EQ(effective_network_map_digest(a, false, false, kClassic), effective_network_map_digest(b, false, false, kClassic));
    EXPECT_NE(effective_network_map_digest(a, false, false, kClassic), effective_network_map_digest(c, false, false, kClassic));
    EXPECT_EQ(effective_network_map_digest(a, false, false, kClassic).size(), 64u);
    EXPECT_TRUE(validate_network_map_content(a, false));
    EXPECT_EQ(validate_network_map_content(rules::ini::IniFile::from_str("[A]\nB=1\n", kClassic), false).error().display(),
              "Missing [Map] section in map");
    EXPECT_TRUE(validate_network_map_content(rules::ini::IniFile::from_str("[A]\nB=1\n", kClassic), true));
}

TEST(NetworkMapTest, DecodesReceivedObjectsByKind) {
    EXPECT_TRUE(decode_transfer(map_bytes(), CacheKind::Map, kClassic));
    EXPECT_EQ(decode_transfer(testsupport::to_bytes("[A]\nB=1\n"), CacheKind::Map, kClassic).error().display(),
              "Missing [Map] section in map");
    EXPECT_EQ(decode_transfer(testsupport::to_bytes("[A]\nB=1\n"), CacheKind::Seed, kClassic).error().display(),
              "random-map seed options missing");
    EXPECT_TRUE(decode_transfer(testsupport::to_bytes("[RandomMap]\nNumPlayers=2\n"), CacheKind::Seed, kClassic));
    EXPECT_EQ(decode_transfer(Bytes{0, 0, 1}, CacheKind::Seed, kClassic).error().display(),
              "Invalid transferred map: seed must be plaintext INI");
    EXPECT_EQ(decode_transfer(map_bytes(), CacheKind::RoomRules, kClassic).error().display(),
              "room rules are installed in memory");

    struct Case {
        Bytes bytes;
        std::string error;
    };
    Bytes inverted = pcx_header(4, 4, 1, 4);
    inverted[8] = 0;
    inverted[9] = 0;
    inverted[4] = 5;
    const Case cases[] = {
        {Bytes(127, 10), "preview header missing"},
        {inverted, "invalid preview bounds"},
        {pcx_header(2049, 1, 1, 2050), "PreviewPack dimensions exceed supported bounds"},
        {pcx_header(2048, 2048, 1, 2048), "preview dimensions exceed limit"},
        {pcx_header(1024, 1024, 3, 4000), "preview dimensions exceed limit"},
    };
    for (const auto& c : cases) {
        auto r = decode_transfer(c.bytes, CacheKind::Picture, kClassic);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error().display(), c.error);
    }
    // 2048 x 1024 with one plane of 2048 bytes a line passes the header checks
    // (and then fails in the reader, as its scan is missing).
    auto sized = decode_transfer(pcx_header(2048, 1024, 1, 2048), CacheKind::Picture, kClassic);
    ASSERT_FALSE(sized);
    EXPECT_NE(sized.error().display(), "preview dimensions exceed limit");

    std::array<std::uint8_t, 768> palette{};
    palette[3] = 200;
    palette[4] = 100;
    palette[5] = 50;
    auto picture = decode_transfer(testsupport::write_paletted_pcx(3, 2, {0, 1, 0, 1, 1, 0}, palette), CacheKind::Picture, kClassic);
    ASSERT_TRUE(picture) << picture.error().display();
    const auto& p = std::get<TransferPicture>(*picture);
    EXPECT_EQ(p.width, 3u);
    EXPECT_EQ(p.height, 2u);
    EXPECT_EQ(Bytes(p.rgba.begin() + 4, p.rgba.begin() + 8), (Bytes{200, 100, 50, 255}));
}

TEST(NetworkMapTest, InstallAndLoadBackThroughTheCache) {
    testsupport::TempDir dir("zarnik-net-cache");
    const fs::path cache = dir / "cache";
    const Bytes bytes = map_bytes();
    const std::string digest = util::codecs::sha256_hex(bytes);

    EXPECT_EQ(install_received_asset(cache, bytes, "nope", bytes.size(), CacheKind::Map, kClassic).error().display(),
              "invalid map source identity");
    EXPECT_EQ(install_received_asset(cache, bytes, digest, bytes.size() + 1, CacheKind::Map, kClassic).error().display(),
              "invalid received map length");
    Bytes other = bytes;
    other.back() = '#';
    EXPECT_EQ(install_received_asset(cache, other, digest, other.size(), CacheKind::Map, kClassic).error().display(),
              "received map checksum differs");
    EXPECT_FALSE(fs::exists(cache));  // nothing stored before the checks pass

    auto first = install_received_asset(cache, bytes, digest, bytes.size(), CacheKind::Map, kClassic);
    ASSERT_TRUE(first) << first.error().display();
    const auto& loose = std::get<map_source::Loose>(first->source);
    EXPECT_TRUE(loose.pin);
    const auto written = fs::last_write_time(loose.path);
    auto second = install_received_asset(cache, bytes, digest, bytes.size(), CacheKind::Map, kClassic);
    ASSERT_TRUE(second);
    EXPECT_EQ(fs::last_write_time(loose.path), written);  // written once

    auto back = load_received_asset(cache, digest, bytes.size(), CacheKind::Map, kClassic);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->source, first->source);
    EXPECT_EQ(load_received_asset(cache, digest, 0, CacheKind::Map, kClassic).error().display(), "invalid cached map identity");

    std::ofstream(loose.path, std::ios::binary | std::ios::trunc) << std::string(bytes.size(), 'x');
    EXPECT_EQ(load_received_asset(cache, digest, bytes.size(), CacheKind::Map, kClassic).error().display(),
              "cached map identity differs");
    EXPECT_TRUE(fs::exists(loose.path));
    EXPECT_FALSE(load_received_asset(dir / "no-cache", digest, bytes.size(), CacheKind::Map, kClassic));
}

TEST(NetworkMapTest, SendTimeReadChecksTheAnnouncedBytes) {
    testsupport::TempDir dir("zarnik-net-send");
    const Bytes bytes = map_bytes();
    const auto path = dir.write("a.map", std::string(bytes.begin(), bytes.end()));
    const std::string digest = util::codecs::sha256_hex(bytes);
    auto source = LoadedMapSource::loose_of(path, bytes);
    auto ready = prepare_transfer_map_source(source, nullptr);
    ASSERT_TRUE(ready);
    auto sent = std::move(*ready).read(digest, bytes.size());
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, bytes);

    dir.write("a.map", std::string(bytes.size(), 'z'));
    EXPECT_EQ(std::move(*prepare_transfer_map_source(source, nullptr)).read(digest, bytes.size()).error().display(),
              "map bytes changed before upload");
    dir.write("a.map", std::string(bytes.size() + 5, 'z'));
    EXPECT_EQ(std::move(*prepare_transfer_map_source(source, nullptr)).read(digest, bytes.size()).error().display(),
              "map exceeds transfer size limit");

    auto bundled = prepare_transfer_map_source(map_source::Bundled{"zarn-ice-lake.map", 0, ""}, nullptr);
    ASSERT_TRUE(bundled);
    EXPECT_EQ(prepare_transfer_map_source(map_source::Bundled{"other.map", 0, ""}, nullptr).error().display(),
              "selected bundled map is unavailable");
    EXPECT_EQ(prepare_transfer_map_source(map_source::Generated{"x.sed", std::nullopt}, nullptr).error().display(),
              "selected map has no transferable file");

    EXPECT_EQ(matching_loose_map_path(dir.path(), nullptr, "a.map", digest), std::nullopt);
    dir.write("a.map", std::string(bytes.begin(), bytes.end()));
    dir.write("mod/a.map", std::string(bytes.begin(), bytes.end()));
    const fs::path mod = dir / "mod";
    EXPECT_EQ(matching_loose_map_path(dir.path(), &mod, "a.map", digest), mod / "a.map");
    EXPECT_EQ(matching_loose_map_path(dir.path(), &mod, "../a.map", digest), std::nullopt);
}

}  // namespace
}  // namespace zarnik::map::files
