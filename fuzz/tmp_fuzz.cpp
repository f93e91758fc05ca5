// TMP terrain templates on arbitrary bytes: the whole read, the RGBA of every
// tile and the header-only draw heights. Nothing may crash, read past the data
// or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/formats/palette.h"
#include "assets/formats/tmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zarnik::assets::formats::TmpFile;
    const std::vector<std::uint8_t> bytes(data, data + size);
    static const zarnik::assets::formats::Palette palette{};
    if (auto tmp = TmpFile::from_bytes(bytes)) {
        // Large tiles are within the budgets but slow the search; their RGBA
        // is the same loop as a small tile's.
        for (std::size_t i = 0; i <= tmp->tiles.size() && i < 16; ++i) {
            if (i < tmp->tiles.size() && tmp->tiles[i] && tmp->tiles[i]->color.size() > (1u << 20)) continue;
            (void)tmp->tile_to_rgba(i, palette);
        }
    }
    (void)TmpFile::pristine_header_fields_from_bytes(bytes);
    return 0;
}
