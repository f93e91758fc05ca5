#include "core/sim/entity/interner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/fatal.h"
#include "util/save/save_codec.h"

namespace zarnik::sim::entity {
namespace {

TEST(StringInterner, NamesAreOneIdPerUpperCaseForm) {
    StringInterner in;
    const InternedId gi = in.intern("Gi");
    EXPECT_EQ(gi, InternedId{0});
    EXPECT_EQ(in.intern("GI"), gi);
    EXPECT_EQ(in.intern("gi"), gi);
    EXPECT_EQ(in.name(gi), "Gi");
    // A direct push adds a second, unreachable entry.
    const InternedId again = in.push("GI");
    EXPECT_EQ(again, InternedId{1});
    EXPECT_EQ(in.get("gi"), gi);
    EXPECT_EQ(in.key_name(InternKey{again}), "GI");
    // The empty name is a name; non-ASCII bytes compare exactly.
    EXPECT_EQ(in.intern(""), in.intern(""));
    EXPECT_NE(in.intern("\xc3\xa9t\xc3\xa9"), in.intern("\xc3\x89T\xc3\x89"));
    // Long mixed-case names are found past the scratch buffer.
    const std::string long_name(100, 'a');
    const InternedId l = in.intern(long_name);
    EXPECT_EQ(in.get(std::string(100, 'A')), l);
    EXPECT_EQ(in.get("absent"), std::nullopt);
    EXPECT_EQ(StringInterner().get("x"), std::nullopt);

    EXPECT_EQ(in.intern_key(InternKey{InternedId{999}}), InternedId{999});
    EXPECT_EQ(in.intern_key(InternKey{std::string_view("GI")}), gi);
    EXPECT_THROW((void)in.key_name(InternKey{InternedId{999}}), util::FatalError);
    EXPECT_EQ(InternedId{7}.display(), "#7");
    EXPECT_EQ(InternedId{7}.debug(), "InternedId(7)");
}

TEST(StringInterner, LoadKeepsIdsAndTheFirstOfEachForm) {
    StringInterner in;
    in.intern("Gi");
    in.push("GI");
    in.intern("tank");
    const StringInterner back = StringInterner::load(in.names());
    EXPECT_EQ(back.names(), (std::vector<std::string>{"Gi", "GI", "tank"}));
    EXPECT_EQ(back.get("GI"), InternedId{0});
    EXPECT_EQ(back.get("TANK"), InternedId{2});
    EXPECT_NE(back.serial(), in.serial());

    // Through the save codec: a counted sequence of strings.
    const auto bytes = util::save::save_codec::serialize(in);
    ASSERT_TRUE(bytes.has_value());
    auto read = util::save::save_codec::deserialize<StringInterner>(*bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->names(), in.names());
    EXPECT_EQ(read->get("gi"), InternedId{0});
}

TEST(StringInterner, FoldIgnoresLetterCase) {
    StringInterner a;
    StringInterner b;
    a.intern("abc");
    b.intern("ABC");
    util::save::StateHasher ha;
    util::save::StateHasher hb;
    a.fold_names(ha);
    b.fold_names(hb);
    EXPECT_EQ(ha.state(), hb.state());
    // One name folds its bytes, then the string terminator.
    util::save::StateHasher manual;
    manual.write(std::string_view("ABC"));
    manual.write_word(std::uint8_t{0xFF});
    EXPECT_EQ(ha.state(), manual.state());
}

TEST(StringInterner, SyncCopiesOnlyWhatChanged) {
    StringInterner sim;
    sim.intern("a");
    StringInterner shown;
    sim.sync_into(shown);
    EXPECT_EQ(shown.names(), sim.names());
    EXPECT_EQ(shown.serial(), sim.serial());
    const auto names_version = shown.synced_names().version();
    const auto map_version = shown.synced_by_name().version();
    sim.sync_into(shown);
    EXPECT_EQ(shown.synced_names().version(), names_version);
    EXPECT_EQ(shown.synced_by_name().version(), map_version);
    sim.intern("b");
    sim.sync_into(shown);
    EXPECT_NE(shown.synced_names().version(), names_version);
    EXPECT_EQ(shown.get("B"), InternedId{1});

    // A clone is new and dirty: it copies in full into the same target.
    StringInterner clone(sim);
    EXPECT_NE(clone.serial(), sim.serial());
    EXPECT_TRUE(clone.synced_names().dirty());
}

}  // namespace
}  // namespace zarnik::sim::entity
