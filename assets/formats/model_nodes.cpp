// glTF model: nodes, animations, parts, bounds and posed matrices.
#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/formats/model_file.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::formats {

namespace {

constexpr Mat4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::optional<ModelPart> part_of(const std::optional<std::string>& name) {
    return name ? ModelPart::from_name(*name) : std::nullopt;
}

Mat4 trs_matrix(const std::array<float, 3>& t, const Vec4& q, const std::array<float, 3>& s) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Rotation columns of the unit-quaternion formula, scaled per column.
    const std::array<float, 9> r = {
        1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
        2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
        2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y),
    };
    Mat4 m{};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) m[col * 4 + row] = r[col * 3 + row] * s[col];
    }
    m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1;
    return m;
}

void widen(std::optional<ModelBounds>& bounds, float x, float y, float z) {
    const float v[3] = {x, y, z};
    if (!bounds) {
        bounds = ModelBounds{{x, y, z}, {x, y, z}};
        return;
    }
    // A NaN never becomes a bound; a NaN bound (from the first point) gives
    // way to the first real value.
    for (int i = 0; i < 3; ++i) {
        if (v[i] < bounds->min[i] || std::isnan(bounds->min[i])) bounds->min[i] = std::isnan(v[i]) ? bounds->min[i] : v[i];
        if (v[i] > bounds->max[i] || std::isnan(bounds->max[i])) bounds->max[i] = std::isnan(v[i]) ? bounds->max[i] : v[i];
    }
}

}  // namespace

Mat4 mul_matrix(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            out[col * 4 + row] = sum;
        }
    }
    return out;
}

Vec4 slerp(const Vec4& a, const Vec4& b_in, float t) {
    Vec4 b = b_in;
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (d < 0) {
        for (float& c : b) c = -c;
        d = -d;
    }
    float wa = 1 - t, wb = t;
    if (d <= 0.9995f) {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Vec4 r{};
    for (int i = 0; i < 4; ++i) r[i] = a[i] * wa + b[i] * wb;
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (length == 0) return a;
    for (float& c : r) c /= length;
    return r;
}

std::optional<ModelPart> ModelPart::from_name(std::string_view name) {
    const std::string lower = util::text::ascii::lower(name);
    if (lower == "body") return ModelPart{Kind::Body, 0};
    if (lower == "shadow") return ModelPart{Kind::Shadow, 0};
    for (const auto& [word, kind] : {std::pair{std::string_view("turret"), Kind::Turret},
                                     std::pair{std::string_view("barrel"), Kind::Barrel}}) {
        if (!std::string_view(lower).starts_with(word)) continue;
        const std::string_view digits = std::string_view(lower).substr(word.size());
        std::uint64_t number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
            if (number > UINT32_MAX) return std::nullopt;
        }
        return ModelPart{kind, static_cast<std::uint32_t>(number)};
    }
    return std::nullopt;
}

std::expected<NodeTree, ModelError> read_nodes(const gltf::Doc& doc, std::size_t mesh_count) {
    NodeTree tree;
    const std::size_t count = doc.nodes.size();
    tree.parents.assign(count, std::nullopt);
    for (std::size_t j = 0; j < count; ++j) {
        const gltf::NodeJson& n = doc.nodes[j];
        ModelNode node;
        for (std::uint64_t c : n.children) {
            if (c >= count) return std::unexpected(ModelError::malformed("child node index out of range"));
            if (c == j || tree.parents[static_cast<std::size_t>(c)]) {
                return std::unexpected(ModelError::malformed("node that is its own child or has two parents"));
            }
            tree.parents[static_cast<std::size_t>(c)] = j;
            node.children.push_back(static_cast<std::size_t>(c));
        }
        if (n.mesh) {
            if (*n.mesh >= mesh_count) return std::unexpected(ModelError::malformed("mesh index out of range"));
            node.mesh = static_cast<std::size_t>(*n.mesh);
        }
        node.name = n.name;
        if (n.matrix) {
            node.transform.is_matrix = true;
            node.transform.matrix = *n.matrix;
        } else {
            node.transform.translation = n.translation.value_or(std::array<float, 3>{0, 0, 0});
            node.transform.rotation = n.rotation.value_or(Vec4{0, 0, 0, 1});
            node.transform.scale = n.scale.value_or(std::array<float, 3>{1, 1, 1});
        }
        tree.nodes.push_back(std::move(node));
    }
    for (std::size_t j = 0; j < count; ++j) {
        std::size_t steps = 0;
        for (auto at = tree.parents[j]; at; at = tree.parents[*at]) {
            if (++steps >= count) return std::unexpected(ModelError::malformed("node cycle"));
        }
    }
    if (!doc.scenes.empty()) {
        const std::uint64_t scene = doc.scene.value_or(0);
        if (scene >= doc.scenes.size()) return std::unexpected(ModelError::malformed("scene index out of range"));
        for (std::uint64_t root : doc.scenes[static_cast<std::size_t>(scene)].nodes) {
            if (root >= count || tree.parents[static_cast<std::size_t>(root)]) {
                return std::unexpected(ModelError::malformed("scene root out of range or not top-level"));
            }
            tree.roots.push_back(static_cast<std::size_t>(root));
        }
    } else {
        for (std::size_t j = 0; j < count; ++j) {
            if (!tree.parents[j]) tree.roots.push_back(j);
        }
    }
    return tree;
}

