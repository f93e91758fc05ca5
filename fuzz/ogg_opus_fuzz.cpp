// Ogg Opus files on arbitrary bytes: the duration estimate, the whole-file
// decode and the packet stream. Nothing may crash, read past the data or
// allocate without bound. Page CRCs are recomputed on the mutated input so
// mutations reach the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/media/opus_file.h"
#include "assets/store/shared_bytes.h"
#include "checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::media;
    using namespace zarnik::assets::store;
    std::vector<std::uint8_t> fixed(data, data + size);  // exact size, so overreads are caught
    zarnik::fuzz::fix_ogg_crcs(fixed);
    const std::span<const std::uint8_t> bytes(fixed);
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
