#include "assets/media/av1_decode.h"

#include <cerrno>
#include <cstring>

#include <dav1d/dav1d.h>
#include <fmt/format.h>

namespace zarnik::assets::media {

namespace {

store::AssetError fail(std::string message) { return store::AssetError::webm_movie_error(std::move(message)); }

constexpr int kTryAgain = DAV1D_ERR(EAGAIN);

// Releases a taken picture when it goes out of scope.
struct PictureRef {
    Dav1dPicture picture{};
    ~PictureRef() { dav1d_picture_unref(&picture); }
};

// Releases the data buffer (whatever the library has not taken) on every path.
struct DataRef {
    Dav1dData data{};
    ~DataRef() { dav1d_data_unref(&data); }
};

}  // namespace

void Av1Decoder::Closer::operator()(void* context) const {
    auto* c = static_cast<Dav1dContext*>(context);
    dav1d_close(&c);
}

std::expected<Av1Decoder, store::AssetError> Av1Decoder::create(std::uint32_t width, std::uint32_t height) {
    if (width < 1 || width > 7680 || height < 1 || height > 4800)
        return std::unexpected(fail(fmt::format("unusable picture size {}x{}", width, height)));
    Av1Decoder decoder;
    const std::size_t chroma_width = (width + 1) / 2;
    const std::size_t chroma_height = (height + 1) / 2;
    decoder.frame_.planes[0].assign(static_cast<std::size_t>(width) * height, 16);
    decoder.frame_.planes[1].assign(chroma_width * chroma_height, 128);
    decoder.frame_.planes[2].assign(chroma_width * chroma_height, 128);
    decoder.frame_.luma_stride = width;
    decoder.frame_.chroma_stride = chroma_width;
    decoder.frame_.width = width;
    decoder.frame_.height = height;
    decoder.frame_.version_k = false;

    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = 1;
    settings.max_frame_delay = 1;
    settings.frame_size_limit = width * height;
    settings.logger.cookie = nullptr;
    settings.logger.callback = nullptr;
    Dav1dContext* context = nullptr;
    const int status = dav1d_open(&context, &settings);
    if (status != 0 || context == nullptr) {
        if (context) dav1d_close(&context);
        return std::unexpected(fail(fmt::format("AV1 decoder did not open ({})", status)));
    }
    decoder.context_.reset(context);
    return decoder;
}

std::expected<const BinkFrame*, store::AssetError> Av1Decoder::decode_frame(std::span<const std::uint8_t> packet) {
    if (packet.empty()) return std::unexpected(fail("empty AV1 packet"));
    auto* context = static_cast<Dav1dContext*>(context_.get());
    DataRef data;
    std::uint8_t* buffer = dav1d_data_create(&data.data, packet.size());
    if (buffer == nullptr) return std::unexpected(fail("AV1 packet allocation failed"));
    std::memcpy(buffer, packet.data(), packet.size());

    const std::uint32_t width = frame_.width;
    const std::uint32_t height = frame_.height;
    const std::size_t chroma_width = frame_.chroma_stride;
    const std::size_t chroma_height = (height + 1) / 2;
    bool produced = false;
    bool previous_pass_produced = true;
    for (;;) {
        const int sent = dav1d_send_data(context, &data.data);
        if (sent != 0 && sent != kTryAgain) return std::unexpected(fail(fmt::format("AV1 packet rejected ({})", sent)));
        bool this_pass = false;
        for (;;) {
            PictureRef taken;
            const int got = dav1d_get_picture(context, &taken.picture);
            if (got == kTryAgain) break;
            if (got < 0) return std::unexpected(fail(fmt::format("AV1 picture failed ({})", got)));
            const Dav1dPicture& picture = taken.picture;
            if (picture.p.bpc != 8 || picture.p.layout != DAV1D_PIXEL_LAYOUT_I420)
                return std::unexpected(fail("only 8-bit 4:2:0 AV1 is played"));
            if (picture.p.w < 0 || picture.p.h < 0 || static_cast<std::uint32_t>(picture.p.w) != width ||
                static_cast<std::uint32_t>(picture.p.h) != height)
                return std::unexpected(fail(fmt::format("AV1 picture {}x{} differs from the track's {}x{}", picture.p.w,
                                                        picture.p.h, width, height)));
            if (!picture.data[0] || !picture.data[1] || !picture.data[2])
                return std::unexpected(fail("AV1 picture without planes"));
            frame_.version_k = picture.seq_hdr != nullptr && picture.seq_hdr->color_range == 1;
            auto copy_plane = [](std::vector<std::uint8_t>& target, std::size_t columns, std::size_t rows,
                                 const void* source, std::ptrdiff_t stride) {
                const auto* row = static_cast<const std::uint8_t*>(source);
                for (std::size_t y = 0; y < rows; ++y, row += stride) std::memcpy(&target[y * columns], row, columns);
            };
            copy_plane(frame_.planes[0], width, height, picture.data[0], picture.stride[0]);
            copy_plane(frame_.planes[1], chroma_width, chroma_height, picture.data[1], picture.stride[1]);
            copy_plane(frame_.planes[2], chroma_width, chroma_height, picture.data[2], picture.stride[1]);
            this_pass = true;
            produced = true;
        }
        if (sent == 0) {
            if (!produced) return std::unexpected(fail("AV1 packet produced no picture"));
            return &frame_;
        }
        if (!this_pass && !previous_pass_produced) return std::unexpected(fail("AV1 decoder stalled"));
        previous_pass_produced = this_pass;
    }
}

void Av1Decoder::flush() {
    if (context_) dav1d_flush(static_cast<Dav1dContext*>(context_.get()));
}

}  // namespace zarnik::assets::media
