#include "assets/formats/hva_file.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testsupport/hva_writer.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;

std::array<float, 12> matrix(float seed) {
    std::array<float, 12> m{};
    for (int i = 0; i < 12; ++i) m[i] = seed + static_cast<float>(i) / 16.0f;
    return m;
}

std::string reason(const std::expected<HvaFile, store::AssetError>& r) {
    if (r) return "(read)";
    EXPECT_EQ(r.error().kind(), store::AssetError::Kind::InvalidHvaFile);
    return r.error().text();
}

TEST(HvaFile, ReadsNamesAndMatricesInFileOrder) {
    std::vector<std::array<float, 12>> ms;
    for (int i = 0; i < 6; ++i) ms.push_back(matrix(static_cast<float>(i)));
    Bytes bytes = testsupport::write_hva({"body", "turret", "ABCDEFGHIJKLMNOPQ"}, ms);
    bytes.insert(bytes.end(), {1, 2, 3});  // ignored
    const auto hva = HvaFile::from_bytes(bytes);
    ASSERT_TRUE(hva) << hva.error().display();
    EXPECT_EQ(hva->frame_count, 2u);
    EXPECT_EQ(hva->section_count, 3u);
    EXPECT_EQ(hva->section_names, (std::vector<std::string>{"body", "turret", "ABCDEFGHIJKLMNOP"}));
    EXPECT_EQ(hva->matrices, ms);
    // Frame 1, section 0 is the fourth matrix.
    EXPECT_EQ(hva->matrices[1 * 3 + 0], matrix(3));
}

TEST(HvaFile, Failures) {
    EXPECT_EQ(reason(HvaFile::from_bytes(Bytes(23, 0))), "File too small: 23 bytes (need at least 24)");
    EXPECT_EQ(HvaFile::from_bytes(Bytes(23, 0)).error().display(),
              "Invalid HVA file: File too small: 23 bytes (need at least 24)");
    EXPECT_EQ(reason(HvaFile::from_bytes(testsupport::write_hva({}, {}, 5, 0))), "Section count is zero");

    Bytes names = testsupport::write_hva({"a", "b", "c"}, {}, 0);
    names.pop_back();
    EXPECT_EQ(reason(HvaFile::from_bytes(names)), "File too small for 3 section names: 71 bytes");

    std::vector<std::array<float, 12>> ms(6, matrix(1));
    Bytes exact = testsupport::write_hva({"a", "b", "c"}, ms, 2);
    EXPECT_EQ(reason(HvaFile::from_bytes(exact)), "(read)");
    Bytes short_one = exact;
    short_one.pop_back();
    EXPECT_EQ(reason(HvaFile::from_bytes(short_one)),
              fmt::format("File too small for 2 frames of 3 matrices: {} bytes", short_one.size()));

    // Counts whose product passes 32 bits are refused, not wrapped.
    EXPECT_EQ(reason(HvaFile::from_bytes(testsupport::write_hva({"a"}, {}, 0xFFFFFFFFu, 0x10000u))),
              "File too small for 65536 section names: 40 bytes");
    Bytes big = testsupport::write_hva({"a", "b"}, ms, 0x80000001u);
    EXPECT_TRUE(reason(HvaFile::from_bytes(big)).starts_with("File too small for 2147483649 frames of 2 matrices"));
}

TEST(HvaFile, ZeroFramesGiveNamesOnly) {
    const auto hva = HvaFile::from_bytes(testsupport::write_hva({"x", "y"}, {}, 0));
    ASSERT_TRUE(hva) << hva.error().display();
    EXPECT_EQ(hva->section_names.size(), 2u);
    EXPECT_TRUE(hva->matrices.empty());
}

}  // namespace
}  // namespace zarnik::assets::formats
