#pragma once
// RIFF WAVE files (plain PCM and IMA ADPCM) and the PCM cursor that turns
// their data into signed 16-bit samples a bounded piece at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "assets/media/ima_adpcm.h"

namespace zarnik::assets::media {

// A view into the parsed bytes.
struct WavFile {
    static constexpr std::uint16_t kFormatPcm = 1;
    static constexpr std::uint16_t kFormatImaAdpcm = 0x11;

    // The data chunk's bytes, cut at the end of the file.
    std::span<const std::uint8_t> data;
    std::size_t data_offset = 0;
    // As the file states it; may exceed the bytes present.
    std::uint32_t data_size = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;

    // Nothing for a file that is not RIFF WAVE or has no "fmt " before its "data".
    static std::optional<WavFile> parse(std::span<const std::uint8_t> bytes);
};

class WavPcmCursor {
public:
    // Bytes of PCM converted per call at most.
    static constexpr std::size_t kPcmPiece = 4096;

    struct Pcm16 {
        std::size_t position = 0;
    };
    struct Pcm8 {
        std::size_t position = 0;
    };
    struct Ima {
        Ima(std::size_t channels, std::size_t block_size) : decoder(channels, block_size) {}
        ImaBlockDecoder decoder;
    };

    explicit WavPcmCursor(Pcm16 v) : state_(v) {}
    explicit WavPcmCursor(Pcm8 v) : state_(v) {}
    // IMA ADPCM blocks of `block_size` bytes.
    WavPcmCursor(std::size_t channels, std::size_t block_size)
        : state_(std::in_place_type<Ima>, channels, block_size) {}

    // PCM 8 or 16 bits, or IMA ADPCM; nothing for other formats.
    static std::optional<WavPcmCursor> make(const WavFile& wav);

    // Appends the next piece (up to 4096 PCM bytes, or one IMA ADPCM block) and
    // returns true, or returns false when nothing is left.
    bool decode_next(std::span<const std::uint8_t> data, std::vector<std::int16_t>& out);

    const std::variant<Pcm16, Pcm8, Ima>& state() const { return state_; }

private:
    std::variant<Pcm16, Pcm8, Ima> state_;
};

}  // namespace zarnik::assets::media
