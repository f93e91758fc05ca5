// LCW streams from a map's overlay packs: the decoder never reads or writes
// outside its buffers, reports a size within the capacity and leaves the
// bytes past its result alone; what it decodes, our writer frames so that
// the decoder gives it back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "util/codecs/lcw.h"

namespace lcw = zarnik::util::codecs::lcw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the capacity, the rest is the stream.
    const std::size_t capacity = data[0] | (std::size_t{data[1]} << 8);
    const std::span<const std::uint8_t> in(data + 2, size - 2);

    std::vector<std::uint8_t> out(capacity + 32, 0x5A);
    auto n = lcw::lcw_decompress(in, std::span(out).first(capacity));
    if (!n) {
        if (n.error().display().empty()) std::abort();
        return 0;
    }
    if (*n > capacity) std::abort();
    for (std::size_t i = capacity; i < out.size(); ++i) {
        if (out[i] != 0x5A) std::abort();
    }
    const std::span<const std::uint8_t> plain(out.data(), *n);
    const std::vector<std::uint8_t> framed = lcw::compress_chunks(plain, 8192);
    std::size_t pos = 0;
    std::vector<std::uint8_t> joined;
    while (pos + 4 <= framed.size()) {
        const std::size_t packed = framed[pos] | (std::size_t{framed[pos + 1]} << 8);
        const std::size_t unpacked = framed[pos + 2] | (std::size_t{framed[pos + 3]} << 8);
        std::vector<std::uint8_t> chunk(unpacked);
        auto m = lcw::lcw_decompress(std::span(framed).subspan(pos + 4, packed), chunk);
        if (!m || *m != unpacked) std::abort();
        joined.insert(joined.end(), chunk.begin(), chunk.end());
        pos += 4 + packed;
    }
    if (pos != framed.size() || !std::equal(joined.begin(), joined.end(), plain.begin(), plain.end())) std::abort();
    return 0;
}
