// WebP pictures: the container through libwebpdemux, the ANMF walk here, the
// pixels through libwebp.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <limits>
#include <mutex>

#include "assets/store/asset_log.h"
#include "assets/formats/picture_file.h"
#include "assets/formats/picture_internal.h"

namespace zarnik::assets::formats {

namespace {

std::uint32_t le24(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16); }
std::uint32_t le32(const std::uint8_t* p) { return le24(p) | (std::uint32_t{p[3]} << 24); }
void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 16 x 16, lossy with alpha (VP8X, ALPH, "VP8 ").
constexpr std::uint8_t kWarmLossy[] = {
    0x52, 0x49, 0x46, 0x46, 0x74, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x58, 0x0a, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x0f, 0x00, 0x00, 0x41, 0x4c, 0x50, 0x48, 0x13, 0x00,
    0x00, 0x00, 0x11, 0x0f, 0xf0, 0xb2, 0xff, 0x88, 0x88, 0x20, 0x16, 0x4c, 0xe6, 0x2f, 0xdd, 0x9d, 0x41, 0x44,
    0xff, 0x43, 0x17, 0x00, 0x56, 0x50, 0x38, 0x20, 0x3a, 0x00, 0x00, 0x00, 0xb0, 0x01, 0x00, 0x9d, 0x01, 0x2a,
    0x10, 0x00, 0x10, 0x00, 0x03, 0x80, 0x5a, 0x25, 0xb0, 0x02, 0x74, 0x01, 0x0e, 0xb4, 0xf3, 0xa0, 0x00, 0xfe,
    0xf4, 0x9c, 0x64, 0x89, 0x8e, 0xed, 0x88, 0x61, 0x86, 0xd5, 0xe7, 0xde, 0x03, 0x1e, 0x4d, 0xb7, 0x42, 0xf3,
    0x1e, 0xa2, 0x57, 0xf5, 0x19, 0xfc, 0xb8, 0xf3, 0x7f, 0x35, 0x62, 0xaf, 0xa0, 0x00, 0x00, 0x00};
// 16 x 16, lossless (one VP8L chunk).
constexpr std::uint8_t kWarmLossless[] = {
    0x52, 0x49, 0x46, 0x46, 0x34, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x27, 0x00,
    0x00, 0x00, 0x2f, 0x0f, 0xc0, 0x03, 0x10, 0x99, 0x32, 0x44, 0xf4, 0x3f, 0x36, 0x11, 0xd1, 0xff, 0x80, 0x99,
    0xb6, 0x6d, 0x0c, 0xa1, 0xfc, 0xf1, 0x76, 0xdb, 0xb9, 0x77, 0x20, 0x06, 0x70, 0xca, 0x26, 0x80, 0xa4, 0xab,
    0xf4, 0x00, 0xae, 0xff, 0x01, 0x00};

std::once_flag warm_once;
int warm_runs = 0;

}  // namespace

namespace picture_detail {

std::expected<WebpOpen, PictureError> webp_container(std::span<const std::uint8_t> bytes) {
    WebPData data{bytes.data(), bytes.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demux = WebPDemuxPartial(&data, &state);
    if (demux == nullptr || state != WEBP_DEMUX_DONE) {
        if (demux != nullptr) WebPDemuxDelete(demux);
        // libwebpdemux refuses an animation without frames; the container is
        // otherwise readable, and that case has its own error.
        if (bytes.size() >= 30 && std::memcmp(bytes.data() + 12, "VP8X", 4) == 0 && le32(bytes.data() + 16) >= 10 &&
            (bytes[20] & ANIMATION_FLAG) != 0) {
            auto frames = webp_frames(bytes, UINT32_MAX, UINT32_MAX);
            if (!frames && frames.error().kind() == PictureError::Kind::NoFrames) {
                return WebpOpen{le24(bytes.data() + 24) + 1, le24(bytes.data() + 27) + 1, 0, true};
            }
        }
        if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER) {
            return std::unexpected(PictureError::webp("the file ends inside the container"));
        }
        return std::unexpected(PictureError::webp("an invalid WebP container"));
    }
    WebpOpen out;
    out.width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    out.height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    out.animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    out.frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demux);
    return out;
}

std::expected<std::vector<AnmfFrame>, PictureError> webp_frames(std::span<const std::uint8_t> bytes,
                                                                 std::uint32_t width, std::uint32_t height) {
    std::vector<AnmfFrame> frames;
    std::size_t offset = 12;
    while (bytes.size() - offset >= 8) {
        const std::uint8_t* header = bytes.data() + offset;
        const std::uint32_t length = le32(header + 4);
        const std::size_t start = offset + 8;
        if (std::uint64_t{length} > bytes.size() - start) {
            return std::unexpected(PictureError::webp("Invalid chunk size"));
        }
        if (std::memcmp(header, "ANMF", 4) == 0) {
            if (length < 16) return std::unexpected(PictureError::webp("Invalid chunk size"));
            const std::uint8_t* p = bytes.data() + start;
            AnmfFrame f;
            f.x = 2 * le24(p);
            f.y = 2 * le24(p + 3);
            f.width = le24(p + 6) + 1;
            f.height = le24(p + 9) + 1;
            f.duration = le24(p + 12);
            f.blend = (p[15] & 2) == 0;
            f.dispose = (p[15] & 1) != 0;
            f.payload_start = start + 16;
            f.payload_end = start + length;
            frames.push_back(f);
        }
        const std::uint64_t next = std::uint64_t{start} + length + (length & 1);
        if (next > bytes.size()) break;
        offset = static_cast<std::size_t>(next);
    }
    if (frames.empty()) return std::unexpected(PictureError::no_frames());
    for (const AnmfFrame& f : frames) {
        if (!region_inside({f.x, f.y, f.width, f.height}, width, height)) {
            return std::unexpected(PictureError::frame_outside());
        }
    }
    return frames;
}

}  // namespace picture_detail

