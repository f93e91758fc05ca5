#include "rules/pipeline/official_ruleset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"
#include "util/codecs/base64.h"
#include "util/codecs/sha256.h"

namespace zarnik::rules::pipeline {
namespace {

using assets::archive::MixArchive;
using assets::store::NamedArchive;
using testsupport::mix_file;
using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

std::span<const std::uint8_t> view(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

OfficialFile file_of(std::string name, std::string_view text) {
    return OfficialFile{std::move(name), text.size(), util::codecs::sha256_hex(text)};
}

const std::string kRules = "[General]\nName=Official\n";
const std::string kArt = "[Art]\n";
const std::string kAi = "[AI]\n";

// A ruleset over the three stock files, its pack digest and length made from the pack's rule.
OfficialRuleset ruleset(std::string mode = "", std::optional<std::string> mode_text = std::nullopt) {
    OfficialRuleset r;
    r.version = "2026.1-ladder";
    r.files[0] = file_of("rulesmd.ini", kRules);
    r.files[1] = file_of("artmd.ini", kArt);
    r.files[2] = file_of("aimd.ini", kAi);
    if (mode_text) r.files[3] = file_of(mode, *mode_text);
    Sources s;
    s.names = slot_names("rulesmd.ini", "artmd.ini", "aimd.ini", mode);
    s.roots[0] = Content{Content::File{util::codecs::base64_encode(kRules)}};
    s.roots[1] = Content{Content::File{util::codecs::base64_encode(kArt)}};
    s.roots[2] = Content{Content::File{util::codecs::base64_encode(kAi)}};
    if (mode_text) s.roots[3] = Content{Content::File{util::codecs::base64_encode(*mode_text)}};
    const std::string text = s.to_json();
    r.source_sha256 = util::codecs::sha256_hex(text);
    r.byte_length = text.size();
    return r;
}

TEST(OfficialRuleset, Validation) {
    EXPECT_TRUE(ruleset().validate(""));
    EXPECT_TRUE(ruleset().validate("anymode.ini"));  // slots 0 to 2 only: valid for any mode
    EXPECT_TRUE(ruleset("modemd.ini", "[M]\n").validate("ModeMD.ini"));

    struct Row {
        std::function<void(OfficialRuleset&)> change;
        std::string mode;
        std::string error;
    };
    const std::vector<Row> rows = {
        {[](OfficialRuleset& r) { r.version = "Upper"; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.version = "a b"; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.version = "a_b"; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.version = std::string(49, 'a'); }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.version = ""; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.byte_length = 0; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.source_sha256[0] = 'A'; }, "", "invalid official ruleset"},
        {[](OfficialRuleset& r) { r.files[0]->name = "RULESMD.INI"; }, "", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[0]->name = "sub/rulesmd.ini"; }, "", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[0].reset(); }, "", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[2].reset(); }, "", "missing official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[1]->byte_length = kPackSizeLimit + 1; }, "", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[3] = file_of("modemd.ini", "x"); }, "", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) { r.files[3] = file_of("modemd.ini", "x"); }, "other.ini", "invalid official gameplay INI"},
        {[](OfficialRuleset& r) {
             for (int i = 0; i < 3; ++i) r.files[static_cast<std::size_t>(i)]->byte_length = kPackSizeLimit;
         },
         "", "official gameplay INIs exceed limit"},
    };
    for (const auto& row : rows) {
        OfficialRuleset r = ruleset();
        row.change(r);
        auto result = r.validate(row.mode);
        ASSERT_FALSE(result) << row.error;
        EXPECT_EQ(result.error().message, row.error);
    }
    OfficialRuleset digits = ruleset();
    digits.version = "0.9-rc.1";
    EXPECT_TRUE(digits.validate(""));
}

TEST(OfficialRuleset, ProfilesAndRoots) {
    OfficialRuleset expansion = ruleset();
    EXPECT_TRUE(expansion.matches_gameplay_roots(
        util::platform::IniRoots::defaults().with_gameplay_files("RULESMD.INI", "ArtMD.ini", "AIMD.INI")));
    EXPECT_FALSE(expansion.matches_gameplay_roots(util::platform::IniRoots::iv2()));
    OfficialRuleset classic = expansion;
    classic.files[0]->name = "rules.ini";
    EXPECT_EQ((*classic.names("Mode.INI"))[3], "mode.ini");
    EXPECT_EQ((*classic.names(""))[1], "art.ini");
    EXPECT_TRUE(classic.matches_gameplay_roots(util::platform::IniRoots::iv2()));
}

