#pragma once
// The audio index and bag: sound effects and voices as raw sample data in a
// bag file, indexed by name in an idx file. Extension (Ozzar) pairs merge into
// one index whose later entries win by name.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/store/shared_bytes.h"

namespace zarnik::assets::media {

struct AudioBagEntry {
    static constexpr std::uint32_t kStereo = 1;
    static constexpr std::uint32_t kSixteenBit = 4;
    static constexpr std::uint32_t kImaAdpcm = 8;

    // Stored name, ASCII letters upper-cased.
    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t flags = 0;
    // IMA ADPCM block size; 0 in 32-byte entries.
    std::uint32_t chunk_size = 0;

    bool operator==(const AudioBagEntry&) const = default;
};

struct BagAudio {
    std::vector<std::int16_t> samples;  // channels interleaved
    std::uint32_t sample_rate = 0;
    std::uint32_t channels = 1;
};

// Why an idx file cannot be used.
class AudioIndexError {
public:
    enum class Kind { TooShort, UnsupportedVersion, Truncated };

    static AudioIndexError too_short(std::size_t size) { return {Kind::TooShort, size, 0, 0}; }
    static AudioIndexError unsupported_version(std::uint32_t version) {
        return {Kind::UnsupportedVersion, 0, version, 0};
    }
    static AudioIndexError truncated(std::size_t size, std::uint32_t count, std::size_t entry_size) {
        return {Kind::Truncated, size, count, entry_size};
    }

    Kind kind() const { return kind_; }
    // "idx too short (11 bytes)", "unsupported version 3 (expected 1 or 2)",
    // "truncated idx (75 bytes for 2 entries of 32)".
    std::string display() const;
    bool operator==(const AudioIndexError&) const = default;

private:
    AudioIndexError(Kind kind, std::size_t size, std::uint32_t value, std::size_t entry_size)
        : kind_(kind), size_(size), value_(value), entry_size_(entry_size) {}

    Kind kind_;
    std::size_t size_;
    std::uint32_t value_;  // the version or the entry count
    std::size_t entry_size_;
};

namespace next_index_id {
// Ids of parsed and merged indexes, one counter for the process.
inline std::atomic<std::uint64_t> NEXT{1};
}  // namespace next_index_id

class AudioIndex {
public:
    // The index of an idx file over its bag. The bag is held as it is given
    // (a window of a mapped archive or file stays one: samples are windows of
    // it, never copies).
    static std::expected<AudioIndex, AudioIndexError> parse(std::span<const std::uint8_t> idx, store::SharedBytes bag,
                                                            bool ozzar);
    // The same over a bag in a buffer of its own (taken over, not copied).
    static std::expected<AudioIndex, AudioIndexError> parse(std::span<const std::uint8_t> idx,
                                                            std::vector<std::uint8_t> bag, bool ozzar) {
        return parse(idx, store::SharedBytes::from_vector(std::move(bag)), ozzar);
    }
    static std::expected<AudioIndex, AudioIndexError> from_ozzar_idx_bag(std::span<const std::uint8_t> idx,
                                                                         store::SharedBytes bag);
    // Later indexes win over earlier ones by name.
    static AudioIndex merge_ozzar(std::vector<AudioIndex> indexes);

    // (present, position) of the last entry of that name, ignoring ASCII case.
    std::pair<bool, std::size_t> find_sample_index(std::string_view name) const;
    // The entry and its bytes in the bag.
    std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> get_exact(std::string_view name) const;
    // `get_exact`, then (classic indexes only) with ".aud" added or removed.
    std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> get(std::string_view name) const;

    const std::vector<AudioBagEntry>& entries() const { return entries_; }
    const std::vector<store::SharedBytes>& bags() const { return bags_; }
    const std::vector<std::size_t>& entry_bags() const { return entry_bags_; }
    std::uint64_t id() const { return id_; }
    bool exact_only() const { return exact_only_; }

private:
    std::vector<AudioBagEntry> entries_;
    std::vector<store::SharedBytes> bags_;
    std::vector<std::size_t> entry_bags_;
    std::uint64_t id_ = 0;
    bool exact_only_ = false;
};

namespace audio_bag {

inline constexpr std::string_view kLogTarget = "zarnik_assets::assets::audio_bag";

// Nothing for empty sample bytes.
std::optional<BagAudio> decode_bag_audio(const AudioBagEntry& entry, std::span<const std::uint8_t> sample);

}  // namespace audio_bag
}  // namespace zarnik::assets::media
