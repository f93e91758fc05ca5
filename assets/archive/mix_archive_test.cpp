#include "assets/archive/mix_archive.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <random>

#include "assets/archive/mix_hash.h"
#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"
#include "util/text/ascii.h"

namespace zarnik::assets::archive {
namespace {

using testsupport::Bytes;
using testsupport::mix_file;
using testsupport::MixForm;
using testsupport::to_bytes;

std::expected<MixArchive, store::AssetError> parse(Bytes bytes) {
    return MixArchive::from_data(store::SharedBytes::from_vector(std::move(bytes)), testsupport::test_public_key());
}

std::string text(std::optional<std::span<const std::uint8_t>> bytes) {
    if (!bytes) return "<none>";
    return std::string(bytes->begin(), bytes->end());
}

TEST(MixArchive, HeaderErrorsNameWhatIsMissing) {
    struct Case {
        Bytes bytes;
        std::string reason;
    };
    Bytes old_two = {2, 0};
    old_two.resize(20, 0);
    Bytes enciphered_83 = {0, 0, 2, 0};
    enciphered_83.resize(83, 0);
    Bytes enciphered_90 = enciphered_83;
    enciphered_90.resize(90, 0);
    Bytes three = testsupport::write_mix({mix_file("a", "1"), mix_file("b", "2"), mix_file("c", "3")},
                                         testsupport::mix_options(MixForm::Enciphered));
    three.resize(120);
    const Case cases[] = {
        {{1, 0, 0}, "File too small: 3 bytes (need at least 4)"},
        {{1, 0, 0, 0, 0}, "File too small for old-header MIX header"},
        {old_two, "File too small for 2 old-header index entries: need 30 bytes"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "File too small for new-format unencrypted header"},
        {{0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, "File too small for 2 index entries: need 34 bytes"},
        {enciphered_83, "File too small for RSA key block: 83 bytes (need at least 84)"},
        {enciphered_90, "File too small for encrypted index header"},
        {three, "File too small for encrypted index: 120 bytes (need 132)"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.bytes);
        ASSERT_FALSE(r) << c.reason;
        EXPECT_EQ(r.error().kind(), store::AssetError::Kind::InvalidMixHeader);
        EXPECT_EQ(r.error().display(), "Invalid MIX archive: " + c.reason);
    }
}

TEST(MixArchive, OldFormAtExactSizeParsesWithUnfetchableEntries) {
    auto layout = testsupport::mix_layout({{5, 0, 4}, {6, 4, 4}}, {}, MixForm::Old);
    layout.declared_body_size = 8;
    Bytes bytes = testsupport::write_mix_layout(layout);
    ASSERT_EQ(bytes.size(), 30u);
    auto archive = parse(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->body_offset(), 30u);
    EXPECT_EQ(archive->entry_count(), 2u);
    EXPECT_EQ(archive->body_size(), 8u);
    EXPECT_TRUE(archive->contains_id(5));
    EXPECT_FALSE(archive->get_by_id(5));
}

TEST(MixArchive, ParseEntriesRefusesAShortIndex) {
    Bytes index(6 + 12 * 2 - 1, 0);
    auto r = MixArchive::parse_entries(index, 2);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Invalid MIX archive: Index of 2 entries at 6 extends past data (29)");
    index.push_back(0);
    EXPECT_TRUE(MixArchive::parse_entries(index, 2));
}

TEST(MixArchive, EveryFormReadsItsFilesFromMemoryAndFromDisk) {
    testsupport::TempDir dir;
    std::vector<testsupport::MixFile> files = {mix_file("rules.ini", "[General]"), mix_file("art.ini", "[Art]"),
                                               mix_file("empty.txt", ""), mix_file("local.mix", "not an archive")};
    struct Case {
        MixForm form;
        std::size_t body_offset;
        std::uint16_t flags;
    };
    const Case cases[] = {
        {MixForm::Old, 6 + 12 * 4, 0},
        {MixForm::NewPlain, 10 + 12 * 4, 0},
        {MixForm::Enciphered, 84 + 56, MixArchive::kEncipheredFlag},
    };
    testsupport::ScopedTestMixKey key;
    for (const auto& c : cases) {
        Bytes bytes = testsupport::write_mix(files, testsupport::mix_options(c.form));
        auto path = dir.write("a.mix", std::string(bytes.begin(), bytes.end()));
        for (bool from_disk : {false, true}) {
            auto archive = from_disk ? MixArchive::load(path) : MixArchive::from_bytes(bytes);
            ASSERT_TRUE(archive) << archive.error().display();
            EXPECT_EQ(archive->body_offset(), c.body_offset);
            EXPECT_EQ(archive->flags(), c.flags);
            EXPECT_EQ(archive->body_size(), 9u + 5u + 14u);
            EXPECT_EQ(text(archive->get_by_name("RULES.INI")), "[General]");
            EXPECT_EQ(text(archive->get_by_name("art.ini")), "[Art]");
            EXPECT_EQ(text(archive->get_by_name("empty.txt")), "");
            EXPECT_FALSE(archive->get_by_name("missing.ini"));
            EXPECT_EQ(archive->source_path() != nullptr, from_disk);
            auto shared = archive->get_shared_by_id(archive::mix_hash::mix_hash("art.ini"));
            ASSERT_TRUE(shared);
            EXPECT_EQ(shared->is_mapped(), from_disk);
            EXPECT_EQ(std::string(shared->as_slice().begin(), shared->as_slice().end()), "[Art]");
            auto nested = archive->nested_archive_by_id(archive::mix_hash::mix_hash("local.mix"));
            ASSERT_TRUE(nested);
            EXPECT_FALSE(*nested);
            EXPECT_FALSE(archive->nested_archive_by_id(archive::mix_hash::mix_hash("nope.mix")));
            // Sorted by signed id.
            for (std::size_t i = 1; i < archive->entries().size(); ++i)
                EXPECT_LE(archive->entries()[i - 1].id, archive->entries()[i].id);
        }
    }
}

// zlib's CRC-32 over the upper-cased name with the classic padding: the
// independent oracle for the ids that name lookups compute.
std::uint32_t zlib_name_id(std::string name) {
    for (char& c : name) c = util::text::ascii::to_upper(c);
    if (std::size_t r = name.size() % 4; r != 0) {
        const char first = name[name.size() - r];
        name.push_back(static_cast<char>(r));
        name.append(3 - r, first);
    }
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
}

TEST(MixArchive, NameLookupsUseTheZlibCrcOfThePaddedName) {
    const std::vector<std::string> names = {"a", "ab", "abc", "abcd", "rules.ini", "Local.Mix", "conquer.mix"};
    std::vector<MixEntry> index;
    Bytes body;
    for (const auto& name : names) {
        index.push_back({static_cast<std::int32_t>(zlib_name_id(name)), static_cast<std::uint32_t>(body.size()),
                         static_cast<std::uint32_t>(name.size())});
        body.insert(body.end(), name.begin(), name.end());
    }
    auto archive = parse(testsupport::write_mix_layout(testsupport::mix_layout(index, body)));
    ASSERT_TRUE(archive);
    for (const auto& name : names) EXPECT_EQ(text(archive->get_by_name(name)), name);
    EXPECT_EQ(text(archive->get_by_name("LOCAL.MIX")), "Local.Mix");
}

TEST(MixArchive, EncipheredIndexUnderAnotherModulusDoesNotReadTheFiles) {
    Bytes bytes = testsupport::write_mix({mix_file("a.txt", "secret")}, testsupport::mix_options(MixForm::Enciphered));
    auto archive = MixArchive::from_data(store::SharedBytes::from_vector(bytes), archive::mix_crypto::classic_public_key());
    if (archive) {
        EXPECT_NE(text(archive->get_by_name("a.txt")), "secret");
    }
}

TEST(MixArchive, SignedOrderDuplicatesAndRanges) {
    // Ids 0x80000000 and 0x7FFFFFFF: the first sorts first.
    Bytes body = to_bytes("ABCDEFGH");
    auto archive = parse(testsupport::write_mix_layout(testsupport::mix_layout(
        {
            {0x7FFFFFFF, 0, 1},
            {static_cast<std::int32_t>(0x80000000u), 1, 1},
            {9, 2, 1},
            {9, 3, 1},
            {9, 4, 1},
            {12, 0xFFFFFFFFu, 0xFFFFFFFFu},
            {13, 8, 0},
            {14, 6, 3},
        },
        body)));
    ASSERT_TRUE(archive);
    const auto& e = archive->entries();
    EXPECT_EQ(e.front().id, static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(e.back().id, 0x7FFFFFFF);
    EXPECT_EQ(text(archive->get_by_id(0x80000000u)), "B");
    EXPECT_EQ(text(archive->get_by_id(0x7FFFFFFFu)), "A");
    // Duplicates keep file order; the halving search over the eight entries
    // (-2^31, 9, 9, 9, 12, 13, 14, 2^31-1) first meets position 4 (id 12),
    // then position 2: the second 9 in file order.
    EXPECT_EQ(e[1].offset, 2u);
    EXPECT_EQ(e[2].offset, 3u);
    EXPECT_EQ(e[3].offset, 4u);
    EXPECT_TRUE(archive->contains_id(9));
    EXPECT_EQ(text(archive->get_by_id(9)), "D");
    // Out of range: absent, not fetched, no error.
    EXPECT_TRUE(archive->contains_id(12));
    EXPECT_FALSE(archive->get_by_id(12));
    EXPECT_FALSE(archive->get_shared_by_id(12));
    EXPECT_FALSE(archive->nested_archive_by_id(12));
    EXPECT_FALSE(archive->get_by_id(14));
    // Size 0 at the very end of the body: an empty slice.
    auto end = archive->get_by_id(13);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->empty());
}

// The classic halving search, written out from its description, as the oracle
// for which of several equal ids a lookup answers.
std::optional<std::size_t> classic_halving(const std::vector<MixEntry>& e, std::int32_t id) {
    std::size_t start = 0, count = e.size();
    if (count == 0) return std::nullopt;
    for (;;) {
        std::size_t half = count / 2, mid = start + half;
        if (e[mid].id > id) {
            if (count < 2) return std::nullopt;
            count = half;
        } else if (e[mid].id == id) {
            return mid;
        } else {
            start = mid + 1;
            count -= half + 1;
            if (count == 0) return std::nullopt;
        }
    }
}

TEST(MixArchive, LookupsAnswerAsTheClassicHalvingSearch) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::size_t n = rng() % 40;
        std::vector<MixEntry> index;
        for (std::size_t i = 0; i < n; ++i)
            index.push_back({static_cast<std::int32_t>(rng() % 12) - 6, static_cast<std::uint32_t>(i), 1});
        auto archive = parse(testsupport::write_mix_layout(testsupport::mix_layout(index, Bytes(n, 0))));
        ASSERT_TRUE(archive);
        for (std::int32_t id = -8; id <= 8; ++id) {
            auto want = classic_halving(archive->entries(), id);
            const MixEntry* got = archive->find(id);
            ASSERT_EQ(got != nullptr, want.has_value());
            if (got) {
                EXPECT_EQ(got, &archive->entries()[*want]);
            }
        }
    }
}

TEST(MixArchive, NestedArchivesShareBytesAndOutliveTheirParent) {
    testsupport::TempDir dir;
    Bytes inner = testsupport::write_mix({mix_file("deep.txt", "deep"), mix_file("more.txt", "more")},
                                         testsupport::mix_options(MixForm::Old));
    Bytes outer = testsupport::write_mix({mix_file("x.txt", "x"), mix_file("inner.mix", inner)});
    auto path = dir.write("outer.mix", std::string(outer.begin(), outer.end()));

    std::optional<MixArchive> nested;
    std::optional<store::SharedBytes> window;
    {
        auto parent = MixArchive::load(path);
        ASSERT_TRUE(parent);
        auto n = parent->nested_archive_by_id(archive::mix_hash::mix_hash("inner.mix"));
        ASSERT_TRUE(n && *n);
        nested = std::move(**n);
        ASSERT_NE(nested->source_path(), nullptr);
        EXPECT_EQ(*nested->source_path(), path);
        // In place: the nested archive's bytes lie inside the parent's mapping.
        EXPECT_GE(nested->data().data(), parent->data().data());
        EXPECT_LE(nested->data().data() + nested->data().size(), parent->data().data() + parent->data().size());
        window = nested->get_shared_by_id(archive::mix_hash::mix_hash("more.txt"));
    }
    EXPECT_EQ(text(nested->get_by_name("deep.txt")), "deep");
    ASSERT_TRUE(window);
    EXPECT_EQ(std::string(window->as_slice().begin(), window->as_slice().end()), "more");
}

TEST(MixArchive, LoadReportsSystemErrors) {
    testsupport::TempDir dir;
    auto missing = MixArchive::load(dir / "none.mix");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), store::AssetError::Kind::Io);
    ASSERT_TRUE(missing.error().source());
    EXPECT_TRUE(missing.error().source()->is(util::platform::IoErrorKind::NotFound));
    auto empty = MixArchive::load(dir.write("empty.mix", ""));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().display(), "Invalid MIX archive: File too small: 0 bytes (need at least 4)");
}

}  // namespace
}  // namespace zarnik::assets::archive
