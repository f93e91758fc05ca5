#include "util/codecs/lzo.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <memory>

#include "util/codecs/byte_copy.h"
#include "util/fatal.h"
#include "util/error.h"

namespace zarnik::util::codecs::lzo {

std::string LzoError::display() const {
    switch (kind) {
        case LzoErrorKind::InputTruncated: return "LZO: input truncated";
        case LzoErrorKind::OutputOverflow: return "LZO: output buffer overflow";
        case LzoErrorKind::InvalidBackRef:
            return fmt::format("LZO: back-reference distance {} at output pos {}", distance, output_pos);
    }
    return "LZO: unknown error";
}

namespace {

using Byte = std::uint8_t;
using detail::copy_disjoint;
using detail::copy_match;
constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

// A length extension: zero bytes, each worth 255, then one non-zero byte.
// Saturates instead of wrapping, so an absurd length fails the capacity check.
inline bool read_extension(const Byte*& ip, const Byte* ip_end, std::size_t& value) {
    const Byte* start = ip;
    while (ip != ip_end && *ip == 0) ++ip;
    if (ip == ip_end) return false;
    std::size_t v = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(ip - start), std::size_t{255}, &v) ||
        __builtin_add_overflow(v, std::size_t{*ip}, &v)) {
        v = kSizeMax;
    }
    ++ip;
    value = v;
    return true;
}

inline std::size_t saturating_add(std::size_t a, std::size_t b) {
    std::size_t r;
    return __builtin_add_overflow(a, b, &r) ? kSizeMax : r;
}

}  // namespace

std::expected<std::size_t, LzoError> lzo1x_decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const Byte* ip = in.data();
    const Byte* const ip_end = ip + in.size();
    Byte* const op_begin = out.data();
    Byte* op = op_begin;
    Byte* const op_end = op_begin + out.size();
    const auto truncated = [] { return std::unexpected(LzoError::input_truncated()); };
    const auto overflow = [] { return std::unexpected(LzoError::output_overflow()); };

    if (ip == ip_end) return 0;

    // How many literals were copied just before the next instruction: 0, 1-3,
    // or 4 for four or more. It decides what an instruction below 16 means.
    std::size_t state = 0;
    if (*ip >= 18) {
        const std::size_t t = *ip++ - 17u;
        if (t > static_cast<std::size_t>(ip_end - ip)) return truncated();
        if (t > static_cast<std::size_t>(op_end - op)) return overflow();
        copy_disjoint(op, ip, t);
        op += t;
        ip += t;
        state = t >= 4 ? 4 : t;
    }

    for (;;) {
        if (ip == ip_end) return truncated();
        std::size_t c = *ip++;
        std::size_t len;
        std::size_t dist;
        if (c >= 64) {
            if (ip == ip_end) return truncated();
            len = (c >> 5) + 1;
            dist = ((c >> 2) & 7) + (std::size_t{*ip++} << 3) + 1;
        } else if (c >= 32) {
            len = c & 31;
            if (len == 0) {
                std::size_t ext;
                if (!read_extension(ip, ip_end, ext)) return truncated();
                len = saturating_add(33, ext);
            } else {
                len += 2;
            }
            if (ip_end - ip < 2) return truncated();
            const std::size_t e = ip[0] | (std::size_t{ip[1]} << 8);
            ip += 2;
            dist = (e >> 2) + 1;
            c = e;  // its low two bits count the literals that follow
        } else if (c >= 16) {
            const std::size_t far = c & 8;
            len = c & 7;
            if (len == 0) {
                std::size_t ext;
                if (!read_extension(ip, ip_end, ext)) return truncated();
                len = saturating_add(9, ext);
            } else {
                len += 2;
            }
            if (ip_end - ip < 2) return truncated();
            const std::size_t e = ip[0] | (std::size_t{ip[1]} << 8);
            ip += 2;
            if (far == 0 && (e >> 2) == 0) return static_cast<std::size_t>(op - op_begin);  // end marker
            dist = 16384 + (far << 11) + (e >> 2);
            c = e;
        } else if (state == 0) {
            // A literal run of 3 or more bytes.
            std::size_t t = c + 3;
            if (c == 0) {
                std::size_t ext;
                if (!read_extension(ip, ip_end, ext)) return truncated();
                t = saturating_add(18, ext);
            }
            if (t > static_cast<std::size_t>(ip_end - ip)) return truncated();
            if (t > static_cast<std::size_t>(op_end - op)) return overflow();
            copy_disjoint(op, ip, t);
            op += t;
            ip += t;
            state = 4;
            continue;
        } else {
            if (ip == ip_end) return truncated();
            if (state == 4) {
                len = 3;
                dist = (c >> 2) + (std::size_t{*ip++} << 2) + 2049;
            } else {
                len = 2;
                dist = (c >> 2) + (std::size_t{*ip++} << 2) + 1;
            }
        }

        const auto written = static_cast<std::size_t>(op - op_begin);
        if (dist > written) return std::unexpected(LzoError::invalid_back_ref(dist, written));
        if (len > static_cast<std::size_t>(op_end - op)) return overflow();
        copy_match(op, dist, len);
        op += len;

        const std::size_t t = c & 3;
        if (t != 0) {
            if (t > static_cast<std::size_t>(ip_end - ip)) return truncated();
            if (t > static_cast<std::size_t>(op_end - op)) return overflow();
            op[0] = ip[0];
            op[t / 2] = ip[t / 2];
            op[t - 1] = ip[t - 1];
            op += t;
            ip += t;
        }
        state = t;
    }
}

