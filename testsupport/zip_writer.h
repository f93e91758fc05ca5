#pragma once
// A small ZIP writer for tests: stored (uncompressed) entries whose every
// field can be forged — raw name bytes, the Unix mode in the external
// attributes, the declared uncompressed size and the CRC — so tests can build
// the hostile archives that readers must refuse.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarnik::testsupport {

struct ZipWriterEntry {
    std::string name;  // stored as these bytes
    std::string data;
    // When set, the entry is marked as made on Unix with this mode (type and
    // permission bits) in the high half of its external attributes.
    std::optional<std::uint32_t> unix_mode;
    // A forged uncompressed size; the stored size is always the data's length.
    std::optional<std::uint32_t> declared_size;
    std::optional<std::uint32_t> crc;  // a forged CRC-32
    bool utf8_flag = true;             // general-purpose bit 11
};

// Convenience makers.
ZipWriterEntry zip_file(std::string name, std::string data);
ZipWriterEntry zip_folder(std::string name);  // "name/" as a folder entry
ZipWriterEntry zip_symlink(std::string name, std::string target);

std::uint32_t crc32_of(const std::string& data);
std::vector<std::uint8_t> build_zip(const std::vector<ZipWriterEntry>& entries);
// Writes the archive, creating parent folders; returns the path.
std::filesystem::path write_zip(const std::filesystem::path& path, const std::vector<ZipWriterEntry>& entries);

}  // namespace zarnik::testsupport
