#include "core/sim/determinism/sim_rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <limits>
#include <sstream>
#include <thread>

#include "core/sim/determinism/parallel.h"
#include "testsupport/sim/python_oracle.h"
#include "testsupport/sim/test_world.h"
#include "util/fatal.h"
#include "util/save/save_codec.h"
#include "util/save/save_layout.h"
#include "util/save/saved_json.h"

namespace zarnik::sim::determinism {
namespace {

using testsupport::sim::seeded_rng;

// A generator whose table and indices are given, through its saved form.
SimRng with_table(std::initializer_list<std::pair<std::size_t, std::uint32_t>> words, std::uint32_t a = 0,
                  std::uint32_t b = 103) {
    SimRngSaved s;
    s.index_a = a;
    s.index_b = b;
    for (auto [i, w] : words) s.state.words[i] = w;
    SimRng rng;
    EXPECT_TRUE(rng.saved_assign(std::move(s)).has_value());
    return rng;
}

TEST(SimRng, IndicesWrapTogether) {
    SimRng rng = seeded_rng(12345);
    EXPECT_EQ(rng.index_a(), 0);
    EXPECT_EQ(rng.index_b(), 103);
    for (int i = 0; i < 147; ++i) rng.next_u32();
    EXPECT_EQ(rng.index_a(), 147);
    EXPECT_EQ(rng.index_b(), 0);
    for (int i = 147; i < 250; ++i) rng.next_u32();
    EXPECT_EQ(rng.index_a(), 0);
    EXPECT_EQ(rng.index_b(), 103);
}

// Python big integers replay the table generator, the range and modulo rules,
// the FNV-1a digest and SplitMix64 from the same starting table.
TEST(SimRng, MatchesThePythonTranscription) {
    SimRng rng = seeded_rng(-7);
    const std::vector<std::pair<std::int32_t, std::int32_t>> signed_ranges = {
        {7, 3}, {3, 7}, {-100, 100}, {0, 0x7ffffffe}, {-5, -5}, {std::numeric_limits<std::int32_t>::min(), -1},
        {1, 1000000}, {-2147483647, 0}};
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> unsigned_ranges = {
        {5, 5}, {0, 0xffffffffu}, {10, 1}, {0x80000000u, 0xfffffff0u}, {0, 0x7ffffffeu}, {3, 0x7ffffffdu}};
    const std::vector<std::int32_t> moduli = {0, -1, 3, -3, 7, 1000, std::numeric_limits<std::int32_t>::min()};

    std::ostringstream program;
    program << "T = [";
    for (std::uint32_t w : rng.table()) program << w << ',';
    program << "]\nSR = [";
    for (auto [lo, hi] : signed_ranges) program << '(' << lo << ',' << hi << "),";
    program << "]\nUR = [";
    for (auto [lo, hi] : unsigned_ranges) program << '(' << lo << ',' << hi << "),";
    program << "]\nMO = [";
    for (auto m : moduli) program << m << ',';
    program << "]\n" << R"(
M64 = (1 << 64) - 1
st = {'a': 0, 'b': 103}
def draw():
    r = T[st['a']] ^ T[st['b']]
    T[st['a']] = r
    st['a'] = (st['a'] + 1) % 250
    st['b'] = (st['b'] + 1) % 250
    return r
def s32(x):
    x &= 0xffffffff
    return x - (1 << 32) if x >= (1 << 31) else x
def rng(lo, hi, signed):
    mn, mx = (lo, hi) if lo <= hi else (hi, lo)
    conv = s32 if signed else (lambda v: v & 0xffffffff)
    if mn == mx: return conv(mn)
    span = (mx - mn) & 0xffffffff
    if span > 0x7ffffffe: return conv(mn + 0x80000000)
    mask = (1 << span.bit_length()) - 1
    while True:
        v = draw() & mask
        if v <= span: return conv(mn + v)
def rem(d, m):
    r = abs(d) % abs(m)
    return -r if d < 0 else r
out = []
for i in range(600): out.append(draw())
for lo, hi in SR: out.append(rng(lo, hi, True))
for lo, hi in UR: out.append(rng(lo, hi, False))
for m in MO:
    if m == 0: out += [0, 0]; continue
    d = s32(draw()); out.append(0 if m == -1 else rem(d, m))
    d = s32(draw()); out.append(0 if m == -1 else abs(rem(d, m)))
h = 0xcbf29ce484222325
for v in [0, st['a'], st['b']] + T:
    for i in range(8):
        h = ((h ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3) & M64
out.append(h)
s = 0x0123456789abcdef
for i in range(40):
    s = (s + 0x9e3779b97f4a7c15) & M64
    z = s
    z = ((z ^ (z >> 30)) * 0xbf58476d1ce4e5b9) & M64
    z = ((z ^ (z >> 27)) * 0x94d049bb133111eb) & M64
    out.append((z ^ (z >> 31)) >> 32)
print('\n'.join(str(v) for v in out))
)";
    const auto text = testsupport::sim::run_python(program.str());
    ASSERT_TRUE(text.has_value()) << "python3 is needed as the oracle";
    std::istringstream lines(*text);
    const auto expect = [&](std::int64_t got, const char* what) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << what;
        EXPECT_EQ(std::stoll(line), got) << what;
    };
    for (int i = 0; i < 600; ++i) expect(rng.next_u32(), "raw draw");
    for (auto [lo, hi] : signed_ranges) expect(rng.next_range_i32_inclusive(lo, hi), "signed range");
    for (auto [lo, hi] : unsigned_ranges) expect(rng.next_range_u32_inclusive(lo, hi), "unsigned range");
    for (auto m : moduli) {
        expect(rng.next_raw_modulo_signed(m), "signed modulo");
        expect(rng.next_raw_abs_modulo(m), "absolute modulo");
    }
    std::string digest_line;
    ASSERT_TRUE(std::getline(lines, digest_line));
    EXPECT_EQ(std::stoull(digest_line), rng.state());
    rng.set_stream(0x0123456789abcdefULL);
    for (int i = 0; i < 40; ++i) expect(rng.next_u32(), "SplitMix64 draw");
}

// The state-hash section against python big integers.
TEST(SimRng, StateHashSection) {
    SimRng rng = seeded_rng(555);
    for (int i = 0; i < 3; ++i) rng.next_u32();
    std::ostringstream program;
    program << "T = [";
    for (std::uint32_t w : rng.table()) program << w << ',';
    program << "]\n" << R"(
M = (1 << 64) - 1
K = [0x9e3779b97f4a7c15, 0xc2b2ae3d27d4eb4f, 0x165667b19e3779f9, 0x85ebca77c2b2ae63]
def F(v, k):
    p = v * k
    return (p & M) ^ (p >> 64)
def W(s, w): return F(s ^ w, K[0])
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
s = 0x243f6a8885a308d3
for w in (0, 3, 106, 250): s = W(s, w)
s = B(s, b''.join(w.to_bytes(4, 'little') for w in T))
print(s)
print(W(s, 0xabcdef))
)";
    const auto out = testsupport::sim::run_python(program.str());
    ASSERT_TRUE(out.has_value()) << "python3 is needed as the oracle";
    std::istringstream lines(*out);
    std::string table_mode, stream_mode;
    lines >> table_mode >> stream_mode;
    util::save::StateHasher h(0x243f6a8885a308d3ULL);
    fold_sim_rng(h, rng);
    EXPECT_EQ(h.state(), std::stoull(table_mode));
    rng.set_stream(0xabcdef);
    util::save::StateHasher with_stream(0x243f6a8885a308d3ULL);
    fold_sim_rng(with_stream, rng);
    EXPECT_EQ(with_stream.state(), std::stoull(stream_mode));
}

