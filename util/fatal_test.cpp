#include "util/fatal.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace zarnik::util {
namespace {

TEST(Fatal, BrokenInvariantThrowsWithItsName) {
    try {
        ZARNIK_ASSERT(1 + 1 == 3, "arithmetic still works");
        FAIL() << "assertion did not fire";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.invariant(), "arithmetic still works");
        EXPECT_NE(std::string(e.what()).find("arithmetic still works"), std::string::npos);
        EXPECT_NE(std::string(e.where().file_name()).find("fatal_test.cpp"), std::string::npos);
    }
    EXPECT_NO_THROW(ZARNIK_ASSERT(true, "never"));
}

TEST(ContextError, ChainsOutermostFirst) {
    auto e = ContextError("No such file").context("Failed to read config file: /x/config.toml");
    EXPECT_EQ(e.display(), "Failed to read config file: /x/config.toml: No such file");
    EXPECT_EQ(e.message(), "Failed to read config file: /x/config.toml");
    ASSERT_EQ(e.chain().size(), 2u);
}

}  // namespace
}  // namespace zarnik::util
