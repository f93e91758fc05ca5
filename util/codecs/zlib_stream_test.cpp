#include "util/codecs/zlib_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/sim/python_oracle.h"

namespace zarnik::util::codecs {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ZlibStream, LevelOneMatchesPythonsZlib) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "[Section" + std::to_string(i % 37) + "]\nKey=" + std::to_string(i * 7) + "\n";
    auto ours = zlib_compress(bytes_of(text), 1);
    auto hex = testsupport::sim::run_python(
        "import zlib,sys\n"
        "t=''.join('[Section%d]\\nKey=%d\\n' % (i % 37, i * 7) for i in range(2000)).encode()\n"
        "sys.stdout.write(zlib.compress(t, 1).hex())\n");
    if (!hex) GTEST_SKIP() << "python3 missing";
    std::string ours_hex;
    for (auto b : ours) {
        static constexpr char kDigits[] = "0123456789abcdef";
        ours_hex += kDigits[b >> 4];
        ours_hex += kDigits[b & 15];
    }
    EXPECT_EQ(ours_hex, *hex);
}

TEST(ZlibStream, BoundedDecompression) {
    const auto text = bytes_of(std::string(100'000, 'z') + "end");
    const auto packed = zlib_compress(text, 1);

    auto whole = zlib_decompress_bounded(packed, text.size() + 1, 7);  // tiny input chunks
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->bytes, text);
    EXPECT_TRUE(whole->consumed_all);

    auto capped = zlib_decompress_bounded(packed, 1000);  // output left when the cap is reached
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->bytes.size(), 1000u);
    EXPECT_FALSE(capped->consumed_all);

    auto trailing_input = packed;
    trailing_input.push_back(0);  // a byte after the end of the stream
    auto trailing = zlib_decompress_bounded(trailing_input, text.size() + 1);
    ASSERT_TRUE(trailing);
    EXPECT_FALSE(trailing->consumed_all);

    auto cut = std::vector<std::uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_FALSE(zlib_decompress_bounded(cut, text.size() + 1));

    auto corrupt = packed;
    corrupt[0] = 0x00;  // not a zlib header
    EXPECT_FALSE(zlib_decompress_bounded(corrupt, text.size() + 1));
}

}  // namespace
}  // namespace zarnik::util::codecs