TEST(SimRng, RangeAndModuloEdges) {
    SimRng a = seeded_rng(99), b = seeded_rng(99);
    EXPECT_EQ(a.next_range_i32_inclusive(7, 3), b.next_range_i32_inclusive(3, 7));
    EXPECT_TRUE(a.same_state_as(b));

    SimRng c = seeded_rng(5);
    const SimRng before = c;
    EXPECT_EQ(c.next_range_u32_inclusive(5, 5), 5u);
    EXPECT_EQ(c.next_range_i32_inclusive(std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()),
              0);
    EXPECT_EQ(c.next_raw_abs_modulo(0), 0);
    EXPECT_EQ(c.next_raw_modulo_signed(0), 0);
    EXPECT_TRUE(c.same_state_as(before));
    // A span of 0x7ffffffe still draws (mask 0x7fffffff).
    c.next_range_i32_inclusive(0, 0x7ffffffe);
    EXPECT_FALSE(c.same_state_as(before));
    // m = -1 consumes a draw and returns 0.
    SimRng d = seeded_rng(5);
    EXPECT_EQ(d.next_raw_modulo_signed(-1), 0);
    EXPECT_EQ(d.index_a(), 1);
    // The raw draw 0xfffffff9 (-7) modulo 3: -1 signed, 1 absolute.
    SimRng e = with_table({{0, 0xfffffff9u}});
    EXPECT_EQ(e.next_raw_modulo_signed(3), -1);
    SimRng f = with_table({{0, 0xfffffff9u}});
    EXPECT_EQ(f.next_raw_abs_modulo(3), 1);
}