std::expected<std::vector<std::uint8_t>, LzoError> decompress_chunks(std::span<const std::uint8_t> framed,
                                                                     std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    while (framed.size() - pos >= 4) {
        const std::size_t packed = framed[pos] | (std::size_t{framed[pos + 1]} << 8);
        const std::size_t unpacked = framed[pos + 2] | (std::size_t{framed[pos + 3]} << 8);
        pos += 4;
        if (packed == 0 && unpacked == 0) break;
        if (packed > framed.size() - pos) return std::unexpected(LzoError::input_truncated());
        if (unpacked > limit - out.size()) return std::unexpected(LzoError::output_overflow());
        const std::size_t old = out.size();
        out.resize(old + unpacked);
        ZARNIK_TRY_ASSIGN(auto produced, lzo1x_decompress(framed.subspan(pos, packed), std::span(out).subspan(old, unpacked)));
        out.resize(old + produced);
        pos += packed;
    }
    return out;
}

namespace {

constexpr std::size_t kHashSize = 8192;
constexpr std::size_t kMaxDistance = 16384;
constexpr std::size_t kNoMarker = kSizeMax;

inline std::uint32_t hash3(const Byte* p) {
    const std::uint32_t v = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    return (v * 0x9E3779B1u) >> 19;
}

// Appends the bytes of a stream; sized once for the worst case.
class Writer {
public:
    explicit Writer(std::size_t input_size) : buf_(input_size + input_size / 4 + 64) {}

    std::size_t size() const { return n_; }
    void byte(std::size_t b) { buf_[n_++] = static_cast<Byte>(b); }
    void bytes(const Byte* p, std::size_t len) {
        std::memcpy(buf_.data() + n_, p, len);
        n_ += len;
    }
    void add_to(std::size_t at, std::size_t v) { buf_[at] = static_cast<Byte>(buf_[at] + v); }
    // 255 per zero byte, then the remainder (1 to 255).
    void extension(std::size_t v) {
        while (v > 255) {
            byte(0);
            v -= 255;
        }
        byte(v);
    }
    std::vector<Byte> take() && {
        buf_.resize(n_);
        return std::move(buf_);
    }

private:
    std::vector<Byte> buf_;
    std::size_t n_ = 0;
};

class StreamCompressor {
public:
    StreamCompressor(std::span<const Byte> in) : in_(in), out_(in.size()) {}

