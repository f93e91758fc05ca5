#include "rules/art/buildup_asset_catalog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "testsupport/x87_hardware.h"

namespace zarnik::rules::art {
namespace {

namespace bc = buildup_asset_catalog;
using testsupport::X87Reg;
namespace hw = testsupport::x87hw;

TEST(BuildupAssetCatalog, ClassicControls) {
    struct Case {
        std::int32_t frames;
        bool gate;
        std::int32_t stages;
        double time;
        BuildupControl expect;
    } cases[] = {
        {25, false, 9, 0.06, {0, 12, 4}},
        {40, false, 9, 0.06, {0, 20, 2}},
        {2, false, 9, 1.0, {0, 1, 900}},
        {1, false, 9, 1.0, {0, 0, 1}},
        {3, true, 9, 1.0, {0, 10, 90}},
        {3, true, std::numeric_limits<std::int32_t>::max(), 1.0, {0, std::numeric_limits<std::int32_t>::min(), 1}},
        {10, false, 9, std::nan(""), {0, 5, 0}},
        {10, false, 9, 1e300, {0, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(bc::buildup_control(c.frames, c.gate, c.stages, c.time), c.expect);
    }
}

TEST(BuildupAssetCatalog, OzzarRates) {
    EXPECT_EQ(bc::ozzar_buildup_frames(0, 1.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(bc::ozzar_buildup_frames(5, INFINITY), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(bc::ozzar_buildup_frames(5, 1e300), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(bc::ozzar_buildup_frames(5, 0.0), 0);
    EXPECT_EQ(bc::ozzar_buildup_frames(12, 0.06), 4);
    EXPECT_EQ(bc::ozzar_buildup_frames(1, -2.5), -2250);
}

// The rates follow the classic unit: 53-bit precision, chopped after the
// multiplication and after the division, truncated toward zero.
TEST(BuildupAssetCatalog, RatesMatchTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    const double times[] = {0.06, 0.1, 1.0 / 3.0, 0.7, 2.35, 0.0123456789, 17.3};
    for (double t : times) {
        for (std::int32_t steps : {1, 3, 7, 12, 20, 49}) {
            const X87Reg time = hw::fld_f64(std::bit_cast<std::uint64_t>(t));
            const X87Reg classic = hw::fdiv(hw::fmul(time, hw::fild_i32(900)), hw::fild_i32(steps));
            const auto expect_classic = static_cast<std::int32_t>(hw::fistp_i64(classic));
            EXPECT_EQ(bc::buildup_control(steps * 2, false, 0, t).rate, expect_classic) << t << " " << steps;
            const X87Reg ozzar = hw::fmul(hw::fdiv(time, hw::fild_i32(steps)), hw::fild_i32(900));
            EXPECT_EQ(bc::ozzar_buildup_frames(steps, t), hw::fistp_i32(ozzar)) << t << " " << steps;
        }
    }
}

TEST(BuildupAssetCatalog, QueriesAndHeader) {
    BuildupAssetCatalog c;
    c.store("gapowr", {0, 12, 4}, std::nullopt);
    c.store("GAYARD", {0, 10, 9}, 18);
    EXPECT_TRUE(c.has_buildup("GaPowr"));
    EXPECT_EQ(c.control("gapowr"), (BuildupControl{0, 12, 4}));
    EXPECT_EQ(c.sell_rate("gapowr"), 4);
    EXPECT_EQ(c.sell_rate("gayard"), 18);
    EXPECT_EQ(c.control("none"), (BuildupControl{0, 1, 0}));
    EXPECT_EQ(c.sell_rate("none"), 0);

    std::vector<std::uint8_t> shp{0, 0, 1, 0, 2, 0, 25, 0};
    EXPECT_EQ(bc::shp_header_frame_count(shp), 25);
    shp[7] = 0xFF;
    EXPECT_EQ(bc::shp_header_frame_count(shp), static_cast<std::int16_t>(0xFF19));
    shp.pop_back();
    EXPECT_EQ(bc::shp_header_frame_count(shp), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::art

namespace zarnik::rules::art {
namespace {

class FakeBuildupSource : public BuildupArtSource {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::optional<std::uint32_t>> pictures;  // by image
    std::set<std::string> noted;
    std::vector<std::string> asked;

    std::optional<std::vector<std::uint8_t>> read_noting(std::string_view name) override {
        asked.emplace_back(name);
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        noted.insert(std::string(name));
        return it->second;
    }
    std::optional<std::optional<std::uint32_t>> buildup_picture_frames(std::string_view image, std::string_view,
                                                                       std::string_view picture,
                                                                       std::span<const std::string> replaced) override {
        auto it = pictures.find(std::string(image));
        if (it == pictures.end()) return std::nullopt;
        noted.insert(std::string(picture) + " for " + replaced[0] + "," + replaced[1]);
        return it->second;
    }
    std::set<std::string> take_noted() override { return std::exchange(noted, {}); }
};

std::vector<std::uint8_t> shp_header(std::uint16_t frames, std::size_t size = 8) {
    std::vector<std::uint8_t> b(size, 0);
    if (size >= 8) {
        b[6] = static_cast<std::uint8_t>(frames);
        b[7] = static_cast<std::uint8_t>(frames >> 8);
    }
    return b;
}

TEST(BuildupAssetCatalog, BindClassicAndOzzar) {
    FakeBuildupSource src;
    src.files["GTPOWRMK.SHP"] = shp_header(25);  // the theater-lettered name wins
    src.files["GGYARDMK.SHP"] = shp_header(40);  // only the generic name exists
    src.files["SHORTMK.SHP"] = shp_header(5, 7);
    src.pictures["HDBLD"] = 40000;
    std::vector<BuildupBuilding> b(6);
    b[0] = {"gapowr", "GAPOWR", false, std::nullopt, std::nullopt, "gapowrmk", 9, false};
    b[1] = {"GAYARD", "GAYARD", false, std::nullopt, 2.0, "GAYARDMK", 9, false};
    b[2] = {"SHORT", "SHORT", false, std::nullopt, std::nullopt, "SHORTMK", 9, false};
    b[3] = {"NOART", "NOART", false, std::nullopt, std::nullopt, std::nullopt, 9, false};
    b[4] = {"GATE", "GATE", true, std::nullopt, std::nullopt, "GAPOWRMK", 9, false};
    b[5] = {"HDBLD", "HDBLD", false, std::nullopt, std::nullopt, "HDMK", 9, true};

    const BuildupAssetCatalog classic = BuildupAssetCatalog::bind(b, src, "temperate", 0.06, false);
    EXPECT_EQ(classic.control("GAPOWR"), (BuildupControl{0, 12, 4}));
    EXPECT_EQ(classic.control("gayard"), (BuildupControl{0, 20, 2}));
    EXPECT_FALSE(classic.has_buildup("SHORT"));
    EXPECT_EQ(classic.sell_rate("SHORT"), 0);
    EXPECT_FALSE(classic.has_buildup("NOART"));
    EXPECT_EQ(classic.control("GATE").frames, 10);
    EXPECT_EQ(classic.control("HDBLD").frames, 32767 / 2);
    EXPECT_TRUE(classic.sell_rates.empty());
    EXPECT_TRUE(classic.folder_files.contains("HDMK.png for HDMK.SHP,HGMK.SHP"));
    EXPECT_TRUE(classic.folder_files.contains("GTPOWRMK.SHP"));

    const BuildupAssetCatalog ozzar = BuildupAssetCatalog::bind(b, src, "temperate", 0.06, true);
    EXPECT_EQ(ozzar.control("GAPOWR"), (BuildupControl{0, 12, 4}));
    EXPECT_EQ(ozzar.sell_rate("GAPOWR"), 4);
    const auto yard = ozzar.control("GAYARD");
    EXPECT_EQ(yard.rate, buildup_asset_catalog::ozzar_buildup_frames(20, 0.06));
    EXPECT_EQ(ozzar.sell_rate("GAYARD"), buildup_asset_catalog::ozzar_buildup_frames(20, 2.0));
}

}  // namespace
}  // namespace zarnik::rules::art
