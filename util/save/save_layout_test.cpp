#include "util/save/save_layout.h"
#include "util/save/save_codec.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace zarnik::util::save::layout {
namespace {

template <typename T>
std::string text_of() {
    auto r = describe<T>();
    return r ? *r : "error: " + r.error().display();
}

// Describes one value with a fresh tracer and returns the slot's text.
template <typename T>
std::string slot_text(T& out, bool recurring = false) {
    Tracer t;
    Layout slot = Layout::primitive("stale");
    auto r = describe_value(Describer{&t, &slot, recurring}, out);
    EXPECT_TRUE(r.has_value());
    std::vector<std::string_view> order;
    std::set<std::string_view> visited;
    reach(slot, t.nodes, visited, order);
    std::map<std::string_view, std::size_t> counts;
    for (auto k : order) ++counts[t.nodes.at(k).name];
    return Labels(order, t.nodes, counts).layout(slot);
}

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    ZARNIK_SAVED(Point, x, y)
};
template <int F>
struct Fixed {
    std::int32_t bits = 0;
    static constexpr std::string_view saved_key = "FixedI32";
    ZARNIK_SAVED_AS(Fixed, "FixedI32", bits)
};
namespace a {
struct State {
    std::uint8_t v = 0;
    ZARNIK_SAVED(State, v)
};
}  // namespace a
namespace b {
struct State {
    std::string s;
    ZARNIK_SAVED(State, s)
};
}  // namespace b
struct Marker {
    ZARNIK_SAVED_UNIT(Marker)
};
struct Nothing {
    ZARNIK_SAVED(Nothing)
};
struct Zeta {
    ZARNIK_SAVED_UNIT(Zeta)
};
struct alpha {
    ZARNIK_SAVED_UNIT(alpha)
};
struct Tree {
    std::optional<std::unique_ptr<Tree>> child;
    ZARNIK_SAVED(Tree, child)
};
struct Forest {
    std::vector<Forest> trees;
    ZARNIK_SAVED(Forest, trees)
};
enum class Abc { A, B, C };
ZARNIK_SAVED_ENUM(Abc, A, B, C)
struct Stop {
    ZARNIK_SAVED_UNIT(Stop)
};
struct Move {
    std::uint64_t cell = 0;
    ZARNIK_SAVED_NEWTYPE(Move, cell)
};
struct Attack {
    std::uint64_t target = 0;
    bool force = false;
    ZARNIK_SAVED(Attack, target, force)
};
struct Pair {
    std::uint32_t a = 0;
    std::string b;
    ZARNIK_SAVED_TUPLE(Pair, a, b)
};
struct Order : std::variant<Stop, Move, Attack, Pair> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Order)
};
// An expression tree: a recursive enum.
struct Expr;
struct Leaf {
    std::int32_t value = 0;
    ZARNIK_SAVED_NEWTYPE(Leaf, value)
};
struct Neg {
    std::unique_ptr<Expr> inner;
    ZARNIK_SAVED_NEWTYPE(Neg, inner)
};
struct Expr : std::variant<Leaf, Neg> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Expr)
};
struct Root {
    Point p;
    Fixed<16> f16;
    Fixed<8> f8;
    a::State s1;
    b::State s2;
    Marker m;
    Nothing n;
    Zeta z;
    alpha al;
    Tree tree;
    Forest forest;
    Abc abc = Abc::A;
    Order order;
    Expr expr;
    std::size_t size = 0;
    std::set<std::uint32_t> set;
    std::vector<std::uint32_t> vec;
    std::unordered_map<std::string, std::string> hashed;
    std::map<std::string, std::string> ordered;
    ZARNIK_SAVED(Root, p, f16, f8, s1, s2, m, n, z, al, tree, forest, abc, order, expr, size, set, vec, hashed, ordered)
};

