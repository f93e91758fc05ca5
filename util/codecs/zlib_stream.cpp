#include "util/codecs/zlib_stream.h"

#include <zlib.h>

#include <algorithm>

#include "util/fatal.h"

namespace zarnik::util::codecs {

std::vector<std::uint8_t> zlib_compress(std::span<const std::uint8_t> bytes, int level) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    const int status = compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level);
    ZARNIK_ASSERT(status == Z_OK, "zlib compresses into a buffer of its own bound");
    out.resize(size);
    return out;
}

std::expected<ZlibInflated, ZlibError> zlib_decompress_bounded(std::span<const std::uint8_t> bytes, std::size_t cap,
                                                               std::size_t chunk) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::unexpected(ZlibError{"zlib could not start"});
    ZlibInflated result;
    std::size_t fed = 0;
    std::vector<std::uint8_t> input;
    std::uint8_t window[16384];
    int status = Z_OK;
    while (true) {
        if (stream.avail_in == 0 && fed < bytes.size()) {
            const std::size_t take = std::min(chunk, bytes.size() - fed);
            input.assign(bytes.begin() + static_cast<std::ptrdiff_t>(fed),
                         bytes.begin() + static_cast<std::ptrdiff_t>(fed + take));
            fed += take;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(take);
        }
        const std::size_t room = cap - result.bytes.size();
        if (room == 0) break;
        stream.next_out = window;
        stream.avail_out = static_cast<uInt>(std::min(room, sizeof window));
        status = inflate(&stream, Z_NO_FLUSH);
        result.bytes.insert(result.bytes.end(), window, stream.next_out);
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == bytes.size()) {
            inflateEnd(&stream);
            return std::unexpected(ZlibError{"unexpected end of the compressed stream"});
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            std::string message = stream.msg ? stream.msg : "corrupt compressed stream";
            inflateEnd(&stream);
            return std::unexpected(ZlibError{std::move(message)});
        }
    }
    result.consumed_all = status == Z_STREAM_END && stream.avail_in == 0 && fed == bytes.size();
    inflateEnd(&stream);
    return result;
}

}  // namespace zarnik::util::codecs
