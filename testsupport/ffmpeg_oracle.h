#pragma once
// Runs the ffmpeg binary as a test oracle on bytes written to a temporary file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarnik::testsupport {

// Whether an ffmpeg binary can be run.
bool ffmpeg_available();

// Writes `input` to a temporary file named "input<suffix>", runs
// "ffmpeg -v error -i <file> <output_args> -" and returns its standard output;
// nothing when ffmpeg is absent or exits with an error.
std::optional<std::vector<std::uint8_t>> ffmpeg_decode(const std::vector<std::uint8_t>& input, const std::string& suffix,
                                                       const std::string& output_args);

}  // namespace zarnik::testsupport
