#include "assets/formats/picture_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "assets/formats/picture_internal.h"
#include "util/error.h"

namespace zarnik::assets::formats {

using formats::picture_detail::Dispose;
using formats::picture_detail::Fctl;
using formats::picture_detail::PngDecoder;

std::string PictureError::display() const {
    switch (kind_) {
        case Kind::Png: return "not a readable PNG: " + message_;
        case Kind::Webp: return "not a readable WebP: " + message_;
        case Kind::NoFrames: return "an APNG with no frames";
        case Kind::TooLarge:
            return fmt::format("{} decoded bytes exceeds the picture storage limit of {}", bytes_, kPictureStorageLimit);
        case Kind::CanvasTooLarge: return "a canvas too large to decode on this platform";
        case Kind::FrameOutside: return "a frame region outside the canvas";
        case Kind::FrameSize: return "a WebP animation frame that is not its ANMF size";
        case Kind::WebpDecode: return "not a readable WebP: libwebp could not decode it";
    }
    return {};
}

std::optional<std::string> PictureError::source() const {
    if (kind_ == Kind::Png || kind_ == Kind::Webp) return message_;
    return std::nullopt;
}

void blend_over(const std::uint8_t* src, std::uint8_t* dst) {
    const std::uint32_t sa = src[3];
    const std::uint32_t da = dst[3];
    const std::uint32_t k = da * (255 - sa) / 255;
    const std::uint32_t alpha = sa + k;
    for (int c = 0; c < 3; ++c) {
        dst[c] = static_cast<std::uint8_t>((src[c] * sa + dst[c] * k + alpha / 2) / alpha);
    }
    dst[3] = static_cast<std::uint8_t>(alpha);
}

namespace picture_detail {

bool region_inside(const PictureRegion& r, std::uint32_t width, std::uint32_t height) {
    std::uint32_t right = 0, bottom = 0;
    if (__builtin_add_overflow(r.x, r.width, &right) || __builtin_add_overflow(r.y, r.height, &bottom)) return false;
    return right <= width && bottom <= height;
}

bool is_webp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

}  // namespace picture_detail

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The decoder's allowance for one decoded image.
constexpr std::uint64_t kPngDecoderAllowance = 64ull << 20;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// One chunk of a PNG file as laid out on disk.
struct Chunk {
    std::array<char, 4> type{};
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> whole;  // length field to CRC
    std::uint32_t crc = 0;

    bool is(const char* t) const { return std::memcmp(type.data(), t, 4) == 0; }
    std::string name() const { return std::string(type.data(), 4); }
};

std::expected<Chunk, PictureError> chunk_at(std::span<const std::uint8_t> file, std::size_t offset) {
    if (file.size() < offset || file.size() - offset < 8) return std::unexpected(PictureError::png("unexpected end of file"));
    const std::uint32_t length = be32(file.data() + offset);
    if (length > 0x7FFFFFFFu) return std::unexpected(PictureError::png("invalid chunk length"));
    if (file.size() - offset - 8 < std::uint64_t{length} + 4) {
        return std::unexpected(PictureError::png("unexpected end of file"));
    }
    Chunk chunk;
    std::memcpy(chunk.type.data(), file.data() + offset + 4, 4);
    chunk.data = file.subspan(offset + 8, length);
    chunk.whole = file.subspan(offset, std::size_t{length} + 12);
    chunk.crc = be32(file.data() + offset + 8 + length);
    return chunk;
}

// CRC of the chunks this layer reads itself (libpng checks the others).
std::expected<void, PictureError> check_crc(const Chunk& chunk) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.type.data()), 4);
    if (!chunk.data.empty()) crc = crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size()));
    if (static_cast<std::uint32_t>(crc) != chunk.crc) {
        return std::unexpected(PictureError::png(fmt::format("CRC error in the {} chunk", chunk.name())));
    }
    return {};
}

