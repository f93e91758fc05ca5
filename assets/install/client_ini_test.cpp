#include "assets/install/client_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

using testsupport::TempDir;

ClientIni parse_ok(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto ini = ClientIni::parse(bytes, "test.ini");
    EXPECT_TRUE(ini.has_value()) << (ini ? "" : ini.error().display());
    return ini ? std::move(*ini) : ClientIni{};
}

std::string parse_error(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto ini = ClientIni::parse(bytes, "cat.ini");
    EXPECT_FALSE(ini.has_value());
    return ini ? std::string() : ini.error().display();
}

TEST(ClientIni, SectionsKeysCommentsAndFolding) {
    const ClientIni ini = parse_ok(
        "\xEF\xBB\xBF\xEF\xBB\xBFlead=before\r\n"
        "[ Maps ]\n"
        "Key = a ; note\n"
        "Name=first;second\n"
        "a=1\n"
        "A=2\n"
        "just words\n"
        "=x\n"
        "[]\n"
        "tail=y\n"
        "[maps]\n"
        "later=z");
    const ClientSection* maps = ini.section("MAPS");
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->entries.size(), 5u);
    EXPECT_EQ(maps->entries[0], (std::pair<std::string, std::string>{"Key", "a"}));
    EXPECT_EQ(maps->entries[1].second, "first");
    // The repeated key keeps its first spelling and position and takes the last value.
    EXPECT_EQ(maps->entries[2], (std::pair<std::string, std::string>{"a", "2"}));
    EXPECT_EQ(maps->entries[3], (std::pair<std::string, std::string>{"", "x"}));
    // A repeated header continues the section.
    EXPECT_EQ(maps->entries[4], (std::pair<std::string, std::string>{"later", "z"}));
    // Lines before any header and after "[]" share the unnamed section; the byte
    // order marks are gone from the first key.
    EXPECT_EQ(ini.value("", "lead"), "before");
    EXPECT_EQ(ini.value("", "TAIL"), "y");
    EXPECT_EQ(ini.value("maps", "missing"), std::nullopt);
    EXPECT_EQ(ini.value("nosuch", "key"), std::nullopt);
}

TEST(ClientIni, EnabledValues) {
    const ClientIni ini = parse_ok(
        "[s]\na=No\nb=FALSE\nc=0\nd=\ne=off\nf=00\ng=yes\nh=1\n");
    for (const char* key : {"a", "b", "c", "d", "missing"}) EXPECT_FALSE(ini.enabled("s", key)) << key;
    for (const char* key : {"e", "f", "g", "h"}) EXPECT_TRUE(ini.enabled("S", key)) << key;
}

TEST(ClientIni, InvalidUtf8IsReplacedNotRefused) {
    const ClientIni ini = parse_ok("[s]\nk=a\xFF" "b\n");
    EXPECT_EQ(ini.value("s", "k"), "a\xEF\xBF\xBD" "b");
}

TEST(ClientIni, LineLengthLimit) {
    const std::string exact = "k=" + std::string(4094, 'v');
    const ClientIni ini = parse_ok(exact + "\r\nnext=1\n");
    EXPECT_EQ(ini.value("", "k")->size(), 4094u);
    // Without a line feed the carriage return stays part of the last line.
    EXPECT_EQ(parse_error(exact + "\r"), "Client catalog line exceeds 4096 bytes: cat.ini");
    EXPECT_EQ(parse_error(exact + "v\n"), "Client catalog line exceeds 4096 bytes: cat.ini");
}

TEST(ClientIni, SectionAndEntryLimits) {
    std::string sections;
    for (std::size_t i = 0; i < ClientIni::max_sections; ++i) sections += "[s" + std::to_string(i) + "]\n";
    EXPECT_TRUE(parse_ok(sections).sections.size() == ClientIni::max_sections);
    EXPECT_EQ(parse_error(sections + "[one more]\n"), "Client catalog has too many sections: cat.ini");
    // A repeated header creates nothing and passes.
    parse_ok(sections + "[s0]\n");

    std::string entries = "[s]\n";
    for (std::size_t i = 0; i < ClientIni::max_entries; ++i) entries += "k=v\n";  // folded lines still count
    EXPECT_EQ(parse_ok(entries).section("s")->entries.size(), 1u);
    EXPECT_EQ(parse_error(entries + "k=v\n"), "Client catalog has too many entries: cat.ini");
}

TEST(ClientIni, ReadsFilesUpToTheSizeLimit) {
    const TempDir dir;
    std::string text = "[s]\nk=v\n";
    text.resize(ClientIni::max_file_bytes, '\n');
    const auto exact = dir.write("exact.ini", text);
    auto ini = ClientIni::read(exact);
    ASSERT_TRUE(ini.has_value()) << ini.error().display();
    EXPECT_EQ(ini->value("s", "k"), "v");

    const auto over = dir.write("over.ini", text + " ");
    EXPECT_EQ(ClientIni::read(over).error().display(), "Client catalog exceeds 4 MiB: " + over.string());

    const auto missing = dir / "missing.ini";
    EXPECT_EQ(ClientIni::read(missing).error().display(), "Cannot read " + missing.string() + ": No such file or directory");
    EXPECT_TRUE(ClientIni::read(dir.path()).error().display().starts_with("Cannot read " + dir.path().string() + ": "));
}

}  // namespace
}  // namespace zarnik::assets::install
