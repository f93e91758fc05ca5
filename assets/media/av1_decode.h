#pragma once
// AV1 video frames of a WebM movie, decoded one packet at a time into the same
// planar 4:2:0 `BinkFrame` the Bink decoder fills, so the movie surface uploads
// both kinds of movie alike.
//
// The frame is W x H luma with ceil(W/2) x ceil(H/2) chroma, unpadded, and
// starts black. Its `version_k` flag, read by the renderer as full-range
// colour, follows the stream's sequence header.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "assets/store/asset_error.h"
#include "assets/media/bink_frame.h"

namespace zarnik::assets::media {

class Av1Decoder {
public:
    static std::expected<Av1Decoder, store::AssetError> create(std::uint32_t width, std::uint32_t height);

    // Decodes one packet (a WebM video frame) and returns the decoder's frame,
    // valid until the next call. A failure before a picture is copied leaves
    // the previous picture in place.
    std::expected<const BinkFrame*, store::AssetError> decode_frame(std::span<const std::uint8_t> packet);

    // Drops the pictures the library holds, so decoding can restart at frame 0.
    void flush();

    const BinkFrame& frame() const { return frame_; }

    struct Closer {
        void operator()(void* context) const;
    };

private:
    std::unique_ptr<void, Closer> context_;
    BinkFrame frame_;
};

}  // namespace zarnik::assets::media
