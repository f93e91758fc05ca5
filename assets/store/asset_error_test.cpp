#include "assets/store/asset_error.h"

#include <gtest/gtest.h>

namespace zarnik::assets::store {
namespace {

TEST(AssetError, DisplayTextsOfEveryKind) {
    struct Case {
        AssetError error;
        std::string text;
    };
    const Case cases[] = {
        {AssetError::io(std::make_error_code(std::errc::no_such_file_or_directory)),
         "IO error reading asset file: No such file or directory (os error 2)"},
        {AssetError::read_limit_exceeded(65536, 70000), "Asset exceeds 65536-byte read limit (observed 70000 bytes)"},
        {AssetError::ambiguous_loose_name("rules.ini"),
         "The selected mod has multiple spellings of rules.ini; keep only one copy"},
        {AssetError::invalid_pal_size(768, 767), "Invalid PAL file: expected 768 bytes, got 767"},
        {AssetError::invalid_shp_header("short"), "Invalid SHP file header: short"},
        {AssetError::shp_frame_out_of_range(7, 7), "SHP frame index 7 out of range (file has 7 frames)"},
        {AssetError::parse_error("PCX", "bad header"), "Parse error in PCX file: bad header"},
        {AssetError::invalid_mix_header("x"), "Invalid MIX archive: x"},
        {AssetError::mix_decryption_error("y"), "MIX decryption failed: y"},
        {AssetError::asset_not_found("cache.mix"), "Asset not found: cache.mix"},
        {AssetError::invalid_tmp_file("z"), "Invalid TMP file: z"},
        {AssetError::tmp_tile_out_of_range(3, 2), "TMP tile index 3 out of range (template has 2 cells)"},
        {AssetError::invalid_vxl_file("v"), "Invalid VXL file: v"},
        {AssetError::invalid_hva_file("h"), "Invalid HVA file: h"},
        {AssetError::bink_error("b"), "Bink error: b"},
        {AssetError::bink_frame_out_of_range(9, 4), "Bink frame index 9 out of range (file has 4 frames)"},
        {AssetError::bink_audio_error("a"), "Bink audio error: a"},
        {AssetError::webm_movie_error("w"), "WebM movie error: w"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.text);
        EXPECT_FALSE(c.error.display().ends_with("."));
        // Only Io has an underlying cause.
        EXPECT_EQ(c.error.source().has_value(), c.error.kind() == AssetError::Kind::Io);
    }
}

TEST(AssetError, DebugFormNamesKindAndFields) {
    EXPECT_EQ(AssetError::read_limit_exceeded(1, 2).debug(), "ReadLimitExceeded { maximum: 1, actual: 2 }");
    EXPECT_EQ(AssetError::asset_not_found("a.mix").debug(), "AssetNotFound { name: \"a.mix\" }");
    EXPECT_EQ(AssetError::invalid_mix_header("r").debug(), "InvalidMixHeader { reason: \"r\" }");
}

}  // namespace
}  // namespace zarnik::assets::store
