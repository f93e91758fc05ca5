#include "assets/store/loose_asset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "assets/store/asset_log.h"
#include "util/fatal.h"
#include "util/error.h"

namespace zarnik::assets::store {

namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until end of file or until `cap` bytes arrived.
std::expected<std::vector<std::uint8_t>, std::error_code> read_up_to(int fd, std::size_t hint, std::size_t cap) {
    std::vector<std::uint8_t> out;
    out.reserve(std::min(hint, cap));
    std::uint8_t chunk[65536];
    while (out.size() < cap) {
        std::size_t want = std::min(sizeof chunk, cap - out.size());
        ssize_t got = ::read(fd, chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

}  // namespace

LooseAsset::LooseAsset(std::filesystem::path path)
    : path_(std::move(path)), label_("loose:" + path_.string()), cell_(std::make_unique<Cell>()) {}

std::expected<SharedBytes, AssetError> LooseAsset::read(bool bounded, std::size_t limit) const {
    Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(AssetError::io(last_error()));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(AssetError::io(last_error()));
    if (S_ISDIR(st.st_mode)) return std::unexpected(AssetError::io(std::make_error_code(std::errc::is_a_directory)));
    const auto size = static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
    std::size_t cap = std::numeric_limits<std::size_t>::max();
    if (bounded) {
        if (limit < size) return std::unexpected(AssetError::read_limit_exceeded(limit, size));
        cap = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    }
    auto bytes = read_up_to(fd.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX)), cap);
    if (!bytes) return std::unexpected(AssetError::io(bytes.error()));
    if (bounded && bytes->size() > limit) {
        // The file grew after its size was taken.
        return std::unexpected(AssetError::read_limit_exceeded(limit, bytes->size()));
    }
    return SharedBytes::from_vector(std::move(*bytes));
}

std::expected<std::optional<SharedBytes>, AssetError> LooseAsset::read_snapshot(bool bounded,
                                                                               std::size_t limit) const {
    auto bytes = read(bounded, limit);
    if (bytes) return std::optional<SharedBytes>(std::move(*bytes));
    if (bytes.error().kind() == AssetError::Kind::Io) {
        store::log::record(store::log::Level::Debug, store::log::kAssetManagerTarget, "Skipping loose {}: {}", path_.string(),
                    bytes.error().display());
        return std::optional<SharedBytes>();
    }
    return std::unexpected(bytes.error());
}

bool LooseAsset::has_snapshot() const { return cell_->set.load(std::memory_order_acquire); }

const std::optional<SharedBytes>& LooseAsset::offer(std::optional<SharedBytes> value) const {
    std::lock_guard lock(cell_->mutex);
    if (!cell_->set.load(std::memory_order_relaxed)) {
        cell_->bytes = std::move(value);
        cell_->set.store(true, std::memory_order_release);
    }
    return cell_->bytes;
}

const std::optional<SharedBytes>& LooseAsset::snapshot() const {
    if (cell_->set.load(std::memory_order_acquire)) return cell_->bytes;
    std::lock_guard lock(cell_->mutex);
    if (!cell_->set.load(std::memory_order_relaxed)) {
        auto made = read_snapshot(false, 0);
        ZARNIK_ASSERT(made.has_value(), "unbounded asset snapshots cannot exceed a read limit");
        cell_->bytes = std::move(*made);
        cell_->set.store(true, std::memory_order_release);
    }
    return cell_->bytes;
}

std::optional<std::span<const std::uint8_t>> LooseAsset::bytes() const {
    const auto& snap = snapshot();
    if (!snap) return std::nullopt;
    return snap->as_slice();
}

std::expected<std::optional<std::span<const std::uint8_t>>, AssetError> LooseAsset::bytes_bounded(
    std::size_t limit) const {
    const std::optional<SharedBytes>* snap = nullptr;
    if (cell_->set.load(std::memory_order_acquire)) {
        snap = &cell_->bytes;
    } else {
        ZARNIK_TRY_ASSIGN(auto made, read_snapshot(true, limit));
        snap = &offer(std::move(made));
    }
    if (!*snap) return std::optional<std::span<const std::uint8_t>>();
    if ((*snap)->size() > limit) return std::unexpected(AssetError::read_limit_exceeded(limit, (*snap)->size()));
    return std::optional<std::span<const std::uint8_t>>((*snap)->as_slice());
}

std::optional<SharedBytes> LooseAsset::shared() const {
    if (!cell_->set.load(std::memory_order_acquire)) {
        std::error_code ec;
        auto size = std::filesystem::file_size(path_, ec);
        if (!ec && size >= kMapThreshold) {
            if (auto mapped = SharedBytes::map_file(path_)) return std::move(*mapped);
        }
    }
    return snapshot();
}

}  // namespace zarnik::assets::store
