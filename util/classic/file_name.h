#pragma once
// File names held as classic text bytes, and the file operations on such a
// name inside a folder (the random-map generator's saved-seed files use them).
//
// A name is turned into a path component with `acp_decode` and must be exactly
// one component: a name that is empty, "." or "..", or that holds "/" or "\",
// is refused before it is joined to the folder, so a name from a user or a data
// file can never reach outside the folder.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/platform/io_error.h"

namespace zarnik::util::classic {

class NativeFileName {
public:
    NativeFileName() = default;

    // The bytes before the first zero byte (all of them when there is none).
    static NativeFileName from_bytes(std::span<const std::uint8_t> bytes);
    // The text's UTF-8 bytes up to the first NUL.
    static NativeFileName from_text(std::string_view text);

    const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }

    // The name as text (`acp_decode` of its bytes).
    std::string display() const;

    // True when `other` has the same length and equal bytes after folding
    // ASCII upper case to lower case.
    bool is_ascii_name(std::string_view other) const noexcept;

    // The first min(n, size()) bytes.
    NativeFileName truncated(std::size_t n) const;

    friend bool operator==(const NativeFileName&, const NativeFileName&) = default;

private:
    std::vector<std::uint8_t> bytes_;  // never holds a zero byte
};

namespace native_file_name {

// The folder joined with the name as one more component; InvalidInput when the
// name is not exactly one plain component.
std::expected<std::filesystem::path, platform::IoError> path_in(const std::filesystem::path& folder,
                                                      const NativeFileName& name);

// The file's bytes; a file longer than `limit` bytes (also one that grows past
// it while read) fails with kind InvalidData, "file exceeds size limit".
std::expected<std::vector<std::uint8_t>, platform::IoError> read_limited(const std::filesystem::path& folder,
                                                               const NativeFileName& name, std::uint64_t limit);

// Writes the whole file through a synced staging file. Without `replace` an
// existing file is never replaced (kind AlreadyExists); with it, it is.
std::expected<void, platform::IoError> write(const std::filesystem::path& folder, const NativeFileName& name,
                                   std::span<const std::uint8_t> bytes, bool replace);

// Removes the file.
std::expected<void, platform::IoError> delete_file(const std::filesystem::path& folder, const NativeFileName& name);

// True when something exists under the name (links followed); every error,
// a refused name included, gives false.
bool available(const std::filesystem::path& folder, const NativeFileName& name) noexcept;

}  // namespace native_file_name
}  // namespace zarnik::util::classic