std::expected<std::vector<ModelAnimation>, ModelError> read_animations(
    const std::vector<gltf::AnimationJson>& animations, const gltf::Reader& reader, std::size_t node_count) {
    std::vector<ModelAnimation> out;
    std::uint64_t keys = 0;
    for (const gltf::AnimationJson& a : animations) {
        ModelAnimation animation;
        animation.name = a.name;
        for (const gltf::ChannelJson& c : a.channels) {
            AnimationChannel channel;
            std::uint32_t components = 3;
            if (c.path == "translation") channel.path = ChannelPath::Translation;
            else if (c.path == "rotation") channel.path = ChannelPath::Rotation, components = 4;
            else if (c.path == "scale") channel.path = ChannelPath::Scale;
            else if (c.path == "weights") return std::unexpected(ModelError::simple(ModelError::Kind::MorphTargets));
            else return std::unexpected(ModelError::malformed("animation path " + c.path));
            if (!c.node) continue;
            if (*c.node >= node_count) return std::unexpected(ModelError::malformed("animated node index out of range"));
            if (c.sampler >= a.samplers.size()) {
                return std::unexpected(ModelError::malformed("animation sampler index out of range"));
            }
            const gltf::SamplerJson& s = a.samplers[static_cast<std::size_t>(c.sampler)];
            if (!s.interpolation || *s.interpolation == "LINEAR") channel.interpolation = Interpolation::Linear;
            else if (*s.interpolation == "STEP") channel.interpolation = Interpolation::Step;
            else return std::unexpected(ModelError::unsupported(*s.interpolation + " interpolation"));
            ZARNIK_TRY_ASSIGN(auto times, reader.floats(s.input, 1));
            bool bad = times.empty();
            for (std::size_t i = 0; i < times.size() && !bad; ++i) {
                if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1])) bad = true;
            }
            if (bad) return std::unexpected(ModelError::malformed("animation times empty, non-finite or decreasing"));
            ZARNIK_TRY_ASSIGN(auto values, reader.floats(s.output, components));
            if (components == 4) {
                channel.values = gltf::groups<4>(values);
            } else {
                for (const auto& v : gltf::groups<3>(values)) channel.values.push_back({v[0], v[1], v[2], 0});
            }
            if (channel.values.size() != times.size()) {
                return std::unexpected(ModelError::malformed("animation output count differs from input"));
            }
            keys += times.size();
            if (keys > model_limits::kAnimationKeys) {
                return std::unexpected(ModelError::too_large("animation keys", keys, model_limits::kAnimationKeys));
            }
            channel.times = std::move(times);
            channel.node = static_cast<std::size_t>(*c.node);
            animation.duration = std::max(animation.duration, channel.times.back());
            animation.channels.push_back(std::move(channel));
        }
        out.push_back(std::move(animation));
    }
    return out;
}

Vec4 AnimationChannel::sample(float t) const {
    const Vec4 fallback = values.empty() ? Vec4{0, 0, 0, 0} : values.front();
    if (times.empty() || std::isnan(t) || values.size() < times.size()) return fallback;
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values[times.size() - 1];
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const Vec4& a = values[k - 1];
    const Vec4& b = values[k];
    if (interpolation == Interpolation::Step) return a;
    const float span = times[k] - times[k - 1];
    const float u = span > 0 ? (t - times[k - 1]) / span : 1.0f;
    if (path == ChannelPath::Rotation) return slerp(a, b, u);
    Vec4 out{};
    for (int i = 0; i < 4; ++i) out[i] = a[i] + u * (b[i] - a[i]);
    return out;
}

std::uint32_t ModelAnimation::frame_count() const {
    std::size_t most = 0;
    for (const auto& c : channels) most = std::max(most, c.times.size());
    if (most < 2) return 1;
    return most > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(most);
}

