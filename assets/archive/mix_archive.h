#pragma once
// MIX archives: an index of (id, offset, size) entries followed by a body that
// holds the files back to back.
//
// Files carry no names, only the 32-bit id of their name (`mix_hash`). Three
// header forms are read: the old form (a non-zero entry count at offset 0), the
// new plain form and the new form with an enciphered index. The reader never
// copies file bodies: files come out as borrowed slices, as shared windows of
// the archive's bytes, or as nested archives parsed in place.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/archive/mix_crypto.h"
#include "assets/store/shared_bytes.h"

namespace zarnik::assets::archive {

struct MixEntry {
    std::int32_t id = 0;
    std::uint32_t offset = 0;  // from the start of the body
    std::uint32_t size = 0;
    bool operator==(const MixEntry&) const = default;
};

class MixArchive {
public:
    // Flag bits of the header's high half-word.
    static constexpr std::uint16_t kChecksumFlag = 0x0001;   // SHA-1 of the body follows it
    static constexpr std::uint16_t kEncipheredFlag = 0x0002;

    // Maps the file and parses it; the source path is set on success.
    static std::expected<MixArchive, store::AssetError> load(const std::filesystem::path& path);
    static std::expected<MixArchive, store::AssetError> load(const std::filesystem::path& path,
                                                      const archive::mix_crypto::PublicKey& key);
    // Parses bytes held in memory (taken over without a copy); no source path.
    static std::expected<MixArchive, store::AssetError> from_bytes(std::vector<std::uint8_t> bytes);
    // Parses a window of bytes; the window is consumed either way.
    static std::expected<MixArchive, store::AssetError> from_data(store::MixData data);
    static std::expected<MixArchive, store::AssetError> from_data(store::MixData data, const archive::mix_crypto::PublicKey& key);

    // The first `count` entries from offset 6 of a deciphered index.
    static std::expected<std::vector<MixEntry>, store::AssetError> parse_entries(std::span<const std::uint8_t> index,
                                                                         std::size_t count);

    // The entry of an id (as the halving search meets it), or none.
    const MixEntry* find(std::int32_t id) const;
    const MixEntry* find(std::uint32_t id) const { return find(static_cast<std::int32_t>(id)); }
    bool contains_id(std::uint32_t id) const { return find(id) != nullptr; }

    std::optional<std::span<const std::uint8_t>> get_by_id(std::uint32_t id) const;
    std::optional<std::span<const std::uint8_t>> get_by_name(std::string_view name) const;
    std::optional<store::SharedBytes> get_shared_by_id(std::uint32_t id) const;
    // The entry parsed as an archive in place: none when absent or out of range,
    // else the parse result.
    std::optional<std::expected<MixArchive, store::AssetError>> nested_archive_by_id(std::uint32_t id) const;

    // The bytes of an entry when its range lies inside the archive.
    std::optional<std::span<const std::uint8_t>> entry_bytes(const MixEntry& entry) const;

    // Checks that the archive is exactly one well-formed archive and nothing
    // else (used on archives received from peers before any entry is read).
    std::expected<void, store::AssetError> validate_complete_layout() const;

    const std::vector<MixEntry>& entries() const { return entries_; }
    std::size_t entry_count() const { return entries_.size(); }
    std::size_t body_offset() const { return body_offset_; }
    std::uint32_t body_size() const { return body_size_; }
    std::uint16_t flags() const { return flags_; }
    const store::MixData& data() const { return data_; }
    // The file the archive was loaded from (a nested archive carries its
    // parent's); none for archives made from memory.
    const std::filesystem::path* source_path() const { return source_path_.get(); }

private:
    MixArchive() = default;
    std::optional<std::pair<std::size_t, std::size_t>> entry_range(const MixEntry& entry) const;

    // Open-addressing table over the index: each distinct id once, with the
    // position the halving search answers for it. Built at parse time so a
    // lookup is one hash probe; shared between copies.
    struct IdTable {
        struct Slot {
            std::int32_t id;
            std::uint32_t position;  // kEmpty when the slot is free
        };
        static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
        std::vector<Slot> slots;
        std::uint32_t shift = 32;
        std::size_t slot_of(std::int32_t id) const {
            return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> shift);
        }
    };
    void build_id_table();
    const MixEntry* halving_search(std::int32_t id) const;

    std::vector<MixEntry> entries_;
    std::shared_ptr<const IdTable> table_;
    std::size_t body_offset_ = 0;
    std::uint32_t body_size_ = 0;
    store::MixData data_;
    std::shared_ptr<const std::filesystem::path> source_path_;
    std::uint16_t flags_ = 0;
    // The key the index was read with; nested archives are read with it too.
    archive::mix_crypto::PublicKey key_{};
};

}  // namespace zarnik::assets::archive