TEST(LayoutDescribe, CanonicalText) {
    EXPECT_EQ(text_of<Point>(), "Point\nPoint struct{x:i32,y:i32}\n");
    EXPECT_EQ(text_of<std::vector<std::uint32_t>>(), "seq<u32>\n");
    EXPECT_EQ(text_of<Root>(),
              "Root\n"
              "Abc enum{A,B,C}\n"
              "Expr enum{Leaf(i32),Neg(Expr)}\n"
              "FixedI32 struct{bits:i32}\n"
              "Forest struct{trees:seq<Forest>}\n"
              "Marker struct\n"
              "Nothing struct{}\n"
              "Order enum{Stop,Move(u64),Attack{target:u64,force:bool},Pair(u32,str)}\n"
              "Point struct{x:i32,y:i32}\n"
              "Root struct{p:Point,f16:FixedI32,f8:FixedI32,s1:State#1,s2:State#2,m:Marker,n:Nothing,z:Zeta,"
              "al:alpha,tree:Tree,forest:Forest,abc:Abc,order:Order,expr:Expr,size:u64,set:seq<u32>,"
              "vec:seq<u32>,hashed:map<str,str>,ordered:map<str,str>}\n"
              "State#1 struct{v:u8}\n"
              "State#2 struct{s:str}\n"
              "Tree struct{child:option<Tree>}\n"
              "Zeta struct\n"
              "alpha struct\n");
}

// A value whose reading code refuses every value.
struct Refuse {
    using saved_type = std::int32_t;
    const std::int32_t& saved_view() const { return v; }
    std::expected<void, std::string> saved_assign(std::int32_t) { return std::unexpected(std::string("refused")); }
    std::int32_t v = 0;
};
struct Elem {
    Refuse v;
    ZARNIK_SAVED(Elem, v)
};
struct Holder {
    std::vector<Elem> items;
    ZARNIK_SAVED(Holder, items)
};
struct InTuple {
    std::pair<std::uint8_t, std::array<Refuse, 3>> pair;
    ZARNIK_SAVED(InTuple, pair)
};
struct InMap {
    std::map<std::uint8_t, Refuse> map;
    ZARNIK_SAVED(InMap, map)
};
struct Refusals : std::variant<Elem> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Refusals)
};

template <int N>
struct Chain {
    Chain<N - 1> next;
    ZARNIK_SAVED_AS(Chain, "C", next)
};
template <>
struct Chain<0> {
    std::uint8_t end = 0;
    ZARNIK_SAVED_AS(Chain, "C", end)
};

TEST(LayoutDescribe, Errors) {
    EXPECT_EQ(text_of<Holder>(), "error: Holder > items > [] > Elem > v: refused");
    EXPECT_EQ(text_of<InTuple>(), "error: InTuple > pair > 1 > 0: refused");
    EXPECT_EQ(text_of<InMap>(), "error: InMap > map > {value}: refused");
    EXPECT_EQ(text_of<Refusals>(), "error: Refusals > Elem > v: refused");

    // At most 256 named types nest: a chain of two below 254 others is
    // described; below 255 others the innermost fails.
    auto nested = [](std::size_t above) {
        Tracer t;
        for (std::size_t i = 0; i < above; ++i) t.path.emplace_back("outer", "O");
        Layout slot;
        Chain<1> value;
        return describe_value(Describer{&t, &slot, false}, value);
    };
    EXPECT_TRUE(nested(254));
    auto deep = nested(255);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().kind(), Error::Kind::Recursion);
    std::string names;
    for (int i = 0; i < 255; ++i) names += "O > ";
    EXPECT_EQ(deep.error().display(), names + "C recurses without end");
    EXPECT_EQ(text_of<Chain<3>>(), "C#1\nC#1 struct{next:C#2}\nC#2 struct{next:C#3}\nC#3 struct{next:C#4}\nC#4 struct{end:u8}\n");
}

struct Checked {
    using saved_type = std::vector<std::uint32_t>;
    const saved_type& saved_view() const { return words; }
    std::expected<void, std::string> saved_assign(saved_type v, const saved::Context& context) {
        if (v.size() != 4 && !context.describing) return std::unexpected(std::string("table needs 4 words"));
        words = std::move(v);
        return {};
    }
    saved_type words;
};

