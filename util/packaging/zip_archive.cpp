#include "util/packaging/zip_archive.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace zarnik::util::packaging::zip_archive {
namespace {

ZipError from_libzip(zip_error_t* error) {
    ZipError e;
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0) {
        e.io = platform::IoError::from_errno(zip_error_code_system(error));
    }
    e.message = zip_error_strerror(error);
    return e;
}

ZipError from_code(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    ZipError e = from_libzip(&error);
    zip_error_fini(&error);
    return e;
}

}  // namespace

platform::IoError ZipError::to_io() const {
    if (io) return *io;
    return platform::IoError::custom(platform::IoErrorKind::InvalidData, message);
}

EntryReader::EntryReader(EntryReader&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
EntryReader& EntryReader::operator=(EntryReader&& other) noexcept {
    if (this != &other) {
        if (file_) zip_fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}
EntryReader::~EntryReader() {
    if (file_) zip_fclose(file_);
}

std::expected<std::size_t, ZipError> EntryReader::read(std::span<std::uint8_t> buffer) {
    zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(from_libzip(zip_file_get_error(file_)));
    return static_cast<std::size_t>(n);
}

Archive::Archive(Archive&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), memory_(std::move(other.memory_)) {}
Archive& Archive::operator=(Archive&& other) noexcept {
    if (this != &other) {
        if (handle_) zip_discard(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        memory_ = std::move(other.memory_);
    }
    return *this;
}
Archive::~Archive() {
    if (handle_) zip_discard(handle_);
}

std::expected<Archive, ZipError> Archive::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ZipError e;
        e.io = platform::IoError::last_os_error();
        return std::unexpected(std::move(e));
    }
    return open(platform::file_system::OwnedFile(fd));
}

std::expected<Archive, ZipError> Archive::open(platform::file_system::OwnedFile file) {
    // libzip takes over a duplicate; `file` closes the original.
    int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        ZipError e;
        e.io = platform::IoError::last_os_error();
        return std::unexpected(std::move(e));
    }
    int code = 0;
    zip* handle = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (handle == nullptr) {
        ::close(fd);
        return std::unexpected(from_code(code));
    }
    return Archive(handle);
}

std::expected<Archive, ZipError> Archive::open_memory(std::span<const std::uint8_t> bytes) {
    auto memory = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(memory->data(), memory->size(), 0, &error);
    if (source == nullptr) {
        ZipError e = from_libzip(&error);
        zip_error_fini(&error);
        return std::unexpected(std::move(e));
    }
    zip* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (handle == nullptr) {
        zip_source_free(source);
        ZipError e = from_libzip(&error);
        zip_error_fini(&error);
        return std::unexpected(std::move(e));
    }
    zip_error_fini(&error);
    Archive archive(handle);
    archive.memory_ = std::move(memory);
    return archive;
}

std::uint64_t Archive::size() const noexcept {
    zip_int64_t n = zip_get_num_entries(handle_, 0);
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::expected<Entry, ZipError> Archive::entry(std::uint64_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(handle_, index, ZIP_FL_ENC_GUESS, &st) != 0) {
        return std::unexpected(from_libzip(zip_get_error(handle_)));
    }
    Entry e;
    e.index = index;
    e.name = (st.valid & ZIP_STAT_NAME) && st.name ? std::string(st.name) : std::string();
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.is_folder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(handle_, index, 0, &opsys, &attributes) != 0) {
        return std::unexpected(from_libzip(zip_get_error(handle_)));
    }
    if (opsys == ZIP_OPSYS_UNIX) {
        e.unix_mode = attributes >> 16;
        e.is_symlink = (*e.unix_mode & 0xF000) == 0xA000;
    }
    return e;
}

std::expected<EntryReader, ZipError> Archive::open_entry(std::uint64_t index) const {
    zip_file* file = zip_fopen_index(handle_, index, 0);
    if (file == nullptr) return std::unexpected(from_libzip(zip_get_error(handle_)));
    return EntryReader(file);
}

}  // namespace zarnik::util::packaging::zip_archive