float ModelAnimation::frame_time(std::uint32_t frame) const {
    const AnimationChannel* densest = nullptr;
    for (const auto& c : channels) {
        if (!densest || c.times.size() > densest->times.size()) densest = &c;
    }
    if (!densest || densest->times.empty()) return 0;
    return densest->times[frame % densest->times.size()];
}

std::expected<Model, ModelError> Model::from_glb(std::span<const std::uint8_t> bytes) {
    ZARNIK_TRY_ASSIGN(auto opened, gltf::open_glb(bytes));
    const gltf::Doc& doc = opened.doc;
    ZARNIK_TRY_ASSIGN(auto reader, gltf::Reader::create(doc, opened.bin));
    Model model;
    ZARNIK_TRY_ASSIGN(auto images, read_images(doc.images, reader));
    model.images = std::move(images);
    ZARNIK_TRY_ASSIGN(auto materials, read_materials(doc, model.images.size()));
    model.materials = std::move(materials);
    ZARNIK_TRY_ASSIGN(auto meshes, read_meshes(doc, reader, model.materials.size()));
    model.meshes = std::move(meshes);
    ZARNIK_TRY_ASSIGN(auto tree, read_nodes(doc, model.meshes.size()));
    model.nodes = std::move(tree.nodes);
    model.parents = std::move(tree.parents);
    model.roots = std::move(tree.roots);
    ZARNIK_TRY_ASSIGN(auto animations, read_animations(doc.animations, reader, model.nodes.size()));
    model.animations = std::move(animations);
    return model;
}

std::optional<std::size_t> Model::part(ModelPart wanted) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (part_of(nodes[i].name) == wanted) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> Model::part_clip(ModelPart wanted) const {
    if (animations.empty()) return std::nullopt;
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (part_of(animations[i].name) == wanted) return i;
    }
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (!part_of(animations[i].name)) return i;
    }
    return std::nullopt;
}

std::optional<ModelBounds> Model::body_bounds() const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto p = part_of(nodes[i].name);
        if (p && p->kind == ModelPart::Kind::Body) return part_bounds(i);
    }
    return std::nullopt;
}

std::optional<ModelBounds> Model::mesh_bounds(std::size_t mesh) const {
    if (mesh >= meshes.size()) return std::nullopt;
    std::optional<ModelBounds> bounds;
    for (const auto& prim : meshes[mesh].primitives) {
        for (const auto& p : prim.positions) widen(bounds, p[0], p[1], p[2]);
    }
    return bounds;
}

std::optional<ModelBounds> Model::part_bounds(std::size_t node) const {
    if (node >= nodes.size()) return std::nullopt;
    std::optional<ModelBounds> bounds;
    std::vector<std::size_t> stack = {node};
    std::size_t visited = 0;
    while (!stack.empty() && visited < nodes.size()) {
        const std::size_t at = stack.back();
        stack.pop_back();
        ++visited;
        const ModelNode& n = nodes[at];
        if (n.mesh && *n.mesh < meshes.size()) {
            const Mat4 m = rest_world_matrix(at);
            for (const auto& prim : meshes[*n.mesh].primitives) {
                for (const auto& p : prim.positions) {
                    float out[3];
                    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
                    widen(bounds, out[0], out[1], out[2]);
                }
            }
        }
        // Depth first in child order.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
            if (*it < nodes.size() && !part_of(nodes[*it].name)) stack.push_back(*it);
        }
    }
    return bounds;
}

Mat4 Model::world_matrix_at(std::size_t node, std::optional<std::pair<std::size_t, float>> pose) const {
    std::vector<Mat4> chain;
    std::optional<std::size_t> at = node;
    while (at && *at < nodes.size() && chain.size() <= nodes.size()) {
        const ModelNode& n = nodes[*at];
        if (n.transform.is_matrix) {
            chain.push_back(n.transform.matrix);
        } else {
            auto t = n.transform.translation;
            auto r = n.transform.rotation;
            auto s = n.transform.scale;
            if (pose && pose->first < animations.size()) {
                for (const AnimationChannel& c : animations[pose->first].channels) {
                    if (c.node != *at) continue;
                    const Vec4 v = c.sample(pose->second);
                    switch (c.path) {
                        case ChannelPath::Translation: t = {v[0], v[1], v[2]}; break;
                        case ChannelPath::Rotation: r = v; break;
                        case ChannelPath::Scale: s = {v[0], v[1], v[2]}; break;
                    }
                }
            }
            chain.push_back(trs_matrix(t, r, s));
        }
        at = parents[*at];
    }
    Mat4 world = kIdentity;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = mul_matrix(world, *it);
    return world;
}

}  // namespace zarnik::assets::formats
