#include "core/sim/determinism/multiplayer_checksum.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "testsupport/sim/python_oracle.h"
#include "testsupport/sim/test_world.h"

namespace zarnik::sim::determinism {
namespace {

using testsupport::sim::seeded_rng;

// A recording stand-in for the world's stores.
struct FakeWorld {
    std::vector<std::optional<ChecksumEntity>> slots;
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, ChecksumHouse> houses;
    std::vector<std::uint64_t> display;
    std::vector<std::uint64_t> logic;
    std::map<std::uint64_t, ChecksumHolder> holders;
    std::vector<std::uint32_t> extensions;

    std::size_t entity_slot_count() const { return slots.size(); }
    std::optional<ChecksumEntity> entity_at_slot(std::size_t s) const { return slots[s]; }
    std::size_t paired_entity_count() const { return slots.size(); }
    std::optional<std::int32_t> paired_entity_health(std::size_t i) const {
        if (slots[i]) return slots[i]->health;
        return std::nullopt;
    }
    const std::vector<std::uint32_t>& house_registration_order() const { return order; }
    std::size_t house_count() const { return houses.size(); }
    std::optional<ChecksumHouse> house(std::uint32_t id) const {
        const auto it = houses.find(id);
        if (it == houses.end()) return std::nullopt;
        return it->second;
    }
    const std::vector<std::uint64_t>& display_ids() const { return display; }
    const std::vector<std::uint64_t>& logic_ids() const { return logic; }
    ChecksumHolder locate(std::uint64_t id) const {
        const auto it = holders.find(id);
        return it == holders.end() ? ChecksumHolder{holder::None{}} : it->second;
    }
    void fold_trigger_checksum(RotateAdd& acc, std::uint32_t frame) const { acc.fold(frame * 3); }
    const std::vector<std::uint32_t>& extension_digests() const { return extensions; }
};
static_assert(MultiplayerChecksumHost<FakeWorld>);

ChecksumEntity entity(ChecksumCategory c, std::int32_t x, std::int32_t y, ChecksumFacing body, std::int32_t health,
                      std::optional<ChecksumFacing> barrel = std::nullopt) {
    return ChecksumEntity{c, x, y, body, barrel, health};
}

FakeWorld sample_world() {
    FakeWorld w;
    w.slots = {
        entity(ChecksumCategory::Unit, 1000, 2000, {0x4000, 0, 0x200, true, 10, 30}, 100,
               ChecksumFacing{0xC000, 0xC000, 0, false, -1, 0}),
        std::nullopt,
        entity(ChecksumCategory::Infantry, -5, 37, {0x8000}, 50),
        entity(ChecksumCategory::Structure, 2560, 2560, {0}, 1000),
        entity(ChecksumCategory::Aircraft, 5, 5, {0x1234}, 75),
        entity(ChecksumCategory::Unit, 300, 400, {0xFF80, 0x0100, 0x100, true, -1, 5}, 20),
    };
    w.order = {5, 2};
    w.houses = {{2, {true, -100}}, {5, {false, 5000}}};
    w.holders = {
        {100, holder::Entity{ChecksumCategory::Unit, 1000, 2000}},
        {101, holder::Entity{ChecksumCategory::Aircraft, 5, 5}},
        {200, holder::Anim{10, 20, -2}},
        {201, holder::Anim{-10, 25, 7}},
        {300, holder::TerrainObject{std::pair{3, 4}}},
        {301, holder::TerrainObject{std::nullopt}},
        {400, holder::Wave{40, 50, 3}},
        {500, holder::Particle{-15, -25}},
        {600, holder::Spotlight{600, 601}},
        {700, holder::VoxelAnim{700, 701}},
        {800, holder::ParticleSystem{800, 801}},
        {900, holder::Projectile{900, 901}},
    };
    w.display = {100, 200, 201, 300};
    w.logic = {301, 400, 500, 600, 700, 800, 900, 101};
    const std::vector<std::uint64_t> values{1, 0x8000000000000000ULL};
    const std::vector<std::uint32_t> pages{7};
    w.extensions = {module_checksum_digest(values, pages), 0xDEADBEEFu};
    return w;
}

TEST(MultiplayerChecksum, MatchesThePythonTranscription) {
    const FakeWorld world = sample_world();
    SimRng rng = seeded_rng(77);
    SimRng probe = seeded_rng(77);
    const std::uint32_t first = probe.next_u32();
    const std::uint32_t second = probe.next_u32();
    const auto result = compute_multiplayer_frame_checksum(world, rng, 25);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(result->second_draw, second);
    EXPECT_TRUE(rng.same_state_as(probe));

    std::ostringstream program;
    program << "FIRST = " << first << "\n" << R"(
M = 0xffffffff
acc = 0
def fold(x):
    global acc
    acc = ((((acc << 1) | (acc >> 31)) & M) + x) & M
def div10(v): return int(v / 10) if v >= 0 else -int(-v / 10)
def pos(x, y): return (div10(x) + (div10(y) << 16)) & M
def s16(v):
    v &= 0xffff
    return v - 0x10000 if v >= 0x8000 else v
def facing8(target, start, rate, running, tstart, dur, frame):
    v = target
    if rate > 0 and running:
        rem = dur if tstart == -1 else dur - (frame - tstart)
        diff = s16(target - start)
        mag = abs(diff) & 0xffff
        if rem > 0 and mag >= rate:
            steps = mag // rate
            per = int(diff / steps)
            v = (target - per * rem) & 0xffff
    return (((v >> 7) + 1) >> 1) & 0xff
F = 25
ents = [  # category, x, y, body, barrel, health
    (0, 1000, 2000, (0x4000, 0, 0x200, True, 10, 30), (0xC000, 0xC000, 0, False, -1, 0), 100),
    None,
    (1, -5, 37, (0x8000, 0, 0, False, -1, 0), None, 50),
    (2, 2560, 2560, (0, 0, 0, False, -1, 0), None, 1000),
    (3, 5, 5, (0x1234, 0, 0, False, -1, 0), None, 75),
    (0, 300, 400, (0xFF80, 0x0100, 0x100, True, -1, 5), None, 20),
]
for cat in (1, 0, 2):
    for e in ents:
        if e is None or e[0] != cat: continue
        v = pos(e[1], e[2]) + facing8(*e[3], F)
        if cat == 0 and e[4] is not None: v += facing8(*e[4], F)
        fold(v & M)
order = [5, 2]
houses = {2: (1, -100), 5: (0, 5000)}
for h in order: fold(houses[h][0])
objs = {100: (1, 1000, 2000, 0), 101: (2, 5, 5, 0), 200: (4, 10, 20, -2), 201: (4, -10, 25, 7),
        300: (36, 3 * 256 + 128, 4 * 256 + 128, 0), 301: (36, 0, 0, 0), 400: (576, 40, 50, 0),
        500: (22, -15, -25, 0), 600: (19, 600, 601, 0), 700: (41, 700, 701, 0), 800: (24, 800, 801, 0),
        900: (8, 900, 901, 0)}
for i in [100, 200, 201, 300] + [301, 400, 500, 600, 700, 800, 900, 101]:
    k, x, y, extra = objs[i]
    if k == 4 and extra == -2: continue
    fold((k + pos(x, y)) & M)
acc = (FIRST + (((acc << 1) | (acc >> 31)) & M)) & M
for h in order: fold(houses[h][1] & M)
for e in ents:
    if e is not None: fold(e[5] & M)
fold(F * 3)
d = 0x811c9dc5
for b in (1).to_bytes(8, 'little') + (1 << 63).to_bytes(8, 'little') + (7).to_bytes(4, 'little'):
    d = ((d ^ b) * 0x01000193) & M
fold(d)
fold(0xDEADBEEF)
print(acc)
)";
    const auto out = testsupport::sim::run_python(program.str());
    ASSERT_TRUE(out.has_value()) << "python3 is needed as the oracle";
    EXPECT_EQ(result->checksum, static_cast<std::uint32_t>(std::stoull(*out)));
}

TEST(MultiplayerChecksum, FacingsOfTheClassicFold) {
    // A running turn: 0x4000 from 0 at 0x200 per step, 15 frames left.
    EXPECT_EQ(facing8({0x4000, 0, 0x200, true, 10, 30}, 25), 34);
    // Started at -1: the whole duration remains; the value wraps to 16 bits.
    EXPECT_EQ(facing8({0xFF80, 0x0100, 0x100, true, -1, 5}, 1000), 7);
    // An expired timer contributes its target.
    EXPECT_EQ(facing8({0x4000, 0, 0x200, true, 10, 30}, 40), facing8({0x4000}, 0));
    // 0xFFC0 rounds up to 256, kept to 8 bits.
    EXPECT_EQ(facing8({0xFFC0}, 0), 0);
}

TEST(MultiplayerChecksum, EmptyWorldIsTheFirstDraw) {
    FakeWorld empty;
    SimRng rng = seeded_rng(9), probe = seeded_rng(9);
    const auto r = compute_multiplayer_frame_checksum(empty, rng, 1);
    ASSERT_TRUE(r.has_value());
    const std::uint32_t first = probe.next_u32();
    EXPECT_EQ(r->second_draw, probe.next_u32());
    EXPECT_EQ(r->checksum, std::rotl(first, 1) + 3);  // the trigger stand-in folds frame * 3
}

TEST(MultiplayerChecksum, FailuresStillTakeBothDraws) {
    struct Case {
        const char* name;
        void (*edit)(FakeWorld&);
        const char* text;
    };
    const Case cases[] = {
        {"wave type 4", [](FakeWorld& w) { w.holders[400] = holder::Wave{1, 2, 4}; },
         "LogicClass Wave 400 has invalid native wave type 4"},
        {"order longer than the store", [](FakeWorld& w) { w.order = {5, 2, 9}; },
         "house registration order covers 3 entries but the house store has 2"},
        {"duplicate", [](FakeWorld& w) { w.order = {5, 5}; },
         "house registration order contains duplicate house InternedId(5)"},
        {"missing", [](FakeWorld& w) { w.order = {5, 3}; },
         "house registration order references missing house InternedId(3)"},
        {"absent object", [](FakeWorld& w) { w.logic.push_back(12345); },
         "checksum display/LogicClass entry 12345 is absent from every object registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld w = sample_world();
        c.edit(w);
        SimRng rng = seeded_rng(4), probe = seeded_rng(4);
        const auto r = compute_multiplayer_frame_checksum(w, rng, 25);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().display(), c.text);
        probe.next_u32();
        probe.next_u32();
        EXPECT_TRUE(rng.same_state_as(probe));
    }
}

TEST(MultiplayerChecksum, SmallRulesOfTheFold) {
    const auto checksum_of = [](FakeWorld w) {
        SimRng rng = seeded_rng(1);
        return compute_multiplayer_frame_checksum(w, rng, 25)->checksum;
    };
    // An animation with native id -2 changes nothing; any other id does.
    FakeWorld base = sample_world();
    FakeWorld skipped = base;
    skipped.display.push_back(200);
    EXPECT_EQ(checksum_of(skipped), checksum_of(base));
    FakeWorld counted = base;
    counted.display.push_back(201);
    EXPECT_NE(checksum_of(counted), checksum_of(base));
    // X = -5 divides to 0 like X = 5.
    FakeWorld a = base, b = base;
    a.slots[2]->x = -5;
    b.slots[2]->x = 5;
    EXPECT_EQ(checksum_of(a), checksum_of(b));
    // A unit without a barrel facing adds 0 for it.
    FakeWorld with_zero = base, without = base;
    with_zero.slots[5]->barrel = ChecksumFacing{0};
    EXPECT_EQ(checksum_of(with_zero), checksum_of(without));
}

}  // namespace
}  // namespace zarnik::sim::determinism
