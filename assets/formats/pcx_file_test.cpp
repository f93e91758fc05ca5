#include "assets/formats/pcx_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <fmt/format.h>

#include "testsupport/pcx_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::PcxSpec;

std::string detail(const std::expected<PcxFile, store::AssetError>& r) {
    if (r) return "(read)";
    EXPECT_EQ(r.error().kind(), store::AssetError::Kind::ParseError);
    EXPECT_EQ(r.error().text(), "PCX");
    return r.error().detail();
}

std::array<std::uint8_t, 768> ramp_palette() {
    std::array<std::uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>(i);
        p[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<std::uint8_t>(i * 7);
    }
    return p;
}

// A paletted image of `width` x `height` with bytes per line `bpl`; padding bytes are `pad`.
PcxSpec paletted(std::uint16_t width, std::uint16_t height, std::uint16_t bpl, std::uint8_t pad = 0) {
    PcxSpec s;
    s.x_max = static_cast<std::uint16_t>(width - 1);
    s.y_max = static_cast<std::uint16_t>(height - 1);
    s.bytes_per_line = bpl;
    for (std::size_t r = 0; r < height; ++r)
        for (std::size_t x = 0; x < bpl; ++x) s.scan.push_back(x < width ? static_cast<std::uint8_t>(r * 16 + x) : pad);
    s.palette = ramp_palette();
    return s;
}

// --- Pillow as the oracle ---

const char* kPillowScript = R"(import sys
from PIL import Image
if sys.argv[1] == "write":
    kind, w, h = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    im = Image.frombytes(kind, (w, h), open(sys.argv[5], "rb").read())
    if kind == "P":
        im.putpalette(open(sys.argv[6], "rb").read())
    im.save(sys.argv[7], format="PCX")
else:
    im = Image.open(sys.argv[2])
    im.load()
    print(im.mode, im.size[0], im.size[1])
    open(sys.argv[3], "wb").write(im.convert("RGB").tobytes())
)";

// The system interpreter carries Debian's Pillow; a user-installed python3
// earlier on the path may not.
const std::string& pillow_python() {
    static const std::string found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"}) {
            if (std::system(fmt::format("{} -c 'import PIL' >/dev/null 2>&1", python).c_str()) == 0) return std::string(python);
        }
        return std::string();
    }();
    return found;
}

bool have_pillow() { return !pillow_python().empty(); }

