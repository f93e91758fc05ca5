#include "util/save/save_layout.h"

#include <algorithm>

#include <fmt/format.h>

#include "util/fatal.h"

namespace zarnik::util::save::layout {

// ---- model ----

std::expected<bool, Conflict> Layout::merge(const Layout& other) {
    if (other.kind == LayoutKind::Unknown) return false;
    if (kind == LayoutKind::Unknown) {
        *this = other;
        return true;
    }
    if (kind != other.kind) return std::unexpected(Conflict{});
    switch (kind) {
        case LayoutKind::Primitive:
        case LayoutKind::Named:
            if (text != other.text) return std::unexpected(Conflict{});
            return false;
        case LayoutKind::Tuple:
            if (children.size() != other.children.size()) return std::unexpected(Conflict{});
            [[fallthrough]];
        case LayoutKind::Optional:
        case LayoutKind::Sequence:
        case LayoutKind::Map: {
            bool changed = false;
            for (std::size_t i = 0; i < children.size(); ++i) {
                auto r = children[i].merge(other.children[i]);
                if (!r) return r;
                changed |= *r;
            }
            return changed;
        }
        case LayoutKind::Unknown: break;
    }
    return false;
}

bool Layout::has_unknown() const {
    if (kind == LayoutKind::Unknown) return true;
    return std::any_of(children.begin(), children.end(), [](const Layout& c) { return c.has_unknown(); });
}

bool Layout::holds_container() const {
    if (kind == LayoutKind::Named) return true;
    return std::any_of(children.begin(), children.end(), [](const Layout& c) { return c.holds_container(); });
}

bool Layout::refers_to(const std::set<std::string_view>& keys) const {
    if (kind == LayoutKind::Named) return keys.contains(text);
    return std::any_of(children.begin(), children.end(), [&](const Layout& c) { return c.refers_to(keys); });
}

std::expected<bool, Conflict> Shape::merge(const Shape& other) {
    if (kind != other.kind || fields.size() != other.fields.size()) return std::unexpected(Conflict{});
    if (kind == ShapeKind::Struct && names != other.names) return std::unexpected(Conflict{});
    bool changed = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto r = fields[i].merge(other.fields[i]);
        if (!r) return r;
        changed |= *r;
    }
    return changed;
}

namespace {
bool shape_has_unknown(const Shape& s) {
    return std::any_of(s.fields.begin(), s.fields.end(), [](const Layout& l) { return l.has_unknown(); });
}
}  // namespace

bool Container::incomplete() const {
    if (!is_enum) return shape_has_unknown(shape);
    if (shapes.size() < variants.size()) return true;
    return std::any_of(shapes.begin(), shapes.end(), [](const auto& kv) { return shape_has_unknown(kv.second); });
}

Error Error::invalid_value(std::string_view value, std::string_view expected) {
    return message(fmt::format("invalid value: {}, expected {}", value, expected));
}

Error Error::invalid_length(std::uint64_t length, std::string_view expected) {
    return message(fmt::format("invalid length {}, expected {}", length, expected));
}

Error Error::within(std::string_view segment) && {
    if (kind_ == Kind::Message || kind_ == Kind::NeedsSelfDescribing) {
        path_ = path_.empty() ? std::string(segment) : std::string(segment) + " > " + path_;
    }
    return std::move(*this);
}

Error Error::within(std::uint64_t index) && { return std::move(*this).within(std::to_string(index)); }

std::string Error::display() const {
    switch (kind_) {
        case Kind::Message: return path_ + ": " + text_;
        case Kind::NeedsSelfDescribing: return path_ + ": " + text_ + " needs a self-describing format";
        case Kind::Recursion: return path_ + " recurses without end";
        case Kind::Unexplored: return "tracing stopped with unexplored layouts in " + text_;
    }
    return text_;
}

// ---- tracer ----

bool Tracer::on_path(std::string_view key) const {
    return std::any_of(path.begin(), path.end(), [&](const auto& p) { return p.first == key; });
}

