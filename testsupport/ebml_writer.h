#pragma once
// A small EBML (Matroska) writer for movie-container tests: elements with known
// or unknown sizes, integers of chosen widths, blocks and Opus headers.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace zarnik::testsupport::ebml {

using Bytes = std::vector<std::uint8_t>;

// The identifier's bytes as written (the value carries its marker bit).
Bytes id(std::uint32_t identifier);
// A size as an EBML number of `length` bytes (0: the shortest that is not the
// unknown-size pattern).
Bytes size(std::uint64_t value, std::size_t length = 0);
// The unknown-size pattern of `length` bytes.
Bytes unknown_size(std::size_t length = 8);

Bytes cat(std::initializer_list<Bytes> parts);

Bytes element(std::uint32_t identifier, std::span<const std::uint8_t> payload);
Bytes element(std::uint32_t identifier, std::initializer_list<Bytes> children);
Bytes unknown_element(std::uint32_t identifier, std::initializer_list<Bytes> children);
// An unsigned integer in `width` bytes (0: the fewest; the value 0 then takes one byte).
Bytes uint_element(std::uint32_t identifier, std::uint64_t value, std::size_t width = 0);
Bytes text_element(std::uint32_t identifier, std::string_view text);

// SimpleBlock / Block payload: track number, relative timestamp, flags, frame.
Bytes block_payload(std::uint64_t track, std::int16_t relative, std::uint8_t flags,
                    std::span<const std::uint8_t> frame);

// A 19-byte OpusHead (mapping family 0 unless given).
Bytes opus_head(std::uint8_t channels, std::uint16_t pre_skip, std::int16_t gain, std::uint8_t family = 0);

// The EBML header element of a WebM file.
Bytes ebml_header();

// A track entry with the usual fields; width/height 0 leave Video out, an
// empty codec private leaves CodecPrivate out.
Bytes track_entry(std::uint64_t number, std::uint64_t type, std::string_view codec, std::uint64_t default_duration,
                  std::uint64_t width, std::uint64_t height, std::span<const std::uint8_t> codec_private = {});

}  // namespace zarnik::testsupport::ebml
