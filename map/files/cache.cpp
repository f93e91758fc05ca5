#include "map/files/cache.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "util/codecs/sha256.h"
#include "util/codecs/transfer_digest.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using util::platform::IoError;
using util::platform::file_system::OwnedFile;

namespace {

constexpr CacheKind kKinds[] = {CacheKind::Map, CacheKind::Seed, CacheKind::Picture, CacheKind::RoomRules};

CacheError os_error(std::string_view context = {}) {
    const IoError e = IoError::last_os_error();
    if (context.empty()) return CacheError(e);
    return CacheError(fmt::format("{}: {}", context, e.display()));
}

// flock: one lock per open file, whole file, released when the file closes.
bool lock_file(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool is_not_found(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

}  // namespace

std::string_view cache_extension(CacheKind kind) {
    switch (kind) {
        case CacheKind::Map: return "map";
        case CacheKind::Seed: return "sed";
        case CacheKind::Picture: return "pcx";
        case CacheKind::RoomRules: return "zri";
    }
    return {};
}

std::uint64_t cache_size_limit(CacheKind kind) { return kind == CacheKind::Picture ? 524288 : 8388608; }

std::optional<std::pair<std::string, CacheKind>> entry_name(std::string_view file_name) {
    const std::size_t dot = file_name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digest = file_name.substr(0, dot);
    const std::string_view ext = file_name.substr(dot + 1);
    if (!util::codecs::valid_source_sha256(digest) || ext.size() != 3) return std::nullopt;
    for (CacheKind kind : kKinds)
        if (ext == cache_extension(kind)) return std::pair{std::string(digest), kind};
    return std::nullopt;
}

std::expected<fs::path, CacheError> entry_path(const fs::path& dir, std::string_view digest, CacheKind kind) {
    if (!util::codecs::valid_source_sha256(digest)) {
        return std::unexpected(CacheError("invalid cache object digest"));
    }
    fs::path path = dir / fmt::format("{}.{}", digest, cache_extension(kind));
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec && !is_not_found(ec)) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
    if (!ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
        return std::unexpected(CacheError("network cache destination is not a regular file"));
    }
    return path;
}

fs::path pin_path(const fs::path& entry) {
    return entry.parent_path() / fmt::format(".{}.pin", util::text::utf8::lossy(entry.filename().native()));
}

std::expected<OwnedFile, CacheError> open_regular(const fs::path& path, bool create, bool write) {
    int flags = O_CLOEXEC | O_NOFOLLOW | (write ? O_RDWR : O_RDONLY);
    if (create) flags |= O_CREAT;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return std::unexpected(os_error());
    OwnedFile file(fd);
    struct stat st{};
    struct stat lst{};
    if (::fstat(fd, &st) != 0) return std::unexpected(os_error());
    if (!S_ISREG(st.st_mode) || (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))) {
        return std::unexpected(CacheError("map storage entry is not a regular file"));
    }
    return file;
}

std::expected<std::vector<std::uint8_t>, BoundedReadError> read_bounded_entry(const fs::path& path,
                                                                              std::uint64_t bound) {
    auto file = open_regular(path, false, false);
    if (!file) return std::unexpected(BoundedReadError{true, file.error()});
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    while (out.size() <= bound) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, bound + 1 - out.size()));
        auto got = file->read(std::span(buf, want));
        if (!got) return std::unexpected(BoundedReadError{false, CacheError(got.error())});
        if (*got == 0) break;
        out.insert(out.end(), buf, buf + *got);
    }
    return out;
}

std::shared_ptr<const std::vector<std::uint8_t>> read_bytes(const fs::path& dir, std::string_view digest,
                                                            std::uint64_t expected_size, CacheKind kind) {
    if (expected_size == 0 || expected_size > cache_size_limit(kind)) return nullptr;
    auto path = entry_path(dir, digest, kind);
    if (!path) return nullptr;
    auto bytes = read_bounded_entry(*path, cache_size_limit(kind));
    if (!bytes || bytes->size() != expected_size) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
}

std::expected<Cache, CacheError> Cache::prepare(const fs::path& dir, bool create, std::uint64_t quota,
                                                std::uint64_t max_entries) {
    std::error_code ec;
    if (create) {
        fs::create_directories(dir, ec);
        if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
    }
    fs::path canonical = fs::canonical(dir, ec);
    if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
    auto lock = open_regular(canonical / kCacheLockName, true, true);
    if (!lock) return std::unexpected(lock.error());
    Cache cache;
    cache.dir_ = std::move(canonical);
    cache.quota_ = quota;
    cache.max_entries_ = max_entries;
    cache.lock_ = std::move(*lock);
    return cache;
}

