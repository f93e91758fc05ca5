#include "rules/ini/read_recorder.h"

#include "rules/ini/classic_readers.h"
#include "rules/ini/ozzar_readers.h"
#include "rules/ini/pellux_readers.h"
#include "rules/ini/section_reader.h"
#include "rules/ini/thrane_readers.h"

#include <gtest/gtest.h>

#include <thread>

namespace zarnik::rules::ini {
namespace {

IniFile classic(std::string_view text) { return IniFile::from_str(text, IniDialect::Classic); }

TEST(ReadRecorder, LookupsNoteOnlyThroughTheCallersRecorder) {
    const IniFile doc = classic("[A]\nK=1\n");
    const IniSection& a = *doc.section("A");
    ReadRecorder recorder;
    // The section's own lookups and an unrecorded reader note nothing.
    EXPECT_EQ(a.get("K"), "1");
    EXPECT_TRUE(a.contains("K"));
    EXPECT_EQ(read_int(a, "K", 0), 1);
    EXPECT_TRUE(recorder.reads().empty());

    const SectionReader in{a, {IniDialect::Classic, &recorder}};
    EXPECT_TRUE(in.is_present("K"));
    EXPECT_FALSE(in.is_present("Missing"));
    ozzar_read(&recorder, [&] { return in.value("K"); });
    pellux_read(&recorder, [&] { return ozzar_read(&recorder, [&] { return in.value("K"); }); });
    not_ozzar_read(&recorder, [&] { return ozzar_read(&recorder, [&] { return in.value("K"); }); });
    const KeyReads reads = recorder.take();
    EXPECT_TRUE(KeyReads::found(reads.outside_keys(), "A", "K"));
    EXPECT_TRUE(KeyReads::found(reads.ozzar_keys(), "A", "K"));
    EXPECT_TRUE(KeyReads::found(reads.pellux_keys(), "A", "K"));
    EXPECT_FALSE(KeyReads::found(reads.outside_keys(), "A", "Missing"));
    EXPECT_TRUE(recorder.reads().empty());
    for (ReadGate gate : {ReadGate::Ozzar, ReadGate::NotOzzar, ReadGate::Thrane, ReadGate::Pellux, ReadGate::Moltar}) {
        EXPECT_EQ(recorder.depth(gate), 0u);
    }
}

TEST(ReadRecorder, NestedRecordersKeepTheGatesButNotTheKeys) {
    const IniFile doc = classic("[A]\nK=1\nL=2\n");
    const IniSection& a = *doc.section("A");
    ReadRecorder outer;
    GateScope gate(&outer, ReadGate::Thrane);
    (void)SectionReader(a, {IniDialect::Classic, &outer}).value("K");
    ReadRecorder inner = outer.nested();
    (void)SectionReader(a, {IniDialect::Classic, &inner}).value("L");
    EXPECT_TRUE(KeyReads::found(inner.reads().thrane_keys(), "A", "L"));
    EXPECT_FALSE(KeyReads::found(outer.reads().thrane_keys(), "A", "L"));
    KeyReads taken = inner.take();
    KeyReads merged = outer.take();
    merged.absorb(std::move(taken));
    EXPECT_TRUE(KeyReads::found(merged.thrane_keys(), "A", "K"));
    EXPECT_TRUE(KeyReads::found(merged.thrane_keys(), "A", "L"));
    EXPECT_TRUE(taken.empty());
}

TEST(ReadRecorder, ExtensionReadersCountUnderTheirExtension) {
    const IniFile doc = classic("[S]\nK=1\n");
    const IniSection& s = *doc.section("S");
    const IniSection absent{"S"};
    ReadRecorder recorder;
    const ReadContext recording{IniDialect::Classic, &recorder};

    EXPECT_EQ(read_ozzar_int({s, recording}, "K", 0), 1);
    EXPECT_EQ(recorder.depth(ReadGate::Ozzar), 0u);  // the reader closes its gate again
    KeyReads ozzar = recorder.take();
    EXPECT_TRUE(KeyReads::found(ozzar.ozzar_keys(), "S", "K"));
    EXPECT_TRUE(ozzar.outside_keys().empty());

    not_ozzar_read(&recorder, [&] { return read_ozzar_int({s, recording}, "K", 0); });
    KeyReads plain = recorder.take();
    EXPECT_TRUE(plain.ozzar_keys().empty());
    EXPECT_TRUE(KeyReads::found(plain.outside_keys(), "S", "K"));

    pellux_read(&recorder, [&] { return read_pellux_int({s, recording}, "K", 0); });
    EXPECT_TRUE(KeyReads::found(recorder.take().pellux_keys(), "S", "K"));
    thrane_read(&recorder, [&] { return read_thrane_coord3({s, recording}, "K", {}); });
    EXPECT_TRUE(KeyReads::found(recorder.take().thrane_keys(), "S", "K"));
    moltar_read(&recorder, [&] { return read_int({s, recording}, "K", 0); });
    EXPECT_TRUE(KeyReads::found(recorder.take().moltar_keys(), "S", "K"));

    (void)read_ozzar_int({absent, recording}, "K", 0);
    EXPECT_TRUE(recorder.reads().empty());
}

TEST(ReadRecorder, ProjectedValuesAreNotedOnce) {
    IniFile projection;
    projection.merge_rules_projection(classic("[P]\nK=1\n"));
    projection.merge_rules_projection(classic("[P]\nK=2\n"));
    const IniSection& p = *projection.section("P");
    ReadRecorder recorder;
    EXPECT_EQ(read_int({p, {IniDialect::Classic, &recorder}}, "K", 0), 2);
    EXPECT_TRUE(KeyReads::found(recorder.reads().outside_keys(), "P", "K"));
    EXPECT_NE(p.projected_values("K"), nullptr);
}

// Parsing depends on the arguments alone: the same text read in the same
// dialect gives the same document on another thread.
TEST(IniDialect, SameCallSameResultOnAnyThread) {
    const std::string text = "[A]\n+=x\nK=1\nK=2\n[B]:[A]\nL=3\n";
    const IniFile classic_here = IniFile::from_str(text, IniDialect::Classic);
    const IniFile ozzar_here = IniFile::from_str(text, IniDialect::Ozzar);
    EXPECT_NE(classic_here, ozzar_here);
    IniFile classic_there, ozzar_there;
    std::thread worker([&] {
        classic_there = IniFile::from_str(text, IniDialect::Classic);
        ozzar_there = IniFile::from_str(text, IniDialect::Ozzar);
    });
    worker.join();
    EXPECT_EQ(classic_here, classic_there);
    EXPECT_EQ(ozzar_here, ozzar_there);
    // "+" keys and "[B]:[A]" mean something in the Ozzar dialect only.
    EXPECT_EQ(classic_here.section("A")->get("var_0"), std::nullopt);
    EXPECT_EQ(ozzar_here.section("A")->get("var_0"), "x");
    EXPECT_EQ(classic_here.sections().size(), 2u);
    EXPECT_EQ(ozzar_here.sections().size(), 3u);  // the copy of A, then B's own entries
}

}  // namespace
}  // namespace zarnik::rules::ini
