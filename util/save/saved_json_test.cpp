#include "util/save/saved_json.h"

#include <gtest/gtest.h>

#include "util/save/sparse.h"
#include "util/save/synced.h"

namespace zarnik::util::save {
namespace {

enum class Mode { Off, On };
ZARNIK_SAVED_ENUM(Mode, Off, On)
struct Cell {
    std::uint16_t x = 0, y = 0;
    ZARNIK_SAVED(Cell, x, y)
    bool operator==(const Cell&) const = default;
    static const Cell& sparse_default() { return sparse::shared_default<Cell>(); }
};
struct Idle {
    ZARNIK_SAVED_UNIT(Idle)
    bool operator==(const Idle&) const = default;
};
struct Goto {
    Cell cell;
    ZARNIK_SAVED_NEWTYPE(Goto, cell)
    bool operator==(const Goto&) const = default;
};
struct Pair {
    std::int32_t a = 0;
    std::string b;
    ZARNIK_SAVED_TUPLE(Pair, a, b)
    bool operator==(const Pair&) const = default;
};
struct Task : std::variant<Idle, Goto, Pair> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Task)
};
struct Thing {
    std::uint64_t id = 0;
    std::optional<std::string> name;
    std::vector<Task> tasks;
    std::map<std::uint32_t, bool> flags;
    std::pair<std::int8_t, double> pair;
    Mode mode = Mode::Off;
    Sparse<Cell> rally;
    ChunkedVec<std::uint8_t> grid;
    ZARNIK_SAVED(Thing, id, name, tasks, flags, pair, mode, rally, grid)
};

TEST(SavedJson, FormAndRoundTrip) {
    Thing t;
    t.id = 7;
    t.tasks = {Idle{}, Goto{{1, 2}}, Pair{-3, "x"}};
    t.flags = {{10, true}, {2, false}};
    t.pair = {-1, 0.5};
    t.mode = Mode::On;
    t.grid = ChunkedVec<std::uint8_t>::from({1, 2});
    auto j = save::saved_json::to_json(t);
    ASSERT_TRUE(j) << j.error().display();
    EXPECT_EQ(j->dump(),
              R"({"id":7,"name":null,"tasks":["Idle",{"Goto":{"x":1,"y":2}},{"Pair":[-3,"x"]}],)"
              R"("flags":{"10":true,"2":false},"pair":[-1,0.5],"mode":"On","rally":{"x":0,"y":0},"grid":[1,2]})");

    Thing present_default = t;
    present_default.rally.get_mut();
    EXPECT_EQ(save::saved_json::to_json(present_default)->dump(), j->dump());

    auto back = save::saved_json::from_json<Thing>(*j);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->tasks.size(), 3u);
    EXPECT_EQ(back->tasks[2], (Task{Pair{-3, "x"}}));
    EXPECT_EQ(back->flags, t.flags);
    EXPECT_EQ(back->grid, t.grid);
    EXPECT_FALSE(back->rally.is_present());
    EXPECT_EQ(save::saved_json::to_json(*back)->dump(), j->dump());

    auto bad = save::saved_json::Json::parse(R"({"id":7,"name":null,"tasks":[{"Goto":{"x":1,"y":70000}}]})");
    auto err = save::saved_json::from_json<Thing>(bad);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().display(), "Thing > tasks > 0 > Goto > Cell > y > integer 70000 out of range");
    EXPECT_EQ(err.error().path(), (std::vector<std::string>{"Thing", "tasks", "0", "Goto", "Cell", "y"}));
    EXPECT_EQ(err.error().message(), "integer 70000 out of range");
    auto missing = save::saved_json::from_json<Cell>(save::saved_json::Json::parse(R"({"x":1})"));
    EXPECT_EQ(missing.error().display(), "Cell > missing field \"y\"");
    auto unknown = save::saved_json::from_json<Task>(save::saved_json::Json::parse(R"("Fly")"));
    EXPECT_EQ(unknown.error().display(), "Task: unknown variant \"Fly\"");
}

}  // namespace
}  // namespace zarnik::util::save
