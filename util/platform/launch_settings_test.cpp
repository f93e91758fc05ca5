#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/platform/iv2_launch.h"

namespace zarnik::util::platform {
namespace {

TEST(LaunchSettingsTest, Iv2SwitchInAnyCase) {
    struct Case {
        std::vector<std::string> args;
        bool requested;
    } cases[] = {
        {{"-iv2"}, true},         {{"game", "-IV2"}, true}, {{"-Iv2", "x"}, true},
        {{"--iv2"}, false},       {{"iv2"}, false},         {{"-iv2x"}, false},
        {{}, false},              {{"-iv2\xFF"}, false},
    };
    for (const auto& c : cases) {
        platform::iv2_launch::IV2_REQUESTED.store(!c.requested);
        platform::iv2_launch::configure(c.args);
        EXPECT_EQ(platform::iv2_launch::enabled(), c.requested) << (c.args.empty() ? "" : c.args[0]);
    }
    platform::iv2_launch::IV2_REQUESTED.store(false);
}

}  // namespace
}  // namespace zarnik::util::platform
