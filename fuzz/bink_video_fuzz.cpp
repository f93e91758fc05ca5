// The Bink video bitstream on arbitrary bytes: the first four bytes pick a
// small frame size, the version and the alpha flag; the rest is cut into
// packets (a 16-bit length before each) decoded in turn by one decoder, so
// motion and skip blocks see the frames before them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/media/bink_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::media;
    if (size < 4) return 0;
    BinkHeader header;
    header.width = 1 + data[0] % 96;
    header.height = 1 + data[1] % 72;
    header.version = (data[2] & 1) ? BinkVersion::K : BinkVersion::I;
    header.video_flags = (data[2] & 2) ? 0x100000u : 0;
    header.frame_count = 1;
    auto decoder = BinkDecoder::create(header);
    if (!decoder) return 0;
    std::size_t at = 4;
    for (int frame = 0; frame < 8 && at + 2 <= size; ++frame) {
        const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        at += 2;
        const std::vector<std::uint8_t> packet(data + at, data + at + length);  // exact size, so overreads are caught
        at += length;
        if (auto f = decoder->decode_frame(packet)) {
            volatile std::uint8_t sink = (*f)->planes[0][0];
            (void)sink;
        }
    }
    return 0;
}