std::string Tracer::path_names() const {
    std::string out;
    for (const auto& p : path) {
        if (!out.empty()) out += " > ";
        out += p.second;
    }
    return out;
}

void Tracer::plan() {
    std::set<std::string_view> set;
    for (const auto& [key, node] : nodes)
        if (node.container.incomplete()) set.insert(key);
    auto refers = [&](const Node& node) {
        auto shape_refers = [&](const Shape& s) {
            return std::any_of(s.fields.begin(), s.fields.end(), [&](const Layout& l) { return l.refers_to(set); });
        };
        if (!node.container.is_enum) return shape_refers(node.container.shape);
        return std::any_of(node.container.shapes.begin(), node.container.shapes.end(),
                           [&](const auto& kv) { return shape_refers(kv.second); });
    };
    while (true) {
        std::vector<std::string_view> more;
        for (const auto& [key, node] : nodes)
            if (!set.contains(key) && refers(node)) more.push_back(key);
        if (more.empty()) break;
        set.insert(more.begin(), more.end());
    }
    pending = std::move(set);
}

std::uint32_t Tracer::choose(std::string_view key, std::uint64_t variant_count, bool recurring) {
    const std::uint64_t n = std::min<std::uint64_t>(variant_count, 0xFFFFFFFFULL);
    const auto node = nodes.find(key);
    const bool have_enum = node != nodes.end() && node->second.container.is_enum;
    if (!recurring) {
        auto& seen = tried[key];
        // The smallest untried index: the tried set holds only indexes below n.
        std::uint32_t i = 0;
        for (auto t : seen) {
            if (t != i) break;
            ++i;
        }
        if (i < n) {
            seen.insert(i);
            progress = true;
            return i;
        }
        if (have_enum) {
            for (const auto& [index, shape] : node->second.container.shapes) {
                for (const auto& l : shape.fields)
                    if (l.has_unknown() || l.refers_to(pending)) return index;
            }
        }
    }
    if (have_enum) {
        for (const auto& [index, shape] : node->second.container.shapes) {
            if (std::none_of(shape.fields.begin(), shape.fields.end(),
                             [](const Layout& l) { return l.holds_container(); }))
                return index;
        }
    }
    const auto count = static_cast<std::uint64_t>(
        std::count_if(path.begin(), path.end(), [&](const auto& p) { return p.first == key; }));
    return static_cast<std::uint32_t>((std::max<std::uint64_t>(count, 1) - 1) % n);
}

Result Tracer::record(std::string_view key, std::string_view name, Container container) {
    auto it = nodes.find(key);
    if (it == nodes.end()) {
        nodes.emplace(key, Node{name, std::move(container)});
        progress = true;
        return {};
    }
    Container& have = it->second.container;
    const Error mismatch = Error::message("two decodes read different layouts");
    bool changed = false;
    if (have.is_enum != container.is_enum) return std::unexpected(mismatch);
    if (!have.is_enum) {
        auto r = have.shape.merge(container.shape);
        if (!r) return std::unexpected(mismatch);
        changed = *r;
    } else {
        if (have.variants != container.variants) return std::unexpected(mismatch);
        for (auto& [index, shape] : container.shapes) {
            auto at = have.shapes.find(index);
            if (at == have.shapes.end()) {
                have.shapes.emplace(index, std::move(shape));
                changed = true;
                continue;
            }
            auto r = at->second.merge(shape);
            if (!r) return std::unexpected(mismatch);
            changed |= *r;
        }
    }
    if (changed) progress = true;
    return {};
}

void reach(const Layout& layout, const std::map<std::string_view, Node>& nodes, std::set<std::string_view>& visited,
           std::vector<std::string_view>& order) {
    if (layout.kind != LayoutKind::Named) {
        for (const auto& c : layout.children) reach(c, nodes, visited, order);
        return;
    }
    if (!visited.insert(layout.text).second) return;
    order.push_back(layout.text);
    const auto it = nodes.find(layout.text);
    ZARNIK_ASSERT(it != nodes.end(), "every reached type was recorded");
    const Container& c = it->second.container;
    if (c.is_enum) {
        for (const auto& [index, shape] : c.shapes)
            for (const auto& l : shape.fields) reach(l, nodes, visited, order);
    } else {
        for (const auto& l : c.shape.fields) reach(l, nodes, visited, order);
    }
}

