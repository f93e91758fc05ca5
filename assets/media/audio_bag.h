#pragma once
// The audio index and bag: sound effects and voices as raw sample data in a
// bag file, indexed by name in an idx file. Extension (Ozzar) pairs merge into
// one index whose later entries win by name.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

namespace next_index_id {
// Ids of parsed and merged indexes, one counter for the process.
inline std::atomic<std::uint64_t> NEXT{1};
}  // namespace next_index_id

class AudioIndex {
public:
    // Nothing (with a warning) when the idx is unusable. Takes the bag over.
    static std::optional<AudioIndex> parse(std::span<const std::uint8_t> idx, std::vector<std::uint8_t> bag,
                                           bool ozzar);
    static std::optional<AudioIndex> from_ozzar_idx_bag(std::span<const std::uint8_t> idx,
                                                        std::vector<std::uint8_t> bag);
    // Later indexes win over earlier ones by name.
    static AudioIndex merge_ozzar(std::vector<AudioIndex> indexes);

    // (present, position) of the last entry of that name, ignoring ASCII case.
    std::pair<bool, std::size_t> find_sample_index(std::string_view name) const;
    // The entry and its bytes in the bag.
    std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> get_exact(std::string_view name) const;
    // `get_exact`, then (classic indexes only) with ".aud" added or removed.
    std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> get(std::string_view name) const;

    const std::vector<AudioBagEntry>& entries() const { return entries_; }
    const std::vector<std::vector<std::uint8_t>>& bags() const { return bags_; }
    const std::vector<std::size_t>& entry_bags() const { return entry_bags_; }
    std::uint64_t id() const { return id_; }
    bool exact_only() const { return exact_only_; }

private:
    std::vector<AudioBagEntry> entries_;
    std::vector<std::vector<std::uint8_t>> bags_;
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
