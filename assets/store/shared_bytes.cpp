#include "assets/store/shared_bytes.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <variant>

namespace zarnik::assets::store {

namespace {

struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
    Mapping(void* a, std::size_t n) : address(a), length(n) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (address != nullptr && length != 0) munmap(address, length);
    }
};

std::atomic<int> g_read_ahead_running{0};

}  // namespace

struct SharedBytes::Backing {
    std::variant<std::vector<std::uint8_t>, std::unique_ptr<Mapping>> storage;
};

SharedBytes SharedBytes::from_vector(std::vector<std::uint8_t> bytes) {
    auto backing = std::make_shared<Backing>();
    backing->storage = std::move(bytes);
    const auto& v = std::get<0>(backing->storage);
    const std::uint8_t* data = v.data();
    std::size_t n = v.size();
    return SharedBytes(std::move(backing), data, n);
}

SharedBytes SharedBytes::copy_of(std::span<const std::uint8_t> bytes) {
    return from_vector(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::expected<SharedBytes, std::error_code> SharedBytes::map_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        std::error_code ec(errno, std::generic_category());
        ::close(fd);
        return std::unexpected(ec);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                                         : std::errc::invalid_argument));
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > SIZE_MAX) {
        ::close(fd);
        return std::unexpected(std::make_error_code(std::errc::file_too_large));
    }
    auto length = static_cast<std::size_t>(st.st_size);
    auto backing = std::make_shared<Backing>();
    if (length == 0) {
        // Nothing to map: an empty file is an empty window.
        ::close(fd);
        backing->storage = std::unique_ptr<Mapping>(new Mapping(nullptr, 0));
        return SharedBytes(std::move(backing), nullptr, 0);
    }
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    std::error_code map_error = address == MAP_FAILED ? std::error_code(errno, std::generic_category())
                                                      : std::error_code();
    ::close(fd);
    if (address == MAP_FAILED) return std::unexpected(map_error);
    backing->storage = std::unique_ptr<Mapping>(new Mapping(address, length));
    return SharedBytes(std::move(backing), static_cast<const std::uint8_t*>(address), length);
}

bool SharedBytes::is_mapped() const { return backing_ && backing_->storage.index() == 1; }

std::optional<SharedBytes> SharedBytes::window(std::size_t offset, std::size_t length) const {
    if (offset > length_ || length > length_ - offset) return std::nullopt;
    return SharedBytes(backing_, data_ + offset, length);
}

std::uint8_t SharedBytes::touch_pages(std::span<const std::uint8_t> bytes) {
    std::uint8_t value = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4096) value ^= bytes[at];
    return value;
}

int SharedBytes::read_ahead_threads_running() { return g_read_ahead_running.load(); }

void SharedBytes::read_ahead() const {
    if (!is_mapped()) return;
    SharedBytes self = *this;
    g_read_ahead_running.fetch_add(1);
    try {
        std::thread worker([self = std::move(self)]() mutable {
            pthread_setname_np(pthread_self(), "asset-read-ahead");
            std::uint8_t value = touch_pages(self.as_slice());
            // Keep the reads: the value goes nowhere but must look used.
            asm volatile("" : : "r"(value) : "memory");
            self = SharedBytes();
            g_read_ahead_running.fetch_sub(1);
        });
        worker.detach();
    } catch (const std::system_error&) {
        // A thread that cannot start reads nothing ahead; nothing else depends on it.
        g_read_ahead_running.fetch_sub(1);
    }
}

}  // namespace zarnik::assets::store
