#pragma once
// Layout description of saved types: runs the saved types' own declarations
// (util/save/saved.h) without data, pass after pass, and turns the complete saved
// form of a root type into one canonical text. The save-game layer hashes that
// text into the layout stamp of every save header, so any change of a saved
// type's structure, names or primitive kinds changes the stamp.
//
//   auto text = save::layout::describe<Snapshot>();  // expected<std::string, save::layout::Error>
//
// Text: the root layout's text and a line feed, then one line per reachable
// named type, sorted by bytes: "<label> struct{x:i32,y:i32}" or
// "<label> enum{Stop,Move(u64),Attack{target:u64,force:bool}}". Layouts read
// "u64", "str", "option<..>", "seq<..>", "map<k,v>", "(a,b)" or a type's label
// (its display name, numbered "#1", "#2" when two reachable types share it).
//
// Reading code that checks what it reads (a table length, a grid size) takes
// the `saved::Context` (saved.h) and accepts the placeholders it is handed
// while `describing` is set; the describer sets it for its own calls only.

#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"
#include "util/save/saved.h"

namespace zarnik::util::save::layout {

enum class LayoutKind { Unknown, Primitive, Optional, Sequence, Map, Tuple, Named };

struct Conflict {};

// What one value position holds.
struct Layout {
    LayoutKind kind = LayoutKind::Unknown;
    std::string_view text;          // the primitive name, or the type key of a named type
    std::vector<Layout> children;   // inner, element, key and value, or tuple elements

    static Layout unknown() { return {}; }
    static Layout primitive(std::string_view name) { return {LayoutKind::Primitive, name, {}}; }
    static Layout optional(Layout inner) { return {LayoutKind::Optional, {}, vec(std::move(inner))}; }
    static Layout sequence(Layout element) { return {LayoutKind::Sequence, {}, vec(std::move(element))}; }
    static Layout map(Layout key, Layout value) {
        std::vector<Layout> kv;
        kv.reserve(2);
        kv.push_back(std::move(key));
        kv.push_back(std::move(value));
        return {LayoutKind::Map, {}, std::move(kv)};
    }
    static Layout tuple(std::vector<Layout> elements) { return {LayoutKind::Tuple, {}, std::move(elements)}; }
    static Layout named(std::string_view key) { return {LayoutKind::Named, key, {}}; }

    // Folds what another pass learned about this position into it; tells
    // whether anything changed.
    std::expected<bool, Conflict> merge(const Layout& other);
    bool has_unknown() const;
    bool holds_container() const;
    bool refers_to(const std::set<std::string_view>& keys) const;

    bool operator==(const Layout&) const = default;

private:
    static std::vector<Layout> vec(Layout one) {
        std::vector<Layout> v;
        v.push_back(std::move(one));
        return v;
    }
};

enum class ShapeKind { Unit, Newtype, Tuple, Struct };

// The payload form of a struct or of one enum variant.
struct Shape {
    ShapeKind kind = ShapeKind::Unit;
    std::vector<Layout> fields;              // the one layout, the elements, or the field layouts
    std::vector<std::string_view> names;     // field names of a Struct shape

    std::expected<bool, Conflict> merge(const Shape& other);
    const std::vector<Layout>& layouts() const { return fields; }
    bool operator==(const Shape&) const = default;
};

struct Container {
    bool is_enum = false;
    Shape shape;                                  // a struct's
    std::vector<std::string_view> variants;       // an enum's declared variant names
    std::map<std::uint32_t, Shape> shapes;        // an enum's shapes seen so far, by variant index

    bool incomplete() const;
};

struct Node {
    std::string_view name;
    Container container;
};

class Error {
public:
    enum class Kind { Message, NeedsSelfDescribing, Recursion, Unexplored };

    static Error message(std::string text) { return Error(Kind::Message, {}, std::move(text)); }
    static Error needs_self_describing(std::string_view what) {
        return Error(Kind::NeedsSelfDescribing, {}, std::string(what));
    }
    static Error recursion(std::string path) { return Error(Kind::Recursion, std::move(path), {}); }
    static Error unexplored(std::string names) { return Error(Kind::Unexplored, {}, std::move(names)); }
    // The framework's standard complaints.
    static Error invalid_value(std::string_view value, std::string_view expected);
    static Error invalid_length(std::uint64_t length, std::string_view expected);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The message, the request named by NeedsSelfDescribing, or the names of Unexplored.
    const std::string& text() const { return text_; }

    // Adds one path segment in front (outermost first); Recursion and
    // Unexplored pass unchanged.
    Error within(std::string_view segment) &&;
    Error within(std::uint64_t index) &&;
    std::string display() const;
    bool operator==(const Error&) const = default;

private:
    Error(Kind k, std::string path, std::string text) : kind_(k), path_(std::move(path)), text_(std::move(text)) {}
    Kind kind_;
    std::string path_;
    std::string text_;
};

using Result = std::expected<void, Error>;

// Memory shared by all passes of one description.
class Tracer {
public:
    std::vector<std::pair<std::string_view, std::string_view>> path;  // (type key, display name)
    std::map<std::string_view, Node> nodes;
    std::map<std::string_view, std::set<std::uint32_t>> tried;
    std::set<std::string_view> pending;
    bool progress = false;

