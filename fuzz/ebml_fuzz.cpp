// WebM movies on arbitrary bytes: the EBML walk, the frame list and every
// soundtrack packet through the Opus decoder. Nothing may crash, read past the
// data or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/store/shared_bytes.h"
#include "assets/media/webm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::media;
    using namespace zarnik::assets::store;
    const std::span<const std::uint8_t> bytes(data, size);

    // The element walker alone, from every one of the first few offsets.
    for (std::size_t at = 0; at < size && at < 16; ++at) (void)webm::element(bytes, at, size);
    if (size >= 2) (void)webm::block(bytes, 1, size, static_cast<std::int64_t>(data[0]) - 128);

    auto movie = WebmMovie::parse(SharedBytes::copy_of(bytes));
    if (!movie) return 0;
    for (std::size_t i = 0; i <= movie->frame_count() && i < 64; ++i) (void)movie->video_packet(i);
    if (const auto& sound = movie->soundtrack()) {
        if (auto decoder = OpusPacketDecoder::create(*sound)) {
            for (std::size_t i = 0; i <= sound->packets.size() && i < 64; ++i) (void)decoder->decode(*movie, i);
        }
    }
    return 0;
}
