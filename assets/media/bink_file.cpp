#include "assets/media/bink_file.h"

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"
#include "util/error.h"

namespace zarnik::assets::media {

namespace {

store::AssetError bink(std::string text) { return store::AssetError::bink_error(std::move(text)); }

std::uint32_t u32_at(std::span<const std::uint8_t> d, std::size_t o) {
    return static_cast<std::uint32_t>(d[o]) | static_cast<std::uint32_t>(d[o + 1]) << 8 |
           static_cast<std::uint32_t>(d[o + 2]) << 16 | static_cast<std::uint32_t>(d[o + 3]) << 24;
}

}  // namespace

std::expected<BinkVersion, store::AssetError> bink_version_from_tag(std::uint32_t tag) {
    if (tag == 0x694B4942u) return BinkVersion::I;
    if (tag == 0x6B4B4942u) return BinkVersion::K;
    return std::unexpected(bink(fmt::format("unsupported Bink signature 0x{:08X} (not BIKi or BIKk)", tag)));
}

std::expected<std::pair<BinkHeader, std::size_t>, store::AssetError> parse_fixed_header(std::span<const std::uint8_t> data) {
    static constexpr std::size_t offsets[] = {0, 4, 8, 12, 20, 24, 28, 32, 36, 40};
    std::uint32_t w[10];
    for (std::size_t i = 0; i < 10; ++i) {
        const auto v = util::codecs::read_u32_le(data, offsets[i]);
        if (!v) return std::unexpected(bink(fmt::format("Bink header truncated: {} bytes, need at least 0x2C", data.size())));
        w[i] = *v;
    }
    ZARNIK_TRY_ASSIGN(auto version, bink_version_from_tag(w[0]));
    BinkHeader h;
    h.version = version;
    h.file_size = static_cast<std::uint64_t>(w[1]) + 8;
    h.frame_count = w[2];
    const std::uint32_t largest = w[3];
    h.width = w[4];
    h.height = w[5];
    h.fps_numerator = w[6];
    h.fps_denominator = w[7];
    h.video_flags = w[8];
    h.audio_track_count = w[9];
    if (h.frame_count < 1 || h.frame_count > 1'000'000)
        return std::unexpected(bink(fmt::format("invalid num_frames {}", h.frame_count)));
    if (h.width < 1 || h.width > 7680) return std::unexpected(bink(fmt::format("invalid width {}", h.width)));
    if (h.height < 1 || h.height > 4800) return std::unexpected(bink(fmt::format("invalid height {}", h.height)));
    if (h.fps_numerator == 0 || h.fps_denominator == 0)
        return std::unexpected(bink(fmt::format("invalid fps {}/{}", h.fps_numerator, h.fps_denominator)));
    if (h.audio_track_count > 256)
        return std::unexpected(bink(fmt::format("too many audio tracks: {}", h.audio_track_count)));
    if (h.file_size < largest) return std::unexpected(bink("largest_frame greater than file_size"));
    if (h.version == BinkVersion::K && data.size() < 48)
        return std::unexpected(bink("BIKk header truncated: missing extra 4-byte field"));
    const std::size_t end = h.version == BinkVersion::K ? 48 : 44;
    return std::pair{std::move(h), end};
}

std::expected<BinkHeader, store::AssetError> BinkHeader::probe(std::span<const std::uint8_t> data) {
    ZARNIK_TRY_ASSIGN(auto r, parse_fixed_header(data));
    return std::move(r.first);
}

std::expected<std::size_t, store::AssetError> parse_audio_tracks(std::span<const std::uint8_t> data, BinkHeader& header,
                                                          std::size_t offset) {
    const std::size_t t = header.audio_track_count;
    if (t == 0) return offset;
    const std::size_t words = offset < data.size() ? (data.size() - offset) / 4 : 0;
    if (words < 3 * t) return std::unexpected(bink("audio track descriptors truncated"));
    std::vector<BinkAudioTrack> tracks(t);
    for (std::size_t i = 0; i < t; ++i) {
        const std::size_t o = offset + 4 * t + 4 * i;
        tracks[i].sample_rate = static_cast<std::uint16_t>(data[o] | data[o + 1] << 8);
        tracks[i].flags = static_cast<std::uint16_t>(data[o + 2] | data[o + 3] << 8);
    }
    header.audio_tracks = std::move(tracks);
    return offset + 12 * t;
}

std::expected<std::vector<FrameIndexEntry>, store::AssetError> parse_frame_index(std::span<const std::uint8_t> data,
                                                                          const BinkHeader& header, std::size_t offset) {
    const std::size_t f = header.frame_count;
    if (offset > data.size() || (data.size() - offset) / 4 < f)
        return std::unexpected(bink("frame index table truncated"));
    std::vector<FrameIndexEntry> entries(f);
    const auto word = [&](std::size_t i) -> std::uint32_t {
        return i < f ? u32_at(data, offset + 4 * i) : static_cast<std::uint32_t>(header.file_size);
    };
    std::uint32_t current = word(0);
    for (std::size_t i = 0; i < f; ++i) {
        const std::uint32_t next_word = word(i + 1);
        const std::uint32_t start = current & ~1u, next = next_word & ~1u;
        if (next <= start) return std::unexpected(bink(fmt::format("invalid frame index at {}: next <= current", i)));
        entries[i] = {start, next - start, i == 0 || (current & 1u) != 0};
        current = next_word;
    }
    return entries;
}

std::expected<BinkFile, store::AssetError> BinkFile::parse(store::SharedBytes bytes) {
    const auto data = bytes.as_slice();
    ZARNIK_TRY_ASSIGN(auto fixed, parse_fixed_header(data));
    BinkFile file;
    file.header_ = std::move(fixed.first);
    ZARNIK_TRY_ASSIGN(auto index_at, parse_audio_tracks(data, file.header_, fixed.second));
    ZARNIK_TRY_ASSIGN(auto frames, parse_frame_index(data, file.header_, index_at));
    file.frames_ = std::move(frames);
    file.bytes_ = std::move(bytes);
    return file;
}

std::expected<std::span<const std::uint8_t>, store::AssetError> BinkFile::cut(std::size_t i,
                                                                      std::vector<BinkAudioPacket>* audio) const {
    if (i >= frames_.size()) return std::unexpected(store::AssetError::bink_frame_out_of_range(i, frames_.size()));
    const FrameIndexEntry& e = frames_[i];
    const auto data = bytes_.as_slice();
    if (static_cast<std::uint64_t>(e.offset) + e.size > data.size())
        return std::unexpected(bink(fmt::format("frame {} packet extends past EOF", i)));
    std::span<const std::uint8_t> packet = data.subspan(e.offset, e.size);
    for (std::size_t t = 0; t < header_.audio_track_count; ++t) {
        if (packet.size() < 4) return std::unexpected(bink(fmt::format("frame {} audio header truncated", i)));
        const std::uint32_t s = u32_at(packet, 0);
        if (s > packet.size() - 4) return std::unexpected(bink(fmt::format("frame {} audio size {} overflows packet", i, s)));
        if (audio && s >= 4) audio->push_back({t, packet.subspan(4, s)});
        packet = packet.subspan(4 + static_cast<std::size_t>(s));
    }
    return packet;
}

std::expected<std::span<const std::uint8_t>, store::AssetError> BinkFile::video_packet(std::size_t frame) const {
    return cut(frame, nullptr);
}

std::expected<std::vector<BinkAudioPacket>, store::AssetError> BinkFile::audio_packets(std::size_t frame) const {
    std::vector<BinkAudioPacket> out;
    ZARNIK_TRY(cut(frame, &out));
    return out;
}

}  // namespace zarnik::assets::media
