#include "util/platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

namespace zarnik::util::platform::file_system {

namespace fs = std::filesystem;

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OwnedFile::~OwnedFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<void, IoError> OwnedFile::close() {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return std::unexpected(IoError::last_os_error());
    return {};
}

std::expected<std::size_t, IoError> OwnedFile::read(std::span<std::uint8_t> buffer) const {
    for (;;) {
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(IoError::last_os_error());
    }
}

std::expected<void, IoError> OwnedFile::write_all(std::span<const std::uint8_t> bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(IoError::last_os_error());
        }
        if (n == 0) return std::unexpected(IoError::custom(IoErrorKind::WriteZero, "failed to write whole buffer"));
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

namespace detail {

std::expected<StagingFile, IoError> create_staging(const fs::path& folder) {
    const auto pid = static_cast<unsigned long>(::getpid());
    for (;;) {
        std::uint64_t stage = NEXT_STAGE.fetch_add(1, std::memory_order_seq_cst);
        fs::path path = folder / fmt::format(".map-{}-{}.tmp", pid, stage);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return StagingFile{std::move(path), OwnedFile(fd)};
        if (errno == EEXIST) continue;
        if (errno == EINTR) continue;
        return std::unexpected(IoError::last_os_error());
    }
}

std::expected<void, IoError> fill_and_close(OwnedFile& file, std::span<const std::uint8_t> bytes) {
    if (auto w = file.write_all(bytes); !w) {
        (void)file.close();
        return w;
    }
    if (::fsync(file.fd()) != 0) {
        IoError e = IoError::last_os_error();
        (void)file.close();
        return std::unexpected(e);
    }
    return file.close();
}

void remove_quietly(const fs::path& path) noexcept { (void)::unlink(path.c_str()); }

}  // namespace detail

namespace {
// Set once the file system has said it cannot rename without replacing.
std::atomic<bool> noreplace_unsupported{false};
}  // namespace

std::expected<void, IoError> persist_noclobber(const fs::path& source, const fs::path& target) {
    fs::path absolute_source;
    if (source.is_absolute()) {
        absolute_source = source;
    } else if (source.empty()) {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidInput, "cannot make an absolute temporary path from an empty path"));
    } else {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (ec) return std::unexpected(IoError::from_errno(ec.value()));
        absolute_source = cwd / source;
    }

    if (!noreplace_unsupported.load(std::memory_order_relaxed)) {
        if (::renameat2(AT_FDCWD, absolute_source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        int err = errno;
        if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return std::unexpected(IoError::from_errno(err));
        noreplace_unsupported.store(true, std::memory_order_relaxed);
    }
    // A hard link also refuses an existing target; then the old name goes.
    if (::link(absolute_source.c_str(), target.c_str()) != 0) return std::unexpected(IoError::last_os_error());
    (void)::unlink(absolute_source.c_str());
    return {};
}

std::expected<void, IoError> exchange(const fs::path& a, const fs::path& b) {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        return std::unexpected(IoError::last_os_error());
    }
    return {};
}

std::expected<void, IoError> persist_replace(const fs::path& source, const fs::path& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) return std::unexpected(IoError::last_os_error());
    return {};
}

std::expected<void, IoError> write_new(const fs::path& target, std::span<const std::uint8_t> bytes) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    return write_staged<IoError>(folder, bytes,
                                 [&](const fs::path& staged) { return persist_noclobber(staged, target); });
}

std::expected<OwnedFile, IoError> regular_file(const fs::path& path) {
    auto not_regular = [&] {
        return IoError::custom(IoErrorKind::InvalidData, fmt::format("{} is not a regular file", path.native()));
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(IoError::last_os_error());
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::last_os_error());
    OwnedFile file(fd);
    if (::fstat(fd, &st) != 0) return std::unexpected(IoError::last_os_error());
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
    return file;
}

bool exists(const fs::path& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace zarnik::util::platform::file_system