std::expected<Fctl, PictureError> parse_fctl(const Chunk& chunk) {
    ZARNIK_TRY(check_crc(chunk));
    if (chunk.data.size() != 26) return std::unexpected(PictureError::png("an fcTL chunk of the wrong size"));
    const std::uint8_t* p = chunk.data.data();
    Fctl f;
    f.width = be32(p + 4);
    f.height = be32(p + 8);
    f.x = be32(p + 12);
    f.y = be32(p + 16);
    f.delay_num = be16(p + 20);
    f.delay_den = be16(p + 22);
    if (p[24] > 2) return std::unexpected(PictureError::png("an invalid fcTL dispose operation"));
    if (p[25] > 1) return std::unexpected(PictureError::png("an invalid fcTL blend operation"));
    f.dispose = static_cast<Dispose>(p[24]);
    f.blend_over = p[25] == 1;
    return f;
}

// Every field of a frame control chunk against the canvas, before anything of
// the frame is rebuilt, reserved or decoded: a non-empty region inside the
// canvas (the default image's chunk covers it exactly), and decoded rows
// within the decoder's allowance.
std::expected<void, PictureError> check_fctl(const Fctl& f, const PngDecoder& d, bool default_image) {
    if (f.width == 0 || f.height == 0) return std::unexpected(PictureError::png("an fcTL chunk with an empty frame"));
    if (default_image && (f.x != 0 || f.y != 0 || f.width != d.width || f.height != d.height)) {
        return std::unexpected(PictureError::png("an fcTL chunk of the default image that is not the whole canvas"));
    }
    if (!picture_detail::region_inside({f.x, f.y, f.width, f.height}, d.width, d.height)) {
        return std::unexpected(PictureError::frame_outside());
    }
    const std::uint64_t bytes = std::uint64_t{f.width} * d.channels * f.height;
    if (bytes > kPngDecoderAllowance) {
        return std::unexpected(PictureError::png("an image larger than the decoder's memory allowance"));
    }
    return {};
}

void append_chunk(std::vector<std::uint8_t>& out, const char* type, std::span<const std::uint8_t> data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(4 + data.size()));
    put_be32(out, static_cast<std::uint32_t>(crc));
}

// ---- libpng, behind a C-style boundary -------------------------------------
//
// libpng reports errors by longjmp; everything it touches here is plain data
// owned by the caller, so the jump skips no destructor.

struct LibpngJob {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool info_only = false;
    // In: the expected image size and layout. Out (info only): the image
    // size and the channels after expansion.
    std::uint32_t width = 0, height = 0;
    std::uint32_t channels = 0;
    std::size_t rowbytes = 0;
    png_bytep* rows = nullptr;
    char message[256] = {};
};

void job_message(LibpngJob* job, const char* text) {
    std::strncpy(job->message, text ? text : "unknown error", sizeof job->message - 1);
}

extern "C" void zarnik_png_error(png_structp png, png_const_charp msg) {
    job_message(static_cast<LibpngJob*>(png_get_error_ptr(png)), msg);
    png_longjmp(png, 1);
}
extern "C" void zarnik_png_warning(png_structp, png_const_charp) {}
extern "C" void zarnik_png_read(png_structp png, png_bytep out, png_size_t n) {
    auto* job = static_cast<LibpngJob*>(png_get_io_ptr(png));
    if (n > job->size - job->pos) png_error(png, "unexpected end of file");
    std::memcpy(out, job->data + job->pos, n);
    job->pos += n;
}

