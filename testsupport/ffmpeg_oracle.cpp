#include "testsupport/ffmpeg_oracle.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "testsupport/temp_dir.h"

namespace zarnik::testsupport {

bool ffmpeg_available() {
    static const bool available = std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    return available;
}

std::optional<std::vector<std::uint8_t>> ffmpeg_decode(const std::vector<std::uint8_t>& input, const std::string& suffix,
                                                       const std::string& output_args) {
    if (!ffmpeg_available()) return std::nullopt;
    TempDir dir("zarnik-ffmpeg");
    const auto path = dir.write("input" + suffix,
                                std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    const std::string command = "ffmpeg -nostdin -v error -i '" + path.string() + "' " + output_args + " - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

}  // namespace zarnik::testsupport
