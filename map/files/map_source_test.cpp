#include "map/files/map_source.h"

#include <gtest/gtest.h>

#include "map/files/map_names.h"
#include "testsupport/temp_dir.h"

namespace zarnik::map::files {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string dump(const LoadedMapSource& s) { return s.to_json()->dump(); }

TEST(MapSourceTest, JsonFormsRoundTrip) {
    const std::string sha(64, 'a');
    const LoadedMapSource sources[] = {
        map_source::Loose{"/maps/a.map", 10, sha, nullptr},
        map_source::Mix{"a.map", "maps01.mix", -5, 11, sha},
        map_source::Bundled{"zarn-ice-lake.map", 12, sha},
        map_source::Generated{"x.sed", std::nullopt},
        map_source::Generated{"x.sed", GeneratedSeedSource{"/s/x.sed", 3, sha}},
        map_source::LegacyFallback{"old"},
    };
    for (const auto& s : sources) {
        auto back = LoadedMapSource::from_json(*s.to_json());
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, s) << dump(s);
    }
    EXPECT_EQ(dump(sources[0]), R"({"kind":"loose","path":"/maps/a.map","payload_len":10,"source_sha256":")" + sha + "\"}");
    EXPECT_EQ(dump(sources[1]), R"({"kind":"mix","logical_name":"a.map","source_archive":"maps01.mix","entry_id":-5,"payload_len":11,"source_sha256":")" + sha + "\"}");
    EXPECT_EQ(dump(sources[3]), R"({"kind":"generated","seed_name":"x.sed"})");
    EXPECT_FALSE(sources[3].physical_identity());
    EXPECT_EQ(sources[4].physical_identity()->first, 3u);
    EXPECT_FALSE(sources[5].physical_identity());
    EXPECT_TRUE(identities_match(std::nullopt, std::nullopt));
    EXPECT_FALSE(identities_match(sources[0].physical_identity(), sources[1].physical_identity()));
}

TEST(MapSourceTest, RawPathsAndNativePath) {
    const std::string raw = std::string("/m/a\xFF" "b/x.map");
    const LoadedMapSource s = map_source::Loose{fs::path(raw), 1, "s", nullptr};
    const Json j = *s.to_json();
    EXPECT_EQ(j["path"], "x.map");
    EXPECT_EQ(j["native_path"]["Unix"].size(), raw.size());
    EXPECT_EQ(std::get<map_source::Loose>(*LoadedMapSource::from_json(j)).path.native(), raw);

    auto read = [](Json path, Json native) {
        Json j = {{"kind", "loose"}, {"path", path}, {"native_path", native}, {"payload_len", 1},
                  {"source_sha256", "s"}, {"bundled_ice", true}};
        return std::get<map_source::Loose>(*LoadedMapSource::from_json(j)).path;
    };
    EXPECT_EQ(read("dir/x.map", Json{{"Windows", {120}}}), fs::path());
    EXPECT_EQ(read("x.map", Json{{"Windows", {120}}}), fs::path("x.map"));
    EXPECT_EQ(read("dir/x.map", nullptr), fs::path("dir/x.map"));

    const LoadedMapSource bad_seed = map_source::Generated{"x", GeneratedSeedSource{fs::path("\xFF"), 1, "s"}};
    EXPECT_FALSE(bad_seed.to_json());
}

TEST(MapSourceTest, ReaderErrors) {
    auto error = [](std::string text) { return LoadedMapSource::from_json(Json::parse(text)).error(); };
    EXPECT_EQ(error(R"({"label":"x"})"), "missing field `kind`");
    EXPECT_EQ(error(R"({"kind":"legacy_fallback"})"), "missing field `label`");
    EXPECT_EQ(error(R"({"kind":"zip"})"),
              "unknown variant `zip`, expected one of `loose`, `mix`, `bundled`, `generated`, `legacy_fallback`");
    EXPECT_EQ(error(R"({"kind":"generated","seed_name":"x","seed_source":{"path":"p","payload_len":1}})"),
              "missing field `source_sha256`");
    EXPECT_NE(error(R"({"kind":"mix","logical_name":1})").find("struct variant LoadedMapSource::Mix"),
              std::string::npos);
    EXPECT_NE(error("[1]").find("internally tagged enum LoadedMapSource"), std::string::npos);
}