bool run_libpng(LibpngJob* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, zarnik_png_error, zarnik_png_warning);
    if (png == nullptr) {
        job_message(job, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        job_message(job, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, job, zarnik_png_read);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, kPngDecoderAllowance);
    png_read_info(png, info);
    if (job->info_only) {
        // The output layout after expansion, from the header alone: libpng
        // would reserve its row buffers to tell it, whatever the image size.
        job->width = png_get_image_width(png, info);
        job->height = png_get_image_height(png, info);
        const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        switch (png_get_color_type(png, info)) {
            case PNG_COLOR_TYPE_GRAY: job->channels = trns ? 2 : 1; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: job->channels = 2; break;
            case PNG_COLOR_TYPE_RGB_ALPHA: job->channels = 4; break;
            default: job->channels = trns ? 4 : 3; break;  // RGB and palette
        }
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        (void)png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_image_width(png, info) != job->width || png_get_image_height(png, info) != job->height ||
            png_get_channels(png, info) != job->channels || png_get_rowbytes(png, info) != job->rowbytes ||
            png_get_bit_depth(png, info) != 8) {
            png_error(png, "frame layout differs from the image header");
        }
        png_read_image(png, job->rows);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- the APNG chunk layer ---------------------------------------------------

// Reads the file up to its first image data.
std::expected<PngDecoder, PictureError> open_png(std::span<const std::uint8_t> file) {
    if (file.size() < 8 || std::memcmp(file.data(), kPngSignature, 8) != 0) {
        return std::unexpected(PictureError::png("not a PNG signature"));
    }
    PngDecoder d;
    d.file = file;
    ZARNIK_TRY_ASSIGN(auto ihdr, chunk_at(file, 8));
    if (!ihdr.is("IHDR") || ihdr.data.size() != 13) return std::unexpected(PictureError::png("no IHDR chunk first"));
    d.ihdr = ihdr.data;
    std::size_t offset = 8 + ihdr.whole.size();
    for (;;) {
        ZARNIK_TRY_ASSIGN(auto chunk, chunk_at(file, offset));
        if (chunk.is("IDAT")) {
            d.idat_offset = offset;
            break;
        }
        if (chunk.is("IEND")) return std::unexpected(PictureError::png("no image data"));
        if (chunk.is("fdAT")) return std::unexpected(PictureError::png("an fdAT chunk before the image data"));
        if (chunk.is("acTL")) {
            ZARNIK_TRY(check_crc(chunk));
            if (chunk.data.size() != 8) return std::unexpected(PictureError::png("an acTL chunk of the wrong size"));
            if (!d.animation_frames) d.animation_frames = be32(chunk.data.data());
        } else if (chunk.is("fcTL")) {
            ZARNIK_TRY_ASSIGN(auto fctl, parse_fctl(chunk));
            if (!d.default_fctl) d.default_fctl = fctl;
        } else {
            d.header_chunks.push_back(chunk.whole);
        }
        offset += chunk.whole.size();
    }
    // An fcTL without an animation control chunk means nothing.
    if (!d.animation_frames) d.default_fctl.reset();
    d.next_chunk = d.idat_offset;

    // Let libpng validate the header and tell the output layout.
    std::vector<std::uint8_t> probe(kPngSignature, kPngSignature + 8);
    append_chunk(probe, "IHDR", d.ihdr);
    for (auto c : d.header_chunks) probe.insert(probe.end(), c.begin(), c.end());
    append_chunk(probe, "IDAT", {});
    LibpngJob job;
    job.data = probe.data();
    job.size = probe.size();
    job.info_only = true;
    if (!run_libpng(&job)) return std::unexpected(PictureError::png(job.message));
    d.width = job.width;
    d.height = job.height;
    d.channels = job.channels;
    if (d.default_fctl) {
        ZARNIK_TRY(check_fctl(*d.default_fctl, d, true));
    }
    return d;
}

struct PngFrame {
    std::optional<Fctl> fctl;
    std::vector<std::uint8_t> file;  // the frame rebuilt as a plain PNG
    std::uint32_t width = 0, height = 0;
};

// The next frame's chunks, rebuilt as a plain PNG.
std::expected<PngFrame, PictureError> next_png_frame(PngDecoder& d) {
    PngFrame frame;
    std::vector<std::span<const std::uint8_t>> parts;
    bool from_fdat = false;
    std::size_t offset = d.next_chunk;
    if (!d.default_consumed) {
        frame.fctl = d.default_fctl;
        for (;;) {
            ZARNIK_TRY_ASSIGN(auto chunk, chunk_at(d.file, offset));
            if (!chunk.is("IDAT")) break;
            parts.push_back(chunk.whole);
            offset += chunk.whole.size();
        }
        d.default_consumed = true;
    } else {
        // Skip to the next fcTL, then take its fdAT chunks.
        for (;;) {
            ZARNIK_TRY_ASSIGN(auto chunk, chunk_at(d.file, offset));
            offset += chunk.whole.size();
            if (chunk.is("IEND")) return std::unexpected(PictureError::png("fewer frames than the acTL chunk counts"));
            if (chunk.is("fcTL")) {
                ZARNIK_TRY_ASSIGN(auto fctl, parse_fctl(chunk));
                ZARNIK_TRY(check_fctl(fctl, d, false));
                frame.fctl = fctl;
                break;
            }
        }
        from_fdat = true;
        for (;;) {
            ZARNIK_TRY_ASSIGN(auto chunk, chunk_at(d.file, offset));
            if (!chunk.is("fdAT")) break;
            ZARNIK_TRY(check_crc(chunk));
            if (chunk.data.size() < 4) return std::unexpected(PictureError::png("an fdAT chunk of the wrong size"));
            parts.push_back(chunk.data.subspan(4));
            offset += chunk.whole.size();
        }
        if (parts.empty()) return std::unexpected(PictureError::png("an fcTL chunk without frame data"));
    }
    d.next_chunk = offset;

    frame.width = frame.fctl ? frame.fctl->width : d.width;
    frame.height = frame.fctl ? frame.fctl->height : d.height;
    std::array<std::uint8_t, 13> ihdr{};
    std::copy(d.ihdr.begin(), d.ihdr.end(), ihdr.begin());
    for (int i = 0; i < 4; ++i) {
        ihdr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(frame.width >> (24 - 8 * i));
        ihdr[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(frame.height >> (24 - 8 * i));
    }
    std::size_t total = 8 + 25 + 12;
    for (auto c : d.header_chunks) total += c.size();
    for (auto p : parts) total += p.size() + 12;
    frame.file.reserve(total);
    frame.file.assign(kPngSignature, kPngSignature + 8);
    append_chunk(frame.file, "IHDR", ihdr);
    for (auto c : d.header_chunks) frame.file.insert(frame.file.end(), c.begin(), c.end());
    for (auto p : parts) {
        if (from_fdat) {
            append_chunk(frame.file, "IDAT", p);
        } else {
            frame.file.insert(frame.file.end(), p.begin(), p.end());
        }
    }
    append_chunk(frame.file, "IEND", {});
    return frame;
}

// Decodes a rebuilt frame into the frame buffer, rows of exactly its width.
std::expected<void, PictureError> decode_png_frame(PngDecoder& d, const PngFrame& frame) {
    const std::uint64_t rowbytes = std::uint64_t{frame.width} * d.channels;
    const std::uint64_t bytes = rowbytes * frame.height;
    if (bytes > kPngDecoderAllowance) {
        return std::unexpected(PictureError::png("an image larger than the decoder's memory allowance"));
    }
    if (bytes > d.frame_buffer.size()) return std::unexpected(PictureError::frame_outside());
    std::vector<png_bytep> rows(frame.height);
    for (std::uint32_t r = 0; r < frame.height; ++r) rows[r] = d.frame_buffer.data() + r * rowbytes;
    LibpngJob job;
    job.data = frame.file.data();
    job.size = frame.file.size();
    job.width = frame.width;
    job.height = frame.height;
    job.channels = d.channels;
    job.rowbytes = static_cast<std::size_t>(rowbytes);
    job.rows = rows.data();
    if (!run_libpng(&job)) return std::unexpected(PictureError::png(job.message));
    return {};
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

}  // namespace

std::expected<PictureHeader, PictureError> PictureHeader::read(std::span<const std::uint8_t> bytes) {
    if (formats::picture_detail::is_webp(bytes)) {
        ZARNIK_TRY_ASSIGN(auto info, formats::picture_detail::webp_container(bytes));
        if (info.animated && info.frames == 0) return std::unexpected(PictureError::no_frames());
        return PictureHeader{info.width, info.height, info.animated ? info.frames : 1};
    }
    ZARNIK_TRY_ASSIGN(auto d, open_png(bytes));
    const std::uint32_t frames = d.animation_frames.value_or(1);
    if (frames == 0) return std::unexpected(PictureError::no_frames());
    return PictureHeader{d.width, d.height, frames};
}

FrameStream::FrameStream(FrameStream&&) noexcept = default;
FrameStream& FrameStream::operator=(FrameStream&&) noexcept = default;
FrameStream::~FrameStream() = default;

std::expected<FrameStream, PictureError> FrameStream::open(std::span<const std::uint8_t> bytes) {
    FrameStream stream;
    if (formats::picture_detail::is_webp(bytes)) {
        ZARNIK_TRY_ASSIGN(auto info, formats::picture_detail::webp_container(bytes));
        auto decoder = std::make_unique<formats::picture_detail::WebpDecoder>();
        decoder->file = bytes;
        std::uint32_t count = 1;
        if (info.animated) {
            if (bytes.size() < 20) return std::unexpected(PictureError::no_frames());
            ZARNIK_TRY_ASSIGN(auto frames, formats::picture_detail::webp_frames(bytes, info.width, info.height));
            count = static_cast<std::uint32_t>(frames.size());
            decoder->frames = std::move(frames);
        }
        const std::uint64_t pixels = std::uint64_t{info.width} * info.height;
        if (pixels > kPictureStorageLimit / 8) return std::unexpected(PictureError::too_large(saturating_mul(pixels, 8)));
        stream.canvas_.assign(static_cast<std::size_t>(pixels * 4), 0);
        stream.webp_ = std::move(decoder);
        stream.width_ = info.width;
        stream.height_ = info.height;
        stream.frame_count_ = count;
        return stream;
    }

    ZARNIK_TRY_ASSIGN(auto opened, open_png(bytes));
    auto decoder = std::make_unique<PngDecoder>(std::move(opened));
    const std::uint32_t count = decoder->animation_frames.value_or(1);
    if (count == 0) return std::unexpected(PictureError::no_frames());
    const std::uint64_t canvas = saturating_mul(saturating_mul(decoder->width, decoder->height), 4);
    // Output bit depth is 8 after the transformations.
    const std::uint64_t line = std::uint64_t{decoder->width} * decoder->channels;
    std::uint64_t buffer = 0;
    if (__builtin_mul_overflow(line, std::uint64_t{decoder->height}, &buffer) ||
        buffer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(PictureError::canvas_too_large());
    }
    std::uint64_t total = 0;
    if (__builtin_add_overflow(buffer, saturating_mul(canvas, 2), &total)) total = std::numeric_limits<std::uint64_t>::max();
    if (total > kPictureStorageLimit) return std::unexpected(PictureError::too_large(total));
    decoder->frame_buffer.assign(static_cast<std::size_t>(buffer), 0);
    if (decoder->animation_frames && !decoder->default_fctl) {
        // The default image is not part of the animation.
        ZARNIK_TRY_ASSIGN(auto frame, next_png_frame(*decoder));
        ZARNIK_TRY(decode_png_frame(*decoder, frame));
    }
    stream.canvas_.assign(static_cast<std::size_t>(canvas), 0);
    stream.width_ = decoder->width;
    stream.height_ = decoder->height;
    stream.frame_count_ = count;
    stream.png_ = std::move(decoder);
    return stream;
}

std::expected<std::optional<std::span<const std::uint8_t>>, PictureError> FrameStream::next_frame() {
    if (ended_ || next_index_ >= frame_count_) return std::nullopt;
    auto frame = png_ ? next_png() : next_webp();
    if (!frame) {
        ended_ = true;
        return std::unexpected(frame.error());
    }
    ++next_index_;
    return std::optional{*frame};
}

std::expected<std::span<const std::uint8_t>, PictureError> FrameStream::next_png() {
    PngDecoder& d = *png_;
    const std::size_t stride = std::size_t{width_} * 4;
    // The disposal left by the previous frame.
    if (d.pending.height > 0) {
        const PictureRegion& r = d.pending;
        for (std::uint32_t row = 0; row < r.height; ++row) {
            std::uint8_t* line = canvas_.data() + (r.y + row) * stride + std::size_t{r.x} * 4;
            const std::size_t n = std::size_t{r.width} * 4;
            if (d.pending_op == Dispose::Background) {
                std::memset(line, 0, n);
            } else if (d.pending_op == Dispose::Previous) {
                std::memcpy(line, d.backup.data() + row * n, n);
            }
        }
    }
    d.pending = {};
    d.pending_op = Dispose::None;

    ZARNIK_TRY_ASSIGN(auto frame, next_png_frame(d));
    ZARNIK_TRY(decode_png_frame(d, frame));

    PictureRegion region{0, 0, width_, height_};
    Dispose dispose = Dispose::None;
    bool over = false;
    delay_.reset();
    if (frame.fctl) {
        const Fctl& f = *frame.fctl;
        region = {f.x, f.y, f.width, f.height};
        const std::uint32_t den = f.delay_den == 0 ? 100 : f.delay_den;
        delay_ = static_cast<std::uint32_t>(std::uint64_t{f.delay_num} * 1000 / den);
        dispose = f.dispose;
        over = f.blend_over;
    }
    if (!formats::picture_detail::region_inside(region, width_, height_)) return std::unexpected(PictureError::frame_outside());

    d.pending = region;
    d.pending_op = (dispose == Dispose::Previous && next_index_ == 0) ? Dispose::Background : dispose;
    const std::size_t region_line = std::size_t{region.width} * 4;
    if (d.pending_op == Dispose::Previous) {
        d.backup.clear();
        d.backup.reserve(region_line * region.height);
        for (std::uint32_t row = 0; row < region.height; ++row) {
            const std::uint8_t* line = canvas_.data() + (region.y + row) * stride + std::size_t{region.x} * 4;
            d.backup.insert(d.backup.end(), line, line + region_line);
        }
    }

    const std::uint32_t ch = d.channels;
    for (std::uint32_t row = 0; row < region.height; ++row) {
        const std::uint8_t* src = d.frame_buffer.data() + std::size_t{row} * region.width * ch;
        std::uint8_t* dst = canvas_.data() + (region.y + row) * stride + std::size_t{region.x} * 4;
        if (ch == 4 && !over) {
            std::memcpy(dst, src, region_line);
            continue;
        }
        for (std::uint32_t x = 0; x < region.width; ++x, src += ch, dst += 4) {
            std::uint8_t px[4];
            switch (ch) {
                case 1: px[0] = px[1] = px[2] = src[0]; px[3] = 255; break;
                case 2: px[0] = px[1] = px[2] = src[0]; px[3] = src[1]; break;
                case 3: px[0] = src[0]; px[1] = src[1]; px[2] = src[2]; px[3] = 255; break;
                default: std::memcpy(px, src, 4); break;
            }
            if (!over || px[3] == 255) {
                std::memcpy(dst, px, 4);
            } else if (px[3] != 0) {
                blend_over(px, dst);
            }
        }
    }
    return std::span<const std::uint8_t>(canvas_);
}

std::expected<PictureFrames, PictureError> PictureFrames::decode(std::span<const std::uint8_t> bytes) {
    ZARNIK_TRY_ASSIGN(auto stream, FrameStream::open(bytes));
    const std::uint64_t per_frame =
        saturating_mul(saturating_mul(stream.width(), stream.height()), 4) == std::numeric_limits<std::uint64_t>::max()
            ? std::numeric_limits<std::uint64_t>::max()
            : std::uint64_t{stream.width()} * stream.height() * 4 + 24;
    const std::uint64_t budget = saturating_mul(stream.frame_count(), per_frame);
    if (budget > kPictureStorageLimit) return std::unexpected(PictureError::too_large(budget));
    PictureFrames out;
    out.width = stream.width();
    out.height = stream.height();
    out.frames.reserve(stream.frame_count());
    for (;;) {
        ZARNIK_TRY_ASSIGN(auto frame, stream.next_frame());
        if (!frame) break;
        out.frames.emplace_back((frame)->begin(), (frame)->end());
    }
    return out;
}

}  // namespace zarnik::assets::formats
