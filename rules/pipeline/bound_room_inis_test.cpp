#include "rules/pipeline/bound_room_inis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"
#include "util/codecs/base64.h"

namespace zarnik::rules::pipeline {
namespace {

using assets::archive::MixArchive;
using assets::store::NamedArchive;
using assets::store::RoomIniAnswer;
using testsupport::mix_file;

struct Fixture {
    testsupport::InstallTree tree;
    std::optional<assets::store::AssetStore<BoundRoomInis>> store;
    void open(bool ozzar) {
        store.emplace(*assets::store::AssetStore<BoundRoomInis>::from_ini_probe_root(tree.root()));
        if (ozzar) {
            store->append_registered_archive(
                NamedArchive{"ozzar.mix", *MixArchive::from_bytes(testsupport::write_mix({mix_file("x.txt", "x")}))});
        }
    }
};

Content file(std::string_view text) { return Content{Content::File{util::codecs::base64_encode(text)}}; }

Sources pack_sources(std::string mode = "") {
    Sources s;
    s.names = slot_names("rulesmd.ini", "artmd.ini", "aimd.ini", mode);
    s.roots[0] = file("[#include]\n1=Sub\\Extra.ini\n2=missing.ini\n[General]\nName=Room\n");
    s.roots[1] = file("[#include]\n1=sub/extra.ini\n[Art]\n");
    s.roots[2] = file("[AI]\n");
    s.includes.emplace("sub/extra.ini", file("[Extra]\nK=1\n"));
    return s;
}

std::expected<BoundRoomInis, RoomIniError> bind_pack(const Fixture& f, const Sources& sources, std::string_view mode = "",
                                                      std::optional<util::platform::IniRoots> roots = std::nullopt) {
    RoomIniPack pack = RoomIniPack::from_text(sources.to_json());
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pack.bytes->data()), pack.bytes->size());
    return BoundRoomInis::bind_with_roots(*f.store, pack.manifest, bytes, mode, std::move(roots));
}

TEST(BoundRoomInis, BindsRootsAndIncludesAndAnswersTheStore) {
    Fixture f;
    f.tree.file("rulesmd.ini", "[General]\nName=Installed\n");
    f.tree.file("langrule.ini", "[Lang]\n");
    f.tree.file("readme.txt", "installed");
    f.open(true);
    auto bound = bind_pack(f, pack_sources());
    ASSERT_TRUE(bound) << bound.error().message;

    // Both roots include the same file: it is read once and kept once.
    ASSERT_TRUE(bound->files().contains("sub/extra.ini"));
    EXPECT_FALSE(bound->files().at("missing.ini"));  // an INI include the pack lacks is decided absent
    EXPECT_EQ(bound->covered_names(), (std::set<std::string>{"AIMD.INI", "ARTMD.INI", "LANGRULE.INI", "MISSING.INI",
                                                             "RULESMD.INI", "SUB/EXTRA.INI"}));
    EXPECT_EQ(bound->inis().count(""), 1u);  // the empty mode slot, without a value
    EXPECT_FALSE(bound->inis().at(""));

    const auto* rules = bound->selected("RulesMD.INI").selected;
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->identity.source_archive, "room");
    EXPECT_EQ(rules->identity.logical_name, "rulesmd.ini");
    EXPECT_EQ(*rules->ini.section("Extra")->get("K"), "1");
    EXPECT_FALSE(rules->physical.section("Extra"));
    EXPECT_TRUE(rules->included.empty());
    EXPECT_EQ(bound->selected("langrule.ini").kind, RoomSelection::Kind::Absent);
    EXPECT_EQ(bound->selected("uimd.ini").kind, RoomSelection::Kind::NotRoomFile);

    EXPECT_EQ(bound->raw("RULESMD.ini").kind, RoomIniAnswer::Kind::Present);
    EXPECT_EQ(bound->raw("sub\\Extra.INI").kind, RoomIniAnswer::Kind::Present);
    EXPECT_EQ(bound->raw("LANGRULE.INI").kind, RoomIniAnswer::Kind::Absent);
    EXPECT_EQ(bound->raw("readme.txt").kind, RoomIniAnswer::Kind::NotRoomFile);

    // Attached, the room answers first and never falls back to the installation.
    f.store->set_room_inis(std::make_shared<const BoundRoomInis>(std::move(*bound)));
    auto selected = select_ini(*f.store, "rulesmd.ini");
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected->ini.section("General")->get("Name"), "Room");
    EXPECT_FALSE(f.store->get("langrule.ini"));
    EXPECT_EQ(*f.store->get("readme.txt"), std::vector<std::uint8_t>({'i', 'n', 's', 't', 'a', 'l', 'l', 'e', 'd'}));
    EXPECT_FALSE(select_uimd(*f.store));
}

