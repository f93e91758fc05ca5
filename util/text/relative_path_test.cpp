#include "util/text/relative_path.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::util::text {
namespace {

TEST(RelativePathTest, SplitsAtBothSeparatorsAndDropsEmptyComponents) {
    using V = std::vector<std::string>;
    EXPECT_EQ(relative_path::split("a/b\\c"), (V{"a", "b", "c"}));
    EXPECT_EQ(relative_path::split("a//b/"), (V{"a", "b"}));
    EXPECT_EQ(relative_path::split("Maps/C:x.map"), (V{"Maps", "C:x.map"}));  // a drive only counts at the start
    EXPECT_EQ(relative_path::split("..x/y.."), (V{"..x", "y.."}));
    EXPECT_EQ(relative_path::split(""), V{});
}

TEST(RelativePathTest, RefusesNamesThatLeaveTheFolder) {
    for (std::string_view bad : std::initializer_list<std::string_view>{
             "/etc/passwd", "\\x", "C:/x", "c:x", "Z:", "a/../b", "..", "a\\..", "./a", "a/./b", ".",
             std::string_view("a\0b", 3), std::string_view("\0", 1)}) {
        EXPECT_FALSE(relative_path::split(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace zarnik::util::text
