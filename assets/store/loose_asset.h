#pragma once
// One loose data file of the game folder or a mod folder.
//
// The file is read lazily, at most once, into a snapshot that serves every
// later request; a read may carry a limit so that an unexpectedly large file is
// refused instead of read. Large files asked for as shared bytes are mapped
// instead. Safe to use from many threads at once.

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "assets/store/asset_error.h"
#include "assets/store/shared_bytes.h"

namespace zarnik::assets::store {

class LooseAsset {
public:
    // Files of at least this many bytes are mapped by `shared()` while no
    // snapshot exists.
    static constexpr std::uint64_t kMapThreshold = 0x100000;

    explicit LooseAsset(std::filesystem::path path);
    LooseAsset(LooseAsset&&) noexcept = default;
    LooseAsset& operator=(LooseAsset&&) noexcept = default;

    const std::filesystem::path& path() const { return path_; }
    // "loose:" followed by the path.
    const std::string& label() const { return label_; }
    bool ambiguous() const { return ambiguous_; }
    void set_ambiguous(bool value) { ambiguous_ = value; }
    // The game-folder file this mod-folder file displaced, if any.
    const LooseAsset* shadowed() const { return shadowed_.get(); }
    void set_shadowed(std::unique_ptr<LooseAsset> shadowed) { shadowed_ = std::move(shadowed); }
    std::unique_ptr<LooseAsset> take_shadowed() { return std::move(shadowed_); }

    // Reads the file now (the snapshot is not touched). Bounded reads refuse a
    // file larger than `limit`.
    std::expected<SharedBytes, AssetError> read(bool bounded, std::size_t limit) const;
    // `read` for the snapshot: an I/O failure is logged at debug level and
    // becomes the failed state (nothing); a limit failure is returned.
    std::expected<std::optional<SharedBytes>, AssetError> read_snapshot(bool bounded, std::size_t limit) const;

    // The snapshot's bytes (made unbounded on first use); nothing when the file
    // could not be read.
    std::optional<std::span<const std::uint8_t>> bytes() const;
    // The snapshot's bytes checked against a limit.
    std::expected<std::optional<std::span<const std::uint8_t>>, AssetError> bytes_bounded(std::size_t limit) const;
    // The file as shared bytes: mapped when large and not yet read, else the
    // snapshot; nothing when it cannot be read.
    std::optional<SharedBytes> shared() const;

    // Whether the snapshot was made (with bytes or failed).
    bool has_snapshot() const;

private:
    struct Cell {
        std::mutex mutex;
        std::atomic<bool> set{false};
        std::optional<SharedBytes> bytes;  // none: the read failed
    };
    // The snapshot, making it (unbounded) when unset.
    const std::optional<SharedBytes>& snapshot() const;
    // Stores a value unless one is already there; returns the stored one.
    const std::optional<SharedBytes>& offer(std::optional<SharedBytes> value) const;

    std::filesystem::path path_;
    std::string label_;
    std::unique_ptr<Cell> cell_;
    std::unique_ptr<LooseAsset> shadowed_;
    bool ambiguous_ = false;
};

}  // namespace zarnik::assets::store
