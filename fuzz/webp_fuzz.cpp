// WebP pictures on arbitrary bytes (behind a RIFF/WEBP prefix so most inputs
// reach the chunk walk): the header read, the frame stream to its end and the
// whole decode, plus libwebp on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::formats;
    // "RIFF", the length, "WEBP", then the input as the chunks.
    std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    const std::uint32_t riff = static_cast<std::uint32_t>(size + 4);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    bytes.insert(bytes.end(), data, data + size);
    {
        std::vector<std::uint8_t> scratch;
        const std::vector<std::uint8_t> raw(data, data + size);
        (void)picture_file::libwebp_rgba(raw, 16, 16, scratch);
    }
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
    return 0;
}
