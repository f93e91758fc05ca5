#pragma once
// Ogg Opus sound and music overrides.
//
// Any classic sound or music file (an AUD or WAV name) may be replaced by an
// Ogg Opus file under `override_name`. Output everywhere is interleaved signed
// 16-bit samples at 48 kHz, one or two channels; files with more channels are
// refused. Failure is the absence of a result: none of these reports a text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/shared_bytes.h"

namespace zarnik::assets::media {

namespace opus_file {

// SPEECH.AUD gives SPEECH.opus, menu.wav gives menu.opus, music.mp3 gives
// music.mp3.opus.
std::string override_name(std::string_view file_name);

// Playing time in whole seconds from the OpusHead pre-skip and the last page's
// granule position, without decoding.
std::optional<std::uint64_t> duration_seconds(std::span<const std::uint8_t> file);

struct DecodedOpus {
    std::vector<std::int16_t> samples;  // interleaved
    std::uint16_t channels = 0;
};

// The whole file, trimmed as Ogg Opus prescribes (pre-skip at the start, the
// last page's granule position at the end). Audio that turns corrupt part-way
// gives the samples before the damage.
std::optional<DecodedOpus> decode(std::span<const std::uint8_t> file);

}  // namespace opus_file

class OggPacketReader;

// A music track decoded packet by packet.
class OpusStream {
public:
    static std::optional<OpusStream> open(store::SharedBytes bytes);

    OpusStream(OpusStream&&) noexcept;
    OpusStream& operator=(OpusStream&&) noexcept;
    ~OpusStream();

    // Decodes packets until one yields samples after trimming and appends them;
    // false at the end of the stream or on any error (the stream is then done).
    bool decode_next(std::vector<std::int16_t>& out);

    std::uint16_t channels() const { return channels_; }

    struct Closer {
        void operator()(void* decoder) const;
    };

private:
    OpusStream() = default;

    store::SharedBytes bytes_;
    std::unique_ptr<OggPacketReader> reader_;
    std::unique_ptr<void, Closer> decoder_;
    std::vector<std::int16_t> buffer_;
    std::uint16_t channels_ = 0;
    std::uint32_t pre_skip_ = 0;
    std::uint32_t pre_skip_left_ = 0;
    std::uint64_t emitted_ = 0;
    bool finished_ = false;
};

}  // namespace zarnik::assets::media
