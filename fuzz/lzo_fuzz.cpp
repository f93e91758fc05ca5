// LZO1X streams and chunk framings from map files: the decoder never reads or
// writes outside its buffers, reports a size within the capacity, and leaves
// the bytes past its result alone; anything it decodes, our compressor packs
// and the decoder gives back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "util/codecs/lzo.h"

namespace lzo = zarnik::util::codecs::lzo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the capacity, the rest is the stream.
    const std::size_t capacity = data[0] | (std::size_t{data[1]} << 8);
    const std::span<const std::uint8_t> in(data + 2, size - 2);

    std::vector<std::uint8_t> out(capacity + 32, 0xA5);
    auto n = lzo::lzo1x_decompress(in, std::span(out).first(capacity));
    if (n) {
        if (*n > capacity) std::abort();
        for (std::size_t i = *n; i < out.size(); ++i) {
            if (out[i] != 0xA5) std::abort();
        }
        const std::span<const std::uint8_t> plain(out.data(), *n);
        auto back = lzo::decompress_chunks(lzo::compress_chunks(plain, 8192), *n);
        if (!back || !std::equal(back->begin(), back->end(), plain.begin(), plain.end())) std::abort();
    } else if (n.error().display().empty()) {
        std::abort();
    }

    auto chunks = lzo::decompress_chunks(in, capacity);
    if (chunks && chunks->size() > capacity) std::abort();
    return 0;
}