    std::vector<Byte> run(bool find_matches) && {
        const std::size_t n = in_.size();
        std::size_t lit_start = 0;
        if (find_matches && n >= 3) {
            // Positions plus one; 0 is empty.
            auto table = std::make_unique<std::uint32_t[]>(kHashSize);
            const Byte* p = in_.data();
            std::size_t i = 0;
            for (;;) {
                const std::uint32_t h = hash3(p + i);
                const std::uint32_t entry = table[h];
                table[h] = static_cast<std::uint32_t>(i + 1);
                const std::size_t q = entry - std::size_t{1};
                if (entry == 0 || i - q > kMaxDistance || p[q] != p[i] || p[q + 1] != p[i + 1] ||
                    p[q + 2] != p[i + 2]) {
                    if (i + 4 > n) break;
                    ++i;
                    continue;
                }
                const std::size_t len = 3 + common_length(q + 3, i + 3);
                literals(lit_start, i);
                match(len, i - q);
                const std::size_t stop = std::min(i + len, n - 2);
                for (std::size_t k = i + 1; k < stop; ++k) table[hash3(p + k)] = static_cast<std::uint32_t>(k + 1);
                i += len;
                lit_start = i;
                if (n - i < 3) break;
            }
        }
        literals(lit_start, n);
        out_.byte(17);
        out_.byte(0);
        out_.byte(0);
        return std::move(out_).take();
    }

private:
    // Equal bytes at a and b (a < b), as far as b stays inside the input.
    std::size_t common_length(std::size_t a, std::size_t b) const {
        const Byte* p = in_.data();
        const std::size_t n = in_.size();
        std::size_t k = 0;
        while (b + k + 8 <= n) {
            std::uint64_t x, y;
            std::memcpy(&x, p + a + k, 8);
            std::memcpy(&y, p + b + k, 8);
            if (x != y) return k + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
            k += 8;
        }
        while (b + k < n && p[a + k] == p[b + k]) ++k;
        return k;
    }

    void match(std::size_t len, std::size_t dist) {
        if (dist <= 2048 && len <= 8) {
            marker_ = out_.size();
            out_.byte(((len - 1) << 5) | (((dist - 1) & 7) << 2));
            out_.byte((dist - 1) >> 3);
            return;
        }
        if (len <= 33) {
            out_.byte(32 + (len - 2));
        } else {
            out_.byte(32);
            out_.extension(len - 33);
        }
        marker_ = out_.size();
        const std::size_t v = (dist - 1) << 2;
        out_.byte(v & 0xFF);
        out_.byte(v >> 8);
    }

    void literals(std::size_t from, std::size_t to) {
        const std::size_t len = to - from;
        if (len == 0) return;
        if (len <= 3 && marker_ != kNoMarker) {
            out_.add_to(marker_, len);  // the literal count rides in the last match
        } else if (out_.size() == 0 && len <= 238) {
            out_.byte(len + 17);
        } else if (len < 19 && out_.size() != 0) {
            out_.byte(len - 3);
        } else {
            out_.byte(0);
            out_.extension(len - 18);
        }
        out_.bytes(in_.data() + from, len);
        marker_ = kNoMarker;
    }

    std::span<const Byte> in_;
    Writer out_;
    std::size_t marker_ = kNoMarker;
};

constexpr std::size_t kMaxChunk = 0xFE00;

}  // namespace

std::vector<std::uint8_t> lzo1x_stream(std::span<const std::uint8_t> bytes, bool find_matches) {
    return StreamCompressor(bytes).run(find_matches);
}

std::vector<std::uint8_t> compress_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t len = chunk_size == 0 ? 1 : std::min({chunk_size, bytes.size() - pos, kMaxChunk});
        const auto chunk = bytes.subspan(pos, len);
        std::vector<std::uint8_t> packed = lzo1x_stream(chunk, true);
        if (packed.size() > len) {
            std::vector<std::uint8_t> plain = lzo1x_stream(chunk, false);
            if (plain.size() < packed.size()) packed = std::move(plain);
        }
        ZARNIK_ASSERT(packed.size() <= 0xFFFF, "an LZO chunk's packed size fits 16 bits");
        out.push_back(static_cast<std::uint8_t>(packed.size()));
        out.push_back(static_cast<std::uint8_t>(packed.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(len));
        out.push_back(static_cast<std::uint8_t>(len >> 8));
        out.insert(out.end(), packed.begin(), packed.end());
        pos += len;
    }
    return out;
}

}  // namespace zarnik::util::codecs::lzo
