#include "testsupport/bink_writer.h"
#include "testsupport/asset_writers.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "assets/media/bink_audio.h"
#include "assets/media/bink_decode.h"

namespace zarnik::testsupport::bink {

namespace {

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("bink writer: " + what); }

}  // namespace

// ---------------------------------------------------------------- bits

void BitWriter::put(std::uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(1u << (bits_ % 8));
        ++bits_;
    }
}

void BitWriter::align32() {
    while (bits_ % 32 != 0) put(0, 1);
}

void BitWriter::append(const BitWriter& other) {
    for (std::size_t i = 0; i < other.bits_; ++i) put((other.bytes_[i / 8] >> (i % 8)) & 1, 1);
}

// ---------------------------------------------------------------- container

Bytes write_movie(const Movie& m) {
    Bytes out;
    const std::size_t t = m.tracks.size();
    const std::size_t header = m.version_k ? 48 : 44;
    const std::size_t index_at = header + 12 * t;
    std::size_t offset = index_at + 4 * m.frames.size();
    std::vector<Bytes> packets;
    std::uint32_t largest = 0;
    for (const Frame& f : m.frames) {
        Bytes p;
        for (std::size_t i = 0; i < t; ++i) {
            const Bytes empty;
            const Bytes& a = i < f.audio.size() ? f.audio[i] : empty;
            put_u32(p, static_cast<std::uint32_t>(a.size()));
            p.insert(p.end(), a.begin(), a.end());
        }
        p.insert(p.end(), f.video.begin(), f.video.end());
        if (p.size() % 2) p.push_back(0);  // offsets keep bit 0 for the keyframe flag
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(p.size()));
        packets.push_back(std::move(p));
    }
    std::size_t total = offset;
    for (const Bytes& p : packets) total += p.size();
    out.insert(out.end(), {'B', 'I', 'K', static_cast<std::uint8_t>(m.version_k ? 'k' : 'i')});
    put_u32(out, static_cast<std::uint32_t>(total - 8));
    put_u32(out, static_cast<std::uint32_t>(m.frames.size()));
    put_u32(out, largest);
    put_u32(out, static_cast<std::uint32_t>(m.frames.size()));
    put_u32(out, m.width);
    put_u32(out, m.height);
    put_u32(out, m.fps_numerator);
    put_u32(out, m.fps_denominator);
    put_u32(out, m.video_flags);
    put_u32(out, static_cast<std::uint32_t>(t));
    if (m.version_k) put_u32(out, 0);
    for (std::size_t i = 0; i < t; ++i) put_u32(out, 0x4000);
    for (const Track& tr : m.tracks) put_u32(out, tr.sample_rate | static_cast<std::uint32_t>(tr.flags) << 16);
    for (std::size_t i = 0; i < t; ++i) put_u32(out, static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < packets.size(); ++i) {
        put_u32(out, static_cast<std::uint32_t>(offset) | ((i == 0 || m.frames[i].keyframe) ? 1u : 0u));
        offset += packets[i].size();
    }
    for (const Bytes& p : packets) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---------------------------------------------------------------- trees

