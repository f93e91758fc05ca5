#pragma once
// Movie and Ogg Opus fixtures made by ffmpeg at test time, and ffmpeg/opusinfo
// as oracles. Every function answers nothing when its program or encoder is
// not installed, so tests can skip.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::testsupport {

// True when `ffmpeg -encoders` lists the encoder.
bool ffmpeg_has_encoder(std::string_view name);

// An AV1 (libaom-av1, 8-bit 4:2:0) WebM of `frames` frames of a test pattern
// at 25 fps, with a stereo or mono Opus soundtrack when `audio_channels` is 1
// or 2. `extra_video` is added to the video encoder's arguments.
std::optional<std::vector<std::uint8_t>> ffmpeg_av1_webm(std::uint32_t width, std::uint32_t height,
                                                         std::uint32_t frames, int audio_channels,
                                                         std::string_view extra_video = "");

// A VP9 WebM (no AV1 track) of a few frames.
std::optional<std::vector<std::uint8_t>> ffmpeg_vp9_webm(std::uint32_t width, std::uint32_t height);

// An Ogg Opus file (libopus) of a sine tone of `milliseconds` at 48 kHz.
std::optional<std::vector<std::uint8_t>> ffmpeg_ogg_opus(std::uint32_t milliseconds, int channels);

// The video decoded by `decoder` (an ffmpeg decoder name) as raw planar yuv420p frames.
std::optional<std::vector<std::uint8_t>> ffmpeg_decode_video(std::span<const std::uint8_t> file,
                                                             std::string_view decoder);

// The first audio stream decoded by ffmpeg's libopus decoder, as raw interleaved
// samples: s16le (`float_samples` false) or f32le.
std::optional<std::vector<std::uint8_t>> ffmpeg_decode_opus(std::span<const std::uint8_t> file, bool float_samples);

// opusinfo's "Playback length" in milliseconds.
std::optional<std::uint64_t> opusinfo_playback_ms(std::span<const std::uint8_t> file);

}  // namespace zarnik::testsupport
