#pragma once
// Reading ZIP archives (over libzip): entry names as UTF-8 (code page 437
// names converted), the Unix mode when the entry carries one, links told by
// that mode, declared sizes and a decompressing reader per entry. Shared by
// the game-data pack install and the mod packages.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/platform/file_system.h"
#include "util/platform/io_error.h"

struct zip;
struct zip_file;

namespace zarnik::util::packaging::zip_archive {

// A failure of the reader: an I/O error of the operating system, or the
// reader's own complaint about the archive.
struct ZipError {
    std::optional<platform::IoError> io;
    std::string message;
    std::string display() const { return io ? io->display() : message; }
    // As an I/O error: the operating system's error, else invalid data.
    platform::IoError to_io() const;
};

struct Entry {
    std::uint64_t index = 0;
    std::string name;  // as stored, read as UTF-8 or else as code page 437
    std::optional<std::uint32_t> unix_mode;
    bool is_symlink = false;
    bool is_folder = false;  // the name ends with "/" or "\"
    std::uint64_t size = 0;  // declared uncompressed size
};

class EntryReader {
public:
    EntryReader(EntryReader&&) noexcept;
    EntryReader& operator=(EntryReader&&) noexcept;
    ~EntryReader();
    // Reads decompressed bytes; 0 at the end of the entry.
    std::expected<std::size_t, ZipError> read(std::span<std::uint8_t> buffer);

private:
    friend class Archive;
    explicit EntryReader(zip_file* file) : file_(file) {}
    zip_file* file_ = nullptr;
};

class Archive {
public:
    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    static std::expected<Archive, ZipError> open(const std::filesystem::path& path);
    // Takes over an open file (for example one from `platform::file_system::regular_file`).
    static std::expected<Archive, ZipError> open(platform::file_system::OwnedFile file);
    // Reads an archive held in memory; the bytes are copied.
    static std::expected<Archive, ZipError> open_memory(std::span<const std::uint8_t> bytes);

    std::uint64_t size() const noexcept;
    std::expected<Entry, ZipError> entry(std::uint64_t index) const;
    std::expected<EntryReader, ZipError> open_entry(std::uint64_t index) const;

private:
    explicit Archive(zip* handle) : handle_(handle) {}
    zip* handle_ = nullptr;
    std::shared_ptr<std::vector<std::uint8_t>> memory_;
};

}  // namespace zarnik::util::packaging::zip_archive