TEST(LayoutDescribe, ReadingCodeSeesTheDescribingFlag) {
    EXPECT_EQ(text_of<Checked>(), "seq<u32>\n");
    // The flag belongs to the describer's calls only: an ordinary read still checks.
    const std::vector<std::uint8_t> one_word{1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    auto read = save_codec::deserialize<Checked>(one_word);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(), "table needs 4 words");
}

// Counts the passes of a description: its reading code runs once per pass.
int g_passes = 0;
struct PassCounter {
    using saved_type = std::uint8_t;
    const std::uint8_t& saved_view() const { return v; }
    void saved_assign(std::uint8_t) { ++g_passes; }
    std::uint8_t v = 0;
};
struct ThreeWay {
    Abc abc = Abc::A;
    PassCounter counter;
    ZARNIK_SAVED(ThreeWay, abc, counter)
};

TEST(LayoutDescribe, EachVariantIsExploredOncePerPass) {
    g_passes = 0;
    EXPECT_EQ(text_of<ThreeWay>(), "ThreeWay\nAbc enum{A,B,C}\nThreeWay struct{abc:Abc,counter:u8}\n");
    EXPECT_EQ(g_passes, 4);  // variants 0, 1, 2, then a pass that learns nothing
}

TEST(LayoutDescribe, Placeholders) {
    std::optional<std::optional<std::string>> oo;
    EXPECT_EQ(slot_text(oo), "option<option<str>>");
    ASSERT_TRUE(oo && *oo);
    EXPECT_EQ(**oo, "");

    std::optional<std::int32_t> o = 5;
    EXPECT_EQ(slot_text(o, true), "option<?>");
    EXPECT_FALSE(o);
    std::vector<std::string> vs{"x", "y"};
    EXPECT_EQ(slot_text(vs, true), "seq<?>");
    EXPECT_TRUE(vs.empty());
    EXPECT_EQ(slot_text(vs), "seq<str>");
    EXPECT_EQ(vs, std::vector<std::string>{""});
    std::map<std::uint64_t, std::uint32_t> m{{1, 1}};
    EXPECT_EQ(slot_text(m, true), "map<?,?>");
    EXPECT_TRUE(m.empty());
    std::map<std::int8_t, std::optional<std::uint16_t>> mo;
    EXPECT_EQ(slot_text(mo), "map<i8,option<u16>>");
    EXPECT_EQ(mo.at(0), std::optional<std::uint16_t>(0));

    std::array<std::array<std::uint8_t, 3>, 3> nine{};
    nine[1][1] = 7;
    EXPECT_EQ(slot_text(nine), "((u8,u8,u8),(u8,u8,u8),(u8,u8,u8))");
    EXPECT_EQ(slot_text(nine, true), "((u8,u8,u8),(u8,u8,u8),(u8,u8,u8))");
    EXPECT_EQ(nine[1][1], 0);
    std::array<std::optional<std::uint64_t>, 21> opts{};
    std::string want = "(option<u64>";
    for (int i = 1; i < 21; ++i) want += ",option<u64>";
    EXPECT_EQ(slot_text(opts), want + ")");
    EXPECT_TRUE(opts[20].has_value());
    EXPECT_EQ(slot_text(opts, true).substr(0, 20), "(option<?>,option<?>");
    EXPECT_FALSE(opts[0].has_value());
    std::array<std::vector<std::string>, 2> two;
    EXPECT_EQ(slot_text(two, true), "(seq<?>,seq<?>)");
    std::pair<std::pair<std::uint16_t, std::uint16_t>, std::uint32_t> p;
    EXPECT_EQ(slot_text(p), "((u16,u16),u32)");
    std::vector<std::size_t> sizes;
    EXPECT_EQ(slot_text(sizes), "seq<u64>");
    std::tuple<> empty;
    EXPECT_EQ(slot_text(empty), "()");
}

