#include "rules/ini/directives.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

namespace zarnik::rules::ini::directives {
namespace {

// An in-memory include reader that counts what it is asked.
struct Files {
    std::map<std::string, std::string> files;  // by identity
    std::map<std::string, std::string> failures;
    mutable std::vector<std::string> asked;

    IncludeReader reader() const {
        return [this](std::string_view id) -> IncludeAnswer {
            asked.emplace_back(id);
            if (auto f = failures.find(std::string(id)); f != failures.end()) return std::unexpected(f->second);
            auto it = files.find(std::string(id));
            if (it == files.end()) return std::optional<std::vector<std::uint8_t>>{};
            return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
        };
    }
};

DirectiveOptions dollar() {
    DirectiveOptions o;
    o.dollar_includes = true;
    return o;
}
DirectiveOptions hash() {
    DirectiveOptions o;
    o.hash_includes = true;
    return o;
}

std::vector<DiagnosticKind> kinds(const ExpandedIni& e) {
    std::vector<DiagnosticKind> out;
    for (const auto& d : e.diagnostics) out.push_back(d.kind);
    return out;
}

TEST(IncludeIdentity, Normalises) {
    EXPECT_EQ(include_identity("Sub\\.\\A\\..\\B.INI"), "sub/b.ini");
    EXPECT_EQ(include_identity("A\\B.INI"), include_identity("a/./b.ini"));
    EXPECT_EQ(include_identity("../x.ini"), "../x.ini");
    EXPECT_EQ(include_identity("a/../../X.ini"), "../x.ini");
    EXPECT_EQ(include_identity("//a//b"), "a/b");
    EXPECT_TRUE(identity_leaves_folder("../x.ini"));
    EXPECT_TRUE(identity_leaves_folder(".."));
    EXPECT_FALSE(identity_leaves_folder("..x/y.ini"));
    EXPECT_FALSE(identity_leaves_folder("a/b.ini"));
}

TEST(Directives, NothingToExpandLeavesTheIniAlone) {
    Files files;
    IniFile ini = IniFile::from_str("[$Include]\n1=a.ini\n[#include]\n1=b.ini\n[A]\nK=1\n", IniDialect::Classic);
    IniFile copy = ini;
    auto out = process_directives(std::move(ini), "root.ini", files.reader(), DirectiveOptions{});
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->diagnostics.empty());
    EXPECT_EQ(out->ini, copy);
    EXPECT_TRUE(files.asked.empty());

    DirectiveOptions zero;
    zero.max_depth = 0;
    auto bad = process_directives(IniFile::from_str("[A]\nK=1\n", IniDialect::Classic), "root.ini", files.reader(), zero);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "InvalidDepth in root.ini: max_depth must be positive (chain: )");
}

TEST(Directives, DollarIncludesLoadDepthFirstOnce) {
    Files files;
    files.files["a.ini"] = "[$Include]\n1=c.ini\n[A]\nK=a\n";
    files.files["b.ini"] = "[$Include]\n1=A.INI\n[B]\nK=b\n";
    files.files["c.ini"] = "[C]\nK=c\n[A]\nK=c\n";
    files.files["root.ini"] = "[R2]\nX=1\n";
    DirectiveOptions both = dollar();
    both.hash_includes = true;
    auto out = process_directives(IniFile::from_str("[$Include]\n1=a.ini\n2=b.ini\n3=root.ini\n[#include]\n1=x.ini\n", IniDialect::Classic),
                                  "root.ini", files.reader(), both);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->diagnostics.empty());
    EXPECT_EQ(files.asked, (std::vector<std::string>{"a.ini", "c.ini", "b.ini", "root.ini"}));
    EXPECT_EQ(out->ini.section_names(),
              (std::vector<std::string_view>{"$Include", "#include", "A", "C", "B", "R2"}));
    EXPECT_EQ(out->ini.section("A")->get("K"), "c");  // later files lay over earlier ones
    EXPECT_EQ(out->ini.section("#include")->get("1"), "x.ini");  // stays an ordinary section

    Files none;
    auto missing = process_directives(IniFile::from_str("[$Include]\n1=gone.ini\n", IniDialect::Classic), "main.ini", none.reader(), dollar());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(),
              "IncludeMissing in main.ini: Included file 'gone.ini' is missing (chain: main.ini -> gone.ini)");
}