TEST(SimRng, DisabledDrawsNothing) {
    SimRng rng = seeded_rng(1);
    rng.set_disabled(true);
    const std::uint64_t digest = rng.state();
    EXPECT_EQ(rng.next_u32(), 0u);
    EXPECT_EQ(rng.next_range_i32_inclusive(9, -4), -4);
    EXPECT_EQ(rng.next_range_u32_inclusive(9, 4), 4u);
    EXPECT_EQ(rng.next_raw_abs_modulo(7), 0);
    EXPECT_EQ(rng.next_raw_modulo_signed(7), 0);
    EXPECT_EQ(rng.state(), digest);
    EXPECT_EQ(rng.index_a(), 0);
}

TEST(SimRng, TurnStreamsAndStateComparison) {
    SimRng rng = seeded_rng(42);
    SimRng probe = seeded_rng(42);
    const std::uint32_t w = probe.next_u32();
    rng.begin_turn_pass(77);
    EXPECT_EQ(rng.turn_seed(), (std::uint64_t{77} << 32) | w);
    EXPECT_TRUE(rng.same_state_as(probe));  // the turn seed is not compared
    EXPECT_EQ(rng.state(), probe.state());   // nor digested

    rng.enter_turn_stream(1001);
    EXPECT_EQ(rng.stream(), ((std::uint64_t{77} << 32) | w) ^ 1001);
    EXPECT_FALSE(rng.same_state_as(probe));  // modes differ
    SimRng other = rng;
    other.set_stream(std::nullopt);
    EXPECT_FALSE(other.same_state_as(rng));
    const std::uint64_t in_stream = rng.state();
    rng.next_u32();
    EXPECT_NE(rng.state(), in_stream);       // the stream state is digested
    EXPECT_EQ(rng.table(), probe.table());   // and the table untouched
    rng.leave_turn_stream();
    EXPECT_TRUE(rng.same_state_as(probe));
    rng.end_turn_pass();
    EXPECT_FALSE(rng.turn_seed().has_value());

    // An object's draws depend only on the frame, the pass draw and its id.
    SimRng x = seeded_rng(3), y = seeded_rng(3);
    x.begin_turn_pass(9);
    y.begin_turn_pass(9);
    x.enter_turn_stream(5 ^ kLocomotorStreamSalt);
    const auto x5 = x.next_u32();
    x.leave_turn_stream();
    y.enter_turn_stream(8);
    y.next_u32();
    y.leave_turn_stream();
    y.enter_turn_stream(5 ^ kLocomotorStreamSalt);
    EXPECT_EQ(y.next_u32(), x5);
}

TEST(SimRng, SavedAndJsonForms) {
    SimRng rng = seeded_rng(2024);
    for (int i = 0; i < 17; ++i) rng.next_u32();
    rng.set_stream(55);  // not saved: the loaded generator is in table mode
    const auto bytes = util::save::save_codec::serialize(rng);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 1u + 4 + 4 + 8 + 1000);
    EXPECT_EQ((*bytes)[0], 0);
    EXPECT_EQ((*bytes)[1], 17);
    EXPECT_EQ((*bytes)[5], 120);
    EXPECT_EQ((*bytes)[9], 250);
    const auto back = util::save::save_codec::deserialize<SimRng>(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().display();
    rng.set_stream(std::nullopt);
    EXPECT_TRUE(back->same_state_as(rng));
    EXPECT_FALSE(back->stream().has_value());

    const auto json = sim_rng_to_json_text(rng);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->rfind(R"({"disabled":0,"index_a":17,"index_b":120,"state":[)", 0), 0u) << *json;
    const auto from = sim_rng_from_json_text(*json);
    ASSERT_TRUE(from.has_value()) << from.error();
    EXPECT_TRUE(from->same_state_as(rng));

    const auto layout = util::save::layout::describe<SimRng>();
    ASSERT_TRUE(layout.has_value());
    EXPECT_NE(layout->find("SimRng"), std::string::npos) << *layout;
}

