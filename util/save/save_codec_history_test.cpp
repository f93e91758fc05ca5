#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "util/save/save_codec.h"

namespace zarnik::util::save {
namespace {

namespace sc = save_codec;
using Bytes = std::vector<std::uint8_t>;

// Current layout: "Unit" gained `armor` (after hp) and `tag`; `bomb` was removed
// later but is still declared so old bytes can be read through it.
struct Cache {
    std::uint32_t count = 0;
    std::optional<std::uint64_t> owner;
    ZARNIK_SAVED(Cache, count, owner)
};
struct Unit {
    std::uint64_t id = 0;
    std::int32_t hp = 0;
    std::int32_t armor = 0;
    Cache bomb;
    std::string tag;
    ZARNIK_SAVED(Unit, id, hp, armor, bomb, tag)
};
struct World {
    std::vector<Unit> units;
    std::uint32_t tick = 0;
    ZARNIK_SAVED(World, units, tick)
};
// The same world as saved today (no `bomb`).
struct UnitNow {
    std::uint64_t id = 0;
    std::int32_t hp = 0;
    std::int32_t armor = 0;
    std::string tag;
    ZARNIK_SAVED_AS(UnitNow, "Unit", id, hp, armor, tag)
};
struct WorldNow {
    std::vector<UnitNow> units;
    std::uint32_t tick = 0;
    ZARNIK_SAVED_AS(WorldNow, "World", units, tick)
};
// The world as an old build saved it (no `armor`, no `tag`, with `bomb`).
struct UnitOld {
    std::uint64_t id = 0;
    std::int32_t hp = 0;
    Cache bomb;
    ZARNIK_SAVED_AS(UnitOld, "Unit", id, hp, bomb)
};
struct WorldOld {
    std::vector<UnitOld> units;
    std::uint32_t tick = 0;
    ZARNIK_SAVED_AS(WorldOld, "World", units, tick)
};

constexpr std::string_view kUnitLacking[] = {"armor", "tag"};
constexpr std::string_view kUnitRemoved[] = {"bomb"};
constexpr std::uint8_t kArmorBytes[] = {0x2A, 0, 0, 0, 0xEE};  // 42, and a byte beyond the form
constexpr sc::LackingFields kLacking[] = {{"Unit", kUnitLacking}};
constexpr sc::LackingFields kRemoved[] = {{"Unit", kUnitRemoved}};
const sc::AbsentBytes kAbsent[] = {{"Unit", "armor", kArmorBytes}};

sc::PreviousLayout old_layout() { return sc::PreviousLayout{kLacking, kAbsent, kRemoved, {}}; }

TEST(SaveCodecHistory, MigrationRoundTrip) {
    WorldOld old;
    old.units = {{1, 100, {3, 77}}, {2, -5, {0, std::nullopt}}};
    old.tick = 9;
    const Bytes old_bytes = *sc::serialize(old);

    std::vector<sc::Insertion> ins;
    std::vector<sc::Removal> rem;
    auto read = sc::deserialize_previous_with_removals<World>(old_bytes, old_layout(), ins, rem);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_TRUE(read->second.empty());
    const World& w = read->first;
    ASSERT_EQ(w.units.size(), 2u);
    EXPECT_EQ(w.units[0].armor, 42);
    EXPECT_EQ(w.units[0].bomb.owner, 77u);  // a removed field reaches the reading type
    EXPECT_EQ(w.units[1].hp, -5);
    ASSERT_EQ(ins.size(), 4u);
    ASSERT_EQ(rem.size(), 2u);
    EXPECT_EQ(ins[0].bytes.size(), 4u);  // only the bytes the form took
    EXPECT_EQ(ins[1].bytes.size(), 8u);  // an empty string from ZEROS
    EXPECT_EQ(rem[0].length, 4u + 1u + 8u);

    auto migrated = sc::apply_records(old_bytes, ins, rem);
    ASSERT_TRUE(migrated) << migrated.error().display();
    WorldNow expected;
    expected.units = {{1, 100, 42, ""}, {2, -5, 42, ""}};
    expected.tick = 9;
    EXPECT_EQ(*migrated, *sc::serialize(expected));
}

// A removed field whose own type lacks a field at its very start: the nested
// insertion would sit exactly at the removal's offset and be placed before it,
// injecting bytes of a field that no longer exists.
struct Inner {
    std::uint16_t added = 0;
    std::uint16_t kept = 0;
    ZARNIK_SAVED(Inner, added, kept)
};
struct Outer {
    std::uint8_t head = 0;
    Inner gone;
    std::uint8_t tail = 0;
    ZARNIK_SAVED(Outer, head, gone, tail)
};
struct OuterNow {
    std::uint8_t head = 0;
    std::uint8_t tail = 0;
    ZARNIK_SAVED_AS(OuterNow, "Outer", head, tail)
};
constexpr std::string_view kInnerLacking[] = {"added"};
constexpr std::string_view kOuterRemoved[] = {"gone"};
constexpr sc::LackingFields kInnerLackingEntries[] = {{"Inner", kInnerLacking}};
constexpr sc::LackingFields kOuterRemovedEntries[] = {{"Outer", kOuterRemoved}};

TEST(SaveCodecHistory, RemovedFieldRecordsNothingInside) {
    const Bytes old_bytes = {0x11, 0x34, 0x12, 0x22};  // head, gone.kept, tail
    const sc::PreviousLayout layout{kInnerLackingEntries, {}, kOuterRemovedEntries, {}};
    std::vector<sc::Insertion> ins;
    std::vector<sc::Removal> rem;
    auto read = sc::deserialize_previous_with_removals<Outer>(old_bytes, layout, ins, rem);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->first.gone.kept, 0x1234);
    EXPECT_TRUE(ins.empty());
    ASSERT_EQ(rem.size(), 1u);
    EXPECT_EQ(rem[0].offset, 1u);
    EXPECT_EQ(rem[0].length, 2u);
    auto migrated = sc::apply_records(old_bytes, ins, rem);
    ASSERT_TRUE(migrated);
    EXPECT_EQ(*migrated, *sc::serialize(OuterNow{0x11, 0x22}));

