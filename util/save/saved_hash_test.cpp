#include "util/save/saved_hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zarnik::util::save {
namespace {

struct Cell {
    std::uint16_t x = 0, y = 0;
    ZARNIK_SAVED(Cell, x, y)
};
enum class Mode { Off, On };
ZARNIK_SAVED_ENUM(Mode, Off, On)
struct Idle {
    ZARNIK_SAVED_UNIT(Idle)
};
struct Goto {
    Cell cell;
    std::optional<std::string> note;
    ZARNIK_SAVED(Goto, cell, note)
};
struct Task : std::variant<Idle, Goto> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Task)
};
struct Record {
    std::int32_t hp = 0;
    std::string name;
    std::vector<std::int32_t> ints;
    std::vector<Cell> cells;
    std::map<std::uint32_t, bool> flags;
    std::set<std::uint16_t> set;
    Mode mode = Mode::Off;
    Task task;
    float f = 0;
    double d = 0;
    u128 big = 0;
    std::array<std::string, 2> names;
    ZARNIK_SAVED(Record, hp, name, ints, cells, flags, set, mode, task, f, d, big, names)
};

TEST(SavedHash, FeedsByTheFixedRules) {
    Record r;
    r.hp = -1;
    r.name = "ab";
    r.ints = {1, -2, 3};
    r.cells = {{1, 2}};
    r.flags = {{9, true}, {2, false}};
    r.set = {5, 3};
    r.mode = Mode::On;
    r.task = Goto{{4, 5}, std::string("x")};
    r.f = -0.0f;
    r.d = 1.5;
    r.big = (u128{7} << 64) | 9;
    r.names = {"p", "q"};
    StateHasher got;
    hash_value(got, r);

    auto le = [](auto... values) {
        std::vector<std::uint8_t> out;
        (([&] {
             for (std::size_t i = 0; i < sizeof(values); ++i)
                 out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(values) >> (8 * i)));
         }()),
         ...);
        return out;
    };
    StateHasher want;
    want.write_word(std::uint64_t{0xFFFFFFFF});            // i32 -1 zero-extended
    want.write(std::string_view("ab"));                      // string
    want.write_word(0xFF);
    want.write_word(3);                                      // integer vector: count, one packed write
    want.write(le(std::int32_t{1}, std::int32_t{-2}, std::int32_t{3}));
    want.write_word(1);                                      // vector of structs: count, each
    want.write_word(1);
    want.write_word(2);
    want.write_word(2);                                      // ordered map in key order
    want.write_word(2);
    want.write_word(0);
    want.write_word(9);
    want.write_word(1);
    want.write_word(2);                                      // ordered set as its ascending vector
    want.write(le(std::uint16_t{3}, std::uint16_t{5}));
    want.write_word(1);                                      // unit enum index
    want.write_word(1);                                      // variant index, then fields
    want.write_word(4);
    want.write_word(5);
    want.write_word(1);
    want.write(std::string_view("x"));
    want.write_word(0xFF);
    want.write_word(std::uint64_t{0x80000000});              // f32 bits
    want.write_word(std::uint64_t{0x3FF8000000000000});      // f64 bits
    want.write_word(9);                                      // u128 low, high
    want.write_word(7);
    want.write_word(2);                                      // fixed array of strings
    want.write(std::string_view("p"));
    want.write_word(0xFF);
    want.write(std::string_view("q"));
    want.write_word(0xFF);
    EXPECT_EQ(got.state(), want.state());
}

}  // namespace
}  // namespace zarnik::util::save