namespace {

struct Tree {
    std::uint32_t table = 0;
    std::array<std::uint8_t, 16> symbols{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    void encode(BitWriter& w, std::uint32_t value) const {
        const auto it = std::find(symbols.begin(), symbols.end(), static_cast<std::uint8_t>(value));
        if (it == symbols.end()) refuse("value " + std::to_string(value) + " has no code in its tree");
        const auto k = static_cast<std::size_t>(it - symbols.begin());
        w.put(assets::media::bink_code_bits[table][k], assets::media::bink_code_lengths[table][k]);
    }
};

// Writes a tree descriptor chosen by `rng` (identity when rng is null).
Tree write_tree(BitWriter& w, std::mt19937* rng) {
    Tree tree;
    if (!rng) {
        w.put(0, 4);
        return tree;
    }
    tree.table = (*rng)() % 16;
    w.put(tree.table, 4);
    if (tree.table == 0) return tree;
    if ((*rng)() % 2) {
        w.put_bit(true);
        const std::uint32_t n = (*rng)() % 8;
        std::array<std::uint8_t, 16> perm;
        for (std::uint8_t i = 0; i < 16; ++i) perm[i] = i;
        std::shuffle(perm.begin(), perm.end(), *rng);
        w.put(n, 3);
        std::array<bool, 16> used{};
        for (std::uint32_t k = 0; k <= n; ++k) {
            w.put(perm[k], 4);
            tree.symbols[k] = perm[k];
            used[perm[k]] = true;
        }
        std::uint32_t p = n;
        for (std::uint8_t v = 0; v < 16 && p < 15; ++v)
            if (!used[v]) tree.symbols[++p] = v;
    } else {
        w.put_bit(false);
        const std::uint32_t depth = (*rng)() % 4;
        w.put(depth, 2);
        std::array<std::uint8_t, 16> list = tree.symbols, out{};
        for (std::uint32_t level = 0; level <= depth; ++level) {
            const std::size_t size = std::size_t{1} << level;
            for (std::size_t t = 0; t < 16; t += 2 * size) {
                std::size_t a = t, b = t + size, o = t;
                while (a < t + size && b < t + 2 * size) {
                    const bool bit = (*rng)() % 2;
                    w.put_bit(bit);
                    out[o++] = bit ? list[b++] : list[a++];
                }
                while (a < t + size) out[o++] = list[a++];
                while (b < t + 2 * size) out[o++] = list[b++];
            }
            list = out;
        }
        tree.symbols = list;
    }
    return tree;
}

// ---------------------------------------------------------------- coefficient coding

// Mirrors the decoder's work list; `significant(range_lo, range_hi)` tells the
// bit of a range entry, `value(j)` writes the value of position j and returns
// false when the coding ends.
struct Walker {
    std::array<int, 128> pos{}, mode{};
    int start = 64, end = 64;
    std::array<int, 64> state{};  // 0 in a range entry, 1 alone in the list, 2 done

    void push_back(int k, int m) { pos[end] = k, mode[end] = m, ++end; }
    void push_front(int k) { --start, pos[start] = k, mode[start] = 3, state[k] = 1; }

    static int span(int m) { return m == 0 ? 20 : m == 1 ? 16 : m == 2 ? 4 : 1; }