namespace picture_file {

std::expected<std::uint32_t, PictureError> libwebp_rgba(std::span<const std::uint8_t> file, std::uint32_t width,
                                                        std::uint32_t height, std::vector<std::uint8_t>& scratch) {
    if (file.empty()) return std::unexpected(PictureError::webp_decode());
    int w = 0, h = 0;
    if (WebPGetInfo(file.data(), file.size(), &w, &h) == 0) return std::unexpected(PictureError::webp_decode());
    if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) != width || static_cast<std::uint32_t>(h) != height) {
        return std::unexpected(PictureError::frame_size());
    }
    const std::uint64_t stride = std::uint64_t{width} * 4;
    if (stride > 2147483647u) return std::unexpected(PictureError::canvas_too_large());
    scratch.resize(static_cast<std::size_t>(stride * height));
    if (WebPDecodeRGBAInto(file.data(), file.size(), scratch.data(), scratch.size(), static_cast<int>(stride)) ==
        nullptr) {
        return std::unexpected(PictureError::webp_decode());
    }
    return 4;
}

void warm_libwebp() {
    std::call_once(warm_once, [] {
        ++warm_runs;
        std::vector<std::uint8_t> scratch;
        for (std::span<const std::uint8_t> picture :
             {std::span<const std::uint8_t>(kWarmLossy), std::span<const std::uint8_t>(kWarmLossless)}) {
            if (!libwebp_rgba(picture, 16, 16, scratch)) {
                store::log::record(store::log::Level::Warn, kLogTarget, "libwebp could not decode its warm-up picture");
            }
        }
    });
}

int libwebp_warm_up_runs() { return warm_runs; }

}  // namespace picture_file

std::expected<std::span<const std::uint8_t>, PictureError> FrameStream::next_webp() {
    formats::picture_detail::WebpDecoder& d = *webp_;
    std::vector<std::uint8_t> rewrapped;
    std::span<const std::uint8_t> source = d.file;
    PictureRegion region{0, 0, width_, height_};
    bool blend = false;
    bool dispose = false;
    delay_.reset();
    if (!d.frames.empty()) {
        const formats::picture_detail::AnmfFrame& f = d.frames[next_index_];
        const auto payload = d.file.subspan(f.payload_start, f.payload_end - f.payload_start);
        const bool alpha = payload.size() >= 4 && std::memcmp(payload.data(), "ALPH", 4) == 0;
        rewrapped.reserve(payload.size() + 30);
        rewrapped.insert(rewrapped.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'});
        if (alpha) {
            rewrapped.insert(rewrapped.end(), {'V', 'P', '8', 'X', 10, 0, 0, 0, 16, 0, 0, 0});
            put_le(rewrapped, f.width - 1, 3);
            put_le(rewrapped, f.height - 1, 3);
        }
        rewrapped.insert(rewrapped.end(), payload.begin(), payload.end());
        const auto riff = static_cast<std::uint32_t>(rewrapped.size() - 8);
        for (int i = 0; i < 4; ++i) rewrapped[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
        source = rewrapped;
        region = {f.x, f.y, f.width, f.height};
        blend = f.blend;
        dispose = f.dispose;
        delay_ = f.duration;
    }
    picture_file::warm_libwebp();
    auto decoded = picture_file::libwebp_rgba(source, region.width, region.height, d.scratch);
    if (!decoded) {
        delay_.reset();
        return std::unexpected(decoded.error());
    }
    const std::size_t stride = std::size_t{width_} * 4;
    const std::size_t line = std::size_t{region.width} * 4;
    if (d.pending_dispose) {
        for (std::uint32_t row = 0; row < d.pending.height; ++row) {
            std::memset(canvas_.data() + (d.pending.y + row) * stride + std::size_t{d.pending.x} * 4, 0,
                        std::size_t{d.pending.width} * 4);
        }
        d.pending_dispose = false;
    }
    for (std::uint32_t row = 0; row < region.height; ++row) {
        const std::uint8_t* src = d.scratch.data() + row * line;
        std::uint8_t* dst = canvas_.data() + (region.y + row) * stride + std::size_t{region.x} * 4;
        if (!blend) {
            std::memcpy(dst, src, line);
            continue;
        }
        for (std::uint32_t x = 0; x < region.width; ++x, src += 4, dst += 4) {
            if (src[3] == 255) {
                std::memcpy(dst, src, 4);
            } else if (src[3] != 0) {
                blend_over(src, dst);
            }
        }
    }
    if (dispose) {
        d.pending_dispose = true;
        d.pending = region;
    }
    return std::span<const std::uint8_t>(canvas_);
}

}  // namespace zarnik::assets::formats
