#include "rules/pipeline/ini_selection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/install_tree.h"
#include "testsupport/mix_writer.h"

namespace zarnik::rules::pipeline {
namespace {

using assets::archive::MixArchive;
using assets::store::NamedArchive;
using assets::store::RoomIniAnswer;
using testsupport::mix_file;

// Every rules log line of one test, "target|message".
class LogLines {
public:
    LogLines()
        : previous_(rules_log::set_thread_sink([this](std::string_view target, std::string_view message) {
              lines.push_back(std::string(target) + "|" + std::string(message));
          })) {}
    ~LogLines() { rules_log::set_thread_sink(std::move(previous_)); }
    std::vector<std::string> lines;

private:
    rules_log::Sink previous_;
};

// A bound room that answers raw bytes and whole selections.
struct FakeRoom {
    std::map<std::string, std::optional<SelectedIni>> files;  // none: marked absent
    RoomIniAnswer raw(std::string_view name) const {
        auto it = files.find(std::string(name));
        if (it == files.end()) return RoomIniAnswer::not_room_file();
        return it->second ? RoomIniAnswer::present({}) : RoomIniAnswer::absent();
    }
    RoomSelection selected(std::string_view name) const {
        auto it = files.find(std::string(name));
        if (it == files.end()) return {};
        if (!it->second) return {RoomSelection::Kind::Absent, nullptr};
        return {RoomSelection::Kind::Present, &*it->second};
    }
};
static_assert(RoomSelections<FakeRoom>);

template <typename R>
struct StoreFixture {
    testsupport::InstallTree tree;
    std::optional<assets::store::AssetStore<R>> store;
    void open(std::vector<NamedArchive> archives = {}) {
        store.emplace(*assets::store::AssetStore<R>::from_ini_probe_root(tree.root()));
        for (auto& a : archives) store->append_registered_archive(std::move(a));
    }
};
using Fixture = StoreFixture<assets::store::NoRoomInis>;

NamedArchive archive(std::string name, std::vector<testsupport::MixFile> files) {
    return NamedArchive{std::move(name), *MixArchive::from_bytes(testsupport::write_mix(files))};
}

std::optional<std::string> value(const ini::IniFile& ini, std::string_view section, std::string_view key) {
    const auto* s = ini.section(section);
    if (!s) return std::nullopt;
    auto v = s->get(key);
    if (!v) return std::nullopt;
    return std::string(*v);
}

TEST(IniSelection, PhysicalSelectionLogsParsesAndIdentifies) {
    Fixture f;
    f.tree.file("rulesmd.ini", "[General]\nName=Loose\n[Tail]\nCut=1");  // no final line feed after Cut
    f.open({archive("iv2md.mix", {mix_file("artmd.ini", "no line feed at all")})});
    LogLines log;

    auto rules = select_physical_ini(*f.store, "rulesmd.ini");
    ASSERT_TRUE(rules) << rules.error().message;
    EXPECT_EQ(value(rules->ini, "General", "Name"), "Loose");
    EXPECT_FALSE(value(rules->ini, "Tail", "Cut"));  // bytes after the last line feed are dropped
    EXPECT_EQ(rules->ini, rules->physical);
    EXPECT_EQ(rules->identity.logical_name, "rulesmd.ini");
    EXPECT_EQ(rules->identity.payload_len, 33u);
    EXPECT_TRUE(rules->included.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("zarnik_rules::rules::retail_sources|Loading rulesmd.ini (33 bytes) from loose:"))
        << log.lines[0];

    auto art = select_physical_ini(*f.store, "artmd.ini");
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->ini.sections().empty());
    EXPECT_EQ(art->identity.source_archive, "iv2md.mix");

    auto missing = select_physical_ini(*f.store, "aimd.ini");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "retail INI aimd.ini is unavailable");
}

TEST(IniSelection, IncludesExpandOnlyWhenTheOzzarArchiveIsRegistered) {
    const std::string rules = "[#include]\n1=first.ini\n2=second.ini\n[General]\nName=Root\n";
    for (bool with_ozzar : {false, true}) {
        Fixture f;
        f.tree.file("rulesmd.ini", rules);
        f.tree.file("first.ini", "[First]\nK=1\n");
        f.tree.file("second.ini", "[Second]\nK=2\n");
        std::vector<NamedArchive> archives;
        if (with_ozzar) archives.push_back(archive("ozzar.mix", {mix_file("x.txt", "x")}));
        f.open(std::move(archives));
        EXPECT_EQ(ozzar_flag(*f.store), with_ozzar);

        auto selected = select_ini(*f.store, "rulesmd.ini");
        ASSERT_TRUE(selected) << selected.error().message;
        if (with_ozzar) {
            EXPECT_EQ(value(selected->ini, "First", "K"), "1");
            EXPECT_EQ(value(selected->ini, "Second", "K"), "2");
            ASSERT_EQ(selected->included.size(), 2u);
            EXPECT_EQ(selected->included[0].logical_name, "first.ini");
            EXPECT_EQ(selected->included[1].logical_name, "second.ini");
            EXPECT_FALSE(selected->physical.section("First"));
        } else {
            EXPECT_FALSE(selected->ini.section("First"));
            EXPECT_EQ(value(selected->ini, "#include", "1"), "first.ini");
            EXPECT_TRUE(selected->included.empty());
        }
    }
}