    template <class Sig, class Value>
    bool walk(BitWriter& w, Sig&& sig, Value&& value) {
        int s = start;
        while (s < end) {
            const int k = pos[s], m = mode[s];
            if (k == 0 && m == 0) {
                ++s;
                continue;
            }
            bool any = false;
            if (m == 3) any = sig(k);
            else
                for (int j = k; j < k + span(m) && j < 64; ++j) any = any || (state[j] == 0 && sig(j));
            w.put_bit(any);
            if (!any) {
                ++s;
                continue;
            }
            const auto group = [&](int first) {
                for (int j = first; j < first + 4; ++j) {
                    const bool now = sig(j);
                    w.put_bit(!now);
                    if (!now) {
                        push_front(j);
                    } else {
                        state[j] = 2;
                        if (!value(j)) return false;
                    }
                }
                return true;
            };
            switch (m) {
                case 0:
                    pos[s] = k + 4, mode[s] = 1;
                    if (!group(k)) return false;
                    break;
                case 1:
                    mode[s] = 2;
                    push_back(k + 4, 2);
                    push_back(k + 8, 2);
                    push_back(k + 12, 2);
                    break;
                case 2:
                    pos[s] = 0, mode[s] = 0, ++s;
                    if (!group(k)) return false;
                    break;
                default:
                    pos[s] = 0, mode[s] = 0, ++s;
                    state[k] = 2;
                    if (!value(k)) return false;
                    break;
            }
        }
        return true;
    }
};

}  // namespace

BitWriter encode_coefficients(const std::array<std::int32_t, 64>& coeffs, std::uint32_t q) {
    BitWriter w;
    int levels = 0;
    for (int j = 1; j < 64; ++j) {
        const std::int32_t a = std::abs(coeffs[static_cast<std::size_t>(j)]);
        if (a >= (1 << 15)) refuse("coefficient out of range");
        while ((a >> levels) != 0) ++levels;
    }
    w.put(static_cast<std::uint32_t>(levels), 4);
    Walker walker;
    walker.push_back(4, 0);
    walker.push_back(24, 0);
    walker.push_back(44, 0);
    walker.push_back(1, 3);
    walker.push_back(2, 3);
    walker.push_back(3, 3);
    walker.state[1] = walker.state[2] = walker.state[3] = 1;
    for (int b = levels - 1; b >= 0; --b) {
        const auto sig = [&](int j) { return std::abs(coeffs[static_cast<std::size_t>(j)]) >= (1 << b); };
        walker.walk(w, sig, [&](int j) {
            const std::int32_t v = coeffs[static_cast<std::size_t>(j)];
            if (b == 0) {
                w.put_bit(v < 0);
            } else {
                w.put(static_cast<std::uint32_t>(std::abs(v) - (1 << b)), static_cast<unsigned>(b));
                w.put_bit(v < 0);
            }
            return true;
        });
    }
    w.put(q, 4);
    return w;
}

BitWriter encode_residue(const std::array<std::int16_t, 64>& residue) {
    // Values by coding position.
    std::array<int, 64> v{};
    int events = 0, top = 0;
    for (int j = 0; j < 64; ++j) {
        v[static_cast<std::size_t>(j)] = residue[assets::media::bink_scan[static_cast<std::size_t>(j)]];
        const int a = std::abs(v[static_cast<std::size_t>(j)]);
        if (a > 255) refuse("residue value out of range");
        events += __builtin_popcount(static_cast<unsigned>(a));
        while ((a >> top) > 1) ++top;
    }
    if (events > 128) refuse("residue needs more than 128 values");
    if (top > 7) refuse("residue mask exponent over 7");
    BitWriter w;
    int c = std::max(events - 1, 0);
    w.put(static_cast<std::uint32_t>(c), 7);
    w.put(static_cast<std::uint32_t>(top), 3);
    Walker walker;
    walker.push_back(4, 0);
    walker.push_back(24, 0);
    walker.push_back(44, 0);
    walker.push_back(0, 2);
    std::vector<int> nonzero;
    for (int mask = 1 << top; mask >= 1; mask >>= 1) {
        const std::size_t known = nonzero.size();
        for (std::size_t i = 0; i < known; ++i) {
            const bool bit = (std::abs(v[static_cast<std::size_t>(nonzero[i])]) & mask) != 0;
            w.put_bit(bit);
            if (bit && --c < 0) return w;
        }
        const auto sig = [&](int j) { return std::abs(v[static_cast<std::size_t>(j)]) >= mask; };
        const bool more = walker.walk(w, sig, [&](int j) {
            nonzero.push_back(j);
            w.put_bit(v[static_cast<std::size_t>(j)] < 0);
            return --c >= 0;
        });
        if (!more) return w;
    }
    return w;
}

// ---------------------------------------------------------------- planes

std::pair<std::size_t, std::size_t> block_grid(std::uint32_t width, std::uint32_t height, int plane) {
    if (plane == 0) return {(width + 7) / 8, (height + 7) / 8};
    return {(width + 15) / 16, (height + 15) / 16};
}

namespace {

struct RowValues {
    std::array<std::vector<std::int32_t>, 9> bundles;
    BitWriter inline_bits;
};

// What one block row takes from each bundle and writes inline, in the decoder's order.
RowValues row_values(const PlaneDesc& plane, std::size_t r, std::size_t bw) {
    RowValues out;
    auto& b = out.bundles;
    const auto motion = [&](const BlockDesc& d) {
        if (d.dx < -15 || d.dx > 15 || d.dy < -15 || d.dy > 15) refuse("motion offset out of range");
        b[4].push_back(d.dx);
        b[5].push_back(d.dy);
    };
    const auto run = [&](const BlockDesc& d) {
        out.inline_bits.put(static_cast<std::uint32_t>(d.pattern), 4);
        int k = 0;
        for (const RunSpan& s : d.runs) {
            if (k == 63) refuse("runs reaching position 63 end the block (its last colour follows)");
            if (s.length < 1 || s.length > 16) refuse("run length out of range");
            b[8].push_back(s.length - 1);
            const bool same = s.colors.size() == 1;
            if (!same && s.colors.size() != static_cast<std::size_t>(s.length)) refuse("run colours do not match its length");
            out.inline_bits.put_bit(same);
            for (std::uint8_t c : s.colors) b[2].push_back(c);
            k += s.length;
        }
        if (k != 63 && k != 64) refuse("runs must cover 63 or 64 positions");
        if (k == 63) b[2].push_back(d.last_color);
    };
    const auto pattern = [&](const BlockDesc& d) {
        b[2].push_back(d.c0);
        b[2].push_back(d.c1);
        for (std::uint8_t m : d.rows) b[3].push_back(m);
    };
    const auto coefficients = [&](const BlockDesc& d) { out.inline_bits.append(encode_coefficients(d.coeffs, d.q)); };

    for (std::size_t c = 0; c < bw;) {
        const BlockDesc& d = plane.blocks[r * bw + c];
        if (d.type == Block::Covered || (d.type == Block::Scaled && ((r & 1) || (c & 1)))) {
            b[0].push_back(1);
            c += 2;
            continue;
        }
        b[0].push_back(static_cast<std::int32_t>(d.type));
        switch (d.type) {
            case Block::Skip: break;
            case Block::Scaled:
                b[1].push_back(static_cast<std::int32_t>(d.sub));
                switch (d.sub) {
                    case Block::Fill: b[2].push_back(d.fill); break;
                    case Block::Run: run(d); break;
                    case Block::Intra:
                        b[6].push_back(d.dc);
                        coefficients(d);
                        break;
                    case Block::Pattern: pattern(d); break;
                    case Block::Raw:
                        for (std::uint8_t v : d.raw) b[2].push_back(v);
                        break;
                    default: refuse("bad scaled sub-block");
                }
                break;
            case Block::Motion: motion(d); break;
            case Block::Run: run(d); break;
            case Block::Residue: {
                motion(d);
                out.inline_bits.append(encode_residue(d.residue));
                break;
            }
            case Block::Intra:
                b[6].push_back(d.dc);
                coefficients(d);
                break;
            case Block::Fill: b[2].push_back(d.fill); break;
            case Block::Inter:
                motion(d);
                b[7].push_back(d.dc);
                coefficients(d);
                break;
            case Block::Pattern: pattern(d); break;
            case Block::Raw:
                for (std::uint8_t v : d.raw) b[2].push_back(v);
                break;
            default: refuse("unknown block type");
        }
        c += d.type == Block::Scaled ? 2 : 1;
    }
    return out;
}

struct PlaneWriter {
    BitWriter& w;
    bool version_k;
    std::array<Tree, 9> trees;
    std::array<Tree, 16> color_high;
    std::uint32_t last_hi = 0;