TEST(LayoutModel, MergeAndQueries) {
    Layout u;
    EXPECT_EQ(u.merge(Layout::primitive("u32")), true);
    EXPECT_EQ(u, Layout::primitive("u32"));
    EXPECT_EQ(u.merge(Layout::unknown()), false);
    EXPECT_FALSE(u.merge(Layout::primitive("u64")));
    Layout s = Layout::sequence(Layout::unknown());
    EXPECT_FALSE(s.merge(Layout::map(Layout::unknown(), Layout::unknown())));
    Layout t = Layout::tuple({Layout::primitive("u8"), Layout::unknown()});
    EXPECT_FALSE(t.merge(Layout::tuple({Layout::primitive("u8")})));
    EXPECT_EQ(t.merge(Layout::tuple({Layout::unknown(), Layout::named("K")})), true);
    EXPECT_FALSE(t.has_unknown());
    EXPECT_TRUE(t.holds_container());
    EXPECT_TRUE(t.refers_to({"K"}));
    EXPECT_FALSE(Layout::optional(Layout::primitive("u8")).holds_container());

    Shape a{ShapeKind::Struct, {Layout::primitive("u8")}, {"x"}};
    Shape b{ShapeKind::Struct, {Layout::unknown()}, {"y"}};
    EXPECT_FALSE(a.merge(b));

    EXPECT_EQ(Error::recursion("A > B").within("C").display(), "A > B recurses without end");
    EXPECT_EQ(Error::unexplored("X").within("C").display(), "tracing stopped with unexplored layouts in X");
    EXPECT_EQ(Error::message("m").within("f").within("S").display(), "S > f: m");
    EXPECT_EQ(Error::needs_self_describing("any").within(std::uint64_t{2}).display(),
              "2: any needs a self-describing format");
    EXPECT_EQ(Error::invalid_length(1, "an array of length 3").display(), ": invalid length 1, expected an array of length 3");
}

TEST(LayoutTracer, RecordChooseFinish) {
    Tracer t;
    Container point;
    point.shape = Shape{ShapeKind::Struct, {Layout::primitive("i32")}, {"x"}};
    ASSERT_TRUE(t.record("k", "P", point));
    Container renamed = point;
    renamed.shape.names = {"y"};
    auto conflict = t.record("k", "P", renamed);
    ASSERT_FALSE(conflict);
    EXPECT_EQ(std::move(conflict).error().within("P").display(), "P: two decodes read different layouts");
    Container as_enum;
    as_enum.is_enum = true;
    as_enum.variants = {"A"};
    EXPECT_FALSE(t.record("k", "P", as_enum));

    Container e1;
    e1.is_enum = true;
    e1.variants = {"A", "B"};
    e1.shapes[0] = Shape{ShapeKind::Newtype, {Layout::named("k")}, {}};
    ASSERT_TRUE(t.record("e", "E", e1));
    Container other_variants = e1;
    other_variants.variants = {"A", "C"};
    EXPECT_FALSE(t.record("e", "E", other_variants));

    // Only A is recorded: the enum is incomplete, and the text refuses it.
    auto unfinished = t.finish(Layout::named("e"));
    ASSERT_FALSE(unfinished);
    EXPECT_EQ(unfinished.error().display(), "tracing stopped with unexplored layouts in E");

    // A recurring occurrence prefers a variant without named content.
    Container e2 = e1;
    e2.shapes.clear();
    e2.shapes[1] = Shape{ShapeKind::Newtype, {Layout::primitive("u32")}, {}};
    ASSERT_TRUE(t.record("e", "E", e2));
    EXPECT_EQ(t.choose("e", 2, true), 1u);
    t.path = {{"f", "F"}};
    EXPECT_EQ(t.choose("f", 3, true), 0u);
    t.path = {{"f", "F"}, {"f", "F"}};
    EXPECT_EQ(t.choose("f", 3, true), 1u);
    t.progress = false;
    EXPECT_EQ(t.choose("g", 2, false), 0u);
    EXPECT_EQ(t.choose("g", 2, false), 1u);
    EXPECT_TRUE(t.progress);
}

}  // namespace
}  // namespace zarnik::util::save::layout
