#include "testsupport/media_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <fmt/format.h>

#include "testsupport/temp_dir.h"

namespace zarnik::testsupport {

namespace {

// Runs a shell command over our own temporary paths; true on exit 0.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool have(std::string_view program) { return run(fmt::format("command -v {} >/dev/null 2>&1", program)); }

std::optional<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
    const std::string text = read_file(path);
    if (text.empty()) return std::nullopt;
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::filesystem::path write_input(const TempDir& dir, std::string_view name, std::span<const std::uint8_t> bytes) {
    return dir.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool ffmpeg_has_encoder(std::string_view name) {
    if (!have("ffmpeg")) return false;
    return run(fmt::format("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q ' {} '", name));
}

std::optional<std::vector<std::uint8_t>> ffmpeg_av1_webm(std::uint32_t width, std::uint32_t height,
                                                         std::uint32_t frames, int audio_channels,
                                                         std::string_view extra_video) {
    if (!ffmpeg_has_encoder("libaom-av1")) return std::nullopt;
    if (audio_channels > 0 && !ffmpeg_has_encoder("libopus")) return std::nullopt;
    TempDir dir("zarnik-webm");
    const auto out = dir / "movie.webm";
    std::string audio_in;
    std::string audio_out = "-an";
    if (audio_channels > 0) {
        audio_in = "-f lavfi -i sine=frequency=440:sample_rate=48000";
        audio_out = fmt::format("-c:a libopus -b:a 32k -ac {}", audio_channels);
    }
    const std::string command = fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size={}x{}:rate=25 {} -frames:v {} -t {} "
        "-c:v libaom-av1 -cpu-used 8 -g 5 -pix_fmt yuv420p {} {} '{}' >/dev/null 2>&1",
        width, height, audio_in, frames, frames / 25.0, extra_video, audio_out, out.string());
    if (!run(command)) return std::vector<std::uint8_t>{};
    return read_bytes(out).value_or(std::vector<std::uint8_t>{});
}

std::optional<std::vector<std::uint8_t>> ffmpeg_vp9_webm(std::uint32_t width, std::uint32_t height) {
    if (!ffmpeg_has_encoder("libvpx-vp9")) return std::nullopt;
    TempDir dir("zarnik-webm");
    const auto out = dir / "movie.webm";
    const std::string command = fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size={}x{}:rate=25 -frames:v 3 -c:v libvpx-vp9 "
        "-deadline realtime -an '{}' >/dev/null 2>&1",
        width, height, out.string());
    if (!run(command)) return std::vector<std::uint8_t>{};
    return read_bytes(out).value_or(std::vector<std::uint8_t>{});
}

std::optional<std::vector<std::uint8_t>> ffmpeg_ogg_opus(std::uint32_t milliseconds, int channels) {
    if (!ffmpeg_has_encoder("libopus")) return std::nullopt;
    TempDir dir("zarnik-opus");
    const auto out = dir / "sound.opus";
    const std::string command = fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=300:sample_rate=48000 -t {}.{:03} "
        "-c:a libopus -b:a 48k -ac {} '{}' >/dev/null 2>&1",
        milliseconds / 1000, milliseconds % 1000, channels, out.string());
    if (!run(command)) return std::vector<std::uint8_t>{};
    return read_bytes(out).value_or(std::vector<std::uint8_t>{});
}

std::optional<std::vector<std::uint8_t>> ffmpeg_decode_video(std::span<const std::uint8_t> file,
                                                             std::string_view decoder) {
    if (!have("ffmpeg")) return std::nullopt;
    TempDir dir("zarnik-webm-oracle");
    const auto in = write_input(dir, "in.webm", file);
    const auto out = dir / "out.yuv";
    const std::string command =
        fmt::format("ffmpeg -nostdin -v error -y -c:v {} -i '{}' -map 0:v -f rawvideo -pix_fmt yuv420p '{}' >/dev/null 2>&1",
                    decoder, in.string(), out.string());
    if (!run(command)) return std::vector<std::uint8_t>{};
    return read_bytes(out).value_or(std::vector<std::uint8_t>{});
}

std::optional<std::vector<std::uint8_t>> ffmpeg_decode_opus(std::span<const std::uint8_t> file, bool float_samples) {
    if (!have("ffmpeg")) return std::nullopt;
    TempDir dir("zarnik-opus-oracle");
    const auto in = write_input(dir, "in.bin", file);
    const auto out = dir / "out.raw";
    const std::string command =
        fmt::format("ffmpeg -nostdin -v error -y -c:a libopus -request_sample_fmt {} -i '{}' -map 0:a -f {} '{}' >/dev/null 2>&1",
                    float_samples ? "flt" : "s16", in.string(), float_samples ? "f32le" : "s16le", out.string());
    if (!run(command)) return std::vector<std::uint8_t>{};
    return read_bytes(out).value_or(std::vector<std::uint8_t>{});
}

std::optional<std::uint64_t> opusinfo_playback_ms(std::span<const std::uint8_t> file) {
    if (!have("opusinfo")) return std::nullopt;
    TempDir dir("zarnik-opusinfo");
    const auto in = write_input(dir, "in.opus", file);
    const auto out = dir / "info.txt";
    run(fmt::format("opusinfo '{}' > '{}' 2>&1", in.string(), out.string()));
    const std::string text = read_file(out);
    static const std::regex pattern(R"(Playback length: (\d+)m:(\d+)\.(\d+)s)");
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) return 0;  // installed but unreadable: the test fails
    return std::stoull(match[1]) * 60000 + std::stoull(match[2]) * 1000 + std::stoull(match[3]);
}

}  // namespace zarnik::testsupport