std::string run_python(const testsupport::TempDir& dir, const std::string& args) {
    const auto script = dir.write("oracle.py", kPillowScript);
    std::string out;
    if (FILE* p = ::popen(fmt::format("{} '{}' {} 2>&1", pillow_python(), script.string(), args).c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

std::string_view chars(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PcxPillow, ReadsWhatPillowWrites) {
    if (!have_pillow()) GTEST_SKIP() << "python3 with Pillow is not installed";
    testsupport::TempDir dir;
    std::mt19937 rng(6170);
    const auto palette = ramp_palette();
    const Bytes pal(palette.begin(), palette.end());
    for (auto [w, h] : {std::pair{1, 1}, {1, 4}, {7, 3}, {64, 5}, {33, 17}, {200, 2}}) {
        for (const char* kind : {"P", "RGB"}) {
            const std::size_t channels = std::string(kind) == "P" ? 1 : 3;
            // Pillow 9 writes one-pixel-wide RGB files with the blue lines missing.
            if (channels == 3 && w == 1) continue;
            Bytes raw(static_cast<std::size_t>(w * h) * channels);
            // Long runs and scattered values, bytes above 191 included.
            for (std::size_t i = 0; i < raw.size(); ++i)
                raw[i] = (i / 9) % 3 == 0 ? static_cast<std::uint8_t>(200 + i / 90 % 50) : static_cast<std::uint8_t>(rng());
            const auto raw_path = dir.write("in.raw", chars(raw));
            const auto pal_path = dir.write("in.pal", chars(pal));
            const auto pcx_path = dir / "out.pcx";
            const std::string out = run_python(dir, fmt::format("write {} {} {} '{}' '{}' '{}'", kind, w, h, raw_path.string(),
                                                                pal_path.string(), pcx_path.string()));
            ASSERT_EQ(out, "") << out;
            const Bytes file = bytes_of(testsupport::read_file(pcx_path));
            const auto pcx = PcxFile::from_bytes(file);
            ASSERT_TRUE(pcx) << kind << " " << w << "x" << h << ": " << pcx.error().display();
            EXPECT_EQ(pcx->width, w);
            EXPECT_EQ(pcx->height, h);
            EXPECT_EQ(pcx->true_color, channels == 3);
            EXPECT_EQ(pcx->pixels, raw) << kind << " " << w << "x" << h;
            if (channels == 1) {
                EXPECT_EQ(pcx->palette, palette);
            }
            // Pillow pads odd widths with zeros and ends exactly: the transfer policy accepts it.
            EXPECT_TRUE(PcxFile::from_transfer_bytes(file)) << kind << " " << w << "x" << h;
        }
    }
}

TEST(PcxPillow, PillowReadsWhatWeWrite) {
    if (!have_pillow()) GTEST_SKIP() << "python3 with Pillow is not installed";
    testsupport::TempDir dir;
    std::mt19937 rng(1);
    for (auto [w, h] : {std::pair{1, 1}, {5, 4}, {120, 3}, {47, 2}, {48, 2}}) {
        Bytes rgb(static_cast<std::size_t>(w * h) * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = i % 7 < 3 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(190 + (i / 21) % 4);
        const auto file = pcx_file::encode_direct_rgb(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), rgb);
        ASSERT_TRUE(file);
        const auto pcx_path = dir.write("ours.pcx", chars(*file));
        const std::string out = run_python(dir, fmt::format("read '{}' '{}'", pcx_path.string(), (dir / "out.rgb").string()));
        EXPECT_EQ(out, fmt::format("RGB {} {}\n", w, h));
        EXPECT_EQ(bytes_of(testsupport::read_file(dir / "out.rgb")), rgb) << w << "x" << h;
        // And our own reader agrees, under every policy.
        const auto back = PcxFile::from_transfer_bytes(*file);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(back->pixels, rgb);
    }
    // A paletted fixture: Pillow's colours equal our RGBA conversion.
    Bytes indexes(9 * 4);
    for (auto& i : indexes) i = static_cast<std::uint8_t>(rng());
    const Bytes file = testsupport::write_paletted_pcx(9, 4, indexes, ramp_palette());
    const auto pcx_path = dir.write("pal.pcx", chars(file));
    EXPECT_EQ(run_python(dir, fmt::format("read '{}' '{}'", pcx_path.string(), (dir / "pal.rgb").string())), "P 9 4\n");
    const auto ours = PcxFile::from_bytes(file);
    ASSERT_TRUE(ours);
    Bytes rgb;
    const auto rgba = ours->to_rgba(std::nullopt);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    EXPECT_EQ(bytes_of(testsupport::read_file(dir / "pal.rgb")), rgb);
}

// --- header and policy failures ---

TEST(PcxFile, HeaderFailures) {
    const auto with = [](auto change) {
        PcxSpec s = paletted(4, 2, 4);
        change(s);
        return testsupport::write_pcx(s);
    };
    const struct {
        const char* what;
        Bytes file;
        std::string expected;
    } cases[] = {
        {"short", Bytes(127, 10), "PCX too short"},
        {"manufacturer", with([](PcxSpec& s) { s.manufacturer = 11; }), "Unsupported PCX header"},
        {"encoding", with([](PcxSpec& s) { s.encoding = 0; }), "Unsupported PCX header"},
        {"bits", with([](PcxSpec& s) { s.bits_per_pixel = 4; }), "Unsupported PCX header"},
        {"version is ignored", with([](PcxSpec& s) { s.version = 99; }), "(read)"},
        {"planes", with([](PcxSpec& s) { s.planes = 2; }), "Only 1-plane or 3-plane PCX is supported"},
        {"x wraps to 0", with([](PcxSpec& s) { s.x_max = 65535; }), "Invalid PCX width"},
        {"x max below x min", with([](PcxSpec& s) { s.x_min = 5, s.x_max = 4; }), "Invalid PCX width"},
        {"y max below y min", with([](PcxSpec& s) { s.y_min = 1, s.y_max = 0; }), "Invalid PCX height"},
        {"y wraps to 0", with([](PcxSpec& s) { s.y_max = 65535; }), "Invalid PCX height"},
        {"bytes per line", with([](PcxSpec& s) { s.bytes_per_line = 3; }), "Invalid PCX bytes per line"},
        {"offset origin", with([](PcxSpec& s) { s.x_min = 10, s.x_max = 13, s.y_min = 7, s.y_max = 8; }), "(read)"},
    };
    for (const auto& c : cases) EXPECT_EQ(detail(PcxFile::from_bytes(c.file)), c.expected) << c.what;
}

TEST(PcxFile, PaletteBlockAndRleRange) {
    // 1 x 1, one plane, exactly 897 bytes with the marker at 128: no RLE data.
    PcxSpec s = paletted(1, 1, 1);
    s.rle = Bytes{};
    EXPECT_EQ(detail(PcxFile::from_bytes(testsupport::write_pcx(s))),
              "PCX scan needs 1 bytes but 0 encoded bytes cannot expand past 0");
    // 896 bytes: no room for the block.
    PcxSpec short_one = paletted(1, 1, 1);
    short_one.palette.reset();
    short_one.rle = Bytes(896 - 128, 12);
    EXPECT_EQ(detail(PcxFile::from_bytes(testsupport::write_pcx(short_one))), "Missing PCX VGA palette");
    // Literal bytes only, too few for the scan.
    PcxSpec literals = paletted(30, 2, 30);
    literals.rle = Bytes(59, 5);
    EXPECT_EQ(detail(PcxFile::from_bytes(testsupport::write_pcx(literals))), "PCX RLE stream ended early");
    // 10 bytes of data for a scan of 400.
    PcxSpec tiny = paletted(20, 20, 20);
    tiny.rle = Bytes(10, 0xFF);
    EXPECT_EQ(detail(PcxFile::from_bytes(testsupport::write_pcx(tiny))),
              "PCX scan needs 400 bytes but 10 encoded bytes cannot expand past 315");

    // Three planes: a trailing block whose marker happens to be 12 is left out
    // of the RLE data; without it everything after the header is data.
    PcxSpec rgb;
    rgb.planes = 3;
    rgb.x_max = 1;
    rgb.bytes_per_line = 2;
    rgb.scan = {1, 2, 3, 4, 5, 6};
    std::array<std::uint8_t, 768> junk{};
    junk.fill(0xC5);  // would be runs if decoded
    rgb.palette = junk;
    const auto with_block = PcxFile::from_bytes(testsupport::write_pcx(rgb));
    ASSERT_TRUE(with_block) << with_block.error().display();
    EXPECT_EQ(with_block->pixels, (Bytes{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(with_block->palette, (std::array<std::uint8_t, 768>{}));
    EXPECT_TRUE(with_block->true_color);
    rgb.palette.reset();
    const auto without = PcxFile::from_bytes(testsupport::write_pcx(rgb));
    ASSERT_TRUE(without);
    EXPECT_EQ(without->pixels, (Bytes{1, 3, 5, 2, 4, 6}));
}

TEST(PcxFile, RunsAndPolicies) {
    const auto file = [](PcxSpec s) { return testsupport::write_pcx(s); };
    // Width 3 with bytes per line 4: a padding byte per line.
    const Bytes padded_zero = file(paletted(3, 2, 4, 0));
    const Bytes padded_nonzero = file(paletted(3, 2, 4, 9));
    EXPECT_EQ(detail(PcxFile::from_bytes(padded_nonzero)), "(read)");
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(padded_zero)), "(read)");
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(padded_nonzero)), "Nonzero transfer PCX row padding");
    for (auto [w, bpl] : {std::pair{3, 5}, {4, 5}}) {
        const Bytes wide = file(paletted(static_cast<std::uint16_t>(w), 2, static_cast<std::uint16_t>(bpl)));
        EXPECT_EQ(detail(PcxFile::from_bytes(wide)), "(read)");
        EXPECT_EQ(detail(PcxFile::from_transfer_bytes(wide)), "Unreferenced transfer PCX row data");
    }
    const auto read = PcxFile::from_bytes(padded_nonzero);
    EXPECT_EQ(read->pixels, (Bytes{0, 1, 2, 16, 17, 18}));

    // A count-0 run is skipped, except from a peer.
    PcxSpec empty_run = paletted(2, 1, 2);
    empty_run.rle = Bytes{192, 77, 4, 5};
    EXPECT_EQ(PcxFile::from_bytes(file(empty_run))->pixels, (Bytes{4, 5}));
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(file(empty_run))), "Empty transfer PCX RLE run");
    // A run cut off at the end of the data.
    PcxSpec cut = paletted(4, 1, 4);
    cut.rle = Bytes{1, 2, 3, 194};
    EXPECT_EQ(detail(PcxFile::from_bytes(file(cut))), "Truncated PCX RLE run");
    // Overrunning final run and extra data: cut by default, refused from a peer.
    PcxSpec overrun = paletted(2, 2, 2);
    overrun.rle = Bytes{1, 2, 195, 7};
    EXPECT_EQ(PcxFile::from_bytes(file(overrun))->pixels, (Bytes{1, 2, 7, 7}));
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(file(overrun))), "Unreferenced transfer PCX data");
    PcxSpec extra = paletted(2, 1, 2);
    extra.rle = Bytes{1, 2, 3};
    EXPECT_EQ(PcxFile::from_bytes(file(extra))->pixels, (Bytes{1, 2}));
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(file(extra))), "Unreferenced transfer PCX data");
    // Runs cross line boundaries.
    PcxSpec across = paletted(2, 2, 2);
    across.rle = Bytes{1, 195, 9};
    EXPECT_EQ(PcxFile::from_bytes(file(across))->pixels, (Bytes{1, 9, 9, 9}));

    // The presentation budget: planes * bytes per line * height.
    const Bytes budget_file = file(paletted(3, 2, 4));
    EXPECT_EQ(detail(PcxFile::from_bytes_bounded(budget_file, 8)), "(read)");
    EXPECT_EQ(detail(PcxFile::from_bytes_bounded(budget_file, 7)), "Decoded scan exceeds the presentation byte budget");
}

