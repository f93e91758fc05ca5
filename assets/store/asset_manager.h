#pragma once
// Shared rules of the asset store: archive names, registration in the id
// index, loose-file keys and the expansion and numbered archive families.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/archive/mix_archive.h"

namespace zarnik::assets::store {

// A mounted (or opened) archive with the name it was registered under. An
// archive opened from an entry of another archive is labelled with the
// containing label, " -> " and its own name.
struct NamedArchive {
    std::string name;
    archive::MixArchive archive;
};

// Where a file lives: the archive's position in the mounted list and the entry id.
struct AssetLocation {
    std::size_t position = 0;
    std::uint32_t entry_id = 0;
    bool operator==(const AssetLocation&) const = default;
};

// File-name id to location; the first archive registered for an id keeps it.
// A flat open-addressing table: the store rebuilds it whenever archives leave
// the search order, so inserting and clearing must be cheap.
class IdIndex {
public:
    // The location of an id, or null.
    const AssetLocation* find(std::uint32_t id) const;
    // Inserts unless the id is present; true when inserted.
    bool insert_first(std::uint32_t id, AssetLocation location);
    const AssetLocation& at(std::uint32_t id) const;
    bool contains(std::uint32_t id) const { return find(id) != nullptr; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    // Makes room for `count` ids without growing.
    void reserve(std::size_t count);

private:
    struct Slot {
        std::uint32_t id = 0;
        bool used = false;
        AssetLocation location;
    };
    std::size_t slot_of(std::uint32_t id) const {
        return static_cast<std::size_t>((id * 0x9E3779B1u) >> shift_) & (slots_.size() - 1);
    }
    void grow(std::size_t capacity);

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint32_t shift_ = 32;
};

namespace asset_manager {

// "{parent} -> {name}"
std::string nested_label(std::string_view parent, std::string_view name);

// Whether `wanted` designates the archive registered as `label`: equal (ASCII
// case ignored) to the label, to the text after a leading "nested:", or to the
// text after the label's last "->" (both trimmed).
bool archive_name_matches(std::string_view label, std::string_view wanted);

// Whether a start-up archive belongs to the expansion set: the name's stem,
// lower-cased and without trailing digits, is longer than two characters and
// ends in "md".
bool is_md_startup_archive(std::string_view name);

// Whether a file belongs to a numbered archive family: extension "mix" and a
// stem that starts with `prefix` (ASCII case ignored; an empty prefix matches
// every archive).
bool mix_wildcard_family_matches(const std::filesystem::path& file, std::string_view prefix);

// The loose-file key of a name: the ASCII-lower-cased file name; none when the
// name has a folder part or no file name.
std::optional<std::string> loose_lookup_key(std::string_view name);

// True when the path names a regular file (links followed); failures give false.
bool retail_enumerated_file(const std::filesystem::path& path);

// Enters every id of the archive that the index lacks, at `position`.
void index_first_matches(IdIndex& index, std::size_t position, const archive::MixArchive& archive);

// The entry parsed as an archive; absence and parse failures give nothing.
std::optional<archive::MixArchive> nested_archive(const archive::MixArchive& archive, std::uint32_t id);

}  // namespace asset_manager
}  // namespace zarnik::assets::store
