// Random bytes read as a rich saved type, ordinarily and under an earlier
// layout: no crash, no unbounded allocation, and whatever reads back writes
// and reads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "util/save/lookup_hash.h"
#include "util/save/save_codec.h"
#include "util/save/sparse.h"
#include "util/save/synced.h"

namespace {

namespace sc = zarnik::util::save::save_codec;

enum class Stance { Guard, Hunt, Sleep };
ZARNIK_SAVED_ENUM(Stance, Guard, Hunt, Sleep)

struct Cell {
    std::uint16_t x = 0, y = 0;
    ZARNIK_SAVED(Cell, x, y)
    bool operator==(const Cell&) const = default;
    static const Cell& sparse_default() { return zarnik::util::save::sparse::shared_default<Cell>(); }
};
struct Stop {
    ZARNIK_SAVED_UNIT(Stop)
};
struct Move {
    Cell to;
    ZARNIK_SAVED_NEWTYPE(Move, to)
};
struct Attack {
    std::uint64_t target = 0;
    bool force = false;
    std::optional<std::string> note;
    ZARNIK_SAVED(Attack, target, force, note)
};
struct Order : std::variant<Stop, Move, Attack> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Order)
};
struct Node {
    std::string name;
    std::vector<Node> children;
    std::optional<std::unique_ptr<Node>> next;
    ZARNIK_SAVED(Node, name, children, next)
};
struct Rich {
    bool flag = false;
    std::int64_t a = 0;
    zarnik::util::u128 wide = 0;
    double d = 0;
    std::string s;
    std::optional<std::optional<std::string>> oo;
    std::vector<std::pair<std::int16_t, std::int16_t>> pts;
    std::array<std::optional<std::int32_t>, 3> arr;
    std::unordered_map<std::string, std::vector<std::string>, zarnik::util::save::lookup_hash::Hash<std::string>> names;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::set<std::uint64_t>> cells;
    std::deque<Order> orders;
    Stance stance = Stance::Guard;
    Node tree;
    zarnik::util::save::Sparse<Cell> rally;
    zarnik::util::save::ChunkedVec<std::uint8_t> grid;
    std::vector<std::uint32_t> words;
    ZARNIK_SAVED(Rich, flag, a, wide, d, s, oo, pts, arr, names, cells, orders, stance, tree, rally, grid, words)
};

constexpr std::string_view kLacking[] = {"next"};
constexpr std::string_view kRemoved[] = {"force"};
constexpr sc::LackingFields kLackingEntries[] = {{"Node", kLacking}};
constexpr sc::LackingFields kRemovedEntries[] = {{"Attack", kRemoved}};
constexpr sc::LackingVariant kVariants[] = {{"Order", "Attack"}};

void check_stable(const Rich& value) {
    auto once = sc::serialize(value);
    if (!once) std::abort();
    auto back = sc::deserialize<Rich>(*once);
    if (!back) std::abort();
    auto twice = sc::serialize(*back);
    if (!twice || *twice != *once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto r = sc::deserialize<Rich>(bytes)) check_stable(*r);

    const sc::PreviousLayout layout{kLackingEntries, {}, kRemovedEntries, kVariants};
    std::vector<sc::Insertion> insertions;
    std::vector<sc::Removal> removals;
    if (auto r = sc::deserialize_previous_with_removals<Rich>(bytes, layout, insertions, removals)) {
        check_stable(r->first);
        (void)sc::apply_records(bytes, insertions, removals);
    }
    return 0;
}
