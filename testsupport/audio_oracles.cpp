#include "testsupport/audio_oracles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "testsupport/temp_dir.h"

namespace zarnik::testsupport {

namespace {

bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::int16_t> read_samples(const std::filesystem::path& path) {
    const std::string bytes = read_file(path);
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

// Runs a shell command (paths are our own temporary names); true on exit 0.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

std::optional<std::vector<std::int16_t>> audioop_ima_decode(std::span<const std::uint8_t> nibbles,
                                                            std::int32_t predictor, std::int32_t index) {
    if (!run("python3 -W ignore -c 'import audioop' >/dev/null 2>&1")) return std::nullopt;
    TempDir dir("zarnik-audioop");
    std::vector<std::uint8_t> swapped(nibbles.begin(), nibbles.end());
    for (auto& b : swapped) b = static_cast<std::uint8_t>((b >> 4) | (b << 4));
    const auto in = dir / "in.bin";
    const auto out = dir / "out.bin";
    if (!write_file(in, swapped)) return std::vector<std::int16_t>{};
    const std::string script =
        "import audioop,sys;"
        "d=open(sys.argv[1],'rb').read();"
        "o,_=audioop.adpcm2lin(d,2,(int(sys.argv[3]),int(sys.argv[4])));"
        "o=o if sys.byteorder=='little' else audioop.byteswap(o,2);"
        "open(sys.argv[2],'wb').write(o)";
    if (!run("python3 -W ignore -c \"" + script + "\" '" + in.string() + "' '" + out.string() + "' " +
             std::to_string(predictor) + " " + std::to_string(index))) {
        return std::vector<std::int16_t>{};  // installed but failed: no samples, so the test fails
    }
    return read_samples(out);
}

std::optional<std::vector<std::int16_t>> audioop_ima_blocks(std::span<const std::uint8_t> data, std::size_t channels,
                                                            std::size_t block_size) {
    if (!run("python3 -W ignore -c 'import audioop' >/dev/null 2>&1")) return std::nullopt;
    TempDir dir("zarnik-audioop");
    const auto in = dir / "in.bin";
    const auto program = dir / "blocks.py";
    const auto out = dir / "out.bin";
    if (!write_file(in, data)) return std::vector<std::int16_t>{};
    const std::string script = R"(import audioop, struct, sys
data = open(sys.argv[1], 'rb').read()
ch = int(sys.argv[3]); bs = int(sys.argv[4]); out = []
for start in range(0, len(data) // bs * bs, bs):
    block = data[start:start + bs]; heads = []; chans = []
    groups = (bs - 4 * ch) // (4 * ch)
    for c in range(ch):
        sample, index, _ = struct.unpack_from('<hBB', block, 4 * c)
        heads.append(sample)
        body = b''.join(block[4 * ch + g * 4 * ch + 4 * c:][:4] for g in range(groups))
        swapped = bytes(((x >> 4) | (x << 4)) & 255 for x in body)
        pcm, _ = audioop.adpcm2lin(swapped, 2, (sample, index))
        chans.append(struct.unpack('<%dh' % (len(pcm) // 2), pcm))
    out.extend(heads)
    for f in range(len(chans[0])):
        for c in range(ch):
            out.append(chans[c][f])
open(sys.argv[2], 'wb').write(struct.pack('<%dh' % len(out), *out))
)";
    const std::string_view text(script);
    if (!write_file(program, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        return std::vector<std::int16_t>{};
    }
    if (!run("python3 -W ignore '" + program.string() + "' '" + in.string() + "' '" + out.string() + "' " +
             std::to_string(channels) + " " + std::to_string(block_size))) {
        return std::vector<std::int16_t>{};
    }
    return read_samples(out);
}

std::optional<std::vector<std::int16_t>> ffmpeg_decode_wav(std::span<const std::uint8_t> wav) {
    if (!run("ffmpeg -version >/dev/null 2>&1")) return std::nullopt;
    TempDir dir("zarnik-ffmpeg");
    const auto in = dir / "in.wav";
    const auto out = dir / "out.raw";
    if (!write_file(in, wav)) return std::vector<std::int16_t>{};
    if (!run("ffmpeg -nostdin -v error -y -f wav -i '" + in.string() + "' -f s16le -acodec pcm_s16le '" +
             out.string() + "'")) {
        return std::vector<std::int16_t>{};  // installed but failed: no samples, so the test fails
    }
    return read_samples(out);
}

}  // namespace zarnik::testsupport
