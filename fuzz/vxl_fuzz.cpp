// VXL models and HVA matrices on arbitrary bytes: the whole reads, under the
// default and a small voxel budget, and the single-limb span walk. Nothing may
// crash, read past the data or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/hva_file.h"
#include "assets/formats/vxl_decode.h"
#include "assets/formats/vxl_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
    (void)zarnik::assets::formats::VxlFile::from_bytes(bytes);
    (void)zarnik::assets::formats::VxlFile::from_bytes_bounded(bytes, 1000);
    (void)zarnik::assets::formats::HvaFile::from_bytes(bytes);
    if (size >= 16) {
        const std::uint64_t start = data[0] | (data[1] << 8);
        const std::uint64_t end = data[2] | (data[3] << 8);
        const std::uint64_t spans = data[4] | (data[5] << 8);
        (void)zarnik::assets::formats::vxl_decode::decode_limb_voxels(bytes, data[6], start, end, spans, data[7], data[8],
                                                             data[9], 100000);
    }
    return 0;
}
