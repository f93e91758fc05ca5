#include "testsupport/codec_samples.h"

#include <random>

namespace zarnik::testsupport {

std::vector<std::uint8_t> map_cells(std::size_t cells, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(cells * 11);
    const std::size_t width = 128;
    std::uint16_t tile = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const auto x = static_cast<std::uint16_t>(i % width);
        const auto y = static_cast<std::uint16_t>(i / width);
        if (rng() % 8 == 0) tile = static_cast<std::uint16_t>(rng() % 600);
        const std::uint8_t rec[11] = {static_cast<std::uint8_t>(x),    static_cast<std::uint8_t>(x >> 8),
                                      static_cast<std::uint8_t>(y),    static_cast<std::uint8_t>(y >> 8),
                                      static_cast<std::uint8_t>(tile), static_cast<std::uint8_t>(tile >> 8),
                                      0,                               0,
                                      static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 16 : 0),
                                      static_cast<std::uint8_t>(rng() % 3 == 0 ? 1 : 0),
                                      0};
        out.insert(out.end(), rec, rec + 11);
    }
    return out;
}

std::vector<std::uint8_t> preview_pixels(std::size_t width, std::size_t height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(width * height * 3);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const bool water = ((x / 17) + (y / 11)) % 5 == 0;
            const std::uint8_t noise = rng() % 6 == 0 ? static_cast<std::uint8_t>(rng() % 8) : 0;
            out.push_back(static_cast<std::uint8_t>((water ? 20 : 90) + noise));
            out.push_back(static_cast<std::uint8_t>((water ? 60 : 110) + noise));
            out.push_back(static_cast<std::uint8_t>(water ? 160 : 50));
        }
    }
    return out;
}

std::vector<CodecSample> codec_samples(std::size_t size) {
    std::mt19937 rng(static_cast<unsigned>(size));
    std::vector<CodecSample> out;
    auto add = [&](std::string name, auto&& byte_at) {
        std::vector<std::uint8_t> v(size);
        for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(byte_at(i));
        out.push_back({std::move(name), std::move(v)});
    };
    add("noise", [&](std::size_t) { return rng(); });
    add("zeros", [](std::size_t) { return 0; });
    add("few-symbols", [&](std::size_t) { return 'a' + rng() % 3; });
    add("runs", [&, run = std::size_t{0}, value = 0u](std::size_t) mutable {
        if (run == 0) {
            run = 1 + rng() % 300;
            value = rng() % 4;
        }
        --run;
        return value;
    });
    for (std::size_t period : {2, 3, 5, 7, 11, 16, 33}) {
        add("period-" + std::to_string(period), [period](std::size_t i) { return (i % period) * 37 + 1; });
    }
    {
        const char* words[] = {"Amberite ", "overlay ", "[Structures]\r\n", "FACTORY,", "=", "1,", "none\r\n"};
        std::string text;
        while (text.size() < size) text += words[rng() % 7];
        out.push_back({"ini-text", std::vector<std::uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size))});
    }
    {
        auto cells = map_cells(size / 11 + 1, 3);
        cells.resize(size);
        out.push_back({"map-cells", std::move(cells)});
    }
    {
        auto pixels = preview_pixels(256, size / 768 + 1, 4);
        pixels.resize(size);
        out.push_back({"preview", std::move(pixels)});
    }
    {
        // Far repeats: a block of noise, then again 20000 bytes later (beyond a
        // short distance, within a long one) with edits.
        std::vector<std::uint8_t> v(size);
        for (auto& b : v) b = static_cast<std::uint8_t>(rng());
        for (std::size_t i = 20000; i < size; ++i) {
            if (rng() % 50 != 0) v[i] = v[i - 20000];
        }
        out.push_back({"far-repeats", std::move(v)});
    }
    return out;
}

}  // namespace zarnik::testsupport
