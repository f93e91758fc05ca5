// Measures the Bink video unquantisation tables against ffmpeg's Bink decoder,
// the method rows 1 to 15 of assets/media/bink_quant.cpp were made by.
//
// Probe movies carry, for each table (intra, inter), quantiser q and coding
// position j, blocks with one large coefficient at j beside a random DC and a
// random coefficient at position 1, so the transform's rounding moves from
// block to block. ffmpeg decodes them; each factor is the value within
// 0.006 % of row 0 times the quantiser's step that reproduces every probed
// block through our own inverse transform. Position 1 is measured first, from
// blocks without the second coefficient; the DC factor is the format's
// 65536 x step, rounded. Row 0 is measured too, as a control.
//
//   bink_quant_measure           prints both tables as C++ initialisers
//   bink_quant_measure --check   exits non-zero unless the measurement gives
//                                exactly the committed tables (run by CTest)
//   --rounds N                   probes per (table, q, j), default 40 (fewer
//                                leave several factors fitting some positions)
//
// Needs an ffmpeg binary with its Bink decoder on the PATH; without one the
// check exits 77 (a skip to CTest), or 1 under ZARNIK_REQUIRE_ORACLES=1.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assets/media/bink_decode.h"
#include "assets/media/bink_frame.h"
#include "testsupport/bink_writer.h"
#include "testsupport/ffmpeg_oracle.h"

namespace {

namespace bw = zarnik::testsupport::bink;
using zarnik::assets::media::bink_idct_add;
using zarnik::assets::media::bink_idct_put;
using zarnik::assets::media::bink_scan;

using Table = std::uint32_t[16][64];

constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr std::size_t kCols = kWidth / 8, kRows = kHeight / 8, kBlocksPerFrame = kCols * kRows;
// The quantiser steps as fractions.
constexpr std::uint32_t kStepNum[16] = {1, 4, 5, 2, 8, 7, 4, 5, 6, 8, 12, 17, 22, 28, 34, 44};
constexpr std::uint32_t kStepDen[16] = {1, 3, 3, 1, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

struct Probe {
    bool inter = false;
    std::uint32_t q = 0;
    std::size_t j = 0;
    std::int32_t dc = 0, c1 = 0, cj = 0;
    std::size_t frame = 0, block = 0;  // where it sits in the movie
    std::array<std::uint8_t, 64> seen{};  // ffmpeg's pixels
};

std::int32_t scale(std::int32_t v, std::uint32_t f) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * f) >> 11;
}

std::uint32_t dc_factor(std::uint32_t q) { return (65536 * kStepNum[q] + kStepDen[q] / 2) / kStepDen[q]; }

// Our reconstruction of a probe under factor `fj` at position j and `f1` at position 1.
bool reproduces(const Probe& p, std::uint32_t f1, std::uint32_t fj) {
    std::array<std::int32_t, 64> coeffs{};
    coeffs[0] = scale(p.dc, dc_factor(p.q));
    if (p.j != 1) coeffs[bink_scan[1]] = scale(p.c1, f1);
    coeffs[bink_scan[p.j]] = scale(p.cj, fj);
    std::array<std::uint8_t, 64> pixels;
    if (p.inter) {
        pixels.fill(128);
        bink_idct_add(pixels.data(), 8, coeffs.data());
    } else {
        bink_idct_put(pixels.data(), 8, coeffs.data());
    }
    return pixels == p.seen;
}

bw::VideoFrameDesc flat_frame() {
    bw::VideoFrameDesc f;
    for (int p = 0; p < 3; ++p) {
        const auto [cols, rows] = bw::block_grid(kWidth, kHeight, p);
        f.planes[static_cast<std::size_t>(p)].blocks.assign(cols * rows, bw::BlockDesc{});
        for (auto& d : f.planes[static_cast<std::size_t>(p)].blocks) d.type = bw::Block::Fill, d.fill = 128;
    }
    return f;
}

// Lays the probes into a movie (a flat frame before each frame of inter
// blocks, so every inter block adds to 128), decodes it with ffmpeg and fills
// in what each probe showed.
bool run_probes(std::vector<Probe>& probes) {
    bw::Movie movie;
    movie.width = kWidth;
    movie.height = kHeight;
    std::size_t at = 0;
    while (at < probes.size()) {
        const bool inter = probes[at].inter;
        if (inter) movie.frames.push_back({{}, bw::write_video_packet(kWidth, kHeight, false, flat_frame()), false});
        auto frame = flat_frame();
        for (std::size_t b = 0; b < kBlocksPerFrame && at < probes.size() && probes[at].inter == inter; ++b, ++at) {
            Probe& p = probes[at];
            bw::BlockDesc& d = frame.planes[0].blocks[b];
            d.type = inter ? bw::Block::Inter : bw::Block::Intra;
            d.q = p.q;
            d.dc = p.dc;
            d.coeffs[p.j] = p.cj;
            if (p.j != 1) d.coeffs[1] = p.c1;
            p.frame = movie.frames.size();
            p.block = b;
        }
        movie.frames.push_back({{}, bw::write_video_packet(kWidth, kHeight, false, frame), false});
    }
    const auto yuv = zarnik::testsupport::ffmpeg_decode(bw::write_movie(movie), ".bik", "-f rawvideo -pix_fmt yuv420p");
    const std::size_t frame_size = kWidth * kHeight + 2 * (kWidth / 2) * (kHeight / 2);
    if (!yuv || yuv->size() != frame_size * movie.frames.size()) {
        std::fprintf(stderr, "bink_quant_measure: ffmpeg did not decode the probe movie\n");
        return false;
    }
    for (Probe& p : probes) {
        const std::size_t x = (p.block % kCols) * 8, y = (p.block / kCols) * 8;
        for (std::size_t r = 0; r < 8; ++r)
            std::memcpy(&p.seen[r * 8], &(*yuv)[p.frame * frame_size + (y + r) * kWidth + x], 8);
    }
    return true;
}

