#include "assets/media/audio_pairs.h"

#include <fmt/format.h>

#include "util/codecs/sha256.h"

namespace zarnik::assets::media {

namespace {

AudioSourceIdentity identity_of(const AudioSource& source) {
    return AudioSourceIdentity{std::string(source.source_archive), source.entry_id, source.bytes.size(),
                               util::codecs::sha256_hex(source.bytes.as_slice())};
}

}  // namespace

nlohmann::json to_json(const AudioSourceIdentity& identity) {
    nlohmann::json out = nlohmann::json::object();
    out["source_archive"] = identity.source_archive;
    out["entry_id"] = identity.entry_id;
    out["payload_len"] = identity.payload_len;
    out["source_sha256"] = identity.source_sha256;
    return out;
}

nlohmann::json to_json(const AudioIndexSources& sources) {
    nlohmann::json out = nlohmann::json::object();
    out["idx"] = to_json(sources.idx);
    out["bag"] = to_json(sources.bag);
    return out;
}

AudioIndexSources audio_pairs::audio_index_sources(const AudioSource& idx, const AudioSource& bag) {
    return AudioIndexSources{identity_of(idx), identity_of(bag)};
}

std::expected<LoadedAudioIndex, media::audio_pairs::AudioPairFailure> audio_pairs::load_audio_index_pair(
    const AudioSource& idx, const AudioSource& bag) {
    AudioIndexSources sources = audio_index_sources(idx, bag);
    auto index = AudioIndex::parse(idx.bytes.as_slice(), bag.bytes, false);
    if (!index) {
        return std::unexpected(audio_pairs::AudioPairFailure{
            "audio.idx", fmt::format("unsupported or truncated index from {}: {}", idx.source_archive,
                                     index.error().display())});
    }
    return LoadedAudioIndex{std::move(*index), std::move(sources), {}};
}

}  // namespace zarnik::assets::media
