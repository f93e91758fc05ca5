#include "assets/archive/mix_archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "assets/archive/mix_hash.h"
#include "util/error.h"

namespace zarnik::assets::archive {

namespace {

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

// Reads `count` entries from `at`; the caller has checked that they fit.
std::vector<MixEntry> read_entries(std::span<const std::uint8_t> b, std::size_t at, std::size_t count) {
    std::vector<MixEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i, at += 12) {
        entries.push_back(MixEntry{static_cast<std::int32_t>(u32_at(b, at)), u32_at(b, at + 4), u32_at(b, at + 8)});
    }
    return entries;
}

store::AssetError header_error(std::string reason) { return store::AssetError::invalid_mix_header(std::move(reason)); }

}  // namespace

std::expected<MixArchive, store::AssetError> MixArchive::load(const std::filesystem::path& path) {
    return load(path, archive::mix_crypto::public_key());
}

std::expected<MixArchive, store::AssetError> MixArchive::load(const std::filesystem::path& path,
                                                       const archive::mix_crypto::PublicKey& key) {
    auto data = store::SharedBytes::map_file(path);
    if (!data) return std::unexpected(store::AssetError::io(data.error()));
    auto archive = from_data(std::move(*data), key);
    if (archive) archive->source_path_ = std::make_shared<const std::filesystem::path>(path);
    return archive;
}

std::expected<MixArchive, store::AssetError> MixArchive::from_bytes(std::vector<std::uint8_t> bytes) {
    return from_data(store::SharedBytes::from_vector(std::move(bytes)));
}

std::expected<MixArchive, store::AssetError> MixArchive::from_data(store::MixData data) {
    return from_data(std::move(data), archive::mix_crypto::public_key());
}

std::expected<std::vector<MixEntry>, store::AssetError> MixArchive::parse_entries(std::span<const std::uint8_t> index,
                                                                          std::size_t count) {
    std::size_t room = index.size() >= 6 ? (index.size() - 6) / 12 : 0;
    if (room < count) {
        return std::unexpected(
            header_error(fmt::format("Index of {} entries at 6 extends past data ({})", count, index.size())));
    }
    return read_entries(index, 6, count);
}

std::expected<MixArchive, store::AssetError> MixArchive::from_data(store::MixData data, const archive::mix_crypto::PublicKey& key) {
    const auto b = data.as_slice();
    const std::size_t n = b.size();
    MixArchive archive;
    if (n < 4) return std::unexpected(header_error(fmt::format("File too small: {} bytes (need at least 4)", n)));

    const std::uint16_t first = u16_at(b, 0);
    if (first != 0) {
        if (n < 6) return std::unexpected(header_error("File too small for old-header MIX header"));
        const std::size_t count = first;
        const std::size_t need = 6 + 12 * count;
        if (n < need) {
            return std::unexpected(header_error(
                fmt::format("File too small for {} old-header index entries: need {} bytes", count, need)));
        }
        archive.body_size_ = u32_at(b, 2);
        archive.entries_ = read_entries(b, 6, count);
        archive.body_offset_ = need;
        archive.flags_ = 0;
    } else {
        const std::uint16_t flags = u16_at(b, 2);
        if (flags & kEncipheredFlag) {
            if (n < 84) {
                return std::unexpected(
                    header_error(fmt::format("File too small for RSA key block: {} bytes (need at least 84)", n)));
            }
            ZARNIK_TRY_ASSIGN(auto bf_key, archive::mix_crypto::extract_blowfish_key(b.subspan(4, 80), key));
            if (n < 92) return std::unexpected(header_error("File too small for encrypted index header"));
            std::array<std::uint8_t, 8> head{};
            std::memcpy(head.data(), b.data() + 84, 8);
            ZARNIK_TRY(archive::mix_crypto::blowfish_decrypt_ecb(bf_key, head));
            const std::size_t count = u16_at(head, 0);
            const std::size_t padded = ((12 * count + 4) & ~std::size_t{7}) + 8;
            if (n - 84 < padded) {
                return std::unexpected(header_error(
                    fmt::format("File too small for encrypted index: {} bytes (need {})", n, 84 + padded)));
            }
            std::vector<std::uint8_t> index(b.begin() + 84, b.begin() + 84 + static_cast<std::ptrdiff_t>(padded));
            ZARNIK_TRY(archive::mix_crypto::blowfish_decrypt_ecb(bf_key, index));
            ZARNIK_TRY_ASSIGN(auto entries, parse_entries(index, count));
            archive.entries_ = std::move(entries);
            archive.body_size_ = u32_at(index, 2);
            archive.body_offset_ = 84 + padded;
        } else {
            if (n < 10) return std::unexpected(header_error("File too small for new-format unencrypted header"));
            const std::size_t count = u16_at(b, 4);
            const std::size_t need = 10 + 12 * count;
            if (n < need) {
                return std::unexpected(
                    header_error(fmt::format("File too small for {} index entries: need {} bytes", count, need)));
            }
            archive.body_size_ = u32_at(b, 6);
            archive.entries_ = read_entries(b, 10, count);
            archive.body_offset_ = need;
        }
        archive.flags_ = flags;
    }
    auto by_id = [](const MixEntry& a, const MixEntry& c) { return a.id < c.id; };
    if (!std::is_sorted(archive.entries_.begin(), archive.entries_.end(), by_id)) {
        // Stable: equal ids keep their file order (the position breaks ties).
        std::vector<std::pair<MixEntry, std::uint32_t>> keyed;
        keyed.reserve(archive.entries_.size());
        for (std::size_t i = 0; i < archive.entries_.size(); ++i)
            keyed.emplace_back(archive.entries_[i], static_cast<std::uint32_t>(i));
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& c) {
            return a.first.id != c.first.id ? a.first.id < c.first.id : a.second < c.second;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) archive.entries_[i] = keyed[i].first;
    }
    archive.build_id_table();
    archive.data_ = std::move(data);
    archive.key_ = key;
    return archive;
}