TEST(PcxFile, TransferBudgets) {
    // 4096 x 2048 of one colour: a few hundred kilobytes of runs.
    PcxSpec big;
    big.x_max = 4095;
    big.y_max = 2047;
    big.bytes_per_line = 4096;
    big.rle = Bytes{};
    for (std::size_t n = 0; n < 4096u * 2048 / 63 + 1; ++n) big.rle->insert(big.rle->end(), {255, 1});
    big.palette = ramp_palette();
    const Bytes file = testsupport::write_pcx(big);
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(file)), "Transfer PCX of 8388608 pixels exceeds the 4194304-pixel budget");
    // Files past the byte budget are refused before anything is read.
    Bytes huge(PcxFile::kTransferByteBudget + 1, 0);
    EXPECT_EQ(detail(PcxFile::from_transfer_bytes(huge)), "Transfer PCX of 4194305 bytes exceeds the 4194304-byte budget");
    EXPECT_EQ(detail(PcxFile::from_bytes(huge)), "Unsupported PCX header");
}

TEST(PcxFile, ToRgba) {
    PcxSpec s = paletted(2, 1, 2);
    s.scan = {0, 5};
    const auto pcx = PcxFile::from_bytes(testsupport::write_pcx(s));
    ASSERT_TRUE(pcx);
    EXPECT_EQ(pcx->to_rgba(0), (Bytes{0, 255, 0, 0, 5, 250, 35, 255}));
    EXPECT_EQ(pcx->to_rgba(std::nullopt), (Bytes{0, 255, 0, 255, 5, 250, 35, 255}));
    const auto rgb = PcxFile::from_bytes(*pcx_file::encode_direct_rgb(1, 1, Bytes{0, 0, 0}));
    EXPECT_EQ(rgb->to_rgba(0), (Bytes{0, 0, 0, 255}));
}

