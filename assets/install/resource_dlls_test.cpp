#include "assets/install/resource_dlls.h"
#include "util/text/ascii.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fnmatch.h>

namespace zarnik::assets::install {
namespace {

const auto L = [](std::vector<std::string> p) { return ResourceDlls::listed(std::move(p)); };

TEST(ResourceDlls, FromLaunchSettings) {
    struct Case {
        std::optional<std::string_view> exe, launcher, extra;
        ResourceDlls want;
    };
    const Case cases[] = {
        {"raruva.exe", "DURVANE.EXE", "anything", ResourceDlls::all_dlls()},
        {"Game.exe", "DURVANE.EXE", std::nullopt, ResourceDlls::not_injected()},
        {std::nullopt, std::nullopt, std::nullopt, ResourceDlls::not_injected()},
        {"Game.exe", "other.exe", std::nullopt, ResourceDlls::not_injected()},
        {"durvane.exe", std::nullopt, "-i=alpha.dll -i=beta*.dll \"raruva.exe\" -SPAWN",
         L({"alpha.dll", "beta*.dll"})},
        {"durvane.exe", std::nullopt, "\"  RARUVA.exe \" -i=alpha.dll", ResourceDlls::all_dlls()},
        {"durvane.exe", std::nullopt, "-i=a.dll \"raruva.exe", ResourceDlls::not_injected()},
        {"durvane.exe", std::nullopt, "\"game.exe\"", ResourceDlls::not_injected()},
        {" , durvane.exe, x.exe", "", "x-i=y.dll -i= \"raruva.exe\"", L({"y.dll", ""})},
        {"Game.exe", std::nullopt, "\"raruva.exe\"", ResourceDlls::not_injected()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceDlls::from_launch(c.exe, c.launcher, c.extra), c.want)
            << c.exe.value_or("-") << " | " << c.extra.value_or("-");
    }
}

TEST(ResourceDlls, HostsByState) {
    EXPECT_EQ(ResourceDlls().host_for("x.dll"), "raruva.exe");
    EXPECT_EQ(ResourceDlls::not_injected().host_for("x.dll"), std::nullopt);
    const ResourceDlls listed = L({"", "beta*.dll"});
    EXPECT_EQ(listed.host_for("Beta1.DLL"), "raruva.exe");
    EXPECT_EQ(listed.host_for("alpha.dll"), std::nullopt);
    EXPECT_EQ(L({""}).host_for(""), "raruva.exe");
}

TEST(ResourceDlls, PatternTable) {
    struct Case {
        std::string_view pattern, name;
        bool match;
    };
    const Case cases[] = {
        {"beta*.dll", "Beta1.DLL", true}, {"a?.dll", "a.dll", true},   {"a?.dll", "ab.dll", true},
        {"a?.dll", "abc.dll", false},     {"*.dll", "x.dll", true},     {"ab??", "ab", true},
        {"", "x.dll", false},             {"", "", true},               {"*?", "", true},
        {"*", "anything.dll", true},      {"*a", "bba", true},          {"*a", "bab.b", false},
        {"a*b*c", "aXbYbZc", true},       {"a*b*c", "aXbYbZ", false},   {"x.dll", "x.dllx", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dll_pattern_matches(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
}

// Without '?' the launcher's wildcard is plain shell globbing on folded names,
// so fnmatch checks the asterisk backtracking on many generated pairs.
TEST(ResourceDlls, AsteriskPatternsAgreeWithFnmatch) {
    const char alphabet[] = {'a', 'B', '.', '*'};
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 20000; ++round) {
        std::string pattern, name;
        for (std::uint32_t i = next() % 7; i > 0; --i) pattern += alphabet[next() % 4];
        for (std::uint32_t i = next() % 7; i > 0; --i) name += alphabet[next() % 3];
        std::string folded_pattern = pattern, folded_name = name;
        for (char& c : folded_pattern) c = util::text::ascii::to_lower(c);
        for (char& c : folded_name) c = util::text::ascii::to_lower(c);
        const bool oracle = fnmatch(folded_pattern.c_str(), folded_name.c_str(), FNM_NOESCAPE) == 0;
        ASSERT_EQ(dll_pattern_matches(pattern, name), oracle) << pattern << " vs " << name;
    }
}

}  // namespace
}  // namespace zarnik::assets::install
