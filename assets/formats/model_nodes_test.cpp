#include <gtest/gtest.h>

#include <cmath>

#include "assets/formats/model_file.h"
#include "testsupport/glb_writer.h"

namespace zarnik::assets::formats {
namespace {

using nlohmann::json;
using testsupport::GlbWriter;

std::expected<Model, ModelError> read(const GlbWriter& w) { return Model::from_glb(w.finish()); }

void expect_near4(const Vec4& got, const Vec4& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "component " << i;
}

TEST(ModelParts, NamesToParts) {
    using K = ModelPart::Kind;
    const std::pair<const char*, std::optional<ModelPart>> cases[] = {
        {"Body", ModelPart{K::Body, 0}},       {"TURRET", ModelPart{K::Turret, 0}},
        {"turret0", ModelPart{K::Turret, 0}},  {"Turret12", ModelPart{K::Turret, 12}},
        {"barrel3", ModelPart{K::Barrel, 3}},  {"SHADOW", ModelPart{K::Shadow, 0}},
        {"turret4294967295", ModelPart{K::Turret, 4294967295u}},
        {"turret_1", std::nullopt},            {"turret-1", std::nullopt},
        {"turret+1", std::nullopt},            {"turrets", std::nullopt},
        {"turret99999999999", std::nullopt},   {"turret4294967296", std::nullopt},
        {"bodyx", std::nullopt},               {"", std::nullopt},
    };
    for (const auto& [name, part] : cases) EXPECT_EQ(ModelPart::from_name(name), part) << name;
}

TEST(ModelParts, PartsAndClips) {
    GlbWriter w;
    const auto times = w.add_floats({0, 1}, "SCALAR");
    const auto values = w.add_floats({0, 0, 0, 1, 1, 1}, "VEC3");
    w.doc["nodes"] = {{{"name", "turret"}}, {{"name", "turret0"}}, {{"name", "Body"}}};
    auto clip = [&](const char* name) {
        return json{{"name", name},
                    {"samplers", {{{"input", times}, {"output", values}}}},
                    {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}}};
    };
    w.doc["animations"] = {clip("idle"), clip("turret")};
    auto model = read(w);
    ASSERT_TRUE(model.has_value()) << model.error().display();
    EXPECT_EQ(model->part({ModelPart::Kind::Turret, 0}), 0u);
    EXPECT_EQ(model->part({ModelPart::Kind::Body, 0}), 2u);
    EXPECT_EQ(model->part({ModelPart::Kind::Barrel, 0}), std::nullopt);
    EXPECT_EQ(model->part_clip({ModelPart::Kind::Turret, 0}), 1u);
    EXPECT_EQ(model->part_clip({ModelPart::Kind::Body, 0}), 0u);
    w.doc["animations"] = {clip("body")};
    model = read(w);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->part_clip({ModelPart::Kind::Turret, 0}), std::nullopt);
    EXPECT_EQ(model->part_clip({ModelPart::Kind::Body, 0}), 0u);
}

TEST(ModelNodes, HierarchyRules) {
    auto nodes_error = [](json nodes, json extra = json::object()) {
        GlbWriter w;
        w.doc["nodes"] = nodes;
        w.doc.update(extra);
        auto model = read(w);
        return model ? std::string("ok") : model.error().display();
    };
    EXPECT_EQ(nodes_error({{{"children", {2}}}, {{"children", {2}}}, json::object()}),
              "malformed glTF: node that is its own child or has two parents");
    EXPECT_EQ(nodes_error({{{"children", {0}}}}), "malformed glTF: node that is its own child or has two parents");
    EXPECT_EQ(nodes_error({{{"children", {5}}}}), "malformed glTF: child node index out of range");
    EXPECT_EQ(nodes_error({{{"children", {1}}}, {{"children", {0}}}}), "malformed glTF: node cycle");
    EXPECT_EQ(nodes_error({{{"mesh", 0}}}), "malformed glTF: mesh index out of range");
    EXPECT_EQ(nodes_error({{{"children", {1}}}, json::object()}, {{"scenes", {{{"nodes", {1}}}}}}),
              "malformed glTF: scene root out of range or not top-level");
    EXPECT_EQ(nodes_error({json::object()}, {{"scenes", {{{"nodes", {0}}}}}, {"scene", 1}}),
              "malformed glTF: scene index out of range");

    GlbWriter w;
    w.doc["nodes"] = {json::object(), {{"children", {0}}}, json::object()};
    auto model = read(w);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->roots, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(model->parents[0], 1u);
    w.doc["scenes"] = {{{"nodes", {2, 1}}}};
    EXPECT_EQ(read(w)->roots, (std::vector<std::size_t>{2, 1}));
}

