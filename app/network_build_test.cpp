// The network build digest: its form, and that it follows the simulation's
// sources and flags. The generator runs on a small tree of its own here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/temp_dir.h"
#include "zarnik_network_build.h"

namespace zarnik::app {
namespace {

bool is_lower_hex_digest(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Runs the generator over `tree` (sources a.cpp and b.h, flags.txt) and
// returns the digest it wrote.
std::string derive(const testsupport::TempDir& tree) {
    const auto header = tree / "out/zarnik_network_build.h";
    const std::string command = std::string("'") + ZARNIK_CMAKE_COMMAND + "' -DSOURCE_ROOT='" + tree.path().string() +
                                "' -DSOURCE_LIST='" + (tree / "sources.txt").string() + "' -DFLAGS_FILE='" +
                                (tree / "flags.txt").string() + "' -DOUTPUT='" + header.string() + "' -P '" +
                                ZARNIK_NETWORK_BUILD_SCRIPT + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "generator failed";
    const std::string text = testsupport::read_file(header);
    const std::string key = "#define ZARNIK_NETWORK_BUILD \"";
    const auto at = text.find(key);
    if (at == std::string::npos) return "no digest in: " + text;
    return text.substr(at + key.size(), 64);
}

TEST(NetworkBuild, BuiltDigestIsSixtyFourLowerCaseHexDigits) {
    EXPECT_TRUE(is_lower_hex_digest(ZARNIK_NETWORK_BUILD)) << ZARNIK_NETWORK_BUILD;
}

TEST(NetworkBuild, FollowsSourcesAndFlagsExactly) {
    testsupport::TempDir tree("zarnik-network-build");
    tree.write("sim/a.cpp", "int step(int x) { return x + 1; }\n");
    tree.write("sim/b.h", "int step(int x);\n");
    tree.write("sources.txt", (tree / "sim/a.cpp").string() + "\n" + (tree / "sim/b.h").string() + "\n");
    tree.write("flags.txt", "flags -O2\n");

    const std::string first = derive(tree);
    ASSERT_TRUE(is_lower_hex_digest(first)) << first;
    EXPECT_EQ(derive(tree), first) << "same inputs, same digest";

    // One changed byte in a simulation source changes the digest...
    tree.write("sim/a.cpp", "int step(int x) { return x + 2; }\n");
    const std::string changed_source = derive(tree);
    ASSERT_TRUE(is_lower_hex_digest(changed_source)) << changed_source;
    EXPECT_NE(changed_source, first);

    // ...and so does a changed flag; restoring both gives the first digest back.
    tree.write("flags.txt", "flags -O3\n");
    const std::string changed_flags = derive(tree);
    EXPECT_NE(changed_flags, changed_source);
    tree.write("sim/a.cpp", "int step(int x) { return x + 1; }\n");
    tree.write("flags.txt", "flags -O2\n");
    EXPECT_EQ(derive(tree), first);
}

TEST(NetworkBuild, MissingSourceFailsTheBuild) {
    testsupport::TempDir tree("zarnik-network-build");
    tree.write("sources.txt", (tree / "sim/gone.cpp").string() + "\n");
    tree.write("flags.txt", "flags\n");
    EXPECT_EQ(derive(tree), "generator failed");
}

}  // namespace
}  // namespace zarnik::app