// The stored text is read strictly: the plain reader would keep the last of
// two equal keys, so a tampered or torn record could change its digest.
TEST(MapSourceTest, StoredTextIsReadStrictly) {
    const std::string good =
        R"({"kind":"bundled","logical_name":"a.map","payload_len":3,"source_sha256":"ab","bundled_ice":true})";
    auto read = LoadedMapSource::from_json_text(good);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (LoadedMapSource{map_source::Bundled{"a.map", 3, "ab"}}));
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {R"({"kind":"bundled","logical_name":"a.map","payload_len":3,"payload_len":4,"source_sha256":"ab"})",
         "duplicate field `payload_len`"},
        {R"({"kind":"loose","kind":"mix"})", "duplicate field `kind`"},
        {R"({"kind":"generated","seed_name":"s","seed_source":{"path":"p","path":"q","payload_len":1,"source_sha256":"c"}})",
         "duplicate field `path`"},
        {R"({"kind":"legacy_fallback","label":"x","extra":{"a":1,"a":2}})", "duplicate field `a`"},
        {R"({"kind":"legacy_fallback","label":"x")", "invalid JSON at byte 38"},
        {std::string(65, '[') + std::string(65, ']'), "JSON nested deeper than 64 levels"},
        {R"({"kind":"legacy_fallback"})", "missing field `label`"},
    };
    for (const Case& c : cases) {
        auto r = LoadedMapSource::from_json_text(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    // Equal keys in different objects are fine.
    EXPECT_TRUE(LoadedMapSource::from_json_text(
        R"({"kind":"generated","seed_name":"s","seed_source":{"kind":1,"seed_name":2,"path":"p","payload_len":1,"source_sha256":"c"}})"));
}

TEST(MapSourceTest, SavedPathNames) {
    EXPECT_EQ(saved_path::basename("/a/b/x.map"), "x.map");
    EXPECT_EQ(saved_path::basename("/a/b/con.map"), std::nullopt);
    EXPECT_EQ(saved_path::component("a/b"), std::nullopt);
    EXPECT_EQ(saved_path::component("a\\b"), std::nullopt);
    EXPECT_EQ(saved_path::component("ok.map"), "ok.map");
}

TEST(MapSourceTest, RestoredLooseLookup) {
    testsupport::TempDir dir("zarnik-map-source");
    const fs::path primary = dir / "primary", game = dir / "game";
    const fs::path in_sub = dir.write("primary/sub/a.map", "x");
    const fs::path in_game = dir.write("game/b.map", "y");
    auto lookup = [&](fs::path p) {
        return LoadedMapSource(map_source::Loose{std::move(p), 1, "s", nullptr}).restored_loose_lookup(game, primary);
    };
    auto sub = lookup(in_sub);
    EXPECT_EQ(sub.name, in_sub.string());
    EXPECT_EQ(sub.folder, primary);
    auto g = lookup(in_game);
    EXPECT_EQ(g.folder, game);
    auto dotdot = lookup(game / ".." / "game" / "b.map");
    EXPECT_EQ(dotdot.name, "b.map");
    EXPECT_EQ(dotdot.folder, std::nullopt);
    auto root_itself = lookup(game);
    EXPECT_EQ(root_itself.folder, std::nullopt);
    auto outside = lookup("/nowhere/c.map");
    EXPECT_EQ(outside.name, "c.map");
    EXPECT_EQ(outside.folder, std::nullopt);
    EXPECT_EQ(LoadedMapSource(map_source::Bundled{"x", 1, "s"}).restored_loose_lookup(game, primary),
              LoadedMapSource::RestoredLookup{});
}

}  // namespace
}  // namespace zarnik::map::files
