// Bink movie containers on arbitrary bytes: the header probe, the whole parse,
// every frame's cut into audio and video packets, and the first track's audio
// packets through the audio decoder. Nothing may crash, read past the data or
// allocate without bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "assets/media/bink_audio.h"
#include "assets/media/bink_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::media;
    const std::vector<std::uint8_t> bytes(data, data + size);
    (void)BinkHeader::probe(bytes);
    auto file = BinkFile::parse(zarnik::assets::store::SharedBytes::copy_of(bytes));
    if (!file) return 0;
    std::optional<BinkAudioDecoder> audio;
    if (!file->header().audio_tracks.empty()) {
        const auto& t = file->header().audio_tracks[0];
        if (auto d = BinkAudioDecoder::create(t.sample_rate, t.flags)) audio.emplace(std::move(*d));
    }
    for (std::size_t i = 0; i <= file->frames().size() && i < 64; ++i) {
        (void)file->video_packet(i);
        if (auto packets = file->audio_packets(i); packets && audio)
            for (const auto& p : *packets)
                if (p.track == 0) (void)audio->decode_packet(p.bytes);
    }
    return 0;
}
