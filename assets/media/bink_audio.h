#pragma once
// The Bink audio decoder: packets of one audio track to interleaved float
// samples. A track is coded with a DCT (flag bit 12) or a real FFT (bit clear);
// both run on the radix-2 complex FFT below. Consecutive blocks overlap by a
// sixteenth of the frame and are cross-faded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/media/bink_bits.h"

namespace zarnik::assets::media {

struct Complex32 {
    float re = 0;
    float im = 0;
};

class Fft {
public:
    // n a power of two, at least 2.
    explicit Fft(std::size_t n);
    // Forward transform in place; `data.size()` must equal the size.
    void forward_inplace(std::span<Complex32> data) const;
    std::size_t size() const { return n_; }

private:
    std::vector<Complex32> twiddles_;
    std::vector<std::uint32_t> reversal_;
    std::size_t n_;
};

class BinkAudioDecoder {
public:
    static std::expected<BinkAudioDecoder, store::AssetError> create(std::uint16_t sample_rate, std::uint16_t flags);

    // Interleaved samples in [-1, 32767/32768]; exactly as many as the packet
    // announces. Packets must come in frame order (the overlap carries over).
    std::expected<std::vector<float>, store::AssetError> decode_packet(std::span<const std::uint8_t> packet);

    static std::expected<float, store::AssetError> get_float(BitReader& reader);

    std::uint32_t sample_rate() const { return sample_rate_; }
    std::uint16_t channels() const { return channels_; }
    bool dct() const { return dct_; }
    std::size_t frame_length() const { return frame_length_; }
    std::size_t overlap_length() const { return overlap_length_; }
    std::size_t band_count() const { return band_count_; }
    std::size_t decoded_channels() const { return decoded_channels_; }
    std::uint32_t half_rate() const { return half_rate_; }
    std::size_t fft_size() const { return fft_.size(); }

private:
    explicit BinkAudioDecoder(std::size_t fft_size) : fft_(fft_size) {}

    std::expected<void, store::AssetError> decode_channel(BitReader& reader, std::vector<float>& out);
    void inverse_rdft(std::vector<float>& out);
    void inverse_dct(std::vector<float>& out);
    void inverse_fft(std::vector<Complex32>& z) const;

    std::vector<std::vector<float>> previous_;
    std::vector<float> coeffs_;
    std::vector<std::vector<float>> channel_;
    Fft fft_;
    std::size_t decoded_channels_ = 1;
    std::size_t frame_length_ = 0;
    std::size_t overlap_length_ = 0;
    std::size_t band_count_ = 0;
    std::array<std::uint32_t, 26> band_edges_{};
    std::array<float, 96> quant_{};
    std::uint32_t sample_rate_ = 0;
    std::uint32_t half_rate_ = 0;
    float root_ = 0;
    std::uint16_t channels_ = 1;
    bool dct_ = false;
    bool first_ = true;
};

}  // namespace zarnik::assets::media