TEST(PcxWriter, RunsAndErrors) {
    const auto one = pcx_file::encode_direct_rgb(1, 1, Bytes{200, 10, 10});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 132u);
    EXPECT_EQ(Bytes(one->begin() + 128, one->end()), (Bytes{193, 200, 10, 10}));
    const Bytes header(one->begin(), one->begin() + 128);
    EXPECT_EQ(header[0], 10);
    EXPECT_EQ(header[1], 5);
    EXPECT_EQ(header[65], 3);
    EXPECT_EQ(header[68], 1);

    const auto row = pcx_file::encode_direct_rgb(100, 1, Bytes(300, 7));
    Bytes runs;
    for (int c = 0; c < 3; ++c) runs.insert(runs.end(), {192 + 47, 7, 192 + 47, 7, 192 + 6, 7});
    EXPECT_EQ(Bytes(row->begin() + 128, row->end()), runs);

    EXPECT_EQ(pcx_file::encode_direct_rgb(2, 2, Bytes(11, 0)).error().detail(),
              "RGB buffer does not match the given dimensions");
    EXPECT_EQ(pcx_file::encode_direct_rgb(0, 5, Bytes{}).error().detail(), "PCX dimensions must be non-zero");
    // Odd width: bytes per line stays the width.
    const auto odd = pcx_file::encode_direct_rgb(3, 1, Bytes(9, 1));
    EXPECT_EQ((*odd)[66], 3);
}

}  // namespace
}  // namespace zarnik::assets::formats
