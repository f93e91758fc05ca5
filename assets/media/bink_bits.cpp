#include "assets/media/bink_bits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace zarnik::assets::media {

store::AssetError bits_exhausted() { return store::AssetError::bink_error("bitstream exhausted"); }
store::AssetError bits_exhausted(unsigned n) { return store::AssetError::bink_error(fmt::format("bitstream exhausted reading {} bits", n)); }

std::uint32_t BitReader::peek_bits_near_end(unsigned n) const {
    std::uint32_t value = 0;
    unsigned got = 0;
    std::uint64_t pos = position_;
    while (got < n) {
        const std::uint64_t byte = pos >> 3;
        const unsigned shift = static_cast<unsigned>(pos & 7);
        const unsigned take = std::min(8 - shift, n - got);
        const std::uint32_t b = byte < size_ ? data_[byte] : 0;
        value |= ((b >> shift) & ((1u << take) - 1)) << got;
        got += take;
        pos += take;
    }
    return value;
}

std::unexpected<store::AssetError> BitReader::exhausted() { return std::unexpected(bits_exhausted()); }
std::unexpected<store::AssetError> BitReader::exhausted(unsigned n) { return std::unexpected(bits_exhausted(n)); }

std::expected<VlcTable, store::AssetError> VlcTable::build(const std::array<std::uint8_t, 16>& codes,
                                                    const std::array<std::uint8_t, 16>& lengths) {
    const unsigned max_len = *std::max_element(lengths.begin(), lengths.end());
    if (max_len == 0 || max_len >= 14)
        return std::unexpected(store::AssetError::bink_error(fmt::format("VLC max length {} out of range", max_len)));
    VlcTable table;
    table.max_length_ = max_len;
    table.entries_.assign(std::size_t{1} << max_len, 0xFFFFFFFFu);
    for (unsigned s = 0; s < 16; ++s) {
        const unsigned m = lengths[s];
        if (m == 0) continue;
        // A code wider than its length would index outside the table; keep its low m bits.
        const std::uint32_t code = codes[s] & ((1u << m) - 1);
        for (std::uint32_t r = 0; r < (1u << (max_len - m)); ++r)
            table.entries_[code | (r << m)] = s | (m << 16);
    }
    if (std::find(table.entries_.begin(), table.entries_.end(), 0xFFFFFFFFu) != table.entries_.end())
        return std::unexpected(store::AssetError::bink_error("VLC table has gaps \u2014 codes do not tile the code space"));
    return table;
}

}  // namespace zarnik::assets::media
