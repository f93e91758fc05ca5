// SHP sprites on arbitrary bytes: the whole read (unbounded and under a small
// budget), every single-frame path, the header-only queries and the RGBA
// conversion. Nothing may crash, read past the data or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/palette.h"
#include "assets/formats/shp_decode.h"
#include "assets/formats/shp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zarnik::assets::formats::ShpFile;
    const std::vector<std::uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
    static const zarnik::assets::formats::Palette palette{};

    if (auto shp = ShpFile::from_bytes(bytes)) {
        for (std::size_t i = 0; i < shp->frames.size() && i < 8; ++i) (void)shp->frame_to_rgba(i, palette);
    }
    (void)ShpFile::from_bytes_bounded(bytes, 4096);
    (void)ShpFile::canvas_size_from_bytes(bytes);
    (void)ShpFile::largest_frame_from_bytes(bytes);
    if (auto count = ShpFile::frame_count_from_bytes(bytes)) {
        for (std::size_t i = 0; i <= *count && i < 8; ++i) {
            (void)ShpFile::frame_bounds_from_bytes(bytes, i);
            (void)ShpFile::frame_radar_color_from_bytes(bytes, i);
            (void)ShpFile::encoded_frame_data(bytes, i);
            (void)ShpFile::decode_frame(bytes, i);
        }
    }
    // The scanline decoder alone, the rectangle taken from the first bytes.
    if (size >= 4) {
        const std::size_t width = data[0] | (data[1] << 8);
        const std::size_t height = data[2] | (data[3] << 8);
        (void)zarnik::assets::formats::shp_decode::decode_rle_frame(std::span(bytes).subspan(4), width, height);
    }
    return 0;
}
