#include "rules/art/art_problems.h"

#include <gtest/gtest.h>

#include <thread>

namespace zarnik::rules::art {
namespace {

using V = std::vector<std::string>;

TEST(ArtProblems, DistinctLinesInReportOrder) {
    art_problems::begin();
    EXPECT_EQ(art_problems::take(), V{});
    art_problems::report("ZTNK", "ModelVoxels=", "needs two sizes from 1 to 255", "the tilt follows ModelSize=");
    art_problems::report("A", "Picture=", "cannot be read", "the SHP is drawn");
    art_problems::report("ZTNK", "ModelVoxels=", "needs two sizes from 1 to 255", "the tilt follows ModelSize=");
    art_problems::report("A", "Picture=", "cannot be read", "nothing is drawn");
    EXPECT_EQ(art_problems::take(),
              (V{"[ZTNK] ModelVoxels=: needs two sizes from 1 to 255; the tilt follows ModelSize=.",
                 "[A] Picture=: cannot be read; the SHP is drawn.", "[A] Picture=: cannot be read; nothing is drawn."}));
    art_problems::report("A", "Picture=", "cannot be read", "the SHP is drawn");
    EXPECT_EQ(art_problems::take().size(), 1u);  // seen again after the drain
    art_problems::report("A", "k", "p", "c");
    art_problems::begin();
    EXPECT_EQ(art_problems::take(), V{});
}

TEST(ArtProblems, ReportsFromManyThreads) {
    art_problems::begin();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) art_problems::report("N" + std::to_string(i), "Picture=", "missing", "none");
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(art_problems::take().size(), 100u);
}

}  // namespace
}  // namespace zarnik::rules::art
