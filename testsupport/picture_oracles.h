#pragma once
// Independent picture decoders run as separate programs, for picture tests:
// Pillow (through /usr/bin/python3) for PNG and APNG, dwebp for WebP. Each
// answers nothing when its program or module is not installed, so tests can
// skip.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarnik::testsupport {

struct OracleFrames {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::vector<std::uint8_t>> frames;  // RGBA each
};

// Every frame of the picture as Pillow composes it, converted to RGBA.
std::optional<OracleFrames> pillow_frames(std::span<const std::uint8_t> file);

// `dwebp -pam`: the RGBA pixels of a still WebP file.
std::optional<OracleFrames> dwebp_rgba(std::span<const std::uint8_t> file);

// Runs a shell command; its standard output, or nothing when it fails.
std::optional<std::string> run_command(const std::string& command);

}  // namespace zarnik::testsupport