std::expected<Cache, CacheError> Cache::open(const fs::path& dir, bool create, std::uint64_t quota,
                                             std::uint64_t max_entries) {
    auto cache = prepare(dir, create, quota, max_entries);
    if (!cache) return cache;
    if (!lock_file(cache->lock_.fd(), LOCK_EX)) return std::unexpected(os_error("lock network map cache"));
    return cache;
}

std::expected<bool, CacheError> Cache::try_lock() {
    if (lock_file(lock_.fd(), LOCK_EX | LOCK_NB)) return true;
    if (errno == EWOULDBLOCK) return false;
    return std::unexpected(os_error("lock network map cache"));
}

std::expected<PinHandle, CacheError> Cache::pin(const fs::path& entry) const {
    auto file = open_regular(pin_path(entry), true, true);
    if (!file) return std::unexpected(file.error());
    if (!lock_file(file->fd(), LOCK_SH)) return std::unexpected(os_error("pin active network map"));
    return std::make_shared<CachePin>(std::move(*file));
}

std::expected<void, CacheError> Cache::publish(const fs::path& entry, std::span<const std::uint8_t> bytes) const {
    return util::platform::file_system::write_staged<CacheError>(dir_, bytes, [&](const fs::path& staged) -> std::expected<void, CacheError> {
        auto moved = util::platform::file_system::persist_replace(staged, entry);
        if (!moved) return std::unexpected(CacheError(moved.error()));
        return {};
    });
}

namespace {

struct Candidate {
    fs::path path;
    std::string digest;
    fs::file_time_type modified;
    std::uint64_t size = 0;
    CacheKind kind = CacheKind::Map;
};

bool same_components(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

}  // namespace

std::expected<void, CacheError> Cache::make_room(const fs::path& destination, std::uint64_t incoming) const {
    if (incoming > quota_) return std::unexpected(CacheError("network map exceeds cache quota"));
    std::uint64_t total = incoming;
    std::uint64_t count = incoming > 0 ? 1 : 0;
    std::vector<Candidate> candidates;
    std::error_code ec;
    fs::directory_iterator it(dir_, ec);
    if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
        const fs::path path = it->path();
        const auto status = fs::symlink_status(path, ec);
        if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
        if (status.type() != fs::file_type::regular) continue;
        const std::uint64_t size = fs::file_size(path, ec);
        if (ec) return std::unexpected(CacheError(IoError::from_errno(ec.value())));
        const std::string name = path.filename().native();
        if (size == 0 && name == kCacheLockName) continue;
        if (size == 0 && name.size() > 4 && name.starts_with('.') && name.ends_with(".pin") &&
            entry_name(std::string_view(name).substr(1, name.size() - 5))) {
            const fs::path entry = dir_ / name.substr(1, name.size() - 5);
            std::error_code entry_ec;
            (void)fs::symlink_status(entry, entry_ec);
            if (is_not_found(entry_ec)) {
                // A stale pin: removed unless someone still holds it.
                if (auto pin = open_regular(path, false, true); pin && lock_file(pin->fd(), LOCK_EX | LOCK_NB)) {
                    if (::unlink(path.c_str()) != 0) return std::unexpected(os_error());
                }
            }
            continue;
        }
        if (total + size < total) return std::unexpected(CacheError("network cache size overflow"));
        total += size;
        count += 1;
        if (!util::text::utf8::valid(name)) continue;
        if (auto parsed = entry_name(name)) {
            std::error_code time_ec;
            auto modified = fs::last_write_time(path, time_ec);
            if (time_ec) modified = fs::file_time_type{};
            candidates.push_back({path, parsed->first, modified, size, parsed->second});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.path < b.path;
    });
    for (const Candidate& c : candidates) {
        if (count <= max_entries_ && total <= quota_) break;
        if (same_components(c.path, destination)) continue;
        if (c.size > cache_size_limit(c.kind)) continue;
        auto content = read_bounded_entry(c.path, cache_size_limit(c.kind));
        if (!content) {
            if (content.error().opening) continue;
            return std::unexpected(content.error().error);
        }
        if (content->size() != c.size || util::codecs::sha256_hex(*content) != c.digest) continue;
        auto pin = open_regular(pin_path(c.path), true, true);
        if (!pin || !lock_file(pin->fd(), LOCK_EX | LOCK_NB)) continue;
        if (::unlink(c.path.c_str()) != 0) return std::unexpected(os_error());
        if (::unlink(pin_path(c.path).c_str()) != 0) return std::unexpected(os_error());
        total -= c.size;
        count -= 1;
    }
    if (count <= max_entries_ && total <= quota_) return {};
    return std::unexpected(CacheError("network map cache is full; active or unrecognized files are retained"));
}

}  // namespace zarnik::map::files
