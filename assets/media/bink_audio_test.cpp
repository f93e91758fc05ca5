#include "assets/media/bink_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "testsupport/bink_writer.h"

namespace zarnik::assets::media {
namespace {

namespace bw = testsupport::bink;

TEST(BinkAudio, LayoutFromRateAndFlags) {
    struct Case {
        std::uint16_t rate, flags;
        std::size_t length, overlap, fft, channels, decoded, bands;
        std::uint32_t half;
    };
    const Case cases[] = {
        {22049, 0x1000, 512, 32, 512, 1, 1, 23, 11025},
        {22050, 0x1000, 1024, 64, 1024, 1, 1, 23, 11025},
        {44099, 0x1000, 1024, 64, 1024, 1, 1, 25, 22050},
        {44100, 0x1000, 2048, 128, 2048, 1, 1, 25, 22050},
        {22050, 0x2000, 2048, 128, 1024, 2, 1, 25, 22050},
        {11025, 0x1000, 512, 32, 512, 1, 1, 20, 5513},
        {11025, 0x3000, 512, 32, 512, 2, 2, 20, 5513},
    };
    for (const Case& c : cases) {
        auto d = BinkAudioDecoder::create(c.rate, c.flags).value();
        EXPECT_EQ(d.frame_length(), c.length) << c.rate;
        EXPECT_EQ(d.overlap_length(), c.overlap) << c.rate;
        EXPECT_EQ(d.fft_size(), c.fft) << c.rate;
        EXPECT_EQ(d.channels(), c.channels) << c.rate;
        EXPECT_EQ(d.decoded_channels(), c.decoded) << c.rate;
        EXPECT_EQ(d.half_rate(), c.half) << c.rate;
        EXPECT_EQ(d.band_count(), c.bands) << c.rate;
    }
    EXPECT_EQ(BinkAudioDecoder::create(0, 0).error().display(), "Bink audio error: zero sample rate");
}

TEST(BinkAudio, PacketErrorsAndEmptyPackets) {
    auto stereo = BinkAudioDecoder::create(22050, 0x3000).value();
    EXPECT_EQ(stereo.decode_packet(bw::Bytes(3, 0)).error().display(), "Bink audio error: audio packet too small: 3 bytes");
    EXPECT_EQ(stereo.decode_packet(bw::Bytes{6, 0, 0, 0}).error().display(),
              "Bink audio error: audio packet declares an incomplete PCM frame");
    EXPECT_TRUE(stereo.decode_packet(bw::Bytes{0, 0, 0, 0}).value().empty());
    // Announcing samples the bits do not carry.
    EXPECT_EQ(stereo.decode_packet(bw::Bytes{8, 0, 0, 0}).error().display(),
              "Bink error: bitstream exhausted reading 2 bits");
    const std::uint8_t short_float[] = {4, 0, 0, 0, 0xFF, 0xFF};
    auto mono = BinkAudioDecoder::create(22050, 0).value();
    EXPECT_EQ(mono.decode_packet(short_float).error().display(), "Bink error: bitstream exhausted reading 23 bits");
}

TEST(BinkAudio, PackedFloats) {
    // 5-bit exponent e, 23-bit mantissa m, sign: m * 2^(e - 23).
    struct Case {
        std::uint32_t e, m;
        bool negative;
        float value;
    };
    for (const Case c : {Case{23, 1, false, 1.0f}, Case{22, 5, true, -2.5f}, Case{0, 3, false, std::ldexp(3.0f, -23)},
                         Case{31, 8388607, true, -std::ldexp(8388607.0f, 8)}, Case{9, 0, true, -0.0f}}) {
        bw::BitWriter w;
        w.put(c.e, 5);
        w.put(c.m, 23);
        w.put_bit(c.negative);
        const auto bytes = w.bytes();
        BitReader r(bytes);
        EXPECT_EQ(BinkAudioDecoder::get_float(r).value(), c.value);
        EXPECT_EQ(r.position(), 29u);
    }
}

TEST(BinkAudio, FftMatchesTheDefinition) {
    for (std::size_t n : {2u, 8u, 64u}) {
        Fft fft(n);
        std::vector<Complex32> data(n);
        std::vector<std::complex<double>> in(n);
        for (std::size_t i = 0; i < n; ++i) {
            data[i] = {static_cast<float>(std::sin(i * 1.3) + 0.25), static_cast<float>(std::cos(i * 0.7))};
            in[i] = {data[i].re, data[i].im};
        }
        fft.forward_inplace(data);
        for (std::size_t k = 0; k < n; ++k) {
            std::complex<double> sum = 0;
            for (std::size_t j = 0; j < n; ++j) sum += in[j] * std::polar(1.0, -2.0 * M_PI * double(j * k) / double(n));
            EXPECT_NEAR(data[k].re, sum.real(), 1e-4 * double(n));
            EXPECT_NEAR(data[k].im, sum.imag(), 1e-4 * double(n));
        }
    }
}

TEST(BinkAudio, FirstBlockUnblendedLaterBlocksCrossFade) {
    auto d = BinkAudioDecoder::create(22050, 0x1000).value();
    bw::AudioLayout layout{d.frame_length(), d.overlap_length(), d.band_count(), 1, true};
    bw::AudioChannelBlock silent{0, 0, std::vector<std::uint8_t>(layout.bands, 0), std::vector<std::int32_t>(layout.frame_length, 0)};
    bw::AudioChannelBlock dc = silent;
    dc.c0 = 64.0f;
    // A constant block, then silence: the silent block's start fades the constant's tail out.
    const auto packet = bw::write_audio_packet(layout, {bw::AudioBlock{{dc}}, bw::AudioBlock{{silent}}});
    const auto samples = d.decode_packet(packet).value();
    const std::size_t per_block = layout.frame_length - layout.overlap;
    ASSERT_EQ(samples.size(), 2 * per_block);
    const float level = samples[0];
    EXPECT_GT(level, 0.0f);
    EXPECT_FLOAT_EQ(samples[per_block / 2], level);
    EXPECT_FLOAT_EQ(samples[per_block], level);  // j = 0: all the previous tail
    EXPECT_NEAR(samples[per_block + layout.overlap / 2], level / 2, 1e-6);
    EXPECT_EQ(samples[per_block + layout.overlap], 0.0f);
}

}  // namespace
}  // namespace zarnik::assets::media
