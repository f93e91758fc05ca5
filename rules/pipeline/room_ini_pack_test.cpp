#include "rules/pipeline/room_ini_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"
#include "testsupport/sim/python_oracle.h"
#include "util/codecs/base64.h"
#include "util/codecs/sha256.h"

namespace zarnik::rules::pipeline {
namespace {

using assets::archive::MixArchive;
using assets::store::NamedArchive;
using testsupport::mix_file;
using Store = assets::store::AssetStore<assets::store::NoRoomInis>;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

NamedArchive archive(std::string name, std::vector<testsupport::MixFile> files) {
    return NamedArchive{std::move(name), *MixArchive::from_bytes(testsupport::write_mix(files))};
}

struct Fixture {
    testsupport::InstallTree tree;
    std::optional<Store> store;
    void open(std::vector<NamedArchive> archives = {}) {
        store.emplace(*Store::from_ini_probe_root(tree.root()));
        for (auto& a : archives) store->append_registered_archive(std::move(a));
    }
    ShippedInis shipped() const { return ShippedInis(*store, store->ini_roots(), {}); }
};

TEST(RoomIniNames, DependencyAndIniNames) {
    struct Row {
        std::string name;
        bool dependency;
        bool ini;
    };
    const std::vector<Row> rows = {
        {"a/b.ini", true, true},
        {"/a.ini", false, false},
        {"a//b.ini", false, false},
        {"a/.b.ini", false, false},
        {"a.ini.", false, false},
        {"a.ini ", false, false},
        {"a\\b.ini", false, false},
        {"a:b.ini", false, false},
        {"dir/spawn.ini", false, false},
        {"dir/Spawn.ini", true, true},
        {"caf\xc3\xa9.ini", true, true},
        {"x\xc2\x85y.ini", false, false},  // U+0085
        {"tab\t.ini", false, false},
        {"RULES.INI", true, false},
        {"art.shp", true, false},
        {std::string(236, 'a') + ".ini", true, true},   // 240 bytes
        {std::string(237, 'a') + ".ini", false, false},  // 241 bytes
        {".ini", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(dependency_name(row.name), row.dependency) << row.name;
        EXPECT_EQ(ini_name(row.name), row.ini) << row.name;
    }
    auto names = slot_names("RulesMD.INI", "artmd.ini", "AIMD.ini", "");
    EXPECT_EQ(names, (std::array<std::string, 5>{"rulesmd.ini", "artmd.ini", "aimd.ini", "", "langrule.ini"}));
}

TEST(RoomIniContent, CaptureChoosesRetailEditOrFileAndReadsBack) {
    const std::string stock = std::string(200, 'p') + "MIDDLE" + std::string(100, 's');
    Fixture f;
    f.open({archive("iv2md.mix", {mix_file("rulesmd.ini", stock), mix_file("short.ini", std::string(128, 'x') + "A")})});
    auto shipped = f.shipped();
    auto base = shipped.shipped("rulesmd.ini")->bytes;

    struct Row {
        std::string name;
        std::string file;
        int variant;  // index in Content::value
    };
    const std::vector<Row> rows = {
        {"rulesmd.ini", stock, 0},
        {"rulesmd.ini", std::string(100, 'p') + "CHANGED" + std::string(100, 's'), 1},
        {"rulesmd.ini", std::string(200, 'p'), 1},                       // a pure prefix of the base
        {"rulesmd.ini", stock + "tail", 1},                              // the base is a prefix of the file
        {"rulesmd.ini", std::string(64, 'p') + "X" + std::string(64, 's'), 2},  // 64 + 64: whole file
        {"short.ini", std::string(128, 'x') + "B", 2},                   // prefix + suffix exactly 128: whole file
    };
    for (const auto& row : rows) {
        auto copy = shipped.shipped(row.name);
        Content content = Content::capture(bytes_of(row.file), copy->bytes);
        EXPECT_EQ(static_cast<int>(content.value.index()), row.variant) << row.file;
        std::uint64_t budget = kRoomIniBudget;
        auto back = content.read(row.name, shipped, budget);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(text_of(*back), row.file);
        EXPECT_EQ(budget, kRoomIniBudget - row.file.size());
    }

    Content middle = Content::capture(bytes_of(std::string(100, 'p') + "CHANGED" + std::string(100, 's')), base);
    const auto& edit = std::get<Content::Edit>(middle.value);
    EXPECT_EQ(edit.prefix, 100u);
    EXPECT_EQ(edit.suffix, 100u);
    EXPECT_EQ(edit.data, util::codecs::base64_encode(std::string_view("CHANGED")));

    Content none = Content::capture(bytes_of("own"), std::nullopt);
    EXPECT_EQ(std::get<Content::File>(none.value).base64, util::codecs::base64_encode(std::string_view("own")));
}

TEST(RoomIniContent, ReadFailures) {
    Fixture f;
    f.open({archive("iv2md.mix", {mix_file("rulesmd.ini", "[General]\n")})});
    auto shipped = f.shipped();
    const std::string digest = util::codecs::sha256_hex(std::string_view("[General]\n"));
    struct Row {
        Content content;
        std::string name;
        std::uint64_t budget;
        std::string error;
    };
    const std::vector<Row> rows = {
        {{Content::Edit{digest, 6, 5, ""}}, "rulesmd.ini", kRoomIniBudget, "invalid room INI edit"},
        {{Content::Edit{digest, ~0ull, 2, ""}}, "rulesmd.ini", kRoomIniBudget, "invalid room INI edit"},
        {{Content::Retail{digest}}, "artmd.ini", kRoomIniBudget, "the room needs the original artmd.ini"},
        {{Content::Retail{std::string(64, '0')}}, "rulesmd.ini", kRoomIniBudget,
         "the room requires a different original rulesmd.ini"},
        {{Content::Retail{digest}}, "rulesmd.ini", 9, "room INIs too large"},
        {{Content::File{util::codecs::base64_encode(std::string_view("0123456789"))}}, "x.ini", 9,
         "room INIs too large"},
        {{Content::Installed{digest}}, "rulesmd.ini", kRoomIniBudget, "room INI rulesmd.ini has no shared source"},
    };
    for (const auto& row : rows) {
        std::uint64_t budget = row.budget;
        auto read = row.content.read(row.name, shipped, budget);
        ASSERT_FALSE(read) << row.error;
        EXPECT_EQ(read.error().message, row.error);
    }
    std::uint64_t budget = kRoomIniBudget;
    auto bad_base64 = Content{Content::File{"!!"}}.read("x.ini", shipped, budget);
    ASSERT_FALSE(bad_base64);
    EXPECT_FALSE(bad_base64.error().message.empty());

    // A non-INI include must be installed identically; an INI name reads as a root.
    f.tree.file("pic.shp", "shape");
    f.open();
    auto shipped2 = f.shipped();
    const std::string shape = util::codecs::sha256_hex(std::string_view("shape"));
    auto ok = Content{Content::Installed{shape}}.read_include("pic.shp", shipped2, *f.store, budget);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text_of(*ok), "shape");
    EXPECT_EQ(Content{Content::Installed{std::string(64, 'a')}}.read_include("pic.shp", shipped2, *f.store, budget).error().message,
              "the room requires a different pic.shp");
    EXPECT_EQ(Content{Content::Installed{shape}}.read_include("gone.shp", shipped2, *f.store, budget).error().message,
              "the room needs gone.shp");
    EXPECT_EQ(Content{Content::File{"AA=="}}.read_include("pic.shp", shipped2, *f.store, budget).error().message,
              "only gameplay INIs can be included in the snapshot");
}

TEST(RoomIniManifest, ValidityVerificationAndJson) {
    const std::string text = "{\"version\":1}";
    RoomIniManifest good{util::codecs::sha256_hex(text), text.size()};
    EXPECT_TRUE(good.valid());
    const auto bytes = bytes_of(text);
    EXPECT_TRUE(good.verify(bytes));
    auto longer = bytes_of(text + " ");
    EXPECT_EQ(good.verify(longer).error().message, "room INI pack differs from the advertised file");
    EXPECT_FALSE(good.verify(std::span(bytes).first(bytes.size() - 1)));

    RoomIniManifest upper = good;
    for (char& c : upper.source_sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(upper.valid());
    EXPECT_FALSE((RoomIniManifest{good.source_sha256, 0}).valid());
    EXPECT_TRUE((RoomIniManifest{good.source_sha256, kPackSizeLimit}).valid());
    EXPECT_FALSE((RoomIniManifest{good.source_sha256, kPackSizeLimit + 1}).valid());

    EXPECT_EQ(good.to_json(), "{\"source_sha256\":\"" + good.source_sha256 + "\",\"byte_length\":13}");
    EXPECT_EQ(*RoomIniManifest::from_json(good.to_json()), good);
    EXPECT_FALSE(RoomIniManifest::from_json("{\"source_sha256\":\"a\",\"byte_length\":1,\"x\":0}"));
    EXPECT_FALSE(RoomIniManifest::from_json("{\"source_sha256\":\"a\"}"));
    EXPECT_FALSE(RoomIniManifest::from_json("{\"source_sha256\":\"a\",\"byte_length\":1,\"byte_length\":2}"));
}

Sources sample_sources() {
    Sources s;
    s.names = {"rulesmd.ini", "artmd.ini", "aimd.ini", "", "langrule.ini"};
    s.roots[0] = Content{Content::Retail{std::string(64, 'a')}};
    s.roots[1] = Content{Content::Edit{std::string(64, 'b'), 130, 7, "QUJD"}};
    s.roots[2] = Content{Content::File{"W0FJXQo="}};
    s.includes.emplace("z/last.ini", Content{Content::File{"eA=="}});
    s.includes.emplace("a/first.shp", Content{Content::Installed{std::string(64, 'c')}});
    s.mod_rules = true;
    return s;
}

TEST(RoomIniSources, CompactJsonMatchesPythonAndReadsBack) {
    Sources s = sample_sources();
    const std::string text = s.to_json();
    auto python = testsupport::sim::run_python(
        "import json,sys\n"
        "a,b,c='a'*64,'b'*64,'c'*64\n"
        "doc={'version':1,'names':['rulesmd.ini','artmd.ini','aimd.ini','','langrule.ini'],"
        "'roots':[{'retail':a},{'edit':{'base':b,'prefix':130,'suffix':7,'data':'QUJD'}},{'file':'W0FJXQo='},None,None],"
        "'includes':dict(sorted({'z/last.ini':{'file':'eA=='},'a/first.shp':{'installed':c}}.items())),"
        "'mod_rules':True}\n"
        "sys.stdout.write(json.dumps(doc,separators=(',',':')))\n");
    if (!python) GTEST_SKIP() << "python3 missing";
    EXPECT_EQ(text, *python);
    auto back = Sources::from_json(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, s);
}

TEST(RoomIniSources, StrictReading) {
    const std::string good = sample_sources().to_json();
    auto replace = [&](std::string_view from, std::string_view to) {
        std::string out = good;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    struct Row {
        std::string text;
        std::string error;  // empty: any message
    };
    std::string many = "{\"version\":1,\"names\":[\"a\",\"b\",\"c\",\"d\",\"e\"],\"roots\":[null,null,null,null,null],"
                       "\"includes\":{";
    for (int i = 0; i < 1025; ++i) many += (i ? "," : "") + std::string("\"i") + std::to_string(1000 + i) + ".ini\":{\"file\":\"\"}";
    many += "},\"mod_rules\":false}";
    const std::vector<Row> rows = {
        {replace("\"mod_rules\"", "\"extra\":1,\"mod_rules\""), ""},
        {replace("\"names\":[\"rulesmd.ini\",", "\"names\":["), ""},
        {replace("{\"retail\":", "{\"bogus\":"), ""},
        {replace("{\"file\":\"W0FJXQo=\"}", "\"W0FJXQo=\""), ""},
        {replace("\"suffix\":7,", "\"suffix\":7,\"more\":1,"), ""},
        {replace("\"z/last.ini\"", "\"a/first.shp\""), "invalid or duplicate room INI include"},
        {replace("\"z/last.ini\"", "\"../up.ini\""), "invalid or duplicate room INI include"},
        {many, "invalid or duplicate room INI include"},
        {replace("\"prefix\":130", "\"prefix\":-1"), ""},
        {good.substr(0, good.size() - 1), ""},
    };
    for (const auto& row : rows) {
        auto read = Sources::from_json(row.text);
        ASSERT_FALSE(read) << row.text.substr(0, 200);
        if (!row.error.empty()) {
            EXPECT_EQ(read.error().message, row.error);
        }
    }
    EXPECT_EQ(Sources::from_json(std::string(kPackSizeLimit + 1, ' ')).error().message, "room INI pack exceeds 8 MiB");
}

TEST(RoomIniCapture, SlotsNamesAndShippedAi) {
    Fixture f;
    f.tree.file("rulesmd.ini", "[General]\nName=Host\n");
    f.tree.file("artmd.ini", "[Art]\n");
    f.tree.file("aimd.ini", "[AI]\nFrom=Folder\n");
    f.tree.file("langrule.ini", "[Lang]\n");
    f.open({archive("iv2md.mix", {mix_file("aimd.ini", "[AI]\nFrom=Shipped\n"), mix_file("artmd.ini", "[Art]\n")})});

    auto pack = capture_room_ini_pack(*f.store, "", false);
    ASSERT_TRUE(pack) << pack.error().message;
    EXPECT_TRUE(pack->manifest.valid());
    EXPECT_TRUE(pack->manifest.verify(bytes_of(*pack->bytes)));
    auto sources = Sources::from_json(*pack->bytes);
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->names[3], "");
    EXPECT_FALSE(sources->roots[3]);
    EXPECT_FALSE(sources->roots[4]);  // no active mod: no language rules, even though the file exists
    EXPECT_EQ(std::get<Content::File>(sources->roots[0]->value).base64,
              util::codecs::base64_encode(std::string_view("[General]\nName=Host\n")));
    EXPECT_EQ(std::get<Content::Retail>(sources->roots[1]->value).sha256,
              util::codecs::sha256_hex(std::string_view("[Art]\n")));
    // Without an installed AI the shipped AI INI is pinned.
    EXPECT_EQ(std::get<Content::Retail>(sources->roots[2]->value).sha256,
              util::codecs::sha256_hex(std::string_view("[AI]\nFrom=Shipped\n")));

    auto installed = capture_room_ini_pack(*f.store, "gone.ini", true);
    ASSERT_TRUE(installed);
    auto with_ai = Sources::from_json(*installed->bytes);
    EXPECT_EQ(with_ai->names[3], "gone.ini");
    EXPECT_FALSE(with_ai->roots[3]);  // a missing mode INI stays null
    EXPECT_EQ(with_ai->roots[2]->value.index(), 2u);  // the folder's AI INI, whole

    Fixture bare;
    bare.tree.file("rulesmd.ini", "[General]\n");
    bare.open();
    auto missing = capture_room_ini_pack(*bare.store, "", true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "missing gameplay INI artmd.ini");
    EXPECT_EQ(capture_room_ini_pack(*f.store, "x", true).error().message, "unsupported gameplay INI name");
}

TEST(RoomIniCapture, IncludesAreCapturedAndTheLastFailureIsReported) {
    Fixture f;
    f.tree.file("rulesmd.ini", "[#include]\n1=Extra.INI\n2=pic.shp\n[General]\n");
    f.tree.file("extra.ini", "[Extra]\nK=1\n");
    f.tree.file("pic.shp", "shape");
    f.tree.file("artmd.ini", "[Art]\n");
    f.tree.file("aimd.ini", "[AI]\n");
    f.open({archive("ozzar.mix", {mix_file("x.txt", "x")})});
    auto pack = capture_room_ini_pack(*f.store, "", true);
    ASSERT_TRUE(pack) << pack.error().message;
    auto sources = Sources::from_json(*pack->bytes);
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->includes.size(), 2u);
    EXPECT_EQ(std::get<Content::File>(sources->includes.at("extra.ini").value).base64,
              util::codecs::base64_encode(std::string_view("[Extra]\nK=1\n")));
    EXPECT_EQ(std::get<Content::Installed>(sources->includes.at("pic.shp").value).sha256,
              util::codecs::sha256_hex(std::string_view("shape")));

    Fixture g;
    g.tree.file("rulesmd.ini", "[#include]\n1=big.ini\n2=Spawn.ini\n[General]\n");
    g.tree.file("big.ini", std::string(kIncludeAllowance + 1, ';'));
    g.tree.file("spawn.ini", "[S]\n");
    g.tree.file("artmd.ini", "[Art]\n");
    g.tree.file("aimd.ini", "[AI]\n");
    g.open({archive("ozzar.mix", {mix_file("x.txt", "x")})});
    auto failed = capture_room_ini_pack(*g.store, "", true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "unsupported gameplay include name");
}

TEST(RoomIniCapture, PackTextSizeLimitIsExactlyEightMebibytes) {
    // Size the rules file so that the pack text is exactly the limit, then one byte more.
    auto capture_with = [](std::size_t rules_size, std::string_view mode) {
        Fixture f;
        f.tree.file("rulesmd.ini", std::string(rules_size, 'r'));
        f.tree.file("artmd.ini", "[Art]\n");
        f.tree.file("aimd.ini", "[AI]\n");
        f.open();
        return capture_room_ini_pack(*f.store, mode, true);
    };
    auto probe = capture_with(3, "m.ini");
    ASSERT_TRUE(probe);
    const std::size_t overhead = probe->bytes->size() - 4;  // 3 bytes are 4 base64 characters
    for (std::size_t target : {kPackSizeLimit, kPackSizeLimit + 1}) {
        std::size_t extra = 0;
        while ((target - overhead - extra) % 4 != 0) ++extra;
        const std::size_t rules = (target - overhead - extra) / 4 * 3;
        auto pack = capture_with(rules, std::string(1 + extra, 'm') + ".ini");
        if (target == kPackSizeLimit) {
            ASSERT_TRUE(pack) << pack.error().message;
            EXPECT_EQ(pack->bytes->size(), kPackSizeLimit);
        } else {
            ASSERT_FALSE(pack);
            EXPECT_EQ(pack.error().message, "room INI pack exceeds 8 MiB");
        }
    }
}

}  // namespace
}  // namespace zarnik::rules::pipeline
