#include "assets/media/bink_audio.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "util/fatal.h"
#include "util/error.h"

namespace zarnik::assets::media {

namespace {

constexpr std::uint16_t critical_frequencies[25] = {100,  200,  300,  400,  510,  630,  770,  920,  1080,
                                                    1270, 1480, 1720, 2000, 2320, 2700, 3150, 3700, 4400,
                                                    5300, 6400, 7700, 9500, 12000, 15500, 24500};
constexpr std::uint8_t run_lengths[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};
constexpr float max_sample = 32767.0f / 32768.0f;

// Every read of this decoder reports the width it wanted.
std::expected<std::uint32_t, store::AssetError> bits(BitReader& reader, unsigned n) {
    if (reader.left() < static_cast<std::int64_t>(n)) return std::unexpected(bits_exhausted(n));
    return reader.unchecked_bits(n);
}

#define ZK_BITS(var, reader, n)                                         \
    auto var##_r = bits(reader, n);                                     \
    if (!var##_r) return std::unexpected(std::move(var##_r.error()));   \
    const std::uint32_t var = *var##_r

}  // namespace

Fft::Fft(std::size_t n) : n_(n) {
    ZARNIK_ASSERT(n >= 2 && (n & (n - 1)) == 0, "FFT sizes are powers of two");
    unsigned log2n = 0;
    while ((std::size_t{1} << log2n) < n) ++log2n;
    twiddles_.resize(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        const float theta = static_cast<float>(k) * -6.2831855f / static_cast<float>(n);
        twiddles_[k] = {std::cos(theta), std::sin(theta)};
    }
    reversal_.resize(n);
    for (std::uint32_t j = 0; j < n; ++j) {
        std::uint32_t r = 0;
        for (unsigned b = 0; b < log2n; ++b)
            if (j & (1u << b)) r |= 1u << (log2n - 1 - b);
        reversal_[j] = r;
    }
}

void Fft::forward_inplace(std::span<Complex32> data) const {
    ZARNIK_ASSERT(data.size() == n_, "an FFT runs over exactly its size");
    for (std::size_t i = 0; i < n_; ++i)
        if (i < reversal_[i]) std::swap(data[i], data[reversal_[i]]);
    for (std::size_t s = 2; s <= n_; s *= 2) {
        const std::size_t h = s / 2, stride = n_ / s;
        for (std::size_t b = 0; b < n_; b += s)
            for (std::size_t k = 0; k < h; ++k) {
                const Complex32 w = twiddles_[k * stride];
                const Complex32 e = data[b + k + h];
                const Complex32 t{w.re * e.re - w.im * e.im, w.re * e.im + w.im * e.re};
                const Complex32 a = data[b + k];
                data[b + k + h] = {a.re - t.re, a.im - t.im};
                data[b + k] = {a.re + t.re, a.im + t.im};
            }
    }
}

std::expected<BinkAudioDecoder, store::AssetError> BinkAudioDecoder::create(std::uint16_t sample_rate, std::uint16_t flags) {
    if (sample_rate == 0) return std::unexpected(store::AssetError::bink_audio_error("zero sample rate"));
    const bool dct = (flags & 0x1000) != 0;
    const std::uint16_t channels = (flags & 0x2000) ? 2 : 1;
    const unsigned frame_bits = sample_rate < 22050 ? 9 : sample_rate < 44100 ? 10 : 11;
    std::size_t length;
    std::uint32_t half;
    float root;
    if (dct) {
        length = std::size_t{1} << frame_bits;
        half = sample_rate - sample_rate / 2;
        root = static_cast<float>(length) / (std::sqrt(static_cast<float>(length)) * 32768.0f);
    } else {
        const unsigned s = channels == 2 ? 1 : 0;
        length = std::size_t{1} << (frame_bits + s);
        const std::uint32_t r = static_cast<std::uint32_t>(sample_rate) << s;
        half = r - r / 2;
        root = 2.0f / (std::sqrt(static_cast<float>(length)) * 32768.0f);
    }
    BinkAudioDecoder d(dct ? length : length / 2);
    d.dct_ = dct;
    d.channels_ = channels;
    d.sample_rate_ = sample_rate;
    d.half_rate_ = half;
    d.root_ = root;
    d.frame_length_ = length;
    d.overlap_length_ = length / 16;
    d.decoded_channels_ = dct ? channels : 1;
    for (std::size_t i = 0; i < 96; ++i) d.quant_[i] = std::exp(static_cast<float>(i) * 0.15289165f) * root;
    std::size_t bands = 25;
    for (std::size_t n = 1; n <= 24; ++n)
        if (critical_frequencies[n - 1] >= half) {
            bands = n;
            break;
        }
    d.band_count_ = bands;
    d.band_edges_[0] = 2;
    for (std::size_t i = 1; i < bands; ++i)
        d.band_edges_[i] = static_cast<std::uint32_t>((critical_frequencies[i - 1] * length / half) & ~std::size_t{1});
    d.band_edges_[bands] = static_cast<std::uint32_t>(length);
    d.previous_.assign(d.decoded_channels_, std::vector<float>(d.overlap_length_, 0.0f));
    d.channel_.assign(d.decoded_channels_, std::vector<float>(length, 0.0f));
    d.coeffs_.assign(length + 2, 0.0f);
    return d;
}

std::expected<float, store::AssetError> BinkAudioDecoder::get_float(BitReader& reader) {
    ZK_BITS(e, reader, 5);
    ZK_BITS(m, reader, 23);
    ZK_BITS(s, reader, 1);
    const float v = std::ldexp(static_cast<float>(m), static_cast<int>(e) - 23);
    return s ? -v : v;
}

std::expected<void, store::AssetError> BinkAudioDecoder::decode_channel(BitReader& reader, std::vector<float>& out) {
    const std::size_t length = frame_length_;
    float* c = coeffs_.data();
    ZARNIK_TRY_ASSIGN(auto f0, get_float(reader));
    ZARNIK_TRY_ASSIGN(auto f1, get_float(reader));
    c[0] = f0 * root_;
    c[1] = f1 * root_;
    std::array<float, 25> q_band{};
    for (std::size_t b = 0; b < band_count_; ++b) {
        ZK_BITS(v, reader, 8);
        q_band[b] = quant_[std::min<std::uint32_t>(v, 95)];
    }
    std::size_t i = 2, k = 0;
    float q = q_band[0];
    while (i < length) {
        ZK_BITS(run, reader, 1);
        std::size_t j;
        if (run) {
            ZK_BITS(r, reader, 4);
            j = i + 8 * std::size_t{run_lengths[r]};
        } else {
            j = i + 8;
        }
        j = std::min(j, length);
        ZK_BITS(width, reader, 4);
        if (width == 0) {
            std::fill(c + i, c + j, 0.0f);
            i = j;
            while (k < band_count_ && band_edges_[k] < i) q = q_band[k++];
        } else {
            for (; i < j; ++i) {
                if (k < band_count_ && band_edges_[k] == i) q = q_band[k++];
                ZK_BITS(x, reader, width);
                if (x == 0) {
                    c[i] = 0.0f;
                } else {
                    ZK_BITS(sign, reader, 1);
                    const float v = q * static_cast<float>(x);
                    c[i] = sign ? -v : v;
                }
            }
        }
    }
    if (dct_) inverse_dct(out);
    else inverse_rdft(out);
    return {};
}

void BinkAudioDecoder::inverse_fft(std::vector<Complex32>& z) const {
    for (auto& v : z) v.im = -v.im;
    fft_.forward_inplace(z);
    for (auto& v : z) v.im = -v.im;
}

void BinkAudioDecoder::inverse_rdft(std::vector<float>& out) {
    const std::size_t length = frame_length_, n = length / 2;
    std::vector<float> c(coeffs_);
    for (std::size_t i = 2; i < length; i += 2) c[i + 1] = -c[i + 1];
    c[length] = c[1];
    c[length + 1] = 0.0f;
    c[1] = 0.0f;
    std::vector<Complex32> z(n);
    z[0] = {c[0] + c[length], c[0] - c[length]};
    for (std::size_t k = 1; k < n; ++k) {
        const Complex32 a{c[2 * k], c[2 * k + 1]};
        const Complex32 b{c[length - 2 * k], c[length - 2 * k + 1]};
        const float theta = static_cast<float>(k) * 3.1415927f / static_cast<float>(n);
        const float s = std::sin(theta), o = std::cos(theta);
        z[k].re = (a.re + b.re) - ((a.re - b.re) * s + (a.im + b.im) * o);
        z[k].im = (o * (a.re - b.re) - s * (a.im + b.im)) + (a.im - b.im);
    }
    inverse_fft(z);
    for (std::size_t m = 0; m < n; ++m) {
        out[2 * m] = z[m].re * 0.5f;
        out[2 * m + 1] = z[m].im * 0.5f;
    }
}

void BinkAudioDecoder::inverse_dct(std::vector<float>& out) {
    const std::size_t n = frame_length_;
    std::vector<float> c(coeffs_.begin(), coeffs_.begin() + static_cast<std::ptrdiff_t>(n));
    c[0] *= 2.0f;
    std::vector<Complex32> z(n);
    for (std::size_t k = 0; k < n; ++k) {
        const float theta = static_cast<float>(k) * 3.1415927f / static_cast<float>(2 * n);
        z[k] = {c[k] * std::cos(theta), c[k] * std::sin(theta)};
    }
    z[0].re *= 0.5f;
    inverse_fft(z);
    const float g = 2.0f / static_cast<float>(n);
    for (std::size_t m = 0; m < n / 2; ++m) {
        out[2 * m] = z[m].re * g;
        out[2 * m + 1] = z[n - 1 - m].re * g;
    }
}

std::expected<std::vector<float>, store::AssetError> BinkAudioDecoder::decode_packet(std::span<const std::uint8_t> packet) {
    if (packet.size() < 4)
        return std::unexpected(store::AssetError::bink_audio_error(fmt::format("audio packet too small: {} bytes", packet.size())));
    BitReader reader(packet);
    const std::uint32_t declared = reader.unchecked_bits(32);
    if (declared % (2u * channels_) != 0)
        return std::unexpected(store::AssetError::bink_audio_error("audio packet declares an incomplete PCM frame"));
    const std::size_t target = declared / 2;
    std::vector<float> output;
    // The count is the packet's own claim: reserve no more than its bits could carry
    // (every block spends at least 32 bits).
    const std::size_t blocks_possible = packet.size() / 4 + 1;
    output.reserve(std::min(target, blocks_possible * frame_length_));
    const std::size_t dch = decoded_channels_, overlap = overlap_length_;
    while (output.size() < target) {
        if (dct_) {
            ZK_BITS(skipped, reader, 2);
            (void)skipped;
        }
        for (std::size_t ch = 0; ch < dch; ++ch) {
            ZARNIK_TRY(decode_channel(reader, channel_[ch]));
            for (float& s : channel_[ch]) s = std::clamp(s, -1.0f, max_sample);
        }
        if (!first_) {
            const std::size_t count = overlap * dch;
            for (std::size_t ch = 0; ch < dch; ++ch)
                for (std::size_t t = 0; t < overlap; ++t) {
                    const std::size_t j = ch + t * dch;
                    float& s = channel_[ch][t];
                    s = (s * static_cast<float>(j) + previous_[ch][t] * static_cast<float>(count - j)) /
                        static_cast<float>(count);
                }
        }
        const std::size_t rows = std::min((target - output.size()) / dch, frame_length_ - overlap);
        for (std::size_t t = 0; t < rows; ++t)
            for (std::size_t ch = 0; ch < dch; ++ch) output.push_back(channel_[ch][t]);
        for (std::size_t ch = 0; ch < dch; ++ch)
            std::copy(channel_[ch].end() - static_cast<std::ptrdiff_t>(overlap), channel_[ch].end(), previous_[ch].begin());
        first_ = false;
        reader.align32();
    }
    return output;
}

}  // namespace zarnik::assets::media
