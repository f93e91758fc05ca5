#include "assets/media/opus_file.h"
#include "util/text/ascii.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include <ogg/ogg.h>
#include <opus/opus_multistream.h>

namespace zarnik::assets::media {

namespace {

constexpr std::size_t kMaxOpusFrame = 5760;  // samples per channel, 120 ms at 48 kHz
constexpr std::size_t kFeedChunk = 65536;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int64_t le64s(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

// The identification header (RFC 7845 section 5.1).
struct OpusHead {
    std::uint8_t channels = 0;
    std::uint16_t pre_skip = 0;
    std::int16_t output_gain = 0;
    std::uint8_t streams = 0;
    std::uint8_t coupled = 0;
    std::array<std::uint8_t, 255> mapping{};
};

std::optional<OpusHead> parse_head(std::span<const std::uint8_t> packet) {
    if (packet.size() < 19 || std::memcmp(packet.data(), "OpusHead", 8) != 0) return std::nullopt;
    if ((packet[8] & 0xF0) != 0) return std::nullopt;  // a later major version
    OpusHead head;
    head.channels = packet[9];
    if (head.channels == 0) return std::nullopt;
    head.pre_skip = le16(packet.data() + 10);
    head.output_gain = static_cast<std::int16_t>(le16(packet.data() + 16));
    const std::uint8_t family = packet[18];
    if (family == 0) {
        if (head.channels > 2) return std::nullopt;
        head.streams = 1;
        head.coupled = static_cast<std::uint8_t>(head.channels - 1);
        head.mapping[0] = 0;
        head.mapping[1] = 1;
        return head;
    }
    if (packet.size() < 21u + head.channels) return std::nullopt;
    head.streams = packet[19];
    head.coupled = packet[20];
    if (head.streams == 0 || head.coupled > head.streams || head.streams + head.coupled > 255) return std::nullopt;
    for (std::size_t i = 0; i < head.channels; ++i) {
        const std::uint8_t m = packet[21 + i];
        if (m != 255 && m >= head.streams + head.coupled) return std::nullopt;
        head.mapping[i] = m;
    }
    return head;
}

// The comment header (RFC 7845 section 5.2): the vendor string and every
// comment must lie within the packet.
bool valid_tags(std::span<const std::uint8_t> packet) {
    if (packet.size() < 16 || std::memcmp(packet.data(), "OpusTags", 8) != 0) return false;
    std::size_t position = 8;
    const std::uint32_t vendor = le32(packet.data() + position);
    position += 4;
    if (vendor > packet.size() - position) return false;
    position += vendor;
    if (packet.size() - position < 4) return false;
    std::uint32_t count = le32(packet.data() + position);
    position += 4;
    for (; count > 0; --count) {
        if (packet.size() - position < 4) return false;
        const std::uint32_t length = le32(packet.data() + position);
        position += 4;
        if (length > packet.size() - position) return false;
        position += length;
    }
    return true;
}

struct MsDecoderCloser {
    void operator()(OpusMSDecoder* decoder) const { opus_multistream_decoder_destroy(decoder); }
};

OpusMSDecoder* create_decoder(const OpusHead& head) {
    int status = OPUS_OK;
    OpusMSDecoder* decoder = opus_multistream_decoder_create(48000, head.channels, head.streams, head.coupled,
                                                             head.mapping.data(), &status);
    if (status != OPUS_OK || decoder == nullptr) {
        if (decoder) opus_multistream_decoder_destroy(decoder);
        return nullptr;
    }
    if (opus_multistream_decoder_ctl(decoder, OPUS_SET_GAIN(static_cast<opus_int32>(head.output_gain))) != OPUS_OK) {
        opus_multistream_decoder_destroy(decoder);
        return nullptr;
    }
    return decoder;
}

// Samples per channel of one packet, or a negative value when it cannot be
// decoded. An empty packet is not an Opus packet (the library would conceal a
// lost one instead).
int decode_packet(OpusMSDecoder* decoder, std::span<const std::uint8_t> packet, std::vector<std::int16_t>& buffer) {
    if (packet.empty() || packet.size() > static_cast<std::size_t>(std::numeric_limits<opus_int32>::max()))
        return OPUS_INVALID_PACKET;
    return opus_multistream_decode(decoder, packet.data(), static_cast<opus_int32>(packet.size()), buffer.data(),
                                   static_cast<int>(kMaxOpusFrame), 0);
}


}  // namespace

// Packets of the first logical stream of an Ogg file, each tagged with what
// the trimming rules need of the page it ends on. Pages of other streams are
// passed over; a lost or damaged page ends the walk with an error.
class OggPacketReader {
public:
    enum class Status { Packet, End, Error };

    struct Packet {
        std::vector<std::uint8_t> bytes;
        std::int64_t granule = -1;  // of the page the packet ends on
        bool page_eos = false;
        bool last_on_page = false;  // nothing of another packet follows it on its page
        std::uint64_t page_index = 0;
    };