    void values(int index, const std::vector<std::int32_t>& v) {
        const Tree& tree = trees[static_cast<std::size_t>(index)];
        const bool all_same = std::all_of(v.begin(), v.end(), [&](std::int32_t x) { return x == v[0]; });
        switch (index) {
            case 0:
            case 1:
                if (all_same) {
                    w.put_bit(true);
                    w.put(static_cast<std::uint32_t>(v[0]), 4);
                    return;
                }
                w.put_bit(false);
                {
                    std::int32_t last = 0;
                    std::size_t i = 0;
                    while (i < v.size()) {
                        std::size_t same = 0;
                        while (i + same < v.size() && v[i + same] == last) ++same;
                        if (same >= 4) {
                            const std::size_t n = same >= 32 ? 32 : same >= 12 ? 12 : same >= 8 ? 8 : 4;
                            tree.encode(w, n == 32 ? 15 : n == 12 ? 14 : n == 8 ? 13 : 12);
                            i += n;
                            continue;
                        }
                        tree.encode(w, static_cast<std::uint32_t>(v[i]));
                        last = v[i++];
                    }
                }
                return;
            case 2:
                if (all_same && v.size() > 1) {
                    w.put_bit(true);
                    const std::uint32_t hi = static_cast<std::uint32_t>(v[0]) >> 4;
                    color_high[last_hi].encode(w, hi);
                    last_hi = hi;
                    tree.encode(w, static_cast<std::uint32_t>(v[0]) & 15);
                    return;
                }
                w.put_bit(false);
                for (std::int32_t x : v) {
                    const std::uint32_t hi = static_cast<std::uint32_t>(x) >> 4;
                    color_high[last_hi].encode(w, hi);
                    last_hi = hi;
                    tree.encode(w, static_cast<std::uint32_t>(x) & 15);
                }
                return;
            case 3:
                for (std::int32_t x : v) {
                    tree.encode(w, static_cast<std::uint32_t>(x) & 15);
                    tree.encode(w, static_cast<std::uint32_t>(x) >> 4);
                }
                return;
            case 4:
            case 5:
                if (all_same) {
                    w.put_bit(true);
                    w.put(static_cast<std::uint32_t>(std::abs(v[0])), 4);
                    if (v[0] != 0) w.put_bit(v[0] < 0);
                    return;
                }
                w.put_bit(false);
                for (std::int32_t x : v) {
                    tree.encode(w, static_cast<std::uint32_t>(std::abs(x)));
                    if (x != 0) w.put_bit(x < 0);
                }
                return;
            case 6:
            case 7: {
                std::int32_t cur = v[0];
                if (index == 6) {
                    if (cur < 0 || cur > 2047) refuse("intra DC opening a refill must be 0 to 2047");
                    w.put(static_cast<std::uint32_t>(cur), 11);
                } else {
                    if (cur < -1023 || cur > 1023) refuse("inter DC opening a refill must be -1023 to 1023");
                    w.put(static_cast<std::uint32_t>(std::abs(cur)), 10);
                    if (cur != 0) w.put_bit(cur < 0);
                }
                for (std::size_t i = 1; i < v.size(); i += 8) {
                    const std::size_t n = std::min<std::size_t>(8, v.size() - i);
                    std::int32_t biggest = 0, prev = cur;
                    for (std::size_t j = 0; j < n; ++j) {
                        biggest = std::max(biggest, std::abs(v[i + j] - prev));
                        prev = v[i + j];
                    }
                    unsigned width = 0;
                    while ((biggest >> width) != 0) ++width;
                    if (width > 15) refuse("DC step too large");
                    w.put(width, 4);
                    for (std::size_t j = 0; j < n; ++j) {
                        const std::int32_t d = v[i + j] - cur;
                        if (width) {
                            w.put(static_cast<std::uint32_t>(std::abs(d)), width);
                            if (d != 0) w.put_bit(d < 0);
                        }
                        cur = v[i + j];
                    }
                }
                return;
            }
            case 8:
                if (all_same) {
                    w.put_bit(true);
                    w.put(static_cast<std::uint32_t>(v[0]), 4);
                    return;
                }
                w.put_bit(false);
                for (std::int32_t x : v) tree.encode(w, static_cast<std::uint32_t>(x));
                return;
            default: refuse("bundle index");
        }
    }
};

void write_plane(BitWriter& w, std::uint32_t width, std::uint32_t height, bool version_k, int p, const PlaneDesc& plane) {
    if (version_k) {
        w.put_bit(plane.flat.has_value());
        if (plane.flat) {
            w.put(*plane.flat, 8);
            w.align32();
            return;
        }
    } else if (plane.flat) {
        refuse("flat planes need version k");
    }
    const auto [bw, bh] = block_grid(width, height, p);
    if (plane.blocks.size() != bw * bh) refuse("plane block count does not match its grid");
    const std::size_t pw = p == 0 ? width : width / 2;
    const std::size_t wide = std::max<std::size_t>(pw, 8) + 7;
    const std::size_t widths[9] = {wide / 8, wide / 16, bw * 64, bw * 8, wide / 8, wide / 8, wide / 8, wide / 8, bw * 48};

    std::mt19937 rng(plane.trees.seed);
    std::mt19937* r = plane.trees.seed ? &rng : nullptr;
    PlaneWriter pw_{w, version_k, {}, {}, 0};
    for (int i = 0; i < 9; ++i) {
        if (i == 2)
            for (auto& t : pw_.color_high) t = write_tree(w, r);
        if (i != 6 && i != 7) pw_.trees[static_cast<std::size_t>(i)] = write_tree(w, r);
    }

    std::vector<RowValues> rows;
    std::array<std::vector<std::int32_t>, 9> all;
    for (std::size_t row = 0; row < bh; ++row) {
        rows.push_back(row_values(plane, row, bw));
        for (int i = 0; i < 9; ++i) {
            const auto& v = rows.back().bundles[static_cast<std::size_t>(i)];
            all[static_cast<std::size_t>(i)].insert(all[static_cast<std::size_t>(i)].end(), v.begin(), v.end());
        }
    }
    std::array<std::size_t, 9> written{}, consumed{};
    std::array<bool, 9> done{};
    for (std::size_t row = 0; row < bh; ++row) {
        for (int i = 0; i < 9; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            const unsigned cw = assets::media::bink_count_width(widths[ui]);
            const std::size_t need = rows[row].bundles[ui].size();
            if (!done[ui] && written[ui] <= consumed[ui]) {
                // A refill carries whole rows: the next one comes only when the bundle is empty.
                const std::size_t max_count = (std::size_t{1} << cw) - 1;
                std::size_t t = 0, end_row = row;
                while (end_row < bh && t + rows[end_row].bundles[ui].size() <= max_count)
                    t += rows[end_row++].bundles[ui].size();
                if (i < 2 && version_k)
                    while (t == 0xBB && end_row > row + 1) t -= rows[--end_row].bundles[ui].size();
                if (i < 2 && version_k && t == 0xBB) refuse("a version k refill of 187 block types");
                if (t == 0 && written[ui] < all[ui].size()) refuse("a block row needs more values than one refill carries");
                if (t == 0) {
                    w.put(0, cw);
                    done[ui] = true;
                } else {
                    w.put(static_cast<std::uint32_t>(i < 2 && version_k ? t ^ 0xBB : t), cw);
                    const std::vector<std::int32_t> chunk(all[ui].begin() + static_cast<std::ptrdiff_t>(written[ui]),
                                                          all[ui].begin() + static_cast<std::ptrdiff_t>(written[ui] + t));
                    pw_.values(i, chunk);
                    written[ui] += t;
                }
            }
            consumed[ui] += need;
            if (consumed[ui] > written[ui]) refuse("a block row needs more values than one refill carries (bundle " + std::to_string(i) + ", row " + std::to_string(row) + ", need " + std::to_string(need) + ", written " + std::to_string(written[ui]) + ")");
        }
        w.append(rows[row].inline_bits);
    }
    w.align32();
}

}  // namespace

Bytes write_video_packet(std::uint32_t width, std::uint32_t height, bool version_k, const VideoFrameDesc& frame) {
    BitWriter w;
    w.put(0, 32);
    static constexpr int order[3] = {0, 2, 1};
    for (int i = 0; i < frame.planes_written; ++i)
        write_plane(w, width, height, version_k, order[i], frame.planes[static_cast<std::size_t>(order[i])]);
    return w.bytes();
}

// ---------------------------------------------------------------- audio

namespace {

void put_float(BitWriter& w, float f) {
    const float a = std::fabs(f);
    for (int e = 0; e < 32; ++e) {
        const float m = std::ldexp(a, 23 - e);
        if (m == std::floor(m) && m < 8388608.0f) {
            w.put(static_cast<std::uint32_t>(e), 5);
            w.put(static_cast<std::uint32_t>(m), 23);
            w.put_bit(f < 0);
            return;
        }
    }
    refuse("float not representable as a packed float");
}

constexpr std::uint8_t run_lengths[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};

}  // namespace

Bytes write_audio_packet(const AudioLayout& layout, const std::vector<AudioBlock>& blocks,
                         std::optional<std::uint32_t> declared_bytes) {
    BitWriter w;
    const std::size_t per_block = (layout.frame_length - layout.overlap) * layout.decoded_channels;
    w.put(declared_bytes.value_or(static_cast<std::uint32_t>(2 * per_block * blocks.size())), 32);
    const std::size_t length = layout.frame_length;
    for (const AudioBlock& block : blocks) {
        if (layout.dct) w.put(0, 2);
        if (block.channels.size() != layout.decoded_channels) refuse("audio block channel count");
        for (const AudioChannelBlock& ch : block.channels) {
            put_float(w, ch.c0);
            put_float(w, ch.c1);
            if (ch.band_q.size() != layout.bands) refuse("audio band count");
            for (std::uint8_t q : ch.band_q) w.put(q, 8);
            if (ch.coeffs.size() != length) refuse("audio coefficient count");
            std::size_t i = 2;
            while (i < length) {
                // The longest run code over zeros only, else a plain chunk of 8.
                int code = -1;
                for (int r = 15; r >= 0 && code < 0; --r) {
                    const std::size_t j = std::min(length, i + 8 * std::size_t{run_lengths[r]});
                    if (std::all_of(ch.coeffs.begin() + static_cast<std::ptrdiff_t>(i),
                                    ch.coeffs.begin() + static_cast<std::ptrdiff_t>(j), [](std::int32_t x) { return x == 0; }))
                        code = r;
                }
                std::size_t j;
                if (code >= 0) {
                    w.put_bit(true);
                    w.put(static_cast<std::uint32_t>(code), 4);
                    j = std::min(length, i + 8 * std::size_t{run_lengths[code]});
                } else {
                    w.put_bit(false);
                    j = std::min(length, i + 8);
                }
                std::int32_t biggest = 0;
                for (std::size_t k = i; k < j; ++k) biggest = std::max(biggest, std::abs(ch.coeffs[k]));
                unsigned width = 0;
                while ((biggest >> width) != 0) ++width;
                if (width > 15) refuse("audio coefficient too large");
                w.put(width, 4);
                if (width)
                    for (std::size_t k = i; k < j; ++k) {
                        w.put(static_cast<std::uint32_t>(std::abs(ch.coeffs[k])), width);
                        if (ch.coeffs[k] != 0) w.put_bit(ch.coeffs[k] < 0);
                    }
                i = j;
            }
        }
        w.align32();
    }
    return w.bytes();
}

}  // namespace zarnik::testsupport::bink

