// The complete-layout check of archives received from peers.
#include <algorithm>
#include <cstring>

#include "assets/archive/mix_archive.h"
#include "util/codecs/sha1.h"

namespace zarnik::assets::archive {

namespace {

bool padding_byte(std::uint8_t b) {
    return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E) || b >= 0x80;
}

bool all_padding(std::span<const std::uint8_t> bytes) { return std::all_of(bytes.begin(), bytes.end(), padding_byte); }

std::uint64_t round_up16(std::uint64_t v) { return (v + 15) & ~std::uint64_t{15}; }

std::unexpected<store::AssetError> refuse(const char* reason) { return std::unexpected(store::AssetError::invalid_mix_header(reason)); }

}  // namespace

std::expected<void, store::AssetError> MixArchive::validate_complete_layout() const {
    if (flags_ > 3) return refuse("Unsupported transfer MIX flags");
    const auto bytes = data_.as_slice();
    const std::uint64_t length = bytes.size();
    const std::uint64_t body_end = std::uint64_t{body_offset_} + body_size_;
    if (body_end > length) return refuse("Invalid transfer MIX body length");
    const bool checksum = (flags_ & kChecksumFlag) != 0;
    if (length - body_end != (checksum ? 20u : 0u)) return refuse("Unreferenced transfer MIX trailer");
    const auto body = bytes.subspan(body_offset_, body_size_);
    if (checksum) {
        const auto digest = util::codecs::sha1_bytes(body);
        if (std::memcmp(digest.data(), bytes.data() + body_end, digest.size()) != 0)
            return refuse("Transfer MIX checksum mismatch");
    }
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i - 1].id == entries_[i].id) return refuse("Duplicate transfer MIX file IDs");
    }
    // By offset; equal offsets keep their id order (the position breaks ties).
    std::vector<std::uint32_t> order(entries_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries_[a].offset != entries_[b].offset ? entries_[a].offset < entries_[b].offset : a < b;
    });
    std::uint64_t expected = 0;
    for (std::uint32_t at : order) {
        const MixEntry& e = entries_[at];
        const std::uint64_t end = std::uint64_t{e.offset} + e.size;
        if (end > body_size_) return refuse("Transfer MIX entry exceeds its body");
        if (e.size == 0 || e.offset < expected) return refuse("Overlapping or unreferenced transfer MIX data");
        if (e.offset > expected) {
            const bool aligned_gap = expected % 16 != 0 && e.offset == round_up16(expected) &&
                                     all_padding(body.subspan(expected, e.offset - expected));
            if (!aligned_gap) return refuse("Overlapping or unreferenced transfer MIX data");
        }
        expected = end;
    }
    if (expected != body_size_) {
        const bool aligned_tail = expected % 16 != 0 && body_size_ == round_up16(expected) &&
                                  all_padding(body.subspan(expected));
        if (!aligned_tail) return refuse("Unreferenced transfer MIX body tail");
    }
    return {};
}

}  // namespace zarnik::assets::archive
