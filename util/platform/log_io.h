#pragma once
// File writes shared by the live log and the crash report. Each is one
// system call loop, safe to use inside a signal handler.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace zarnik::util::platform::logging::detail {

// Writes every byte with as few calls as the system allows; false on error.
inline bool write_fd(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

inline void write_stderr(std::string_view text) noexcept { (void)write_fd(STDERR_FILENO, text); }

// Opens `path` for appending; -1 on error.
inline int open_append(const char* path, bool create) noexcept {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
    return ::open(path, flags, 0666);
}

}  // namespace zarnik::util::platform::logging::detail