namespace zarnik::testsupport::bink {

VideoFrameDesc random_frame(std::uint32_t width, std::uint32_t height, const RandomFrameOptions& o, std::uint32_t seed) {
    std::mt19937 rng(seed);
    const auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    VideoFrameDesc frame;
    for (int p = 0; p < 3; ++p) {
        PlaneDesc& plane = frame.planes[static_cast<std::size_t>(p)];
        plane.trees.seed = o.tree_seed ? o.tree_seed * 7 + static_cast<std::uint32_t>(p) + seed * 131 : 0;
        const auto [bw, bh] = block_grid(width, height, p);
        plane.blocks.assign(bw * bh, BlockDesc{});
        std::array<int, 10> weights = o.weights;
        if (o.intra_only) weights[0] = weights[2] = weights[4] = weights[7] = 0;
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        const auto coeffs = [&](BlockDesc& d) {
            d.q = static_cast<std::uint32_t>(uni(0, static_cast<int>(o.max_q)));
            const int count = uni(0, 12);
            for (int i = 0; i < count; ++i) {
                const int limit = (1 << uni(0, o.max_level - 1));
                d.coeffs[static_cast<std::size_t>(uni(1, 63))] = uni(-limit + 1, limit - 1);
            }
        };
        const auto run = [&](BlockDesc& d) {
            d.pattern = uni(0, 15);
            const int total = uni(0, 1) ? 64 : 63;
            int k = 0;
            while (k < total && k != 63) {
                RunSpan s;
                s.length = std::min(uni(1, 16), total - k);
                if (uni(0, 1)) s.colors = {static_cast<std::uint8_t>(uni(0, 255))};
                else
                    for (int i = 0; i < s.length; ++i) s.colors.push_back(static_cast<std::uint8_t>(uni(0, 255)));
                k += s.length;
                d.runs.push_back(std::move(s));
            }
            d.last_color = static_cast<std::uint8_t>(uni(0, 255));
        };
        const auto pattern = [&](BlockDesc& d) {
            d.c0 = static_cast<std::uint8_t>(uni(0, 255));
            d.c1 = static_cast<std::uint8_t>(uni(0, 255));
            for (auto& m : d.rows) m = static_cast<std::uint8_t>(uni(0, 255));
        };
        const auto raw = [&](BlockDesc& d) {
            for (auto& v : d.raw) v = static_cast<std::uint8_t>(uni(0, 255));
        };
        for (std::size_t r = 0; r < bh; ++r)
            for (std::size_t c = 0; c < bw; ++c) {
                BlockDesc& d = plane.blocks[r * bw + c];
                if (d.type == Block::Covered) continue;
                int t = pick(rng);
                if (t == 1 && ((r & 1) || (c & 1) || r + 1 >= bh || c + 1 >= bw)) t = 6;
                d.type = static_cast<Block>(t);
                if (t == 2 || t == 4 || t == 7) {
                    // Motion inside the visible block grid.
                    do {
                        d.dx = uni(-15, 15);
                        d.dy = uni(-15, 15);
                    } while (static_cast<long>(8 * c) + d.dx < 0 || static_cast<long>(8 * c) + d.dx > static_cast<long>(8 * (bw - 1)) ||
                             static_cast<long>(8 * r) + d.dy < 0 || static_cast<long>(8 * r) + d.dy > static_cast<long>(8 * (bh - 1)));
                }
                switch (d.type) {
                    case Block::Scaled: {
                        static constexpr Block subs[5] = {Block::Run, Block::Intra, Block::Fill, Block::Pattern, Block::Raw};
                        d.sub = subs[uni(0, 4)];
                        d.fill = static_cast<std::uint8_t>(uni(0, 255));
                        if (d.sub == Block::Run) run(d);
                        if (d.sub == Block::Intra) {
                            d.dc = uni(0, 2047);
                            coeffs(d);
                        }
                        if (d.sub == Block::Pattern) pattern(d);
                        if (d.sub == Block::Raw) raw(d);
                        plane.blocks[r * bw + c + 1].type = Block::Covered;
                        plane.blocks[(r + 1) * bw + c].type = Block::Covered;
                        plane.blocks[(r + 1) * bw + c + 1].type = Block::Covered;
                        break;
                    }
                    case Block::Run: run(d); break;
                    case Block::Residue: {
                        int events = 0;
                        const int count = uni(0, 10);
                        for (int i = 0; i < count; ++i) {
                            const int v = uni(-40, 40);
                            const int j = uni(0, 63);
                            const int old = std::abs(d.residue[static_cast<std::size_t>(j)]);
                            if (events - __builtin_popcount(static_cast<unsigned>(old)) + __builtin_popcount(static_cast<unsigned>(std::abs(v))) > 120) break;
                            events += __builtin_popcount(static_cast<unsigned>(std::abs(v))) - __builtin_popcount(static_cast<unsigned>(old));
                            d.residue[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(v);
                        }
                        break;
                    }
                    case Block::Intra:
                        d.dc = uni(0, 2047);
                        coeffs(d);
                        break;
                    case Block::Fill: d.fill = static_cast<std::uint8_t>(uni(0, 255)); break;
                    case Block::Inter:
                        d.dc = uni(-300, 300);
                        coeffs(d);
                        break;
                    case Block::Pattern: pattern(d); break;
                    case Block::Raw: raw(d); break;
                    default: break;
                }
            }
        if (o.version_k && uni(0, 5) == 0) plane.flat = static_cast<std::uint8_t>(uni(0, 255));
    }
    return frame;
}

}  // namespace zarnik::testsupport::bink
