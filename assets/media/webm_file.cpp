#include "assets/media/webm_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <opus/opus.h>

#include "assets/store/asset_log.h"
#include "util/int128.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::media {

namespace {

constexpr std::string_view kTarget = "zarnik_assets::assets::webm_file";
constexpr std::size_t kMaxOpusFrame = 5760;  // samples per channel, 120 ms at 48 kHz

store::AssetError fail(std::string message) { return store::AssetError::webm_movie_error(std::move(message)); }

std::string id_text(std::uint32_t id) { return fmt::format("0x{:X}", id); }

std::expected<std::uint64_t, store::AssetError> read_uint(std::span<const std::uint8_t> data, std::size_t start,
                                                   std::size_t end) {
    if (end - start > 8) return std::unexpected(fail("integer element longer than 8 bytes"));
    std::uint64_t value = 0;
    for (std::size_t i = start; i < end; ++i) value = (value << 8) | data[i];
    return value;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::int64_t saturating_scale(std::int64_t timestamp, std::uint64_t scale) {
    const util::i128 product = static_cast<util::i128>(timestamp) * static_cast<util::i128>(scale);
    if (product > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (product < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(product);
}

// The walk's state: what the movie is built from once every element is read.
struct Walk {
    std::span<const std::uint8_t> data;
    std::uint64_t timestamp_scale = 1'000'000;
    std::vector<webm::TrackEntry> tracks;
    std::vector<webm::RawBlock> blocks;

    // Headers of every child of [start, end), each of which must have a size.
    template <typename Visit>
    std::expected<void, store::AssetError> sized_children(std::size_t start, std::size_t end, Visit&& visit) {
        std::size_t position = start;
        while (position < end) {
            ZARNIK_TRY_ASSIGN(auto child, webm::element(data, position, end));
            if (!child.has_size) return std::unexpected(fail(fmt::format("element {} has no size", id_text(child.id))));
            if (auto done = visit(child); !done) return done;
            position = child.end;
        }
        return {};
    }

    std::expected<void, store::AssetError> info(const webm::ElementHeader& header) {
        return sized_children(header.data_start, header.end, [&](const webm::ElementHeader& child) -> std::expected<void, store::AssetError> {
            if (child.id == webm::kTimestampScale) {
                ZARNIK_TRY_ASSIGN(auto value, read_uint(data, child.data_start, child.end));
                timestamp_scale = value;
            }
            return {};
        });
    }

    std::expected<void, store::AssetError> track_entry(const webm::ElementHeader& header) {
        webm::TrackEntry track;
        auto field = [&](std::uint64_t& target, const webm::ElementHeader& child) -> std::expected<void, store::AssetError> {
            ZARNIK_TRY_ASSIGN(auto value, read_uint(data, child.data_start, child.end));
            target = value;
            return {};
        };
        auto done = sized_children(header.data_start, header.end, [&](const webm::ElementHeader& child) -> std::expected<void, store::AssetError> {
            switch (child.id) {
                case webm::kTrackNumber: return field(track.number, child);
                case webm::kTrackType: return field(track.type, child);
                case webm::kDefaultDuration: return field(track.default_duration, child);
                case webm::kCodecId:
                    track.codec_id.assign(reinterpret_cast<const char*>(data.data() + child.data_start),
                                          child.end - child.data_start);
                    return {};
                case webm::kCodecPrivate:
                    track.codec_private_start = child.data_start;
                    track.codec_private_end = child.end;
                    return {};
                case webm::kVideo:
                    return sized_children(child.data_start, child.end, [&](const webm::ElementHeader& video) -> std::expected<void, store::AssetError> {
                        if (video.id == webm::kPixelWidth) return field(track.pixel_width, video);
                        if (video.id == webm::kPixelHeight) return field(track.pixel_height, video);
                        return {};
                    });
                default: return {};
            }
        });
        if (!done) return done;
        tracks.push_back(std::move(track));
        return {};
    }

    std::expected<void, store::AssetError> tracks_element(const webm::ElementHeader& header) {
        return sized_children(header.data_start, header.end, [&](const webm::ElementHeader& child) -> std::expected<void, store::AssetError> {
            if (child.id == webm::kTrackEntry) return track_entry(child);
            return {};
        });
    }

    // Walks a cluster starting at its header; returns where the Segment walk
    // goes on (the cluster's end, or the element that ends a cluster of
    // unknown size).
    std::expected<std::size_t, store::AssetError> cluster(const webm::ElementHeader& header, std::size_t segment_end) {
        const std::size_t end = header.has_size ? header.end : segment_end;
        std::int64_t cluster_timestamp = 0;
        std::size_t position = header.data_start;
        while (position < end) {
            ZARNIK_TRY_ASSIGN(auto child, webm::element(data, position, end));
            if (!header.has_size) {
                switch (child.id) {
                    case webm::kChapters:
                    case webm::kSeekHead:
                    case webm::kTags:
                    case webm::kInfo:
                    case webm::kTracks:
                    case webm::kCues:
                    case webm::kCluster: return position;
                    default: break;
                }
            }
            if (!child.has_size) return std::unexpected(fail("unknown-size element inside a cluster"));
            if (child.id == webm::kTimestamp) {
                ZARNIK_TRY_ASSIGN(auto value, read_uint(data, child.data_start, child.end));
                if (value >> 63) return std::unexpected(fail("cluster timestamp out of range"));
                cluster_timestamp = static_cast<std::int64_t>(value);
            } else if (child.id == webm::kSimpleBlock) {
                ZARNIK_TRY_ASSIGN(auto raw, webm::block(data, child.data_start, child.end, cluster_timestamp));
                blocks.push_back(raw);
            } else if (child.id == webm::kBlockGroup) {
                auto done = sized_children(child.data_start, child.end, [&](const webm::ElementHeader& inner) -> std::expected<void, store::AssetError> {
                    if (inner.id != webm::kBlock) return {};
                    ZARNIK_TRY_ASSIGN(auto raw, webm::block(data, inner.data_start, inner.end, cluster_timestamp));
                    blocks.push_back(raw);
                    return {};
                });
                if (!done) return std::unexpected(done.error());
            }
            position = child.end;
        }
        return end;
    }

    std::expected<void, store::AssetError> segment(std::size_t start, std::size_t end) {
        std::size_t position = start;
        while (position < end) {
            ZARNIK_TRY_ASSIGN(auto child, webm::element(data, position, end));
            if (child.id == webm::kCluster) {
                ZARNIK_TRY_ASSIGN(auto next, cluster(child, end));
                position = next;
                continue;
            }
            if (!child.has_size) return std::unexpected(fail("unknown-size segment child"));
            if (child.id == webm::kInfo) {
                if (auto done = info(child); !done) return done;
            } else if (child.id == webm::kTracks) {
                if (auto done = tracks_element(child); !done) return done;
            }
            position = child.end;
        }
        return {};
    }

    std::expected<void, store::AssetError> top_level() {
        std::size_t position = 0;
        bool first = true;
        while (position < data.size()) {
            ZARNIK_TRY_ASSIGN(auto header, webm::element(data, position, data.size()));
            const std::size_t end = header.has_size ? header.end : data.size();
            if (first) {
                if (header.id != webm::kEbmlHeader) return std::unexpected(fail("not an EBML file"));
                first = false;
            } else if (header.id == webm::kSegment) {
                if (auto done = segment(header.data_start, end); !done) return done;
            }
            position = end;
        }
        return {};
    }
};

}  // namespace

namespace webm {

std::expected<Vint, store::AssetError> vint(std::span<const std::uint8_t> data, std::size_t limit, std::size_t position,
                                     std::size_t maximum_length) {
    limit = std::min(limit, data.size());
    if (position >= limit) return std::unexpected(fail("truncated EBML number"));
    const std::uint8_t first = data[position];
    const std::size_t zeros = first == 0 ? 8 : static_cast<std::size_t>(std::countl_zero(first));
    const std::size_t length = zeros + 1;
    if (length > maximum_length) return std::unexpected(fail("EBML number too long"));
    if (length > limit - position) return std::unexpected(fail("truncated EBML number"));
    std::uint64_t value = first & (0x7Fu >> zeros);
    for (std::size_t i = 1; i < length; ++i) value = (value << 8) | data[position + i];
    const std::size_t bits = 7 * length;
    const std::uint64_t all_ones = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    return Vint{value, length, value == all_ones};
}

std::expected<ElementHeader, store::AssetError> element(std::span<const std::uint8_t> data, std::size_t position,
                                                 std::size_t limit) {
    if (limit > data.size()) return std::unexpected(fail("element limit out of range"));
    ZARNIK_TRY_ASSIGN(auto id, vint(data, limit, position, 4));
    const auto identifier = static_cast<std::uint32_t>(id.value | (std::uint64_t{1} << (7 * id.length)));
    ZARNIK_TRY_ASSIGN(auto size, vint(data, limit, position + id.length, 8));
    ElementHeader header;
    header.id = identifier;
    header.data_start = position + id.length + size.length;
    if (size.unknown_size) return header;
    header.has_size = true;
    if (size.value > limit - header.data_start)
        return std::unexpected(fail(fmt::format("element {} runs past its parent", id_text(identifier))));
    header.end = header.data_start + static_cast<std::size_t>(size.value);
    return header;
}

std::expected<RawBlock, store::AssetError> block(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                                          std::int64_t cluster_timestamp) {
    end = std::min(end, data.size());
    ZARNIK_TRY_ASSIGN(auto track, vint(data, end, start, 8));
    const std::size_t header_end = start + track.length + 3;
    if (header_end > end) return std::unexpected(fail("truncated block header"));
    const std::size_t relative_at = start + track.length;
    const auto relative =
        static_cast<std::int16_t>(static_cast<std::uint16_t>((data[relative_at] << 8) | data[relative_at + 1]));
    const std::uint8_t flags = data[relative_at + 2];
    if (flags & 0x06) return std::unexpected(fail("laced blocks are not supported"));
    RawBlock raw;
    raw.frame_start = header_end;
    raw.frame_end = end;
    raw.track_number = track.value;
    raw.timestamp = saturating_add(cluster_timestamp, relative);
    return raw;
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, store::AssetError> frame_rate(std::uint64_t duration) {
    if (duration == 0) return std::unexpected(fail("video track has no frame duration"));
    using util::u128;
    constexpr u128 kSecond = 1'000'000'000;
    for (std::uint32_t k = 1; k <= 1001; ++k) {
        const u128 scaled = k * kSecond;
        const u128 q = (scaled + duration / 2) / duration;
        if (q == 0) continue;
        const u128 product = q * duration;
        const u128 difference = product > scaled ? product - scaled : scaled - product;
        if (difference < q) {
            if (q > std::numeric_limits<std::uint32_t>::max())
                return std::unexpected(fail("video track has no frame duration"));
            return std::pair(static_cast<std::uint32_t>(q), k);
        }
    }
    if (duration > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(fail("video track has no frame duration"));
    return std::pair(std::uint32_t{1'000'000'000}, static_cast<std::uint32_t>(duration));
}

}  // namespace webm

std::expected<OpusTrack, store::AssetError> OpusTrack::from_head(std::span<const std::uint8_t> head) {
    if (head.size() <= 18 || std::memcmp(head.data(), "OpusHead", 8) != 0)
        return std::unexpected(fail("Opus track without an OpusHead"));
    const std::uint8_t channels = head[9];
    const std::uint8_t family = head[18];
    if ((channels != 1 && channels != 2) || family != 0)
        return std::unexpected(fail("only mono and stereo Opus soundtracks are played"));
    OpusTrack track;
    track.channels = channels;
    track.pre_skip = static_cast<std::uint32_t>(head[10] | (head[11] << 8));
    track.output_gain = static_cast<std::int16_t>(static_cast<std::uint16_t>(head[16] | (head[17] << 8)));
    return track;
}

std::expected<WebmMovie, store::AssetError> WebmMovie::parse(store::SharedBytes data) {
    if (data.empty()) return std::unexpected(fail("no AV1 video track"));
    Walk walk;
    walk.data = data.as_slice();
    ZARNIK_TRY(walk.top_level());

    const auto video = std::find_if(walk.tracks.begin(), walk.tracks.end(),
                                    [](const webm::TrackEntry& t) { return t.type == 1 && t.codec_id == "V_AV1"; });
    if (video == walk.tracks.end()) return std::unexpected(fail("no AV1 video track"));
    if (video->default_duration == 0) return std::unexpected(fail("video track has no frame duration"));
    ZARNIK_TRY_ASSIGN(auto rate, webm::frame_rate(video->default_duration));

    constexpr std::uint64_t kU32 = std::numeric_limits<std::uint32_t>::max();
    const auto width = static_cast<std::uint32_t>(video->pixel_width > kU32 ? 0 : video->pixel_width);
    const auto height = static_cast<std::uint32_t>(video->pixel_height > kU32 ? 0 : video->pixel_height);
    if (width < 1 || width > 7680 || height < 1 || height > 4800)
        return std::unexpected(fail(fmt::format("unusable picture size {}x{}", width, height)));
    if (walk.timestamp_scale == 0) return std::unexpected(fail("zero timestamp scale"));

    WebmMovie movie;
    movie.width_ = width;
    movie.height_ = height;
    movie.rate_num_ = rate.first;
    movie.rate_den_ = rate.second;

    const auto audio = std::find_if(walk.tracks.begin(), walk.tracks.end(),
                                    [](const webm::TrackEntry& t) { return t.type == 2 && t.codec_id == "A_OPUS"; });
    if (audio != walk.tracks.end()) {
        auto head = OpusTrack::from_head(
            walk.data.subspan(audio->codec_private_start, audio->codec_private_end - audio->codec_private_start));
        if (head)
            movie.soundtrack_ = std::move(*head);
        else
            store::log::record(store::log::Level::Warn, kTarget, "WebM movie soundtrack ignored: {}", head.error().display());
    }

    for (const auto& raw : walk.blocks) {
        if (raw.track_number == video->number) {
            movie.frames_.push_back({raw.frame_start, raw.frame_end});
        } else if (movie.soundtrack_ && raw.track_number == audio->number) {
            movie.soundtrack_->packets.push_back(
                {saturating_scale(raw.timestamp, walk.timestamp_scale), {raw.frame_start, raw.frame_end}});
        }
    }
    if (movie.frames_.empty()) return std::unexpected(fail("no video frames"));
    movie.data_ = std::move(data);
    return movie;
}

std::expected<std::span<const std::uint8_t>, store::AssetError> WebmMovie::video_packet(std::size_t index) const {
    if (index >= frames_.size()) return std::unexpected(fail(fmt::format("video frame {} out of range", index)));
    const ByteRange range = frames_[index];
    if (range.start > range.end || range.end > data_.size())
        return std::unexpected(fail(fmt::format("video frame {} out of range", index)));
    return data_.as_slice().subspan(range.start, range.end - range.start);
}

std::string replacement_name(std::string_view name) {
    constexpr std::string_view kBik = ".bik";
    std::string_view stem = name;
    if (util::text::ascii::iends_with(name, kBik)) stem = name.substr(0, name.size() - kBik.size());
    return std::string(stem) + ".webm";
}

void OpusPacketDecoder::Closer::operator()(void* decoder) const {
    opus_decoder_destroy(static_cast<OpusDecoder*>(decoder));
}

std::expected<OpusPacketDecoder, store::AssetError> OpusPacketDecoder::create(const OpusTrack& track) {
    int status = OPUS_OK;
    OpusDecoder* raw = opus_decoder_create(48000, track.channels, &status);
    if (status != OPUS_OK || raw == nullptr) {
        if (raw) opus_decoder_destroy(raw);
        return std::unexpected(fail(fmt::format("Opus decoder: {}", opus_strerror(status))));
    }
    OpusPacketDecoder decoder;
    decoder.decoder_.reset(raw);
    status = opus_decoder_ctl(raw, OPUS_SET_GAIN(static_cast<opus_int32>(track.output_gain)));
    if (status != OPUS_OK) return std::unexpected(fail(fmt::format("Opus decoder: {}", opus_strerror(status))));
    decoder.channels_ = track.channels;
    decoder.buffer_.assign(static_cast<std::size_t>(track.channels) * kMaxOpusFrame, 0.0f);
    decoder.pre_skip_left_ = track.pre_skip;
    return decoder;
}

std::expected<std::vector<float>, store::AssetError> OpusPacketDecoder::decode(const WebmMovie& movie, std::size_t index) {
    const auto& track = movie.soundtrack();
    if (!track || index >= track->packets.size())
        return std::unexpected(fail(fmt::format("audio packet {} out of range", index)));
    const ByteRange range = track->packets[index].range;
    if (range.start > range.end || range.end > movie.data().size())
        return std::unexpected(fail(fmt::format("audio packet {} out of range", index)));
    const auto packet = movie.data().as_slice().subspan(range.start, range.end - range.start);
    // An empty packet is no Opus packet: the library would conceal a lost one.
    if (packet.empty() || packet.size() > static_cast<std::size_t>(std::numeric_limits<opus_int32>::max()))
        return std::unexpected(fail(fmt::format("Opus packet {}: {}", index, opus_strerror(OPUS_INVALID_PACKET))));
    const int samples = opus_decode_float(static_cast<OpusDecoder*>(decoder_.get()), packet.data(),
                                          static_cast<opus_int32>(packet.size()), buffer_.data(),
                                          static_cast<int>(kMaxOpusFrame), 0);
    if (samples < 0) return std::unexpected(fail(fmt::format("Opus packet {}: {}", index, opus_strerror(samples))));
    const auto n = static_cast<std::size_t>(samples);
    const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(pre_skip_left_, n));
    pre_skip_left_ -= static_cast<std::uint32_t>(skip);
    if (n * channels_ > buffer_.size()) return std::unexpected(fail("Opus decoder returned too many samples"));
    return std::vector<float>(buffer_.begin() + static_cast<std::ptrdiff_t>(skip * channels_),
                              buffer_.begin() + static_cast<std::ptrdiff_t>(n * channels_));
}

}  // namespace zarnik::assets::media
