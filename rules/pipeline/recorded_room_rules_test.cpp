#include "rules/pipeline/recorded_room_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/install_tree.h"
#include "util/codecs/base64.h"
#include "util/codecs/sha256.h"
#include "util/codecs/zlib_stream.h"

namespace zarnik::rules::pipeline {
namespace {

using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

std::span<const std::uint8_t> view(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Content whole(std::string_view text) { return Content{Content::File{util::codecs::base64_encode(text)}}; }

RoomIniPack pack_with(const util::platform::IniRoots& roots, std::string_view mode) {
    Sources s;
    s.names = slot_names(roots.rules, roots.art, roots.ai, mode);
    s.roots[0] = whole("[General]\nName=Recorded\n");
    s.roots[1] = whole("[Art]\n");
    s.roots[2] = whole("[AI]\n");
    if (!mode.empty()) s.roots[3] = whole("[Mode]\n");
    return RoomIniPack::from_text(s.to_json());
}

struct Fixture {
    testsupport::InstallTree tree;
    Store store = *Store::from_ini_probe_root(tree.root());
};

TEST(RecordedRoomRules, CaptureAndBindWithTheRecordedRoots) {
    // Recorded with the classic roots, played on a machine set up for the expansion.
    RoomIniPack pack = pack_with(util::platform::IniRoots::iv2(), "Mode.INI");
    auto record = RecordedRoomRules::capture(pack, "Mode.INI", std::nullopt);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(record->mode, "Mode.INI");  // kept as the room wrote it

    auto packed = util::codecs::base64_decode(record->zlib_base64);
    ASSERT_TRUE(packed);
    EXPECT_EQ(*packed, util::codecs::zlib_compress(view(*pack.bytes), 1));

    auto json = RecordedRoomRules::from_json(record->to_json());
    ASSERT_TRUE(json) << json.error().message;
    EXPECT_EQ(*json, *record);

    Fixture f;
    auto bound = record->bind(f.store);
    ASSERT_TRUE(bound) << bound.error().message;
    ASSERT_TRUE(bound->roots());
    EXPECT_EQ(bound->roots()->rules, util::platform::IniRoots::iv2().rules);
    EXPECT_EQ(bound->selected("mode.ini").kind, RoomSelection::Kind::Present);
}

TEST(RecordedRoomRules, CaptureFailures) {
    RoomIniPack pack = pack_with(util::platform::IniRoots::defaults(), "");
    EXPECT_EQ(RecordedRoomRules::capture(pack, "mode.txt", std::nullopt).error().message, "invalid recorded rules mode");
    OfficialRuleset other;
    other.source_sha256 = std::string(64, 'a');
    other.byte_length = pack.manifest.byte_length;
    EXPECT_EQ(RecordedRoomRules::capture(pack, "", other).error().message,
              "recorded rules disagree with the official pin");
    RoomIniPack changed = pack;
    changed.bytes = std::make_shared<const std::string>(*pack.bytes + " ");
    EXPECT_EQ(RecordedRoomRules::capture(changed, "", std::nullopt).error().message,
              "room INI pack differs from the advertised file");
}

TEST(RecordedRoomRules, BindFailures) {
    RoomIniPack pack = pack_with(util::platform::IniRoots::defaults(), "");
    const RecordedRoomRules good = *RecordedRoomRules::capture(pack, "", std::nullopt);
    Fixture f;
    struct Row {
        std::function<void(RecordedRoomRules&)> change;
        std::string error;
    };
    const auto stream = util::codecs::zlib_compress(view(*pack.bytes), 1);
    const std::vector<Row> rows = {
        {[](RecordedRoomRules& r) { r.manifest.byte_length = 0; }, "invalid recorded room rules"},
        {[](RecordedRoomRules& r) { r.mode = "bad"; }, "invalid recorded room rules"},
        {[](RecordedRoomRules& r) { r.zlib_base64 = std::string(kRecordedRulesTextLimit + 4, 'A'); },
         "invalid recorded room rules"},
        {[&](RecordedRoomRules& r) {
             auto extra = stream;
             extra.push_back(7);
             r.zlib_base64 = util::codecs::base64_encode(extra);
         },
         "trailing compressed room rules"},
        {[&](RecordedRoomRules& r) {  // more output than the manifest allows: cut at length + 1
             std::string longer = *pack.bytes + "  ";
             r.zlib_base64 = util::codecs::base64_encode(util::codecs::zlib_compress(view(longer), 1));
         },
         "trailing compressed room rules"},
        {[](RecordedRoomRules& r) { r.manifest.source_sha256 = std::string(64, 'b'); },
         "room INI pack differs from the advertised file"},
    };
    for (const auto& row : rows) {
        RecordedRoomRules r = good;
        row.change(r);
        auto bound = r.bind(f.store);
        ASSERT_FALSE(bound) << row.error;
        EXPECT_EQ(bound.error().message, row.error);
    }
    RecordedRoomRules edited = good;
    edited.official = OfficialRuleset{};
    edited.official->source_sha256 = std::string(64, 'c');
    EXPECT_EQ(edited.bind(f.store).error().message, "recorded official ruleset changed");
}

TEST(RecordedRoomRules, AnOfficialRecordBindsWithTheOfficialRoots) {
    const auto roots = util::platform::IniRoots::defaults();
    RoomIniPack pack = pack_with(roots, "");
    OfficialRuleset official;
    official.version = "1";
    official.source_sha256 = pack.manifest.source_sha256;
    official.byte_length = pack.manifest.byte_length;
    official.files[0] = OfficialFile{"rulesmd.ini", 24, util::codecs::sha256_hex(std::string_view("[General]\nName=Recorded\n"))};
    official.files[1] = OfficialFile{"artmd.ini", 6, util::codecs::sha256_hex(std::string_view("[Art]\n"))};
    official.files[2] = OfficialFile{"aimd.ini", 5, util::codecs::sha256_hex(std::string_view("[AI]\n"))};
    auto record = RecordedRoomRules::capture(pack, "", official);
    ASSERT_TRUE(record) << record.error().message;
    Fixture f;
    auto bound = record->bind(f.store);
    ASSERT_TRUE(bound) << bound.error().message;
    EXPECT_TRUE(bound->roots());
}

}  // namespace
}  // namespace zarnik::rules::pipeline
