#pragma once
// WebM movies: the EBML walk that finds the AV1 video track, the optional Opus
// soundtrack and the frame list, and the soundtrack's packet decoder.
//
// A WebM file may stand in for a classic Bink movie under the replacement name
// (`replacement_name`). Only what the movie player needs is read; every other
// element is stepped over by its size. Frames and packets are byte ranges into
// the shared file buffer, handed out as views.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/store/shared_bytes.h"

namespace zarnik::assets::media {

namespace webm {

// Element identifiers acted on (with their marker bits, as Matroska writes them).
inline constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
inline constexpr std::uint32_t kSegment = 0x18538067;
inline constexpr std::uint32_t kInfo = 0x1549A966;
inline constexpr std::uint32_t kTimestampScale = 0x2AD7B1;
inline constexpr std::uint32_t kTracks = 0x1654AE6B;
inline constexpr std::uint32_t kTrackEntry = 0xAE;
inline constexpr std::uint32_t kTrackNumber = 0xD7;
inline constexpr std::uint32_t kTrackType = 0x83;
inline constexpr std::uint32_t kCodecId = 0x86;
inline constexpr std::uint32_t kCodecPrivate = 0x63A2;
inline constexpr std::uint32_t kDefaultDuration = 0x23E383;
inline constexpr std::uint32_t kVideo = 0xE0;
inline constexpr std::uint32_t kPixelWidth = 0xB0;
inline constexpr std::uint32_t kPixelHeight = 0xBA;
inline constexpr std::uint32_t kCluster = 0x1F43B675;
inline constexpr std::uint32_t kTimestamp = 0xE7;
inline constexpr std::uint32_t kSimpleBlock = 0xA3;
inline constexpr std::uint32_t kBlockGroup = 0xA0;
inline constexpr std::uint32_t kBlock = 0xA1;
inline constexpr std::uint32_t kChapters = 0x1043A770;
inline constexpr std::uint32_t kSeekHead = 0x114D9B74;
inline constexpr std::uint32_t kTags = 0x1254C367;
inline constexpr std::uint32_t kCues = 0x1C53BB6B;

struct Vint {
    std::uint64_t value = 0;  // marker bit removed
    std::size_t length = 0;
    bool unknown_size = false;  // every value bit set
};

// One variable-length integer at `position`, read no further than `limit`
// (clamped to the data) and at most `maximum_length` bytes long.
std::expected<Vint, store::AssetError> vint(std::span<const std::uint8_t> data, std::size_t limit, std::size_t position,
                                     std::size_t maximum_length);

struct ElementHeader {
    bool has_size = false;
    std::size_t end = 0;  // meaningful only with a size
    std::size_t data_start = 0;
    std::uint32_t id = 0;  // marker bit kept
};

// The element header at `position`; a known size must end within `limit`.
std::expected<ElementHeader, store::AssetError> element(std::span<const std::uint8_t> data, std::size_t position,
                                                 std::size_t limit);

struct RawBlock {
    std::size_t frame_start = 0;
    std::size_t frame_end = 0;
    std::uint64_t track_number = 0;
    std::int64_t timestamp = 0;  // cluster timestamp + relative timestamp, saturating
};

// A SimpleBlock's or Block's data [start, end).
std::expected<RawBlock, store::AssetError> block(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                                          std::int64_t cluster_timestamp);

struct TrackEntry {
    std::string codec_id;
    std::uint64_t number = 0;
    std::uint64_t type = 0;
    std::size_t codec_private_start = 0;
    std::size_t codec_private_end = 0;
    std::uint64_t default_duration = 0;
    std::uint64_t pixel_width = 0;
    std::uint64_t pixel_height = 0;
};

// "num/den" of a default frame duration in ns, or the failure text.
std::expected<std::pair<std::uint32_t, std::uint32_t>, store::AssetError> frame_rate(std::uint64_t default_duration_ns);

}  // namespace webm

// A byte range [start, end) of the movie file.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

struct OpusPacket {
    std::int64_t timestamp_ns = 0;
    ByteRange range;
};

struct OpusTrack {
    std::vector<OpusPacket> packets;
    std::uint32_t pre_skip = 0;  // samples at 48 kHz
    std::uint16_t channels = 0;  // 1 or 2
    std::int16_t output_gain = 0;  // Q7.8 dB, as stored

    // The track's OpusHead (its CodecPrivate); no packets yet.
    static std::expected<OpusTrack, store::AssetError> from_head(std::span<const std::uint8_t> codec_private);
};

class WebmMovie {
public:
    static std::expected<WebmMovie, store::AssetError> parse(store::SharedBytes data);

    // Frame i's bytes (a view into `data`).
    std::expected<std::span<const std::uint8_t>, store::AssetError> video_packet(std::size_t index) const;

    const std::vector<ByteRange>& frames() const { return frames_; }
    std::size_t frame_count() const { return frames_.size(); }
    const std::optional<OpusTrack>& soundtrack() const { return soundtrack_; }
    const store::SharedBytes& data() const { return data_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t frame_rate_numerator() const { return rate_num_; }
    std::uint32_t frame_rate_denominator() const { return rate_den_; }

private:
    std::vector<ByteRange> frames_;
    std::optional<OpusTrack> soundtrack_;
    store::SharedBytes data_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t rate_num_ = 0;
    std::uint32_t rate_den_ = 1;
};

// The WebM name tried for a Bink movie name: a final ".bik" (any case) gives
// way to ".webm"; any other name gets ".webm" appended.
std::string replacement_name(std::string_view movie_name);

// Decodes a soundtrack's packets, in order, to interleaved float samples at
// 48 kHz with the stream's pre-skip dropped and the header gain applied.
class OpusPacketDecoder {
public:
    static std::expected<OpusPacketDecoder, store::AssetError> create(const OpusTrack& track);

    std::expected<std::vector<float>, store::AssetError> decode(const WebmMovie& movie, std::size_t index);

    std::uint16_t channels() const { return channels_; }

    struct Closer {
        void operator()(void* decoder) const;
    };

private:
    std::unique_ptr<void, Closer> decoder_;
    std::vector<float> buffer_;
    std::uint16_t channels_ = 0;
    std::uint32_t pre_skip_left_ = 0;
};

}  // namespace zarnik::assets::media