    // The rewrite itself refuses an insertion strictly inside a removed range,
    // and places one at a removal's offset before it.
    const std::uint8_t two[] = {0xAB, 0xCD};
    auto inside = sc::apply_records(old_bytes, {{2, two}}, rem);
    ASSERT_FALSE(inside);
    EXPECT_EQ(inside.error().display(), "insertion at offset 2 lies inside the removed range at offset 1");
    auto at_start = sc::apply_records(old_bytes, {{1, two}}, rem);
    EXPECT_EQ(*at_start, (Bytes{0x11, 0xAB, 0xCD, 0x22}));
    EXPECT_FALSE(sc::apply_records(old_bytes, {}, {{3, 2}}));
}

// A removed field whose type has a removed field of its own: only the outer
// range is recorded.
struct Deep {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    ZARNIK_SAVED(Deep, x, y)
};
struct Shell {
    Deep deep;
    std::uint8_t tail = 0;
    ZARNIK_SAVED(Shell, deep, tail)
};
constexpr std::string_view kDeepRemoved[] = {"x"};
constexpr std::string_view kShellRemoved[] = {"deep"};
constexpr sc::LackingFields kNestedRemovals[] = {{"Deep", kDeepRemoved}, {"Shell", kShellRemoved}};

TEST(SaveCodecHistory, NestedRemovalsAreNotRecorded) {
    const Bytes old_bytes = {1, 2, 3};
    std::vector<sc::Insertion> ins;
    std::vector<sc::Removal> rem;
    auto read = sc::deserialize_previous_with_removals<Shell>(old_bytes, {{}, {}, kNestedRemovals, {}}, ins, rem);
    ASSERT_TRUE(read);
    ASSERT_EQ(rem.size(), 1u);
    EXPECT_EQ(rem[0].offset, 0u);
    EXPECT_EQ(rem[0].length, 2u);
    EXPECT_EQ(*sc::apply_records(old_bytes, ins, rem), Bytes{3});
}

struct Probe {
    std::int32_t v = 0;
    bool b = false;
    ZARNIK_SAVED(Probe, v, b)
};
struct NoFields {
    ZARNIK_SAVED(NoFields)
};
enum class Kind { A, B, C };
ZARNIK_SAVED_ENUM(Kind, A, B, C)

template <typename T>
std::string history_error(const Bytes& bytes, const sc::PreviousLayout& layout, std::vector<sc::Insertion>* out = nullptr) {
    std::vector<sc::Insertion> ins;
    std::vector<sc::Removal> rem;
    auto r = sc::deserialize_previous_with_removals<T>(bytes, layout, ins, rem);
    if (out) *out = ins;
    return r ? "ok" : r.error().display();
}

TEST(SaveCodecHistory, LackingFieldsAndVariants) {
    constexpr static std::string_view v[] = {"v"};
    constexpr static std::string_view b[] = {"b"};
    constexpr static std::string_view ghost[] = {"ghost"};
    constexpr static sc::LackingFields lack_v[] = {{"Probe", v}};
    constexpr static sc::LackingFields lack_b[] = {{"Probe", b}};
    constexpr static sc::LackingFields lack_ghost[] = {{"Probe", ghost}};
    constexpr static sc::LackingFields lack_ghost_empty[] = {{"NoFields", ghost}};
    static const std::uint8_t minus_one[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    static const std::uint8_t short2[] = {1, 2};
    static const std::uint8_t five[] = {5};
    static const sc::AbsentBytes abs_minus[] = {{"Probe", "v", minus_one}};
    static const sc::AbsentBytes abs_short[] = {{"Probe", "v", short2}};
    static const sc::AbsentBytes abs_five[] = {{"Probe", "b", five}};

    std::vector<sc::Insertion> ins;
    EXPECT_EQ(history_error<Probe>({1}, {lack_v, {}, {}, {}}, &ins), "ok");
    ASSERT_EQ(ins.size(), 1u);
    EXPECT_EQ(ins[0].offset, 0u);
    EXPECT_EQ(ins[0].bytes.size(), 4u);
    std::vector<sc::Insertion> ins2;
    EXPECT_EQ(history_error<Probe>({1}, {lack_v, abs_minus, {}, {}}, &ins2), "ok");
    EXPECT_EQ(ins2[0].bytes.size(), 4u);
    std::vector<sc::Removal> rem2;
    auto minus = sc::deserialize_previous_with_removals<Probe>(Bytes{1}, {lack_v, abs_minus, {}, {}}, ins2, rem2);
    EXPECT_EQ(minus->first.v, -1);
    EXPECT_EQ(history_error<Probe>({1}, {lack_v, abs_short, {}, {}}), "unexpected end of input");
    EXPECT_EQ(history_error<Probe>({1, 0, 0, 0}, {lack_b, abs_five, {}, {}}), "invalid bool byte 5");
    EXPECT_EQ(history_error<Probe>({}, {lack_ghost, {}, {}, {}}), "missing Probe.ghost in reader");
    EXPECT_EQ(history_error<NoFields>({}, {lack_ghost_empty, {}, {}, {}}), "missing NoFields.ghost in reader");

    constexpr static sc::LackingVariant last[] = {{"Kind", "C"}};
    constexpr static sc::LackingVariant middle[] = {{"Kind", "B"}};
    EXPECT_EQ(history_error<Kind>({1, 0, 0, 0}, {{}, {}, {}, last}), "ok");
    EXPECT_EQ(history_error<Kind>({2, 0, 0, 0}, {{}, {}, {}, last}), "invalid Kind tag 2 for the saved layout");
    EXPECT_EQ(history_error<Kind>({7, 0, 0, 0}, {{}, {}, {}, last}),
              "invalid value: integer `7`, expected variant index 0 <= i < 3");
    EXPECT_EQ(history_error<Kind>({0, 0, 0, 0}, {{}, {}, {}, middle}), "invalid Kind tag 0 for the saved layout");
    EXPECT_EQ(history_error<Kind>({0, 0}, {{}, {}, {}, last}), "unexpected end of input");
}

// Reads one byte, remembering the context it was read in; writes one byte
// telling whether it was written in a historical layout.
struct Spy {
    using saved_type = std::uint8_t;
    std::optional<bool> seen;
    std::uint8_t saved_view(const saved::Context& context) const { return context.historical_layout ? 1 : 0; }
    void saved_assign(std::uint8_t, const saved::Context& context) { seen = context.historical_layout; }
};

struct Hold {
    ZARNIK_SAVED_UNIT(Hold)
};
struct Patrol {
    std::uint32_t route = 0;
    ZARNIK_SAVED_NEWTYPE(Patrol, route)
};
struct Plan : std::variant<Hold, Patrol> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Plan)
};