void MixArchive::build_id_table() {
    if (entries_.empty()) return;
    auto table = std::make_shared<IdTable>();
    std::size_t size = 16;
    std::uint32_t shift = 28;
    while (size < entries_.size() * 2) {
        size *= 2;
        --shift;
    }
    table->slots.assign(size, IdTable::Slot{0, IdTable::kEmpty});
    table->shift = shift;
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::int32_t id = entries_[i].id;
        if (i > 0 && entries_[i - 1].id == id) continue;  // a run of equal ids: entered once
        std::size_t position = i;
        if (i + 1 < entries_.size() && entries_[i + 1].id == id)
            position = static_cast<std::size_t>(halving_search(id) - entries_.data());
        std::size_t slot = table->slot_of(id);
        while (table->slots[slot].position != IdTable::kEmpty) slot = (slot + 1) & mask;
        table->slots[slot] = IdTable::Slot{id, static_cast<std::uint32_t>(position)};
    }
    table_ = std::move(table);
}

const MixEntry* MixArchive::find(std::int32_t id) const {
    if (!table_) return nullptr;
    const auto& slots = table_->slots;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = table_->slot_of(id);; slot = (slot + 1) & mask) {
        const auto& s = slots[slot];
        if (s.position == IdTable::kEmpty) return nullptr;
        if (s.id == id) return &entries_[s.position];
    }
}

// The classic lookup: a halving search with an early exit. With duplicate ids
// it answers whichever equal entry the halving meets first.
const MixEntry* MixArchive::halving_search(std::int32_t id) const {
    std::size_t start = 0;
    std::size_t count = entries_.size();
    if (count == 0) return nullptr;
    for (;;) {
        const std::size_t half = count / 2;
        const std::size_t mid = start + half;
        const std::int32_t at = entries_[mid].id;
        if (at > id) {
            if (count < 2) return nullptr;
            count = half;
        } else if (at == id) {
            return &entries_[mid];
        } else {
            start = mid + 1;
            count = count - half - 1;
            if (count == 0) return nullptr;
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>> MixArchive::entry_range(const MixEntry& entry) const {
    const std::size_t length = data_.size();
    const std::uint64_t begin = std::uint64_t{body_offset_} + entry.offset;
    const std::uint64_t end = begin + entry.size;
    if (end > length) return std::nullopt;
    return std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(begin), entry.size);
}

std::optional<std::span<const std::uint8_t>> MixArchive::entry_bytes(const MixEntry& entry) const {
    auto range = entry_range(entry);
    if (!range) return std::nullopt;
    return data_.as_slice().subspan(range->first, range->second);
}

std::optional<std::span<const std::uint8_t>> MixArchive::get_by_id(std::uint32_t id) const {
    const MixEntry* entry = find(id);
    if (entry == nullptr) return std::nullopt;
    return entry_bytes(*entry);
}

std::optional<std::span<const std::uint8_t>> MixArchive::get_by_name(std::string_view name) const {
    return get_by_id(archive::mix_hash::mix_hash(name));
}

std::optional<store::SharedBytes> MixArchive::get_shared_by_id(std::uint32_t id) const {
    const MixEntry* entry = find(id);
    if (entry == nullptr) return std::nullopt;
    auto range = entry_range(*entry);
    if (!range) return std::nullopt;
    return data_.window(range->first, range->second);
}

std::optional<std::expected<MixArchive, store::AssetError>> MixArchive::nested_archive_by_id(std::uint32_t id) const {
    auto window = get_shared_by_id(id);
    if (!window) return std::nullopt;
    auto nested = from_data(std::move(*window), key_);
    if (nested) nested->source_path_ = source_path_;
    return nested;
}

}  // namespace zarnik::assets::archive
