#pragma once
// Read-only bytes shared by reference count.
//
// A `SharedBytes` is a window (start, length) over a backing that is either an
// owned buffer or a read-only memory map of a whole file. Copies share the
// backing; it is released with its last reference, from any thread. Windows are
// only built from checked ranges, so a window always lies inside its backing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace zarnik::assets::store {

class SharedBytes {
public:
    // The empty window over no backing.
    SharedBytes() = default;

    // Takes the buffer over (no copy); the window is all of it.
    static SharedBytes from_vector(std::vector<std::uint8_t> bytes);
    // Copies the bytes into a new owned buffer.
    static SharedBytes copy_of(std::span<const std::uint8_t> bytes);
    // Maps the whole file read-only; the file handle is closed at once and the
    // mapping stays until the last reference goes. An empty file gives an empty
    // window. Failures are the system's error.
    static std::expected<SharedBytes, std::error_code> map_file(const std::filesystem::path& path);

    std::span<const std::uint8_t> as_slice() const { return {data_, length_}; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool is_mapped() const;

    // A narrower window over the same backing: nothing when [offset, offset +
    // length) does not lie inside this window.
    std::optional<SharedBytes> window(std::size_t offset, std::size_t length) const;

    // Touches one byte of every 4096 on the thread "asset-read-ahead" so that a
    // mapped file is paged in ahead of use. Does nothing for owned buffers. The
    // thread holds its own reference and ends after one pass.
    void read_ahead() const;

    // The walk of the read-ahead thread: XOR of the bytes at offsets 0, 4096,
    // 8192, ... of the window.
    static std::uint8_t touch_pages(std::span<const std::uint8_t> bytes);
    // Read-ahead threads that have started and not yet ended.
    static int read_ahead_threads_running();

    struct Backing;

private:
    SharedBytes(std::shared_ptr<const Backing> backing, const std::uint8_t* data, std::size_t length)
        : backing_(std::move(backing)), data_(data), length_(length) {}

    std::shared_ptr<const Backing> backing_;
    const std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
};

// The bytes of an archive (the same thing in the archive reader's role).
using MixData = SharedBytes;

}  // namespace zarnik::assets::store