TEST(Directives, HashIncludesFollowRedeclaredKeys) {
    Files files;
    files.files["a.ini"] = "[#include]\n1=b.ini\n[A]\nK=a\n";
    files.files["b.ini"] = "[#include]\n1=root.ini\n2=missing.ini\n3=a.ini\n[B]\nK=b\n";
    auto out = process_directives(IniFile::from_str("[#include]\n1=a.ini\n[R]\nK=r\n", IniDialect::Ozzar), "root.ini",
                                  files.reader(), DirectiveOptions::production(IniDialect::Ozzar));
    ASSERT_TRUE(out);
    EXPECT_EQ(files.asked, (std::vector<std::string>{"a.ini", "b.ini", "missing.ini"}));
    // Key 1 now names the root, key 2 a missing file, key 3 a.ini while a.ini is on b's chain.
    ASSERT_EQ(kinds(*out), (std::vector<DiagnosticKind>{DiagnosticKind::IncludeCycle, DiagnosticKind::IncludeMissing,
                                                        DiagnosticKind::IncludeCycle}));
    EXPECT_EQ(out->diagnostics[0].reference_chain,
              (std::vector<std::string>{"root.ini", "a.ini", "b.ini", "root.ini"}));
    EXPECT_EQ(out->diagnostics[1].reference_chain,
              (std::vector<std::string>{"root.ini", "a.ini", "b.ini", "missing.ini"}));
    EXPECT_EQ(out->ini.section("A")->get("K"), "a");
    EXPECT_EQ(out->ini.section("B")->get("K"), "b");
    EXPECT_EQ(out->ini.section("#include")->get("3"), "a.ini");

    DirectiveOptions strict = DirectiveOptions::production(IniDialect::Ozzar);
    strict.strict = true;
    files.asked.clear();
    auto failed = process_directives(IniFile::from_str("[#include]\n1=a.ini\n", IniDialect::Ozzar), "root.ini",
                                     files.reader(), strict);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DiagnosticKind::IncludeCycle);
}

TEST(Directives, ClassicHashIncludesMergeWholeFiles) {
    Files files;
    files.files["sub/b.ini"] = "[B]\nK=1\n";
    auto out = process_directives(IniFile::from_str("[#include]\n1=Sub\\B.INI\n2=sub/./b.ini\n", IniDialect::Classic), "root.ini",
                                  files.reader(), hash());
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->diagnostics.empty());
    EXPECT_EQ(files.asked.size(), 1u);  // the same identity is read once
    EXPECT_EQ(out->ini.section("B")->get("K"), "1");
}

TEST(Directives, LimitsOfDepthAndWork) {
    Files files;
    files.files["a.ini"] = "[$Include]\n1=b.ini\n[A]\nK=1\n";
    files.files["b.ini"] = "[B]\nK=1\n";
    DirectiveOptions shallow = dollar();
    shallow.max_depth = 1;
    auto out = process_directives(IniFile::from_str("[$Include]\n1=a.ini\n", IniDialect::Classic), "root.ini", files.reader(), shallow);
    ASSERT_TRUE(out);
    EXPECT_EQ(kinds(*out), (std::vector<DiagnosticKind>{DiagnosticKind::IncludeDepthLimit}));
    EXPECT_EQ(out->diagnostics[0].message, "Maximum active reference depth 1 exceeded");
    EXPECT_NE(out->ini.section("A"), nullptr);
    EXPECT_EQ(out->ini.section("B"), nullptr);

    auto many = [](std::size_t n) {
        std::string text = "[$Include]\n";
        for (std::size_t i = 0; i < n; ++i) text += fmt::format("{0}=f{0}.ini\n", i);
        return IniFile::from_str(text, IniDialect::Classic);
    };
    Files all;
    for (int i = 0; i < 1025; ++i) all.files[fmt::format("f{}.ini", i)] = fmt::format("[S{}]\nK=1\n", i);
    EXPECT_TRUE(process_directives(many(1024), "root.ini", all.reader(), dollar()));
    auto over = process_directives(many(1025), "root.ini", all.reader(), dollar());
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, "Maximum total include references 1024 exceeded");

    // The "#include" walk looks ahead over the entries still waiting.
    std::string text = "[#include]\n";
    for (int i = 0; i < 1025; ++i) text += fmt::format("{0}=f{0}.ini\n", i);
    all.asked.clear();
    auto ahead = process_directives(IniFile::from_str(text, IniDialect::Ozzar), "root.ini", all.reader(),
                                    DirectiveOptions::production(IniDialect::Ozzar));
    ASSERT_FALSE(ahead);
    EXPECT_EQ(ahead.error().kind, DiagnosticKind::IncludeWorkLimit);
    EXPECT_TRUE(all.asked.empty());
}

TEST(Directives, ClimbingIdentitiesNeverReachTheReader) {
    Files files;
    files.files["../secret.ini"] = "[Secret]\nK=1\n";
    files.files["ok.ini"] = "[Ok]\nK=1\n";
    auto out = process_directives(IniFile::from_str("[$Include]\n1=..\\secret.ini\n2=ok.ini\n3=a/../../other.ini\n", IniDialect::Classic),
                                  "root.ini", files.reader(), dollar());
    ASSERT_TRUE(out);
    EXPECT_EQ(files.asked, (std::vector<std::string>{"ok.ini"}));
    EXPECT_EQ(out->ini.section("Secret"), nullptr);
    ASSERT_EQ(out->diagnostics.size(), 2u);
    EXPECT_EQ(out->diagnostics[0].display(),
              "IncludeLoadFailed in root.ini: Unable to load '..\\secret.ini': the include path leaves the INI's "
              "folder (chain: root.ini -> ..\\secret.ini)");
}