TEST(OfficialRuleset, LocalPackUsesMatchingShippedOrInstalledFiles) {
    OfficialRuleset r = ruleset();
    {  // shipped copies match, even with a modified loose rules INI installed
        testsupport::InstallTree tree;
        tree.file("rulesmd.ini", "[General]\nName=Modified\n");
        auto store = *Store::from_ini_probe_root(tree.root());
        store.append_registered_archive(NamedArchive{
            "iv2md.mix", *MixArchive::from_bytes(testsupport::write_mix(
                             {mix_file("rulesmd.ini", kRules), mix_file("artmd.ini", kArt), mix_file("aimd.ini", kAi)}))});
        auto pack = r.local_pack(store, "");
        ASSERT_TRUE(pack) << pack.error().message;
        ASSERT_TRUE(*pack);
        EXPECT_EQ((*pack)->manifest, r.manifest());
        EXPECT_TRUE(r.verify_download(view(*(*pack)->bytes), ""));
    }
    {  // only the modified rules INI: nothing, so the caller downloads
        testsupport::InstallTree tree;
        tree.file("rulesmd.ini", "[General]\nName=Modified\n");
        tree.file("artmd.ini", kArt);
        tree.file("aimd.ini", kAi);
        auto store = *Store::from_ini_probe_root(tree.root());
        auto pack = r.local_pack(store, "");
        ASSERT_TRUE(pack);
        EXPECT_FALSE(*pack);
    }
}

TEST(OfficialRuleset, DownloadChecks) {
    OfficialRuleset r = ruleset();
    Sources good;
    good.names = slot_names("rulesmd.ini", "artmd.ini", "aimd.ini", "");
    good.roots[0] = Content{Content::File{util::codecs::base64_encode(kRules)}};
    good.roots[1] = Content{Content::File{util::codecs::base64_encode(kArt)}};
    good.roots[2] = Content{Content::File{util::codecs::base64_encode(kAi)}};
    const std::string text = good.to_json();
    ASSERT_EQ(util::codecs::sha256_hex(text), r.source_sha256);
    EXPECT_TRUE(r.verify_download(view(text), ""));
    EXPECT_EQ(r.verify_download(view(text + " "), "").error().message, "room INI pack differs from the advertised file");

    // Packs that are not official: each re-pinned so that only the content check can refuse it.
    auto check = [&](Sources s, const std::string& error) {
        const std::string t = s.to_json();
        OfficialRuleset pinned = r;
        pinned.source_sha256 = util::codecs::sha256_hex(t);
        pinned.byte_length = t.size();
        auto result = pinned.verify_download(view(t), "");
        ASSERT_FALSE(result) << error;
        EXPECT_EQ(result.error().message, error);
    };
    Sources retail = good;
    retail.roots[1] = Content{Content::Retail{util::codecs::sha256_hex(kArt)}};
    check(retail, "unexpected official INI");
    Sources with_include = good;
    with_include.includes.emplace("x.ini", Content{Content::File{""}});
    check(with_include, "unexpected official rules sources");
    Sources mod = good;
    mod.mod_rules = true;
    check(mod, "unexpected official rules sources");
    Sources other = good;
    other.roots[2] = Content{Content::File{util::codecs::base64_encode(std::string_view("[AI]\nX=1\n"))}};
    check(other, "official INI verification failed");
    Sources extra = good;
    extra.roots[4] = Content{Content::File{""}};
    check(extra, "unexpected official INI");
}

TEST(OfficialRuleset, JsonFormIsStrict) {
    OfficialRuleset r = ruleset("modemd.ini", "[M]\n");
    auto back = OfficialRuleset::from_json(r.to_json());
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, r);
    EXPECT_TRUE(r.to_json().starts_with("{\"version\":\"2026.1-ladder\",\"source_sha256\":"));
    std::string extra = r.to_json();
    extra.insert(1, "\"extra\":1,");
    EXPECT_FALSE(OfficialRuleset::from_json(extra));
    std::string four = r.to_json();
    four.replace(four.rfind(",null"), 5, "");
    EXPECT_FALSE(OfficialRuleset::from_json(four));
}

}  // namespace
}  // namespace zarnik::rules::pipeline
