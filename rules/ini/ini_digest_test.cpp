#include "rules/ini/ini_parser.h"

#include "util/save/saved_hash.h"
#include "util/save/state_hasher.h"

#include <gtest/gtest.h>

#include <string>

namespace zarnik::rules::ini {
namespace {

// Expected values were computed with python3 (hashlib, base64, zlib) over the
// canonical texts written out in the tests.

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(IniDigest, CanonicalTextAndItsChecksums) {
    IniFile doc = IniFile::from_str("[A]\nK=1\nL=2\n[B]\nM=3\n", IniDialect::Classic);
    EXPECT_EQ(text_of(doc.save_to_pipe_without(std::nullopt, {})), "[A]\r\nK=1\r\nL=2\r\n\r\n[B]\r\nM=3\r\n");
    EXPECT_EQ(doc.multiplayer_digest(), "3c66157a2c025e61fbe3ba1decf1201a9553f3b652465026a79d8398e5bdafd5");
    EXPECT_EQ(doc.native_crc(), 0x6f3260bdu);
    EXPECT_NE(doc.content_hash(), IniFile::from_str("[A]\nK=1\nL=3\n[B]\nM=3\n", IniDialect::Classic).content_hash());
    EXPECT_NE(doc.content_hash(), IniFile::from_str("[A]\nK=1\n[B]\nL=2\nM=3\n", IniDialect::Classic).content_hash());
    EXPECT_EQ(IniFile::empty().content_hash(), 0x7acdbb98b1344213ull);
    // Names, keys and read values are fed as the state hash feeds texts, nothing between them.
    util::save::StateHasher texts;
    for (const char* t : {"A", "K", "1", "L", "2", "B", "M", "3"}) util::save::hash_value(texts, std::string(t));
    EXPECT_EQ(doc.content_hash(), texts.finish());
    EXPECT_TRUE(IniFile::empty().save_to_pipe_without(std::nullopt, {}).empty());

    // A key read twice is written twice; the content hash writes it once with the indexed value.
    IniFile twice = IniFile::from_str("[A]\nK=1\nK=2\n", IniDialect::Classic);
    EXPECT_EQ(text_of(twice.save_to_pipe_without(std::nullopt, {})), "[A]\r\nK=1\r\nK=2\r\n");
    EXPECT_EQ(twice.content_hash(), IniFile::from_str("[A]\nK=1\n", IniDialect::Classic).content_hash());

    // Excluded keys; a section left empty by them is skipped, a section without entries is a bare header.
    const std::string_view excluded[] = {"L", "M"};
    EXPECT_EQ(text_of(doc.save_to_pipe_without(std::nullopt, excluded)), "[A]\r\nK=1\r\n");
    EXPECT_EQ(doc.multiplayer_digest_without(excluded), IniFile::from_str("[A]\nK=1\n", IniDialect::Classic).multiplayer_digest());
    IniFile bare = IniFile::from_str("[A]\nK=1\n", IniDialect::Classic);
    bare.replace_first_section(IniSection{"E"});
    EXPECT_EQ(text_of(bare.save_to_pipe_without(std::nullopt, {})), "[A]\r\nK=1\r\n\r\n[E]\r\n");

    // Characters above U+00FF become '?': equal texts and digests, different content hashes.
    IniFile euro = IniFile::from_str("[A]\nK=\xE2\x82\xAC\n", IniDialect::Classic);
    IniFile yen = IniFile::from_str("[A]\nK=\xE2\x82\xA5\n", IniDialect::Classic);
    EXPECT_EQ(text_of(euro.save_to_pipe_without(std::nullopt, {})), "[A]\r\nK=?\r\n");
    EXPECT_EQ(euro.native_crc(), yen.native_crc());
    EXPECT_EQ(euro.multiplayer_digest(), yen.multiplayer_digest());
    EXPECT_NE(euro.content_hash(), yen.content_hash());
    // Widened bytes are written back as the bytes they stand for.
    IniFile latin = IniFile::from_bytes(std::vector<std::uint8_t>{'[', 'A', ']', '\n', 'K', '=', 0xE9, '\n'}, IniDialect::Classic);
    EXPECT_EQ(text_of(latin.save_to_pipe_without(std::nullopt, {})), "[A]\r\nK=\xE9\r\n");
}

TEST(IniDigest, DigestSectionOutcomes) {
    struct Case {
        std::string digest_section;
        DigestCheck want;
    };
    const Case cases[] = {
        {"[Digest]\n1=IETmuWQ6G9zuOS+t\n2=yrMptpDOX1Y=\n", DigestCheck::Valid},
        {"[Digest]\n1=IETmuWQ6G9zuOS+tyrMptpDOX1YBAgME\n", DigestCheck::Valid},  // 24 bytes, first 20 right
        {"[Digest]\n1=IETmuWQ6G9zuOS+tyrMptpDOXw==\n", DigestCheck::Malformed},  // 19 bytes
        {"[Digest]\n1=not*base64\n", DigestCheck::Malformed},
        {"[Digest]\n1=AETmuWQ6G9zuOS+tyrMptpDOX1Y=\n", DigestCheck::Mismatch},
        {"", DigestCheck::Missing},
    };
    for (const auto& c : cases) {
        IniFile doc = IniFile::from_str("[A]\nK=1\n" + c.digest_section, IniDialect::Classic);
        EXPECT_EQ(doc.verify_digest(true), c.want) << c.digest_section;
        EXPECT_EQ(doc.verify_digest(false), DigestCheck::NotChecked);
    }
    // The Digest section is removed for a checked load, and the CRC excludes it.
    IniFile doc = IniFile::from_str("[Digest]\n1=IETmuWQ6G9zuOS+tyrMptpDOX1Y=\n[A]\nK=1\n[B]\nM=1\n", IniDialect::Classic);
    const std::uint32_t without = IniFile::from_str("[A]\nK=1\n[B]\nM=1\n", IniDialect::Classic).native_crc();
    EXPECT_EQ(doc.digest_checked_crc(), without);
    EXPECT_NE(doc.native_crc(), without);
    doc.remove_digest_for_checked_load();
    EXPECT_EQ(doc.section_names(), (std::vector<std::string_view>{"A", "B"}));
    EXPECT_EQ(doc.section("B")->get("M"), "1");  // the sorted index moved with the sections
    EXPECT_EQ(doc.section("A")->get("K"), "1");
    EXPECT_EQ(doc.section("Digest"), nullptr);

    // A Digest section without entries counts as missing and stays in place.
    IniFile empty_digest = IniFile::from_str("[A]\nK=1\n", IniDialect::Classic);
    empty_digest.replace_first_section(IniSection{"Digest"});
    EXPECT_EQ(empty_digest.verify_digest(true), DigestCheck::Missing);
    const std::uint32_t before = empty_digest.native_crc();
    EXPECT_EQ(empty_digest.digest_checked_crc(), before);
    empty_digest.remove_digest_for_checked_load();
    EXPECT_EQ(empty_digest.sections().size(), 2u);
}

TEST(IniDigest, DifferingSections) {
    IniFile a = IniFile::from_str("[A]\nK=1\n[A]\nL=2\n[B]\nPicture=x\n[C]\nX=1\n", IniDialect::Classic);
    IniFile b = IniFile::from_str("[A]\nK=1\nL=2\n[C]\nX=2\n[D]\nY=1\n", IniDialect::Classic);
    const std::string_view drawing[] = {"Picture"};
    EXPECT_TRUE(a.differing_sections_without(a, {}).empty());
    EXPECT_EQ(a.differing_sections_without(b, drawing), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(a.differing_sections_without(b, {}), (std::vector<std::string>{"B", "C", "D"}));
}

}  // namespace
}  // namespace zarnik::rules::ini
