#pragma once
// The Bink movie container (signatures "BIKi" and "BIKk"): fixed header, audio
// track table and frame index; each frame's packet splits into one audio
// packet per track followed by the video packet. Nothing here decodes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/store/shared_bytes.h"

namespace zarnik::assets::media {

enum class BinkVersion { I, K };

std::expected<BinkVersion, store::AssetError> bink_version_from_tag(std::uint32_t tag);

struct BinkAudioTrack {
    std::uint16_t sample_rate = 0;
    // Bit 12 (0x1000): DCT transform; bit 13 (0x2000): stereo.
    std::uint16_t flags = 0;
};

struct BinkHeader {
    std::vector<BinkAudioTrack> audio_tracks;
    std::uint64_t file_size = 0;  // stored value + 8
    std::uint32_t frame_count = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps_numerator = 0;
    std::uint32_t fps_denominator = 0;
    // Bit 17 (0x20000): grayscale; bit 20 (0x100000): alpha plane.
    std::uint32_t video_flags = 0;
    std::uint32_t audio_track_count = 0;
    BinkVersion version = BinkVersion::I;

    // Whether `data` starts with a valid fixed header (nothing else is read).
    static std::expected<BinkHeader, store::AssetError> probe(std::span<const std::uint8_t> data);
};

struct FrameIndexEntry {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool keyframe = false;
};

// The header with an empty track list, and the offset where the track table starts.
std::expected<std::pair<BinkHeader, std::size_t>, store::AssetError> parse_fixed_header(std::span<const std::uint8_t> data);
// Fills the header's track list; returns the offset of the frame index.
std::expected<std::size_t, store::AssetError> parse_audio_tracks(std::span<const std::uint8_t> data, BinkHeader& header,
                                                          std::size_t offset);
std::expected<std::vector<FrameIndexEntry>, store::AssetError> parse_frame_index(std::span<const std::uint8_t> data,
                                                                          const BinkHeader& header, std::size_t offset);

struct BinkAudioPacket {
    std::size_t track = 0;
    std::span<const std::uint8_t> bytes;
};

class BinkFile {
public:
    static std::expected<BinkFile, store::AssetError> parse(store::SharedBytes bytes);

    const BinkHeader& header() const { return header_; }
    const std::vector<FrameIndexEntry>& frames() const { return frames_; }
    const store::SharedBytes& bytes() const { return bytes_; }

    // Views into the shared buffer, valid while this file (or a copy of its buffer) lives.
    std::expected<std::span<const std::uint8_t>, store::AssetError> video_packet(std::size_t frame) const;
    // The audio packets of frame i, one per track whose packet holds at least 4 bytes.
    std::expected<std::vector<BinkAudioPacket>, store::AssetError> audio_packets(std::size_t frame) const;

private:
    std::expected<std::span<const std::uint8_t>, store::AssetError> cut(std::size_t frame,
                                                                std::vector<BinkAudioPacket>* audio) const;

    BinkHeader header_;
    std::vector<FrameIndexEntry> frames_;
    store::SharedBytes bytes_;
};

}  // namespace zarnik::assets::media
