// PCX images on arbitrary bytes under every policy, their RGBA conversion,
// and the writer fed with the decoded pixels. Nothing may crash, read past
// the data or allocate beyond the RLE expansion bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/pcx_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zarnik::assets::formats::PcxFile;
    const std::vector<std::uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
    if (auto pcx = PcxFile::from_bytes(bytes)) {
        (void)pcx->to_rgba(0);
        if (pcx->true_color) (void)zarnik::assets::formats::pcx_file::encode_direct_rgb(pcx->width, pcx->height, pcx->pixels);
    }
    (void)PcxFile::from_bytes_bounded(bytes, 4096);
    (void)PcxFile::from_transfer_bytes(bytes);
    (void)zarnik::assets::formats::pcx_file::decode_pcx_rle(bytes, size * 2, false);
    (void)zarnik::assets::formats::pcx_file::decode_pcx_rle(bytes, size, true);
    return 0;
}
