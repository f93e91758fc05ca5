#include "core/sim/determinism/fold.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/sim/determinism/format_markers.h"
#include "testsupport/sim/python_oracle.h"
#include "util/save/saved_hash.h"

namespace zarnik::sim::determinism::fold {
namespace {

// Python big integers as the oracle: an independent transcription of the
// hasher and of every fold, run over the same fold sequences.
constexpr std::string_view kOracle = R"(
M = (1 << 64) - 1
K = [0x9e3779b97f4a7c15, 0xc2b2ae3d27d4eb4f, 0x165667b19e3779f9, 0x85ebca77c2b2ae63]
def F(v, k):
    p = v * k
    return (p & M) ^ (p >> 64)
def W(s, w): return F(s ^ (w & M), K[0])
def B(s, b):
    n = len(b); at = 0
    if n >= 32:
        lanes = [s ^ k for k in K]
        while at + 32 <= n:
            for i in range(4):
                lanes[i] = F(lanes[i] ^ int.from_bytes(b[at + 8 * i:at + 8 * i + 8], 'little'), K[i])
            at += 32
        for l in lanes: s = W(s, l)
    while at + 8 <= n:
        s = W(s, int.from_bytes(b[at:at + 8], 'little')); at += 8
    s = W(s, int.from_bytes(b[at:] + bytes(8 - (n - at)), 'little'))
    return W(s, n)
def finish(x):
    x ^= x >> 33; x = (x * 0xff51afd7ed558ccd) & M
    x ^= x >> 33; x = (x * 0xc4ceb9fe1a85ec53) & M
    return x ^ (x >> 33)
def le(vals, width): return b''.join((v & ((1 << (8 * width)) - 1)).to_bytes(width, 'little') for v in vals)
def run(ops):
    s = 0x243f6a8885a308d3
    for op in ops:
        k = op[0]
        if k == 'w': s = W(s, op[1])
        elif k == 's': s = W(s, op[1] & M)
        elif k == 'b': s = B(s, op[1])
        elif k == 't': s = W(s, len(op[1])); s = B(s, op[1])
        elif k == 'x': s = B(s, op[1]); s = W(s, 0xFF)
        elif k == 'l':
            s = W(s, len(op[1]))
            for v in op[1]: s = W(s, v)
        elif k == 'i': s = W(s, len(op[1])); s = B(s, le(op[1], 8))
        elif k == 'a': s = W(s, len(op[1])); s = B(s, le(op[1], op[2]))
    return s
for case in CASES:
    s = run(case)
    print('%016x %016x' % (s, finish(s)))
)";

struct Op {
    char kind;
    std::int64_t value = 0;
    std::string text = {};
    std::vector<std::uint64_t> values = {};
    int width = 8;
};

void apply(Hasher& h, const Op& op) {
    switch (op.kind) {
        case 'w': word(h, static_cast<std::uint64_t>(op.value)); break;
        case 's': sign_extended(h, static_cast<std::int32_t>(op.value)); break;
        case 'b': bytes(h, op.text); break;
        case 't': tag(h, op.text); break;
        case 'x': text(h, op.text); break;
        case 'l': list(h, op.values); break;
        case 'i': id_bytes(h, op.values); break;
        case 'a':
            if (op.width == 2) {
                std::vector<std::uint16_t> v(op.values.begin(), op.values.end());
                fixed_array(h, v);
            } else {
                std::vector<std::uint32_t> v(op.values.begin(), op.values.end());
                fixed_array(h, v);
            }
            break;
    }
}

std::string python_bytes(const std::string& s) {
    std::ostringstream out;
    out << "bytes([";
    for (unsigned char c : s) out << static_cast<int>(c) << ',';
    out << "])";
    return out.str();
}

std::string python_op(const Op& op) {
    std::ostringstream out;
    out << "('" << op.kind << "', ";
    if (op.kind == 'w' || op.kind == 's') out << op.value;
    else if (op.kind == 'b' || op.kind == 't' || op.kind == 'x') out << python_bytes(op.text);
    else {
        out << '[';
        for (auto v : op.values) out << v << ',';
        out << ']';
        if (op.kind == 'a') out << ", " << op.width;
    }
    out << ')';
    return out.str();
}

TEST(FoldVocabulary, VectorsOfTheFormat) {
    Hasher h = seed();
    EXPECT_EQ(finish(h), 0x7acdbb98b1344213ULL);
    word(h, std::uint8_t{17});
    EXPECT_EQ(h.state(), 0x60559804d7b274ebULL);

    // A tag and a text of the same letters differ; an absent optional is
    // word 0 alone, a present 0 is words 1 and 0.
    Hasher t = seed(), x = seed(), absent = seed(), zero = seed();
    tag(t, "ab");
    text(x, "ab");
    EXPECT_NE(t.state(), x.state());
    optional(absent, std::optional<std::uint32_t>{});
    optional(zero, std::optional<std::uint32_t>{0});
    Hasher w0 = seed();
    word(w0, 0);
    Hasher w10 = seed();
    word(w10, 1);
    word(w10, 0);
    EXPECT_EQ(absent.state(), w0.state());
    EXPECT_EQ(zero.state(), w10.state());
    // 8-bit 255 and 32-bit -1 fold zero-extended.
    Hasher a = seed(), b = seed();
    word(a, std::uint8_t{255});
    word(b, std::uint64_t{255});
    EXPECT_EQ(a.state(), b.state());
    // hash_value packs an integer sequence (the id-bytes form); a list folds
    // word by word.
    const std::vector<std::uint64_t> ids{1, 2, 3};
    Hasher packed = seed(), as_ids = seed(), as_list = seed();
    util::save::hash_value(packed, ids);
    id_bytes(as_ids, ids);
    list(as_list, ids);
    EXPECT_EQ(packed.state(), as_ids.state());
    EXPECT_NE(as_list.state(), as_ids.state());
}

TEST(FoldVocabulary, MatchesThePythonTranscription) {
    std::string long_text(100, '\0');
    for (std::size_t i = 0; i < long_text.size(); ++i) long_text[i] = static_cast<char>(i * 37 + 5);
    const std::vector<std::vector<Op>> cases = {
        {},
        {{'w', 17}},
        {{'t', 0, "ab"}},
        {{'x', 0, "ab"}},
        {{'s', -1}, {'w', 0xFFFFFFFF}},
        {{'w', -1}},
        {{'l', 0, "", {1, 2, 3, 0xFFFFFFFFFFFFFFFFULL}}},
        {{'i', 0, "", {1, 0x8000000000000000ULL, 5}}},
        {{'a', 0, "", {1, 2, 0xFFFF}, 2}},
        {{'a', 0, "", {7, 0xDEADBEEF, 0, 9, 10, 11, 12, 13, 14}, 4}},
        {{'b', 0, long_text}},
        {{'b', 0, long_text.substr(0, 32)}, {'b', 0, long_text.substr(0, 31)}, {'b', 0, ""}},
        {{'t', 0, "terminal-score-v1"}, {'w', 3}, {'x', 0, "GDI"}, {'x', 0, "Nod"}, {'w', markers::kPendingBridgeCells}},
    };
    std::ostringstream program;
    program << "CASES = [\n";
    for (const auto& c : cases) {
        program << "  [";
        for (const auto& op : c) program << python_op(op) << ", ";
        program << "],\n";
    }
    program << "]\n" << kOracle;
    const auto out = testsupport::sim::run_python(program.str());
    ASSERT_TRUE(out.has_value()) << "python3 is needed as the oracle";
    std::istringstream lines(*out);
    for (const auto& c : cases) {
        Hasher h = seed();
        for (const auto& op : c) apply(h, op);
        std::string state, fin;
        lines >> state >> fin;
        EXPECT_EQ(std::stoull(state, nullptr, 16), h.state()) << python_op(c.empty() ? Op{'-'} : c.front());
        EXPECT_EQ(std::stoull(fin, nullptr, 16), finish(h));
    }
}

TEST(FoldVocabulary, OrderedMapsAndFloats) {
    const std::map<std::uint32_t, std::string> m{{3, "c"}, {1, "a"}};
    Hasher by_map = seed(), by_hand = seed();
    ordered_map(by_map, m, [](Hasher& h, std::uint32_t k) { word(h, k); },
                [](Hasher& h, const std::string& v) { text(h, v); });
    word(by_hand, 2);
    word(by_hand, 1);
    text(by_hand, "a");
    word(by_hand, 3);
    text(by_hand, "c");
    EXPECT_EQ(by_map.state(), by_hand.state());

    Hasher f = seed(), g = seed();
    bits(f, 1.5);
    word(g, std::bit_cast<std::uint64_t>(1.5));
    EXPECT_EQ(f.state(), g.state());
    Hasher neg_zero = seed(), pos_zero = seed();
    bits(neg_zero, -0.0f);
    bits(pos_zero, 0.0f);
    EXPECT_NE(neg_zero.state(), pos_zero.state());
}

}  // namespace
}  // namespace zarnik::sim::determinism::fold