// A document with one animation of the given channels; each channel is
// (node, path, interpolation, times, values).
struct ChannelSpec {
    std::optional<int> node;
    std::string path;
    std::optional<std::string> interpolation;
    std::vector<float> times;
    std::vector<float> values;
};
GlbWriter animated(json nodes, const std::vector<ChannelSpec>& channels) {
    GlbWriter w;
    w.doc["nodes"] = nodes;
    json animation = {{"samplers", json::array()}, {"channels", json::array()}};
    for (const ChannelSpec& c : channels) {
        const std::size_t n = c.path == "rotation" ? 4 : 3;
        json sampler = {{"input", w.add_floats(c.times, "SCALAR")},
                        {"output", w.add_floats(c.values, n == 4 ? "VEC4" : "VEC3")}};
        if (c.interpolation) sampler["interpolation"] = *c.interpolation;
        animation["samplers"].push_back(sampler);
        json target = {{"path", c.path}};
        if (c.node) target["node"] = *c.node;
        animation["channels"].push_back({{"sampler", animation["samplers"].size() - 1}, {"target", target}});
    }
    w.doc["animations"] = {animation};
    return w;
}

TEST(ModelAnimations, ChannelRules) {
    const json one = {json::object()};
    auto error = [&](const std::vector<ChannelSpec>& channels) {
        auto model = read(animated(one, channels));
        return model ? std::string("ok") : model.error().display();
    };
    EXPECT_EQ(error({{std::nullopt, "weights", {}, {0}, {0, 0, 0}}}), "morph targets are not supported");
    EXPECT_EQ(error({{0, "skew", {}, {0}, {0, 0, 0}}}), "malformed glTF: animation path skew");
    EXPECT_EQ(error({{std::nullopt, "translation", {}, {0}, {0, 0, 0}}}), "ok");
    EXPECT_EQ(error({{3, "translation", {}, {0}, {0, 0, 0}}}), "malformed glTF: animated node index out of range");
    EXPECT_EQ(error({{0, "translation", "CUBICSPLINE", {0}, {0, 0, 0}}}), "not supported: CUBICSPLINE interpolation");
    EXPECT_EQ(error({{0, "translation", {}, {0, 1, 1, 2}, std::vector<float>(12, 0)}}), "ok");
    EXPECT_EQ(error({{0, "translation", {}, {0, 2, 1}, std::vector<float>(9, 0)}}),
              "malformed glTF: animation times empty, non-finite or decreasing");
    EXPECT_EQ(error({{0, "translation", {}, {}, {0, 0, 0}}}),
              "malformed glTF: animation times empty, non-finite or decreasing");
    EXPECT_EQ(error({{0, "translation", {}, {0, INFINITY}, std::vector<float>(6, 0)}}),
              "malformed glTF: animation times empty, non-finite or decreasing");
    EXPECT_EQ(error({{0, "translation", {}, {0, 1}, {0, 0, 0}}}),
              "malformed glTF: animation output count differs from input");
    EXPECT_EQ(error({{0, "rotation", "STEP", {0, 1}, {0, 0, 0, 1, 0, 0, 1, 0}}}), "ok");
}