TEST(SimRng, BadSavedFormsAreRefused) {
    SimRng rng = seeded_rng(1);
    auto bytes = *util::save::save_codec::serialize(rng);
    // A table of 249 words.
    auto short_table = bytes;
    short_table[9] = 249;
    short_table.resize(short_table.size() - 4);
    auto r = util::save::save_codec::deserialize<SimRng>(short_table);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().display().find("the random number table holds 249 words, not 250"), std::string::npos)
        << r.error().display();
    // An index outside the table.
    auto far = bytes;
    far[1] = 250;
    r = util::save::save_codec::deserialize<SimRng>(far);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().display().find("index_a is 250, not within 0 to 249"), std::string::npos);
    auto negative = bytes;
    negative[5] = negative[6] = negative[7] = negative[8] = 0xff;
    r = util::save::save_codec::deserialize<SimRng>(negative);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().display().find("index_b is 4294967295"), std::string::npos);
    auto flag = bytes;
    flag[0] = 2;
    EXPECT_FALSE(util::save::save_codec::deserialize<SimRng>(flag).has_value());

    const std::string json = *sim_rng_to_json_text(rng);
    auto twice = json;
    twice.insert(1, R"("index_a":3,)");
    const auto dup = sim_rng_from_json_text(twice);
    ASSERT_FALSE(dup.has_value());
    EXPECT_EQ(dup.error(), "duplicate field \"index_a\"");
    const auto missing = sim_rng_from_json_text(R"({"disabled":0,"index_a":1,"index_b":104})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("missing field \"state\""), std::string::npos) << missing.error();
    EXPECT_FALSE(sim_rng_from_json_text(R"({"disabled":0,"index_a":1,"index_b":104,"state":[1,2]})").has_value());
    EXPECT_FALSE(sim_rng_from_json_text("{").has_value());
}

TEST(MainRng, SharedDrawsFromManyThreads) {
    MainRng main(31337);
    SimRng serial = seeded_rng(31337);
    std::vector<std::uint32_t> expect;
    for (int i = 0; i < 4000; ++i) expect.push_back(serial.next_u32());

    std::vector<std::vector<std::uint32_t>> got(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            MainRngDraws draws(main);
            for (int i = 0; i < 1000; ++i) got[t].push_back(draws.next_u32());
        });
    for (auto& th : threads) th.join();
    std::vector<std::uint32_t> all;
    for (auto& g : got) all.insert(all.end(), g.begin(), g.end());
    std::sort(all.begin(), all.end());
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(all, expect);
    EXPECT_TRUE(main.checkpoint().same_state_as(serial));

    main.install(seeded_rng(8));
    SimRng eight = seeded_rng(8);
    EXPECT_EQ(MainRngDraws(main).ranged(1, 6), eight.next_range_i32_inclusive(1, 6));
}

// The guard exists in debug builds only.
#ifndef NDEBUG
TEST(SimRng, WorldDrawsStayOffThePool) {
    WorkerPool& pool = testsupport::sim::pool_of(2);
    SimRng rng = seeded_rng(1);
    std::latch done(1);
    struct Arg {
        SimRng* rng;
        bool fatal = false;
        std::latch* done;
    } arg{&rng, false, &done};
    pool.submit(PoolJob{[](void* raw, std::size_t, std::size_t) {
                            auto* a = static_cast<Arg*>(raw);
                            try {
                                a->rng->next_u32();
                            } catch (const util::FatalError&) {
                                a->fatal = true;
                            }
                            a->done->count_down();
                        },
                        &arg, 0, 0});
    done.wait();
    EXPECT_TRUE(arg.fatal);
    // Inside a pass on the calling thread too.
    EXPECT_THROW(parallel::map_indices(pool, 100, [&](std::size_t) { return rng.next_u32(); }), util::FatalError);
    // The main generator may be drawn anywhere.
    MainRng main(1);
    EXPECT_EQ(parallel::map_indices(pool, 3, [&](std::size_t) { return MainRngDraws(main).next_u32() * 0; }).size(),
              3u);
}
#endif

}  // namespace
}  // namespace zarnik::sim::determinism