TEST(BoundRoomInis, BindFailures) {
    Fixture f;
    f.open(true);
    Fixture classic;  // a peer that does not read the Ozzar way
    classic.open(false);

    Sources upper = pack_sources();
    upper.names[0] = "RULESMD.INI";
    Sources no_ai = pack_sources();
    no_ai.roots[2].reset();
    Sources version = pack_sources();
    version.version = 2;
    Sources unused = pack_sources();
    unused.includes.emplace("never.ini", file("[N]\n"));

    struct Row {
        const Fixture* peer;
        Sources sources;
        std::optional<util::platform::IniRoots> roots;
        std::string error;
    };
    const std::vector<Row> rows = {
        {&f, upper, std::nullopt, "room rules require different gameplay INI roots"},
        {&f, version, std::nullopt, "room rules require different gameplay INI roots"},
        {&f, pack_sources(), util::platform::IniRoots::iv2(), "room rules require different gameplay INI roots"},
        {&f, no_ai, std::nullopt, "missing required room INI"},
        {&f, unused, std::nullopt, "the pack contains unused INIs or needs a different INI reader"},
        {&classic, pack_sources(), std::nullopt, "the pack contains unused INIs or needs a different INI reader"},
    };
    for (const auto& row : rows) {
        auto bound = bind_pack(*row.peer, row.sources, "", row.roots);
        ASSERT_FALSE(bound) << row.error;
        EXPECT_EQ(bound.error().message, row.error);
    }

    // A slot name the roots allow but a pack cannot carry.
    auto odd = util::platform::IniRoots::defaults().with_gameplay_files("x", "artmd.ini", "aimd.ini");
    Sources odd_sources = pack_sources();
    odd_sources.names[0] = "x";
    EXPECT_EQ(bind_pack(f, odd_sources, "", odd).error().message, "invalid room INI root");

    // Bytes that are not the advertised ones.
    RoomIniPack pack = RoomIniPack::from_text(pack_sources().to_json());
    std::string other = *pack.bytes + " ";
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(other.data()), other.size());
    EXPECT_EQ(BoundRoomInis::bind_with_roots(*f.store, pack.manifest, bytes, "", std::nullopt).error().message,
              "room INI pack differs from the advertised file");
}

TEST(BoundRoomInis, AnIncludeSharedByTwoRootsIsPaidForOnce) {
    // A 9 MiB shipped include used by two roots: charged twice it would pass the
    // 16 MiB room budget.
    const std::string big = "[Big]\nK=1\n" + std::string(9u << 20, ';') + "\n";
    Fixture f;
    f.open(true);
    f.store->append_registered_archive(
        NamedArchive{"iv2md.mix", *MixArchive::from_bytes(testsupport::write_mix({mix_file("big.ini", big)}))});
    Sources s = pack_sources();
    s.roots[0] = file("[#include]\n1=big.ini\n[General]\n");
    s.roots[1] = file("[#include]\n1=big.ini\n[Art]\n");
    s.includes.clear();
    ShippedInis shipped(*f.store, f.store->ini_roots(), {});
    s.includes.emplace("big.ini", Content::capture(std::span(reinterpret_cast<const std::uint8_t*>(big.data()), big.size()),
                                                   shipped.shipped("big.ini")->bytes));
    ASSERT_EQ(s.includes.at("big.ini").value.index(), 0u);  // carried as the shipped copy
    auto bound = bind_pack(f, s);
    ASSERT_TRUE(bound) << bound.error().message;
    const auto* art = bound->selected("artmd.ini").selected;
    for (const auto& d : art->diagnostics) ADD_FAILURE() << d.display();
    EXPECT_TRUE(art->ini.section("Big"));
}

TEST(BoundRoomInis, CapturedPackBindsOnTheSameInstallation) {
    Fixture f;
    f.tree.file("rulesmd.ini", "[#include]\n1=extra.ini\n[General]\nName=Host\n");
    f.tree.file("extra.ini", "[Extra]\nK=2\n");
    f.tree.file("artmd.ini", "[Art]\n");
    f.tree.file("aimd.ini", "[AI]\n");
    f.tree.file("modemd.ini", "[Mode]\n");
    f.open(true);
    auto pack = capture_room_ini_pack(*f.store, "ModeMD.ini", true);
    ASSERT_TRUE(pack) << pack.error().message;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pack->bytes->data()), pack->bytes->size());
    auto bound = BoundRoomInis::bind_for_room(*f.store, pack->manifest, bytes, "ModeMD.ini", false);
    ASSERT_TRUE(bound) << bound.error().message;
    EXPECT_FALSE(bound->roots());
    EXPECT_EQ(*bound->selected("rulesmd.ini").selected->ini.section("Extra")->get("K"), "2");
    EXPECT_EQ(bound->selected("modemd.ini").kind, RoomSelection::Kind::Present);
    EXPECT_EQ(bound->raw("EXTRA.INI").kind, RoomIniAnswer::Kind::Present);
}

}  // namespace
}  // namespace zarnik::rules::pipeline