Labels::Labels(const std::vector<std::string_view>& order, const std::map<std::string_view, Node>& nodes,
               const std::map<std::string_view, std::size_t>& counts) {
    std::map<std::string_view, std::size_t> running;
    for (auto key : order) {
        const std::string_view name = nodes.at(key).name;
        if (counts.at(name) == 1) labels_.emplace(key, std::string(name));
        else labels_.emplace(key, fmt::format("{}#{}", name, ++running[name]));
    }
}

std::string Labels::list(const std::vector<Layout>& ls) const {
    std::string out;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (i) out += ',';
        out += layout(ls[i]);
    }
    return out;
}

std::string Labels::layout(const Layout& l) const {
    switch (l.kind) {
        case LayoutKind::Unknown: return "?";
        case LayoutKind::Primitive: return std::string(l.text);
        // Formatted rather than joined with +: g++ 12 at -O3 takes "(" + text for an overlapping copy.
        case LayoutKind::Optional: return fmt::format("option<{}>", layout(l.children[0]));
        case LayoutKind::Sequence: return fmt::format("seq<{}>", layout(l.children[0]));
        case LayoutKind::Map: return fmt::format("map<{},{}>", layout(l.children[0]), layout(l.children[1]));
        case LayoutKind::Tuple: return fmt::format("({})", list(l.children));
        case LayoutKind::Named: {
            const auto it = labels_.find(l.text);
            ZARNIK_ASSERT(it != labels_.end(), "every reached type has a label");
            return it->second;
        }
    }
    return "?";
}

std::string Labels::shape(const Shape& s) const {
    switch (s.kind) {
        case ShapeKind::Unit: return "";
        case ShapeKind::Newtype:
        case ShapeKind::Tuple: return fmt::format("({})", list(s.fields));
        case ShapeKind::Struct: {
            std::string out = "{";
            for (std::size_t i = 0; i < s.fields.size(); ++i) {
                if (i) out += ',';
                out += std::string(s.names[i]) + ":" + layout(s.fields[i]);
            }
            return out + "}";
        }
    }
    return "";
}

std::string Labels::container(const Container& c) const {
    if (!c.is_enum) return "struct" + shape(c.shape);
    std::string out = "enum{";
    for (std::size_t i = 0; i < c.variants.size(); ++i) {
        if (i) out += ',';
        out += c.variants[i];
        const auto it = c.shapes.find(static_cast<std::uint32_t>(i));
        out += it == c.shapes.end() ? std::string("?") : shape(it->second);
    }
    return out + "}";
}

std::expected<std::string, Error> Tracer::finish(const Layout& root) const {
    std::set<std::string_view> incomplete;
    for (const auto& [key, node] : nodes)
        if (node.container.incomplete()) incomplete.insert(node.name);
    std::string names;
    for (auto n : incomplete) {
        if (!names.empty()) names += ", ";
        names += n;
    }
    if (!names.empty() || root.has_unknown()) return std::unexpected(Error::unexplored(std::move(names)));

    std::set<std::string_view> visited;
    std::vector<std::string_view> order;
    reach(root, nodes, visited, order);
    std::map<std::string_view, std::size_t> counts;
    for (auto key : order) ++counts[nodes.at(key).name];
    const Labels labels(order, nodes, counts);
    std::vector<std::string> lines;
    lines.reserve(order.size());
    for (auto key : order) lines.push_back(labels.labels().at(key) + " " + labels.container(nodes.at(key).container) + "\n");
    std::sort(lines.begin(), lines.end());
    std::string out = labels.layout(root) + "\n";
    for (const auto& line : lines) out += line;
    return out;
}

}  // namespace zarnik::util::save::layout
