#pragma once
// LCW, the classic game's byte-oriented compression of a map's overlay planes
// (OverlayPack, OverlayDataPack): a decoder of one stream into a caller's
// buffer and a writer of chunked streams (u16 packed size, u16 unpacked
// size, then the stream ending in 0x80) using fills and literals only.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zarnik::util::codecs::lcw {

enum class LcwErrorKind {
    InputTruncated,  // a command's bytes are incomplete
    InvalidBackRef,  // a copy reads a byte not yet written
    OutputOverflow,  // the output would outgrow the caller's buffer
};

struct LcwError {
    LcwErrorKind kind = LcwErrorKind::InputTruncated;
    // InvalidBackRef: the source position and the output position.
    std::size_t src = 0;
    std::size_t dest = 0;
    // OutputOverflow: the size the command needs and the buffer's size.
    std::size_t need = 0;
    std::size_t buffer = 0;

    static LcwError input_truncated() { return {}; }
    static LcwError invalid_back_ref(std::size_t src, std::size_t dest) {
        return {LcwErrorKind::InvalidBackRef, src, dest, 0, 0};
    }
    static LcwError output_overflow(std::size_t need, std::size_t buffer) {
        return {LcwErrorKind::OutputOverflow, 0, 0, need, buffer};
    }
    std::string display() const;
    friend bool operator==(const LcwError&, const LcwError&) = default;
};

// Decodes one stream into `out` (its size is the capacity) and returns the
// number of bytes written. The stream ends at the end byte or exactly at the
// end of the input; bytes of `out` beyond the result are never written.
std::expected<std::size_t, LcwError> lcw_decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Frames `bytes` in chunks of `chunk_size` (at most 65535; 0 means one byte
// per chunk), each written as fills of runs of four or more equal bytes and
// literals. No end chunk is written.
std::vector<std::uint8_t> compress_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size);

}  // namespace zarnik::util::codecs::lcw
