#include "util/platform/logging.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "util/codecs/gzip.h"
#include "util/platform/log_io.h"
#include "util/text/utf8.h"

namespace zarnik::util::platform::logging {

namespace fs = std::filesystem;
using detail::open_append;
using detail::write_fd;
using detail::write_stderr;

// --- archives -------------------------------------------------------------

std::expected<std::optional<fs::path>, IoError> archive_live_log(const fs::path& live, std::string_view stem,
                                                                 SystemTime time) {
    struct stat st {};
    if (::stat(live.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<fs::path>();
        return std::unexpected(IoError::last_os_error());
    }
    if (st.st_size == 0) return std::optional<fs::path>();
    std::string stamp = utc_timestamp(time);
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    fs::path folder = live.parent_path();
    auto taken = [](const fs::path& p) {
        struct stat s {};
        return ::stat(p.c_str(), &s) == 0;
    };
    fs::path candidate = folder / fmt::format("{}-{}.log", stem, stamp);
    if (taken(candidate)) {
        bool found = false;
        for (int n = 1; n <= 999; ++n) {
            candidate = folder / fmt::format("{}-{}-{}.log", stem, stamp, n);
            if (!taken(candidate)) {
                found = true;
                break;
            }
        }
        if (!found) return std::unexpected(IoError::custom(IoErrorKind::AlreadyExists, "no free log archive name"));
    }
    if (::rename(live.c_str(), candidate.c_str()) != 0) return std::unexpected(IoError::last_os_error());
    return codecs::gzip::gzip_file(candidate);
}

void prune_old_logs(const fs::path& folder, std::string_view stem) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> archives;
    std::string prefix = std::string(stem) + "-";
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (!text::utf8::valid(name) || !name.starts_with(prefix)) continue;
        std::string_view rest = name;
        if (rest.ends_with(".gz")) rest.remove_suffix(3);
        if (rest.ends_with(".log")) archives.emplace_back(name);
    }
    ::closedir(dir);
    if (archives.size() <= kKeptArchives) return;
    std::sort(archives.begin(), archives.end());
    for (std::size_t i = 0; i + kKeptArchives < archives.size(); ++i) {
        fs::path path = folder / archives[i];
        if (::unlink(path.c_str()) != 0) {
            IoError e = IoError::last_os_error();
            write_stderr(fmt::format("Could not remove old log {}: {}\n", path.native(), e.display()));
        }
    }
}

// --- live log -------------------------------------------------------------

std::expected<std::unique_ptr<LiveLog>, IoError> LiveLog::open(fs::path path, std::string stem, std::uint64_t limit,
                                                               Clock clock) {
    int fd = open_append(path.c_str(), true);
    if (fd < 0) return std::unexpected(IoError::last_os_error());
    std::unique_ptr<LiveLog> log(new LiveLog());
    log->fd_ = fd;
    log->path_ = std::move(path);
    log->stem_ = std::move(stem);
    log->clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
    log->limit_ = limit;
    struct stat st {};
    log->bytes_written_ = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return log;
}

LiveLog::~LiveLog() {
    if (fd_ >= 0) ::close(fd_);
}

void LiveLog::write_line(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        if (!write_fd(fd_, line)) return;
        bytes_written_ += line.size();
        if (bytes_written_ <= limit_) return;
    }
    slice();
}

void LiveLog::slice() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (auto archived = archive_live_log(path_, stem_, clock_()); !archived) {
        write_stderr(fmt::format("Could not slice the live log: {}\n", archived.error().display()));
    }
    fd_ = open_append(path_.c_str(), true);
    bytes_written_ = 0;
}

void LiveLog::flush() { std::lock_guard lock(mutex_); }

}  // namespace zarnik::util::platform::logging
