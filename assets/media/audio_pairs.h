#pragma once
// Audio index and bag pairs: loading one pair into an audio index and
// fingerprinting where both files came from.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/media/audio_bag.h"

namespace zarnik::assets::media {

// One file of a pair as it was resolved: bytes, source label and id. The
// bytes are shared with where they were found (a window of a mapped archive
// or loose file), so an index holds its bag without copying it.
struct AudioSource {
    store::SharedBytes bytes;
    std::string_view source_archive;
    std::int32_t entry_id = 0;
};

struct AudioSourceIdentity {
    std::string source_archive;
    std::int32_t entry_id = 0;
    std::size_t payload_len = 0;
    std::string source_sha256;  // 64 lower-case hexadecimal digits
    bool operator==(const AudioSourceIdentity&) const = default;
};

struct AudioIndexSources {
    AudioSourceIdentity idx;
    AudioSourceIdentity bag;
    bool operator==(const AudioIndexSources&) const = default;
};

struct LoadedAudioIndex {
    AudioIndex index;
    AudioIndexSources sources;               // the first loaded pair
    std::vector<AudioIndexSources> further;  // further pairs merged in, in pair order
};

// Where one selected audio file was found at selection.
struct SelectedAudioFile {
    std::string source;                     // archive label, or the loose file's source label
    std::optional<std::string> loose_name;  // the requested name for an installed loose file
    std::int32_t id = 0;
    bool operator==(const SelectedAudioFile&) const = default;
};

struct SelectedAudioPair {
    std::optional<SelectedAudioFile> idx;
    std::optional<SelectedAudioFile> bag;
    bool operator==(const SelectedAudioPair&) const = default;
};

nlohmann::json to_json(const AudioSourceIdentity& identity);
nlohmann::json to_json(const AudioIndexSources& sources);

namespace audio_pairs {

AudioIndexSources audio_index_sources(const AudioSource& idx, const AudioSource& bag);

// The failure of a pair: (file name, message).
using AudioPairFailure = std::pair<std::string, std::string>;
std::expected<LoadedAudioIndex, AudioPairFailure> load_audio_index_pair(const AudioSource& idx, const AudioSource& bag);

}  // namespace audio_pairs
}  // namespace zarnik::assets::media