TEST(IniSelection, TheIncludeBudgetIsThirtyTwoMebibytes) {
    // Two includes of 16 MiB fill the budget exactly; one byte more fails it.
    const std::size_t half = kIncludeBudget / 2;
    for (std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        Fixture f;
        f.tree.file("rulesmd.ini", "[#include]\n1=a.ini\n2=b.ini\n[General]\nName=Root\n");
        f.tree.file("a.ini", ";" + std::string(half - 2, 'a') + "\n");
        f.tree.file("b.ini", ";" + std::string(half - 2 + extra, 'b') + "\n");
        f.open({archive("ozzar.mix", {mix_file("x.txt", "x")})});
        LogLines log;
        auto selected = select_ini(*f.store, "rulesmd.ini");
        if (extra == 0) {
            ASSERT_TRUE(selected) << selected.error().message;
            EXPECT_EQ(selected->included.size(), 2u);
        } else {
            ASSERT_FALSE(selected);
            EXPECT_EQ(selected.error().message, "INI included sources exceed the 32 MiB expansion budget");
        }
    }
}

TEST(IniSelection, ModeIniNamesBlankMissingAndFound) {
    Fixture f;
    f.tree.file("modemd.ini", "[General]\nMode=1\n");
    f.open();
    LogLines log;
    EXPECT_FALSE(select_mode_ini(*f.store, std::nullopt));

    auto blank = select_mode_ini(*f.store, std::string_view(" \t "));
    ASSERT_TRUE(blank && *blank);
    EXPECT_TRUE((*blank)->sections().empty());
    EXPECT_TRUE(log.lines.empty());

    auto missing = select_mode_ini(*f.store, std::string_view("gone.ini"));
    ASSERT_TRUE(missing && *missing);
    EXPECT_TRUE((*missing)->sections().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0],
              "zarnik_rules::rules::retail_sources|Selected mode INI gone.ini is missing; processing an empty layer");

    auto found = select_mode_ini(*f.store, std::string_view(" modemd.ini "));
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(value(**found, "General", "Mode"), "1");
}

TEST(IniSelection, TheShippedAiIniReplacesAModifiedOneOnlyWhenAsked) {
    Fixture f;
    f.tree.file("aimd.ini", "[AI]\nFrom=Folder\n");
    f.open({archive("iv2md.mix", {mix_file("aimd.ini", "[AI]\nFrom=Shipped\n")})});
    const auto roots = util::platform::IniRoots::defaults();

    EXPECT_TRUE(match_ai_file(*f.store, roots, true, false));
    EXPECT_FALSE(match_ai_file(*f.store, roots, true, true));
    EXPECT_FALSE(match_ai_file(*f.store, roots, false, false));
    EXPECT_TRUE(match_ai_file(*f.store, roots.with_gameplay_files(roots.rules, roots.art, "AIMD.INI"), true, false));
    EXPECT_FALSE(match_ai_file(*f.store, roots.with_gameplay_files(roots.rules, roots.art, "myai.ini"), true, false));

    LogLines log;
    auto shipped = select_ai_ini(*f.store, roots, true);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(value(*shipped, "AI", "From"), "Shipped");
    EXPECT_TRUE(log.lines.empty());  // the shipped copy logs no "Loading" line

    auto in_use = select_ai_ini(*f.store, roots, false);
    ASSERT_TRUE(in_use);
    EXPECT_EQ(value(*in_use, "AI", "From"), "Folder");

    // A file in use that comes from a shipped archive is read as it is.
    Fixture g;
    g.open({archive("expandmd01.mix", {mix_file("aimd.ini", "[AI]\nFrom=Expansion\n")}),
            archive("iv2md.mix", {mix_file("aimd.ini", "[AI]\nFrom=Base\n")})});
    auto archived = select_ai_ini(*g.store, roots, true);
    ASSERT_TRUE(archived);
    EXPECT_EQ(value(*archived, "AI", "From"), "Expansion");
}

TEST(IniSelection, ABoundRoomAnswersTheNamesItCovers) {
    StoreFixture<FakeRoom> f;
    f.tree.file("rulesmd.ini", "[General]\nName=Installed\n");
    f.tree.file("aimd.ini", "[AI]\nK=1\n");
    f.open();
    auto room = std::make_shared<FakeRoom>();
    SelectedIni from_room{ini::IniFile::from_str("[General]\nName=Room\n", ini::IniDialect::Classic),
                          ini::IniFile::from_str("", ini::IniDialect::Classic), {}, {}, {}};
    room->files["rulesmd.ini"] = from_room;
    room->files["aimd.ini"] = std::nullopt;
    room->files["uimd.ini"] = std::nullopt;
    f.store->set_room_inis(room);

    auto rules = select_ini(*f.store, "rulesmd.ini");
    ASSERT_TRUE(rules);
    EXPECT_EQ(value(rules->ini, "General", "Name"), "Room");

    auto ai = select_ini(*f.store, "aimd.ini");
    ASSERT_FALSE(ai);
    EXPECT_EQ(ai.error().message, "room INI aimd.ini is absent");
    auto ai_for_match = select_ai_ini(*f.store, util::platform::IniRoots::defaults(), true);
    ASSERT_FALSE(ai_for_match);
    EXPECT_EQ(ai_for_match.error().message, "room AI INI is absent");

    auto optional = select_optional_ini(*f.store, "uimd.ini", false);
    ASSERT_TRUE(optional);
    EXPECT_FALSE(*optional);
}

}  // namespace
}  // namespace zarnik::rules::pipeline