    explicit OggPacketReader(std::span<const std::uint8_t> data) : data_(data) { ogg_sync_init(&sync_); }
    ~OggPacketReader() {
        ogg_sync_clear(&sync_);
        if (stream_ready_) ogg_stream_clear(&stream_);
    }
    OggPacketReader(const OggPacketReader&) = delete;
    OggPacketReader& operator=(const OggPacketReader&) = delete;

    Status next(Packet& out) {
        for (;;) {
            if (stream_ready_) {
                ogg_packet packet;
                const int got = ogg_stream_packetout(&stream_, &packet);
                if (got < 0) return Status::Error;
                if (got == 1) {
                    out.bytes.assign(packet.packet, packet.packet + packet.bytes);
                    out.granule = page_granule_;
                    out.page_eos = page_eos_;
                    ++page_packets_taken_;
                    out.last_on_page = page_packets_taken_ == page_packets_ && page_ends_packet_;
                    out.page_index = pages_;
                    return Status::Packet;
                }
                if (page_eos_) return Status::End;
            }
            ogg_page page;
            const int paged = ogg_sync_pageout(&sync_, &page);
            if (paged < 0) continue;  // bytes skipped to the next capture pattern
            if (paged == 0) {
                if (fed_ == data_.size()) return Status::End;
                const std::size_t chunk = std::min(kFeedChunk, data_.size() - fed_);
                char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(chunk));
                if (buffer == nullptr) return Status::Error;
                std::memcpy(buffer, data_.data() + fed_, chunk);
                ogg_sync_wrote(&sync_, static_cast<long>(chunk));
                fed_ += chunk;
                continue;
            }
            if (!stream_ready_) {
                if (!ogg_page_bos(&page)) return Status::Error;
                if (ogg_stream_init(&stream_, ogg_page_serialno(&page)) != 0) return Status::Error;
                stream_ready_ = true;
            } else if (ogg_page_serialno(&page) != stream_.serialno) {
                continue;
            }
            if (ogg_stream_pagein(&stream_, &page) != 0) return Status::Error;
            ++pages_;
            page_granule_ = ogg_page_granulepos(&page);
            page_eos_ = ogg_page_eos(&page) != 0;
            const std::size_t segments = page.header[26];
            page_packets_ = 0;
            for (std::size_t i = 0; i < segments; ++i)
                if (page.header[27 + i] < 255) ++page_packets_;
            page_ends_packet_ = segments > 0 && page.header[27 + segments - 1] < 255;
            page_packets_taken_ = 0;
        }
    }

