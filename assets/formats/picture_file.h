#pragma once
// HD pictures: PNG, APNG and WebP files held in memory.
//
// `PictureHeader::read` gives the canvas size and frame count without decoding
// pixels; `FrameStream` composes the frames one at a time onto one RGBA canvas
// (transparent black at first) and hands out a view of it; `PictureFrames`
// keeps a copy of every composed frame. Every decode checks the memory it will
// hold against the picture storage limit before reserving it.
//
// PNG pixels are decoded by libpng. libpng knows nothing of APNG, so the
// animation chunks (acTL, fcTL, fdAT) are read here and each frame is rebuilt
// as a plain PNG (its own IHDR, the file's palette and transparency chunks,
// the frame data as IDAT) that libpng then decodes. WebP pixels are decoded by
// libwebp; the ANMF frames of an animation are found by walking the chunks
// here and each frame is rewrapped as a stand-alone WebP file.
//
// The measuring helpers at the end shrink HD frames back to the classic art
// size they replace and find what is actually drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::assets::formats {

// Bytes of decoded canvases any one picture may hold at once.
inline constexpr std::uint64_t kPictureStorageLimit = 536870912;

class PictureError {
public:
    // In declaration order.
    enum class Kind { Png, Webp, NoFrames, TooLarge, CanvasTooLarge, FrameOutside, FrameSize, WebpDecode };

    static PictureError png(std::string message) { return {Kind::Png, std::move(message), 0}; }
    static PictureError webp(std::string message) { return {Kind::Webp, std::move(message), 0}; }
    static PictureError no_frames() { return {Kind::NoFrames, {}, 0}; }
    static PictureError too_large(std::uint64_t bytes) { return {Kind::TooLarge, {}, bytes}; }
    static PictureError canvas_too_large() { return {Kind::CanvasTooLarge, {}, 0}; }
    static PictureError frame_outside() { return {Kind::FrameOutside, {}, 0}; }
    static PictureError frame_size() { return {Kind::FrameSize, {}, 0}; }
    static PictureError webp_decode() { return {Kind::WebpDecode, {}, 0}; }

    Kind kind() const { return kind_; }
    // Byte count of `TooLarge`.
    std::uint64_t bytes() const { return bytes_; }
    std::string display() const;
    // The decoder's own message, the cause of `Png` and `Webp`.
    std::optional<std::string> source() const;

private:
    PictureError(Kind kind, std::string message, std::uint64_t bytes)
        : kind_(kind), message_(std::move(message)), bytes_(bytes) {}
    Kind kind_;
    std::string message_;
    std::uint64_t bytes_;
};

struct PictureHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 1;

    static std::expected<PictureHeader, PictureError> read(std::span<const std::uint8_t> bytes);
};

// A region of the canvas.
struct PictureRegion {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

namespace picture_detail {
struct PngDecoder;
struct WebpDecoder;
}  // namespace picture_detail

// One open picture decoded frame by frame. It borrows the file bytes for its
// whole life.
class FrameStream {
public:
    static std::expected<FrameStream, PictureError> open(std::span<const std::uint8_t> bytes);

    FrameStream(FrameStream&&) noexcept;
    FrameStream& operator=(FrameStream&&) noexcept;
    ~FrameStream();

    // The canvas after the next frame was composed onto it (valid until the
    // next call), nothing at the end, or an error, after which the stream is
    // at its end.
    std::expected<std::optional<std::span<const std::uint8_t>>, PictureError> next_frame();

