// Ogg Opus files on arbitrary bytes: the duration estimate, the whole-file
// decode and the packet stream. Nothing may crash, read past the data or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/media/opus_file.h"
#include "assets/store/shared_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::media;
    using namespace zarnik::assets::store;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)opus_file::duration_seconds(bytes);
    (void)opus_file::decode(bytes);
    if (auto stream = OpusStream::open(SharedBytes::copy_of(bytes))) {
        std::vector<std::int16_t> out;
        for (int i = 0; i < 4096 && stream->decode_next(out); ++i) {
            if (out.size() > (1u << 20)) out.clear();
        }
    }
    return 0;
}