TEST(SaveCodecHistory, AppendedPayloadVariantIsGuarded) {
    constexpr static sc::LackingVariant patrol[] = {{"Plan", "Patrol"}};
    EXPECT_EQ(history_error<Plan>({0, 0, 0, 0}, {{}, {}, {}, patrol}), "ok");
    EXPECT_EQ(history_error<Plan>({1, 0, 0, 0, 9, 0, 0, 0}, {{}, {}, {}, patrol}),
              "invalid Plan tag 1 for the saved layout");
    EXPECT_EQ(history_error<Plan>({1, 0, 0, 0, 9, 0, 0, 0}, {}), "ok");
}

TEST(SaveCodecHistory, LayoutModeIsWhatTheCallerPasses) {
    constexpr static std::string_view bomb[] = {"bomb"};
    constexpr static sc::LackingFields entity[] = {{"Unit", bomb}};
    const sc::PreviousLayout removing{{}, {}, entity, {}};
    std::vector<sc::Insertion> ins;
    std::vector<sc::Removal> rem;
    // The previous layout alone never switches the mode: the caller decides.
    auto plain = sc::deserialize_previous_with_removals<Spy>(Bytes{0}, removing, ins, rem);
    EXPECT_EQ(plain->first.seen, false);
    auto historical =
        sc::deserialize_previous_with_removals<Spy>(Bytes{0}, removing, ins, rem, {.historical_layout = true});
    EXPECT_EQ(historical->first.seen, true);
    EXPECT_EQ(sc::deserialize<Spy>(Bytes{0})->seen, false);
    EXPECT_EQ(sc::deserialize<Spy>(Bytes{0}, {.historical_layout = true})->seen, true);
    EXPECT_EQ(sc::deserialize_prefix<Spy>(Bytes{0}, {.historical_layout = true})->first.seen, true);

    // Writers see it too, also inside map values (encoded apart from the output).
    const std::map<std::uint8_t, Spy> spies{{3, Spy{}}};
    EXPECT_EQ(*sc::serialize(spies), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(*sc::serialize(spies, {.historical_layout = true}),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 3, 1}));
}

TEST(SaveCodecHistory, SameBytesSameResultOnEveryThread) {
    // A read in historical mode on one thread leaves reads on others alone.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                const bool historical = (t + i) % 2 == 0;
                const auto got = sc::deserialize<Spy>(Bytes{0}, {.historical_layout = historical});
                if (!got || got->seen != historical) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace zarnik::util::save