    std::uint32_t frame_count() const { return frame_count_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Milliseconds of the frame last returned; none before the first frame, for
    // a PNG frame without fcTL and for a still WebP.
    std::optional<std::uint32_t> delay_ms() const { return delay_; }

private:
    FrameStream() = default;
    std::expected<std::span<const std::uint8_t>, PictureError> next_png();
    std::expected<std::span<const std::uint8_t>, PictureError> next_webp();

    std::vector<std::uint8_t> canvas_;
    std::unique_ptr<formats::picture_detail::PngDecoder> png_;
    std::unique_ptr<formats::picture_detail::WebpDecoder> webp_;
    std::uint32_t frame_count_ = 0;
    std::uint32_t next_index_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::optional<std::uint32_t> delay_;
    bool ended_ = false;
};

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// Target sizes of the measurements on whole files: a width below 1 refuses
// the measurement, a negative height counts as 0.
struct PictureTarget {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

using Rgb8 = std::array<std::uint8_t, 3>;

struct PictureFrames {
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    static std::expected<PictureFrames, PictureError> decode(std::span<const std::uint8_t> bytes);

    // `picture_file::shrunk_region` / `mean_color` of one frame; nothing when
    // the index is out of range.
    std::optional<std::vector<std::uint8_t>> shrunk_region(std::size_t index, std::uint32_t factor,
                                                           PictureSize target) const;
    std::optional<Rgb8> mean_color(std::size_t index) const;
};

// The over rule: frame pixel `src` onto canvas pixel `dst`, both RGBA.
void blend_over(const std::uint8_t* src, std::uint8_t* dst);

namespace picture_file {

inline constexpr std::string_view kLogTarget = "zarnik_assets::assets::picture_file";

// "x.png" -> "x.webp" ("X.PNG" -> "X.WEBP"); nothing for any other extension.
std::optional<std::string> webp_twin(std::string_view name);

// Asks `lookup` for the name, then for its WebP twin; gives the name that was
// found with the lookup's value.
template <typename F>
auto find_picture(std::string_view name, F&& lookup)
    -> std::optional<std::pair<std::string, typename std::invoke_result_t<F&, std::string_view>::value_type>> {
    if (auto value = lookup(name)) return std::pair{std::string(name), std::move(*value)};
    auto twin = webp_twin(name);
    if (!twin) return std::nullopt;
    if (auto value = lookup(std::string_view(*twin))) return std::pair{std::move(*twin), std::move(*value)};
    return std::nullopt;
}

// The lookup of pictures kept as files in a folder: the folder joined with the
// name when that is an existing regular file. Names that are not one plain file
// name (empty, ".", "..", holding "/" or "\", a drive such as "C:") are never
// joined to the folder.
std::optional<std::filesystem::path> file_in_folder(const std::filesystem::path& folder, std::string_view name);

// The frame shrunk by `factor`: each target pixel is the rounded mean of the
// opaque (alpha >= 128) pixels of its factor x factor block when at least half
// the block is opaque, else transparent.
std::optional<std::vector<std::uint8_t>> shrunk_region(std::span<const std::uint8_t> rgba, PictureSize frame,
                                                       std::uint32_t factor, PictureSize target);
// Bounding box of the drawn pixels of the shrunk frame; (0, 0) when none.
std::optional<PictureSize> frame_drawn_size(std::span<const std::uint8_t> rgba, PictureSize frame,
                                            PictureSize target, std::uint32_t factor);
std::optional<PictureSize> drawn_size(std::span<const std::uint8_t> file, std::uint32_t frame_index,
                                      PictureTarget target);
std::optional<std::uint32_t> largest_drawn_frame(std::span<const std::uint8_t> file, PictureTarget target);
// Rounded mean colour of the opaque pixels.
std::optional<Rgb8> mean_color(std::span<const std::uint8_t> rgba);

// libwebp decode of a whole WebP file into `scratch` (resized to exactly
// width x height x 4); gives 4, the bytes per pixel.
std::expected<std::uint32_t, PictureError> libwebp_rgba(std::span<const std::uint8_t> file, std::uint32_t width,
                                                        std::uint32_t height, std::vector<std::uint8_t>& scratch);
// Decodes the built-in warm-up pictures once per process.
void warm_libwebp();
// Times the warm-up ran in this process (0 or 1).
int libwebp_warm_up_runs();

}  // namespace picture_file
}  // namespace zarnik::assets::formats