    void plan();
    std::uint32_t choose(std::string_view key, std::uint64_t variant_count, bool recurring);
    Result record(std::string_view key, std::string_view name, Container container);
    std::expected<std::string, Error> finish(const Layout& root) const;

    bool on_path(std::string_view key) const;
    std::string path_names() const;
};

// Appends every named type reachable from `layout` to `order`, in order of first meeting.
void reach(const Layout& layout, const std::map<std::string_view, Node>& nodes, std::set<std::string_view>& visited,
           std::vector<std::string_view>& order);

class Labels {
public:
    Labels(const std::vector<std::string_view>& order, const std::map<std::string_view, Node>& nodes,
           const std::map<std::string_view, std::size_t>& counts);
    std::string layout(const Layout& l) const;
    std::string shape(const Shape& s) const;
    std::string container(const Container& c) const;
    std::string list(const std::vector<Layout>& ls) const;
    const std::map<std::string_view, std::string>& labels() const { return labels_; }

private:
    std::map<std::string_view, std::string> labels_;
};

inline constexpr std::size_t kMaxPath = 256;
inline constexpr int kMaxPasses = 10000;

// The reading side's describer: fills `slot` and hands back placeholders.
struct Describer {
    Tracer* tracer;
    Layout* slot;
    bool recurring;
};

template <typename T>
Result describe_value(Describer d, T& out);

namespace detail {

template <typename T>
Result assign_proxy(T& out, typename T::saved_type&& inner) {
    auto assigned = save::saved::assign_to(out, std::move(inner), save::saved::Context{.describing = true});
    if (!assigned) return std::unexpected(Error::message(std::move(assigned).error()));
    return {};
}

// Describes the fields of a record (struct, variant payload) into a shape.
template <typename R, typename V>
std::expected<Shape, Error> describe_record(Tracer* tracer, const R& rec, V& value, bool recurring) {
    using save::saved::Form;
    Shape shape;
    if constexpr (R::form == Form::Unit) {
        shape.kind = ShapeKind::Unit;
        return shape;
    } else {
        shape.kind = R::form == Form::Newtype ? ShapeKind::Newtype
                     : R::form == Form::Tuple ? ShapeKind::Tuple
                                              : ShapeKind::Struct;
        shape.fields.resize(R::count);
        if (R::form == Form::Struct) shape.names.assign(rec.names.begin(), rec.names.end());
        Result r;
        save::saved::for_each_field(rec, [&](const auto& f, auto index) {
            r = describe_value(Describer{tracer, &shape.fields[index], recurring}, value.*(f.member));
            if (!r) {
                if constexpr (R::form == Form::Struct) r = std::unexpected(std::move(r).error().within(f.name));
                else if constexpr (R::form == Form::Tuple)
                    r = std::unexpected(std::move(r).error().within(static_cast<std::uint64_t>(index)));
            }
            return r.has_value();
        });
        if (!r) return std::unexpected(std::move(r).error());
        return shape;
    }
}

// The common steps of every named type: the slot, the depth bound, the path,
// the content and the record.
template <typename T, typename Content>
Result describe_named(Describer d, Content&& content) {
    const std::string_view key = save::saved::type_key<T>();
    const std::string_view name = save::saved::display_name<T>();
    *d.slot = Layout::named(key);
    Tracer& t = *d.tracer;
    if (t.path.size() >= kMaxPath) return std::unexpected(Error::recursion(t.path_names()));
    const bool recurring = d.recurring || t.on_path(key);
    t.path.emplace_back(key, name);
    std::expected<Container, Error> c = content(recurring);
    t.path.pop_back();
    if (!c) return std::unexpected(std::move(c).error().within(name));
    if (auto r = t.record(key, name, std::move(*c)); !r) return std::unexpected(std::move(r).error().within(name));
    return {};
}

}  // namespace detail

template <typename T>
Result describe_value(Describer d, T& out) {
    using namespace saved;
    Tracer* tracer = d.tracer;
    if constexpr (Proxy<T>) {
        typename T::saved_type inner{};
        ZARNIK_TRY(describe_value(d, inner));
        return detail::assign_proxy(out, std::move(inner));
    } else if constexpr (Scalar<T>) {
        *d.slot = Layout::primitive(primitive_name<T>());
        out = T{};
        return {};
    } else if constexpr (String<T>) {
        *d.slot = Layout::primitive("str");
        out.clear();
        return {};
    } else if constexpr (Optional<T>) {
        Layout inner;
        Result r;
        if (d.recurring) {
            out.reset();
        } else {
            typename T::value_type value{};
            r = describe_value(Describer{tracer, &inner, false}, value);
            if (r) out = std::move(value);
        }
        *d.slot = Layout::optional(std::move(inner));
        return r;
    } else if constexpr (Box<T>) {
        auto inner = std::make_unique<typename T::element_type>();
        ZARNIK_TRY(describe_value(d, *inner));
        out = std::move(inner);
        return {};
    } else if constexpr (Sequence<T>) {
        Layout element;
        Result r;
        out.clear();
        if (!d.recurring) {
            typename T::value_type value{};
            r = describe_value(Describer{tracer, &element, false}, value);
            if (!r) r = std::unexpected(std::move(r).error().within("[]"));
            else if constexpr (is_set<T>::value) out.insert(std::move(value));
            else out.push_back(std::move(value));
        }
        *d.slot = Layout::sequence(std::move(element));
        return r;
    } else if constexpr (Map<T>) {
        Layout key, value;
        Result r;
        out.clear();
        if (!d.recurring) {
            typename T::key_type k{};
            typename T::mapped_type v{};
            r = describe_value(Describer{tracer, &key, false}, k);
            if (!r) {
                r = std::unexpected(std::move(r).error().within("{key}"));
            } else {
                r = describe_value(Describer{tracer, &value, false}, v);
                if (!r) r = std::unexpected(std::move(r).error().within("{value}"));
                else out.insert_or_assign(std::move(k), std::move(v));
            }
        }
        *d.slot = Layout::map(std::move(key), std::move(value));
        return r;
    } else if constexpr (Tuple<T>) {
        constexpr std::size_t n = std::tuple_size_v<T>;
        std::vector<Layout> slots(n);
        Result r;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((r = describe_value(Describer{tracer, &slots[I], d.recurring}, std::get<I>(out)),
                    r ? true : (r = std::unexpected(std::move(r).error().within(std::uint64_t{I})), false)) &&
                   ...);
        }(std::make_index_sequence<n>{});
        *d.slot = Layout::tuple(std::move(slots));
        return r;
    } else if constexpr (Named<T>) {
        return detail::describe_named<T>(d, [&](bool recurring) -> std::expected<Container, Error> {
            ZARNIK_TRY_ASSIGN(auto shape, detail::describe_record(tracer, T::saved_form(), out, recurring));
            Container c;
            c.shape = std::move(shape);
            return c;
        });
    } else if constexpr (UnitEnum<T>) {
        return detail::describe_named<T>(d, [&](bool recurring) -> std::expected<Container, Error> {
            constexpr auto info = saved_enum_info(static_cast<T*>(nullptr));
            if (info.values.empty()) return std::unexpected(Error::message("an enum without variants has no value"));
            const std::uint32_t index = tracer->choose(type_key<T>(), info.values.size(), recurring);
            out = info.values[index];
            Container c;
            c.is_enum = true;
            c.variants.assign(info.names.begin(), info.names.end());
            c.shapes.emplace(index, Shape{});
            return c;
        });
    } else if constexpr (OneOf<T>) {
        return detail::describe_named<T>(d, [&](bool recurring) -> std::expected<Container, Error> {
            using Var = variant_of<T>;
            constexpr std::size_t n = std::variant_size_v<Var>;
            Container c;
            c.is_enum = true;
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (c.variants.push_back(std::variant_alternative_t<I, Var>::saved_form().name), ...);
            }(std::make_index_sequence<n>{});
            const std::uint32_t index = tracer->choose(type_key<T>(), n, recurring);
            std::expected<Shape, Error> shape = std::unexpected(Error::message("no variant"));
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (void)((index == I ? (shape = detail::describe_record(tracer, std::variant_alternative_t<I, Var>::saved_form(),
                                                                as_variant(out).template emplace<I>(), recurring),
                                true)
                                   : false) ||
                       ...);
            }(std::make_index_sequence<n>{});
            if (!shape) return std::unexpected(std::move(shape).error().within(c.variants[index]));
            c.shapes.emplace(index, std::move(*shape));
            return c;
        });
    } else {
        static_assert(sizeof(T) == 0, "not a saved type");
    }
}

// Describes the saved form of T as the canonical layout text.
template <typename T>
std::expected<std::string, Error> describe() {
    Tracer tracer;
    Layout root;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        tracer.plan();
        tracer.progress = false;
        T value{};
        ZARNIK_TRY(describe_value(Describer{&tracer, &root, false}, value));
        if (!tracer.progress) return tracer.finish(root);
    }
    std::set<std::string_view> names;
    for (auto key : tracer.pending) names.insert(tracer.nodes.at(key).name);
    std::string joined;
    for (auto n : names) {
        if (!joined.empty()) joined += ", ";
        joined += n;
    }
    return std::unexpected(Error::unexplored(std::move(joined)));
}

}  // namespace zarnik::util::save::layout