TEST(Directives, ReaderFailuresAreCollected) {
    Files files;
    files.failures["bad.ini"] = "RNG says no";
    files.files["good.ini"] = "[G]\nK=1\n";
    auto out = process_directives(IniFile::from_str("[$Include]\n1=bad.ini\n2=good.ini\n", IniDialect::Classic), "root.ini",
                                  files.reader(), dollar());
    ASSERT_TRUE(out);
    ASSERT_EQ(out->diagnostics.size(), 1u);
    EXPECT_EQ(out->diagnostics[0].message, "Unable to load 'bad.ini': RNG says no");
    EXPECT_NE(out->ini.section("G"), nullptr);
}

TEST(Inheritance, ParentsFillMissingKeys) {
    Files files;
    auto expand = [&](std::string_view text, DirectiveOptions o = {}) {
        return process_directives(IniFile::from_str(text, IniDialect::Classic), "rules.ini", files.reader(), o);
    };
    auto out = expand("[A]\n$Inherits=B, C\nSpeed=4\n[B]\nStrength=5\nSpeed=3\nArmor=b\n$Inherits=D\n$Include=x\n"
                      "[C]\nArmor=c\nOnlyC=1\n[D]\nDeep=1\n");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->diagnostics.empty());
    const IniSection& a = *out->ini.section("A");
    EXPECT_EQ(a.get("Speed"), "4");
    EXPECT_EQ(a.get("Strength"), "5");
    EXPECT_EQ(a.get("Armor"), "b");
    EXPECT_EQ(a.get("OnlyC"), "1");
    EXPECT_EQ(a.get("Deep"), "1");
    EXPECT_EQ(a.get("$Inherits"), "B, C");
    EXPECT_EQ(a.get("$Include"), std::nullopt);

    auto cycle = expand("[A]\n$Inherits=B\nX=1\n[B]\n$Inherits=A\nY=1\n[S]\n$Inherits=S\n");
    ASSERT_TRUE(cycle);
    EXPECT_EQ(kinds(*cycle), (std::vector<DiagnosticKind>{DiagnosticKind::InheritanceCycle,
                                                          DiagnosticKind::InheritanceCycle,
                                                          DiagnosticKind::InheritanceCycle}));
    EXPECT_EQ(cycle->ini.section("A")->get("Y"), std::nullopt);
    EXPECT_EQ(cycle->ini.section("B")->get("X"), std::nullopt);

    auto missing = expand("[A]\n$Inherits=Nope,,  ,\nX=1\n");
    ASSERT_TRUE(missing);
    ASSERT_EQ(kinds(*missing), (std::vector<DiagnosticKind>{DiagnosticKind::InheritanceParentMissing,
                                                            DiagnosticKind::InheritanceParentMissing}));
    EXPECT_EQ(missing->diagnostics[0].display(),
              "InheritanceParentMissing in rules.ini: Parent section 'Nope' is missing (chain: A -> Nope)");
    EXPECT_EQ(missing->diagnostics[1].message, "Parent section '' is missing");
}

TEST(Inheritance, DepthLimitAndBudget) {
    auto chain = [](int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            text += fmt::format("[S{0}]\nK{0}=1\n", i);
            if (i < n) text += fmt::format("$Inherits=S{}\n", i + 1);
        }
        return IniFile::from_str(text, IniDialect::Classic);
    };
    Files files;
    auto ok = process_directives(chain(65), "r.ini", files.reader(), DirectiveOptions{});
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->diagnostics.empty());
    EXPECT_EQ(ok->ini.section("S1")->get("K65"), "1");
    auto deep = process_directives(chain(66), "r.ini", files.reader(), DirectiveOptions{});
    ASSERT_TRUE(deep);
    EXPECT_EQ(kinds(*deep), (std::vector<DiagnosticKind>{DiagnosticKind::InheritanceDepthLimit}));
    EXPECT_EQ(deep->ini.section("S1")->get("K2"), std::nullopt);
    EXPECT_EQ(deep->ini.section("S2")->get("K66"), "1");

    EXPECT_EQ(inherited_text_budget(IniFile::from_str("[A]\nK=123456789\n", IniDialect::Classic)), 1u << 20);
    std::string wide = "[P]\n";
    for (int i = 0; i < 2000; ++i) wide += fmt::format("K{}={}\n", i, std::string(490, 'x'));
    EXPECT_EQ(inherited_text_budget(IniFile::from_str(wide, IniDialect::Classic)), 32u << 20);
    EXPECT_EQ(inherited_text_budget(IniFile{}), 1u << 20);

    // A hundred sections inherit the same 1 MB parent: the copies exceed the 32 MiB cap.
    std::string big = wide;
    for (int i = 0; i < 100; ++i) big += fmt::format("[C{}]\n$Inherits=P\n", i);
    auto over = process_directives(IniFile::from_str(big, IniDialect::Classic), "r.ini", files.reader(), DirectiveOptions{});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, DiagnosticKind::InheritanceWorkLimit);
    EXPECT_NE(over.error().message.find("Maximum expanded inheritance text 33554432 bytes exceeded"), std::string::npos);
}

}  // namespace
}  // namespace zarnik::rules::ini::directives