TEST(ModelAnimations, SamplingAndFrames) {
    auto model = read(animated({json::object()}, {{0, "translation", {}, {0, 1}, {0, 0, 0, 2, 4, 6}},
                                                  {0, "scale", "STEP", {0, 1, 1, 2}, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    const auto& anim = model->animations[0];
    const AnimationChannel& t = anim.channels[0];
    expect_near4(t.sample(0.25f), {0.5f, 1, 1.5f, 0});
    expect_near4(t.sample(-1), {0, 0, 0, 0});
    expect_near4(t.sample(5), {2, 4, 6, 0});
    expect_near4(t.sample(NAN), {0, 0, 0, 0});
    const AnimationChannel& s = anim.channels[1];
    expect_near4(s.sample(1), {3, 3, 3, 0});  // the later of the two keys at time 1
    expect_near4(s.sample(0.9f), {1, 1, 1, 0});
    EXPECT_EQ(anim.duration, 2.0f);

    // Frames follow the densest channel: 3 and 10 keys.
    std::vector<float> ten_times, ten_values;
    for (int i = 0; i < 10; ++i) {
        ten_times.push_back(static_cast<float>(i) * 0.5f);
        ten_values.insert(ten_values.end(), {0, 0, 0});
    }
    auto frames = read(animated({json::object()}, {{0, "translation", {}, {0, 1, 2}, std::vector<float>(9, 0)},
                                                   {0, "scale", {}, ten_times, ten_values}}));
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(frames->animations[0].frame_count(), 10u);
    EXPECT_EQ(frames->animations[0].frame_time(12), 1.0f);
    auto single = read(animated({json::object()}, {{0, "translation", {}, {3}, {0, 0, 0}}}));
    EXPECT_EQ(single->animations[0].frame_count(), 1u);
    EXPECT_EQ(ModelAnimation{}.frame_count(), 1u);
    EXPECT_EQ(ModelAnimation{}.frame_time(5), 0.0f);
}

TEST(ModelMath, SlerpTakesTheShortWay) {
    const float h = std::sqrt(0.5f);
    const Vec4 a = {0, 0, h, h};  // 90 degrees about z
    const Vec4 neg = {0, 0, -h, -h};
    expect_near4(slerp(a, neg, 0.5f), a);
    const Vec4 identity = {0, 0, 0, 1};
    const Vec4 half = slerp(identity, a, 0.5f);
    const float angle = 2 * std::acos(half[3]);
    EXPECT_NEAR(angle, static_cast<float>(M_PI) / 4, 1e-5);
    expect_near4(slerp(identity, identity, 0.3f), identity);
}

// Applies a column-major matrix to a point.
std::array<float, 3> apply(const Mat4& m, std::array<float, 3> p) {
    std::array<float, 3> out{};
    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    return out;
}

TEST(ModelMath, WorldMatricesAndPoses) {
    const float h = std::sqrt(0.5f);
    // Parent turned 90 degrees about z; child moved 1 along x.
    json nodes = {{{"rotation", {0, 0, h, h}}, {"children", {1}}},
                  {{"translation", {1, 0, 0}}},
                  {{"matrix", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1}}}};
    auto model = read(animated(nodes, {{1, "translation", {}, {0, 1}, {0, 0, 0, 0, 3, 0}},
                                       {2, "translation", {}, {0, 1}, {0, 0, 0, 9, 9, 9}}}));
    ASSERT_TRUE(model.has_value()) << model.error().display();
    const auto rest = apply(model->rest_world_matrix(1), {0, 0, 0});
    EXPECT_NEAR(rest[0], 0, 1e-6);
    EXPECT_NEAR(rest[1], 1, 1e-6);  // the parent's rotation acts after the child's move
    const auto posed = apply(model->world_matrix_at(1, std::pair{std::size_t{0}, 1.0f}), {0, 0, 0});
    EXPECT_NEAR(posed[0], -3, 1e-6);
    EXPECT_NEAR(posed[1], 0, 1e-6);
    // A matrix node ignores the pose; an unknown animation gives the rest pose.
    EXPECT_EQ(model->world_matrix_at(2, std::pair{std::size_t{0}, 1.0f}), model->rest_world_matrix(2));
    EXPECT_EQ(apply(model->rest_world_matrix(2), {1, 1, 1}), (std::array<float, 3>{7, 2, 2}));
    EXPECT_EQ(model->world_matrix_at(1, std::pair{std::size_t{7}, 1.0f}), model->rest_world_matrix(1));
    const Mat4 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(model->rest_world_matrix(99), identity);
    EXPECT_EQ(mul_matrix(identity, model->rest_world_matrix(2)), model->rest_world_matrix(2));
}

TEST(ModelBoundsTest, PartsExcludeTheirOwnParts) {
    GlbWriter w;
    const auto small = w.add_floats({-1, -1, -1, 1, 1, 1, 0, 0, 0}, "VEC3");
    const auto big = w.add_floats({-5, 0, 0, 5, 10, 0, 0, 0, 0}, "VEC3");
    w.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", small}}}}}}},
                       {{"primitives", {{{"attributes", {{"POSITION", big}}}}}}}};
    w.doc["nodes"] = {{{"name", "body"}, {"mesh", 0}, {"children", {1, 2}}, {"translation", {0, 0, 1}}},
                      {{"name", "turret"}, {"mesh", 1}},
                      {{"name", "hatch"}, {"mesh", 0}, {"scale", {2, 2, 2}}}};
    auto model = read(w);
    ASSERT_TRUE(model.has_value()) << model.error().display();
    auto body = model->body_bounds();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->min, (std::array<float, 3>{-2, -2, -1}));
    EXPECT_EQ(body->max, (std::array<float, 3>{2, 2, 3}));
    auto mesh = model->mesh_bounds(1);
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->max, (std::array<float, 3>{5, 10, 0}));
    EXPECT_EQ(model->mesh_bounds(2), std::nullopt);
    auto turret = model->part_bounds(1);
    ASSERT_TRUE(turret.has_value());
    EXPECT_EQ(turret->min, (std::array<float, 3>{-5, 0, 1}));
}

}  // namespace
}  // namespace zarnik::assets::formats
