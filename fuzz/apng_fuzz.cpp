// PNG and APNG pictures on arbitrary bytes: the header read, the frame stream
// to its end and the whole decode, plus the measurements that open files.
// Chunk CRCs are recomputed on the mutated input so mutations reach the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/picture_file.h"
#include "checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::formats;
    std::vector<std::uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
    zarnik::fuzz::fix_png_crcs(bytes);
    (void)PictureHeader::read(bytes);
    if (auto stream = FrameStream::open(bytes)) {
        for (int i = 0; i < 64; ++i) {
            auto frame = stream->next_frame();
            if (!frame || !*frame) break;
            (void)stream->delay_ms();
        }
    }
    if (auto all = PictureFrames::decode(bytes); all && !all->frames.empty()) {
        (void)all->mean_color(0);
        (void)all->shrunk_region(0, 2, {all->width / 2, all->height / 2});
    }
    (void)picture_file::largest_drawn_frame(bytes, {4, 4});
    return 0;
}