// The factors within 0.006 % of row 0 x step that reproduce every probe.
std::vector<std::uint32_t> survivors(const std::vector<const Probe*>& probes, std::uint32_t row0, std::uint32_t q,
                                     std::uint32_t f1) {
    const double nominal = double(row0) * kStepNum[q] / kStepDen[q];
    const auto lo = static_cast<std::uint32_t>(nominal * (1 - 6e-5));
    const auto hi = static_cast<std::uint32_t>(nominal * (1 + 6e-5)) + 1;
    std::vector<std::uint32_t> out;
    for (std::uint32_t f = lo; f <= hi; ++f) {
        if (std::all_of(probes.begin(), probes.end(), [&](const Probe* p) { return reproduces(*p, f1, f); }))
            out.push_back(f);
    }
    return out;
}

void print_table(const char* name, const Table& t) {
    std::printf("const std::uint32_t %s[16][64] = {\n", name);
    for (int q = 0; q < 16; ++q) {
        std::printf("    {");
        for (int k = 0; k < 64; ++k) std::printf("%s%u", k ? ", " : "", t[q][k]);
        std::printf("},\n");
    }
    std::printf("};\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    int rounds = 40;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") check = true;
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bink_quant_measure [--check] [--rounds N]\n");
            return 2;
        }
    }
    if (!zarnik::testsupport::ffmpeg_available()) {
        std::fprintf(stderr, "bink_quant_measure: needs ffmpeg\n");
        // Under CTest a missing oracle is a skip (77), unless oracles are required.
        const char* required = std::getenv("ZARNIK_REQUIRE_ORACLES");
        const bool strict = required != nullptr && std::string(required) == "1";
        return check && !strict ? 77 : 1;
    }

    std::mt19937 rng(6125);
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Probe> probes;
    for (const bool inter : {false, true})
        for (int round = 0; round < rounds; ++round)
            for (std::uint32_t q = 0; q < 16; ++q)
                for (std::size_t j = 1; j < 64; ++j) {
                    Probe p;
                    p.inter = inter;
                    p.q = q;
                    p.j = j;
                    p.dc = inter ? uni(-1023, 1023) : uni(0, 2047);
                    p.cj = uni(1000, 32767) * (uni(0, 1) ? 1 : -1);
                    p.c1 = j == 1 ? 0 : uni(-32767, 32767);
                    probes.push_back(p);
                }
    if (!run_probes(probes)) return 1;

    const Table* committed[2] = {&zarnik::assets::media::bink_intra_quant, &zarnik::assets::media::bink_inter_quant};
    Table measured[2]{};
    int faults = 0;
    for (int t = 0; t < 2; ++t) {
        const Table& row0 = *committed[t];  // row 0 is the format's own
        const char* table = t ? "inter" : "intra";
        for (std::uint32_t q = 0; q < 16; ++q) {
            measured[t][q][0] = dc_factor(q);
            // Position 1 first: the other probes carry a coefficient there.
            for (std::size_t j = 1; j < 64; ++j) {
                std::vector<const Probe*> mine;
                for (const Probe& p : probes)
                    if (p.inter == (t == 1) && p.q == q && p.j == j) mine.push_back(&p);
                const auto found = survivors(mine, row0[0][j], q, measured[t][q][1]);
                if (found.size() != 1) {
                    std::fprintf(stderr, "%s q %u position %zu: %zu factors reproduce every probe%s\n", table, q, j,
                                 found.size(), found.empty() ? "" : "; more --rounds separate them");
                    ++faults;
                    if (found.empty()) continue;
                }
                measured[t][q][j] = found.front();
            }
        }
        if (std::memcmp(measured[t][0], row0[0], sizeof row0[0]) != 0) {
            std::fprintf(stderr, "%s: the measured row 0 is not the format's own\n", table);
            ++faults;
        }
    }
    if (check) {
        for (int t = 0; t < 2; ++t)
            for (int q = 0; q < 16; ++q)
                for (int k = 0; k < 64; ++k)
                    if (measured[t][q][k] != (*committed[t])[q][k]) {
                        std::fprintf(stderr, "%s q %d position %d: measured %u, committed %u\n", t ? "inter" : "intra",
                                     q, k, measured[t][q][k], (*committed[t])[q][k]);
                        ++faults;
                    }
        std::printf("bink_quant_measure: %s\n",
                    faults ? "the committed tables differ from the measurement" : "the committed tables are the measured ones");
        return faults ? 1 : 0;
    }
    print_table("bink_intra_quant", measured[0]);
    print_table("bink_inter_quant", measured[1]);
    return faults ? 1 : 0;
}