    std::uint64_t pages_read() const { return pages_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t fed_ = 0;
    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
    bool stream_ready_ = false;
    std::uint64_t pages_ = 0;
    std::int64_t page_granule_ = -1;
    bool page_eos_ = false;
    std::size_t page_packets_ = 0;
    std::size_t page_packets_taken_ = 0;
    bool page_ends_packet_ = false;
};

namespace {

// Reads and checks the two header packets.
std::optional<OpusHead> read_headers(OggPacketReader& reader) {
    OggPacketReader::Packet packet;
    if (reader.next(packet) != OggPacketReader::Status::Packet) return std::nullopt;
    auto head = parse_head(packet.bytes);
    if (!head) return std::nullopt;
    if (reader.next(packet) != OggPacketReader::Status::Packet) return std::nullopt;
    if (!valid_tags(packet.bytes) || !packet.last_on_page) return std::nullopt;
    if (head->channels != 1 && head->channels != 2) return std::nullopt;
    return head;
}

}  // namespace

namespace opus_file {

std::string override_name(std::string_view name) {
    std::string_view stem = name;
    if (util::text::ascii::iends_with(name, ".aud") || util::text::ascii::iends_with(name, ".wav"))
        stem = name.substr(0, name.size() - 4);
    return std::string(stem) + ".opus";
}

std::optional<std::uint64_t> duration_seconds(std::span<const std::uint8_t> file) {
    constexpr std::size_t kWindow = 27 + 255 + 255 * 255;
    const std::size_t length = file.size();
    if (length < 8) return std::nullopt;
    const std::size_t head_window = std::min(length, kWindow);
    static constexpr std::string_view kMagic = "OpusHead";
    const auto* begin = file.data();
    const auto* found = std::search(begin, begin + head_window, kMagic.begin(), kMagic.end());
    if (found == begin + head_window) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(found - begin) + 10;
    if (at + 2 > length) return std::nullopt;
    const std::uint16_t pre_skip = le16(begin + at);

    if (length < 14) return std::nullopt;
    const std::size_t lowest = length - std::min(length, kWindow);
    std::optional<std::int64_t> granule;
    for (std::size_t p = length - 14 + 1; p-- > lowest;) {
        if (std::memcmp(begin + p, "OggS", 4) != 0 || begin[p + 4] != 0) continue;
        const std::int64_t g = le64s(begin + p + 6);
        if (g < 0) continue;
        granule = g;
        break;
    }
    if (!granule) return std::nullopt;
    const std::int64_t samples = *granule - pre_skip;
    constexpr std::int64_t kLimit = 48000LL * 4294967295LL;
    if (samples > kLimit) return std::nullopt;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 0)) / 48000;
}

std::optional<DecodedOpus> decode(std::span<const std::uint8_t> file) {
    OggPacketReader reader(file);
    auto head = read_headers(reader);
    if (!head) return std::nullopt;
    std::unique_ptr<OpusMSDecoder, MsDecoderCloser> decoder(create_decoder(*head));
    if (!decoder) return std::nullopt;

    const std::size_t channels = head->channels;
    std::vector<std::int16_t> buffer(channels * kMaxOpusFrame);
    DecodedOpus result;
    result.channels = head->channels;
    std::uint64_t pre_skip_left = head->pre_skip;
    std::uint64_t emitted = 0;

    // The whole walk first: whether a packet lies on the stream's last page
    // is known only once the pages after it have been looked for.
    std::vector<OggPacketReader::Packet> packets;
    OggPacketReader::Status status;
    for (;;) {
        OggPacketReader::Packet packet;
        status = reader.next(packet);
        if (status != OggPacketReader::Status::Packet) break;
        packets.push_back(std::move(packet));
    }
    const std::uint64_t last_page = status == OggPacketReader::Status::End ? reader.pages_read() : 0;

    for (const auto& packet : packets) {
        const int decoded = decode_packet(decoder.get(), packet.bytes, buffer);
        if (decoded < 0) break;
        const auto n = static_cast<std::size_t>(decoded);
        if (n * channels > buffer.size()) break;
        const std::size_t drop = static_cast<std::size_t>(std::min<std::uint64_t>(pre_skip_left, n));
        pre_skip_left -= drop;
        std::size_t keep = n - drop;
        const bool on_last_page = packet.page_eos || packet.page_index == last_page;
        if (on_last_page && packet.granule >= 0) {
            const std::int64_t end = packet.granule - static_cast<std::int64_t>(head->pre_skip);
            const std::int64_t room = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(emitted));
            keep = std::min<std::size_t>(keep, static_cast<std::size_t>(room));
        }
        result.samples.insert(result.samples.end(), buffer.begin() + static_cast<std::ptrdiff_t>(drop * channels),
                              buffer.begin() + static_cast<std::ptrdiff_t>((drop + keep) * channels));
        emitted += keep;
    }
    if (result.samples.empty()) return std::nullopt;
    return result;
}

}  // namespace opus_file

void OpusStream::Closer::operator()(void* decoder) const {
    opus_multistream_decoder_destroy(static_cast<OpusMSDecoder*>(decoder));
}

OpusStream::OpusStream(OpusStream&&) noexcept = default;
OpusStream& OpusStream::operator=(OpusStream&&) noexcept = default;
OpusStream::~OpusStream() = default;

std::optional<OpusStream> OpusStream::open(store::SharedBytes bytes) {
    OpusStream stream;
    stream.bytes_ = std::move(bytes);
    stream.reader_ = std::make_unique<OggPacketReader>(stream.bytes_.as_slice());
    auto head = read_headers(*stream.reader_);
    if (!head) return std::nullopt;
    OpusMSDecoder* decoder = create_decoder(*head);
    if (!decoder) return std::nullopt;
    stream.decoder_.reset(decoder);
    stream.channels_ = head->channels;
    stream.pre_skip_ = head->pre_skip;
    stream.pre_skip_left_ = head->pre_skip;
    stream.buffer_.assign(static_cast<std::size_t>(head->channels) * kMaxOpusFrame, 0);
    return stream;
}

bool OpusStream::decode_next(std::vector<std::int16_t>& out) {
    const std::size_t channels = channels_;
    while (!finished_) {
        OggPacketReader::Packet packet;
        if (reader_->next(packet) != OggPacketReader::Status::Packet) break;
        const int decoded = decode_packet(static_cast<OpusMSDecoder*>(decoder_.get()), packet.bytes, buffer_);
        if (decoded < 0) break;
        const auto n = static_cast<std::size_t>(decoded);
        if (n * channels > buffer_.size()) break;
        const std::size_t drop = std::min<std::size_t>(pre_skip_left_, n);
        pre_skip_left_ -= static_cast<std::uint32_t>(drop);
        std::size_t keep = n - drop;
        if (packet.granule >= 0) {
            const std::int64_t end = packet.granule - static_cast<std::int64_t>(pre_skip_);
            const std::int64_t room = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(emitted_));
            keep = std::min<std::size_t>(keep, static_cast<std::size_t>(room));
        }
        emitted_ += keep;
        if (keep == 0) continue;
        out.insert(out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(drop * channels),
                   buffer_.begin() + static_cast<std::ptrdiff_t>((drop + keep) * channels));
        return true;
    }
    finished_ = true;
    return false;
}

}  // namespace zarnik::assets::media
