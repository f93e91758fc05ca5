#include "util/codecs/lcw.h"

#include <algorithm>
#include <fmt/format.h>

#include "util/codecs/byte_copy.h"
#include "util/fatal.h"

namespace zarnik::util::codecs::lcw {

std::string LcwError::display() const {
    switch (kind) {
        case LcwErrorKind::InputTruncated: return "LCW input data truncated";
        case LcwErrorKind::InvalidBackRef: return fmt::format("LCW invalid back-ref: src={} dest={}", src, dest);
        case LcwErrorKind::OutputOverflow:
            return fmt::format("LCW output overflow: need {} bytes, buffer is {}", need, buffer);
    }
    return "LCW unknown error";
}

std::expected<std::size_t, LcwError> lcw_decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const std::uint8_t* const ip0 = in.data();
    const std::size_t n = in.size();
    std::uint8_t* const op0 = out.data();
    const std::size_t cap = out.size();
    std::size_t ip = 0;
    std::size_t op = 0;
    const auto truncated = [] { return std::unexpected(LcwError::input_truncated()); };
    const auto le16 = [&](std::size_t at) { return ip0[at] | (std::size_t{ip0[at + 1]} << 8); };

    while (ip < n) {
        const std::size_t c = ip0[ip];
        const std::size_t left = n - ip;
        if (c < 0x80) {
            // Relative copy of 3 to 10 bytes from up to 4095 back.
            if (left < 2) return truncated();
            const std::size_t len = ((c >> 4) & 7) + 3;
            const std::size_t dist = ((c & 0x0F) << 8) | ip0[ip + 1];
            if (dist > op) return std::unexpected(LcwError::invalid_back_ref(op - dist, op));  // wraps, by design
            if (op + len > cap) return std::unexpected(LcwError::output_overflow(op + len, cap));
            // Distance 0 copies each byte onto itself: the buffer keeps its bytes.
            if (dist != 0) detail::copy_match(op0 + op, dist, len);
            op += len;
            ip += 2;
        } else if (c == 0x80) {
            break;
        } else if (c < 0xC0) {
            const std::size_t len = c & 0x3F;
            if (left < 1 + len) return truncated();
            if (op + len > cap) return std::unexpected(LcwError::output_overflow(op + len, cap));
            detail::copy_disjoint(op0 + op, ip0 + ip + 1, len);
            op += len;
            ip += 1 + len;
        } else if (c == 0xFE) {
            if (left < 4) return truncated();
            const std::size_t count = le16(ip + 1);
            if (op + count > cap) return std::unexpected(LcwError::output_overflow(op + count, cap));
            std::memset(op0 + op, ip0[ip + 3], count);
            op += count;
            ip += 4;
        } else {
            // Absolute copies: 0xFF with a u16 count, 0xC0-0xFD with 3 to 64 bytes.
            const bool long_copy = c == 0xFF;
            if (left < (long_copy ? 5u : 3u)) return truncated();
            const std::size_t count = long_copy ? le16(ip + 1) : (c & 0x3F) + 3;
            const std::size_t pos = le16(long_copy ? ip + 3 : ip + 1);
            if (pos >= op) return std::unexpected(LcwError::invalid_back_ref(pos, op));
            if (op + count > cap) return std::unexpected(LcwError::output_overflow(op + count, cap));
            detail::copy_match(op0 + op, op - pos, count);
            op += count;
            ip += long_copy ? 5 : 3;
        }
    }
    return op;
}

namespace {

constexpr std::size_t kMaxChunk = 0xFFFF;
// The largest chunk whose stream always fits the 16-bit packed size: at
// worst every five bytes (one literal, a run of four) take six.
constexpr std::size_t kAlwaysFits = 54611;

void put_le16(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void literals(std::vector<std::uint8_t>& out, const std::uint8_t* p, std::size_t len) {
    while (len > 0) {
        const std::size_t piece = std::min<std::size_t>(len, 63);
        out.push_back(static_cast<std::uint8_t>(0x80 + piece));
        out.insert(out.end(), p, p + piece);
        p += piece;
        len -= piece;
    }
}

std::vector<std::uint8_t> encode_chunk(std::span<const std::uint8_t> chunk) {
    std::vector<std::uint8_t> out;
    out.reserve(chunk.size() + chunk.size() / 5 + 2);
    const std::uint8_t* p = chunk.data();
    const std::size_t n = chunk.size();
    std::size_t pending = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && p[i + run] == p[i]) ++run;
        if (run >= 4) {
            literals(out, p + pending, i - pending);
            out.push_back(0xFE);
            put_le16(out, run);
            out.push_back(p[i]);
            pending = i + run;
        }
        i += run;
    }
    literals(out, p + pending, n - pending);
    out.push_back(0x80);
    return out;
}

}  // namespace

std::vector<std::uint8_t> compress_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t len = chunk_size == 0 ? 1 : std::min({chunk_size, bytes.size() - pos, kMaxChunk});
        std::vector<std::uint8_t> stream = encode_chunk(bytes.subspan(pos, len));
        if (stream.size() > 0xFFFF) {
            // Too many short literals between runs for one frame: cut the
            // chunk at the size that always fits.
            len = kAlwaysFits;
            stream = encode_chunk(bytes.subspan(pos, len));
        }
        ZARNIK_ASSERT(stream.size() <= 0xFFFF, "an LCW chunk's packed size fits 16 bits");
        put_le16(out, stream.size());
        put_le16(out, len);
        out.insert(out.end(), stream.begin(), stream.end());
        pos += len;
    }
    return out;
}

}  // namespace zarnik::util::codecs::lcw
