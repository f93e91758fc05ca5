#pragma once
// LZO1X, the compression of a classic map's cell data (IsoMapPack5), its
// preview (PreviewPack) and other packed map sections: a decoder into a
// caller's buffer, the chunk framing those sections use (u16 packed size,
// u16 unpacked size, then the stream), and a compressor of our own whose
// output bytes are fixed, since written maps are compared by digest.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zarnik::util::codecs::lzo {

enum class LzoErrorKind {
    InputTruncated,   // an instruction, its operands or literals, or the end marker are missing
    OutputOverflow,   // the output would outgrow the caller's buffer
    InvalidBackRef,   // a match reaches before the first byte written
};

struct LzoError {
    LzoErrorKind kind = LzoErrorKind::InputTruncated;
    std::size_t distance = 0;    // InvalidBackRef: how far back the match reached
    std::size_t output_pos = 0;  // InvalidBackRef: bytes written before the match

    static LzoError input_truncated() { return {LzoErrorKind::InputTruncated}; }
    static LzoError output_overflow() { return {LzoErrorKind::OutputOverflow}; }
    static LzoError invalid_back_ref(std::size_t distance, std::size_t output_pos) {
        return {LzoErrorKind::InvalidBackRef, distance, output_pos};
    }
    std::string display() const;
    friend bool operator==(const LzoError&, const LzoError&) = default;
};

// Decodes one stream into `out` (its size is the capacity) and returns the
// number of bytes written. An empty input gives 0; bytes after the end marker
// are ignored; bytes of `out` beyond the result are never written.
std::expected<std::size_t, LzoError> lzo1x_decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// Decodes framed chunks until a header of two zero sizes or fewer than four
// bytes remain, never producing more than `limit` bytes. Any failing chunk
// fails the whole call.
std::expected<std::vector<std::uint8_t>, LzoError> decompress_chunks(std::span<const std::uint8_t> framed,
                                                                     std::size_t limit);

// Frames `bytes` in chunks of `chunk_size` (at most 65024; 0 means one byte
// per chunk), each compressed on its own. No end chunk is written.
std::vector<std::uint8_t> compress_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size);

// One stream: greedy matches from a single-probe hash table when
// `find_matches`, else one literal run; always ends with the end marker.
std::vector<std::uint8_t> lzo1x_stream(std::span<const std::uint8_t> bytes, bool find_matches);

}  // namespace zarnik::util::codecs::lzo
