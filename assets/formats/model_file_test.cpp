#include "assets/formats/model_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "testsupport/apng_writer.h"
#include "testsupport/glb_writer.h"
#include "testsupport/picture_oracles.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::formats {
namespace {

using nlohmann::json;
using testsupport::GlbWriter;
using Bytes = std::vector<std::uint8_t>;

std::string error_of(std::span<const std::uint8_t> file) {
    auto model = Model::from_glb(file);
    return model ? "ok" : model.error().display();
}
std::string error_of_doc(const json& doc, std::span<const std::uint8_t> bin = {}) {
    return error_of(testsupport::write_glb(doc.dump(), bin));
}

// One triangle mesh on node 0.
GlbWriter triangle() {
    GlbWriter w;
    const auto pos = w.add_floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    w.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", pos}}}}}}}};
    w.doc["nodes"] = {{{"mesh", 0}}};
    return w;
}

TEST(ModelContainer, HeaderAndChunks) {
    const std::string doc = R"({"asset":{"version":"2.0"}})";
    Bytes trailing = testsupport::write_glb(doc, {});
    trailing.insert(trailing.end(), 7, 0);
    Bytes second_json = testsupport::write_glb(doc, {});
    const std::string bad = R"({"asset":{"version":"1.0"}})";
    for (const std::string* text : {&bad}) {
        const std::uint32_t n = static_cast<std::uint32_t>(text->size());
        second_json.insert(second_json.end(), {std::uint8_t(n), std::uint8_t(n >> 8), 0, 0, 'J', 'S', 'O', 'N'});
        second_json.insert(second_json.end(), text->begin(), text->end());
    }
    const std::uint32_t total = static_cast<std::uint32_t>(second_json.size());
    std::memcpy(second_json.data() + 8, &total, 4);
    Bytes unknown_chunk = testsupport::write_glb(doc, {});
    unknown_chunk.insert(unknown_chunk.end(), {4, 0, 0, 0, 'X', 'Y', 'Z', 'W', 1, 2, 3, 4});
    const std::uint32_t total2 = static_cast<std::uint32_t>(unknown_chunk.size());
    std::memcpy(unknown_chunk.data() + 8, &total2, 4);
    Bytes bin_first = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 'B', 'I', 'N', 0, 1, 2, 3, 4};
    Bytes only_header = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 12, 0, 0, 0};
    Bytes truncated_chunk = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0};
    Bytes past_end = testsupport::write_glb(doc, {});
    past_end[12] += 4;

    const std::vector<std::pair<Bytes, std::string>> cases = {
        {trailing, "ok"},
        {second_json, "ok"},
        {unknown_chunk, "ok"},
        {Bytes{'g', 'l', 'T'}, "not a binary glTF (.glb) file"},
        {Bytes{'G', 'L', 'T', 'F', 2, 0, 0, 0, 12, 0, 0, 0}, "not a binary glTF (.glb) file"},
        {Bytes{'g', 'l', 'T', 'F', 2, 0}, "malformed glTF: truncated header"},
        {Bytes{'g', 'l', 'T', 'F', 2, 0, 0, 0, 12}, "malformed glTF: truncated header"},
        {testsupport::write_glb(doc, {}, 1), "glTF version 1 is not 2"},
        {testsupport::write_glb(R"({"asset":{"version":"2"}})", {}), "glTF version 2 is not 2"},
        {testsupport::write_glb("{}", {}), "glTF version  is not 2"},
        {testsupport::write_glb(R"({"asset":{"version":"2.1"}})", {}), "ok"},
        {only_header, "malformed glTF: no JSON chunk"},
        {bin_first, "malformed glTF: first chunk is not JSON"},
        {testsupport::write_glb(doc, {}, 2, 1000), "malformed glTF: header length past the end of the file"},
        {truncated_chunk, "malformed glTF: truncated chunk header"},
        {past_end, "malformed glTF: chunk past the end of the file"},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(error_of(file), expected) << expected;

    Bytes huge(model_limits::kFileBytes + 1, 0);
    EXPECT_EQ(error_of(huge), "file bytes: 67108865 is more than the 67108864 a model may hold");
}

TEST(ModelContainer, JsonReaderErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"asset":{"version":"2.0"},"nodes":[{"children":"x"}]})", "struct NodeJson"},
        {R"({"asset":{"version":"2.0","version":"2.0"}})", "duplicate field `version`"},
        {R"({"asset":{"version":"2.0"},"nodes":[{"translation":[1,2]}]})", "struct NodeJson"},
        {R"({"asset":)", "glTF JSON is not readable: "},
        {R"({"asset":{"version":"2.0"},"accessors":[{"count":-1}]})", "struct AccessorJson"},
    };
    for (const auto& [text, part] : cases) {
        const std::string message = error_of(testsupport::write_glb(text, {}));
        EXPECT_TRUE(message.starts_with("glTF JSON is not readable: ")) << message;
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

TEST(ModelContainer, DocumentChecks) {
    auto with = [](json extra) {
        json doc = {{"asset", {{"version", "2.0"}}}};
        doc.update(extra);
        return doc;
    };
    const std::vector<std::pair<json, std::string>> cases = {
        {with({{"extensionsRequired", {"KHR_mesh_quantization", "KHR_texture_transform"}}}),
         "required extension KHR_texture_transform is not supported"},
        {with({{"extensionsRequired", {"KHR_draco_mesh_compression"}}}),
         "Draco mesh compression (KHR_draco_mesh_compression) is not supported"},
        {with({{"extensionsRequired", {"KHR_meshopt_compression"}}}),
         "meshopt compression (EXT_meshopt_compression) is not supported"},
        {with({{"extensionsRequired", {"KHR_texture_basisu"}}}),
         "KTX2/Basis textures (KHR_texture_basisu) are not supported"},
        {with({{"extensionsUsed", {"KHR_draco_mesh_compression"}}}), "ok"},
        {with({{"skins", {json::object()}}}), "skins are not supported"},
        {with({{"nodes", {{{"skin", 0}}}}}), "skins are not supported"},
        {with({{"nodes", json::array()}, {"skins", json::array()}}), "ok"},
        {with({{"nodes", std::vector<json>(1025, json::object())}}),
         "nodes: 1025 is more than the 1024 a model may hold"},
        {with({{"nodes", std::vector<json>(1024, json::object())}}), "ok"},
        {with({{"buffers", {{{"byteLength", 4}, {"uri", "x.bin"}}}}}), "not supported: buffers outside the .glb file"},
        {with({{"buffers", {{{"byteLength", 0}}}}}), "ok"},
        {with({{"buffers", {{{"byteLength", 8}}}}}), "malformed glTF: buffer longer than the BIN chunk"},
        {with({{"buffers", {{{"byteLength", 0}}, {{"byteLength", 0}}}}}),
         "malformed glTF: only buffer 0 may use the BIN chunk"},
    };
    for (const auto& [doc, expected] : cases) EXPECT_EQ(error_of_doc(doc), expected) << doc.dump().substr(0, 120);
}

// Reads one accessor of a small document through the reader.
std::expected<std::vector<float>, ModelError> read_floats(const GlbWriter& w, std::size_t accessor, std::uint32_t n) {
    static Bytes file;
    file = w.finish();
    auto opened = gltf::open_glb(file);
    if (!opened) return std::unexpected(opened.error());
    static gltf::Doc doc;
    doc = std::move(opened->doc);
    auto reader = gltf::Reader::create(doc, opened->bin);
    if (!reader) return std::unexpected(reader.error());
    return reader->floats(accessor, n);
}

TEST(ModelAccessors, NumbersAndLayout) {
    GlbWriter w;
    const auto i8 = w.add_accessor(w.add_view(Bytes{0x80, 0x7F, 0x00}), 5120, 3, "SCALAR", true);
    const auto u16 = w.add_accessor(w.add_view(Bytes{0xFF, 0xFF, 0x00, 0x80}), 5123, 2, "SCALAR", true);
    const auto raw16 = w.add_accessor(w.add_view(Bytes{0x00, 0x80}), 5122, 1, "SCALAR");
    const auto zeros = w.add_accessor(std::nullopt, 5126, 2, "VEC3");
    // Interleaved: position (3 floats) then 4 bytes of something else per element.
    std::vector<float> interleaved = {1, 2, 3, 0, 4, 5, 6, 0};
    Bytes bytes(interleaved.size() * 4);
    std::memcpy(bytes.data(), interleaved.data(), bytes.size());
    const auto stride16 = w.add_accessor(w.add_view(bytes, 16), 5126, 2, "VEC3");
    std::vector<float> packed = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes packed_bytes(packed.size() * 4);
    std::memcpy(packed_bytes.data(), packed.data(), packed_bytes.size());
    const auto stride12 = w.add_accessor(w.add_view(packed_bytes, 12), 5126, 3, "VEC3");
    const auto stride8 = w.add_accessor(w.add_view(packed_bytes, 8), 5126, 3, "VEC3");
    const auto past = w.add_accessor(w.add_view(packed_bytes), 5126, 3, "VEC3", false, 4);
    const auto mat4 = w.add_accessor(std::nullopt, 5126, 1, "MAT4");
    const auto uint = w.add_accessor(std::nullopt, 5125, 1, "SCALAR");
    const auto odd = w.add_accessor(std::nullopt, 5124, 1, "SCALAR");
    const auto many = w.add_accessor(std::nullopt, 5126, 3145729, "SCALAR");
    w.doc["accessors"].push_back({{"componentType", 5126}, {"count", 1}, {"type", "SCALAR"}, {"sparse", {{"count", 1}}}});
    const std::size_t sparse = w.doc["accessors"].size() - 1;

    EXPECT_EQ(read_floats(w, i8, 1).value(), (std::vector<float>{-1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(read_floats(w, u16, 1).value(), (std::vector<float>{1.0f, 32768.0f / 65535.0f}));
    EXPECT_EQ(read_floats(w, raw16, 1).value(), (std::vector<float>{-32768.0f}));
    EXPECT_EQ(read_floats(w, zeros, 3).value(), std::vector<float>(6, 0.0f));
    EXPECT_EQ(read_floats(w, stride16, 3).value(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(read_floats(w, stride12, 3).value(), packed);
    const std::pair<std::size_t, std::string> errors[] = {
        {stride8, "malformed glTF: byteStride smaller than an element"},
        {past, "malformed glTF: accessor past the end of its bufferView"},
        {mat4, "malformed glTF: accessor type MAT4"},
        {uint, "malformed glTF: unsigned int components in a float attribute"},
        {odd, "malformed glTF: componentType 5124"},
        {many, "accessor elements: 3145729 is more than the 3145728 a model may hold"},
        {sparse, "not supported: sparse accessors"},
        {999, "malformed glTF: accessor index out of range"},
    };
    for (const auto& [index, text] : errors) {
        const std::uint32_t n = index == mat4 || index == stride8 || index == past ? 3 : 1;
        auto got = read_floats(w, index, n);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error().display(), text);
    }
    EXPECT_EQ(read_floats(w, zeros, 4).error().display(), "malformed glTF: accessor 3 is VEC3 where 4 components are needed");
}

// A document written by python3's json and struct modules, not by our writer.
TEST(ModelAccessors, IndependentWriterOracle) {
    if (!testsupport::run_command("/usr/bin/python3 -c 'import json, struct'")) GTEST_SKIP() << "python3 is missing";
    testsupport::TempDir dir("zarnik-glb");
    const auto out = dir / "model.glb";
    const std::string script =
        "import json, struct, sys\n"
        "pos = [0.5, -1.0, 2.0, 3.0, 4.0, 5.0, -6.0, 7.25, 8.0]\n"
        "binary = struct.pack('<9f', *pos) + struct.pack('<3H', 2, 1, 0) + b'\\0\\0'\n"
        "doc = {'asset': {'version': '2.0'}, 'buffers': [{'byteLength': len(binary)}],\n"
        " 'bufferViews': [{'buffer': 0, 'byteLength': 36}, {'buffer': 0, 'byteOffset': 36, 'byteLength': 6}],\n"
        " 'accessors': [{'bufferView': 0, 'componentType': 5126, 'count': 3, 'type': 'VEC3'},\n"
        "               {'bufferView': 1, 'componentType': 5123, 'count': 3, 'type': 'SCALAR'}],\n"
        " 'meshes': [{'name': 'hull', 'primitives': [{'attributes': {'POSITION': 0}, 'indices': 1}]}],\n"
        " 'nodes': [{'name': 'Body', 'mesh': 0, 'translation': [10, 0, 0]}], 'scenes': [{'nodes': [0]}]}\n"
        "text = json.dumps(doc).encode()\n"
        "text += b' ' * (-len(text) % 4)\n"
        "body = struct.pack('<I4s', len(text), b'JSON') + text + struct.pack('<I4s', len(binary), b'BIN\\0') + binary\n"
        "open(sys.argv[1], 'wb').write(struct.pack('<4sII', b'glTF', 2, 12 + len(body)) + body)\n";
    const auto script_path = dir.write("make.py", script);
    ASSERT_TRUE(testsupport::run_command("/usr/bin/python3 '" + script_path.string() + "' '" + out.string() + "'"));
    std::ifstream in(out, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto model = Model::from_glb(file);
    ASSERT_TRUE(model.has_value()) << model.error().display();
    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& prim = model->meshes[0].primitives.at(0);
    EXPECT_EQ(prim.positions, (std::vector<std::array<float, 3>>{{0.5f, -1, 2}, {3, 4, 5}, {-6, 7.25f, 8}}));
    EXPECT_EQ(prim.indices, (std::vector<std::uint32_t>{2, 1, 0}));
    EXPECT_EQ(model->meshes[0].name, "hull");
    auto body = model->body_bounds();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->min, (std::array<float, 3>{4, -1, 2}));
    EXPECT_EQ(body->max, (std::array<float, 3>{13, 7.25f, 8}));
}

TEST(ModelMeshes, PrimitiveRules) {
    auto mesh_error = [](auto edit) {
        GlbWriter w = triangle();
        edit(w);
        return error_of(w.finish());
    };
    auto prim = [](GlbWriter& w) -> json& { return w.doc["meshes"][0]["primitives"][0]; };
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["mode"] = 5; }),
              "not supported: primitive mode 5 (only triangle lists)");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["mode"] = 4; }), "ok");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["targets"] = {{{"POSITION", 0}}}; }),
              "morph targets are not supported");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["attributes"] = {{"position", 0}}; }),
              "malformed glTF: primitive without POSITION");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["attributes"]["POSITION"] = w.add_floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}, "VEC3");
              }),
              "malformed glTF: index count not a multiple of 3");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["attributes"]["POSITION"] = w.add_floats({0, NAN, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
              }),
              "malformed glTF: non-finite POSITION");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["attributes"]["NORMAL"] = w.add_floats({0, 0, 1}, "VEC3"); }),
              "malformed glTF: NORMAL count differs from POSITION");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["attributes"]["TEXCOORD_0"] = w.add_floats({0, 0, 1, 1}, "VEC2");
              }),
              "malformed glTF: TEXCOORD_0 count differs from POSITION");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["attributes"]["POSITION"] = w.add_floats({0, 0, 0, 1}, "VEC4"); }),
              "malformed glTF: accessor 1 is VEC4 where 3 components are needed");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["indices"] = w.add_u16({0, 1, 3}); }),
              "malformed glTF: vertex index out of range");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["indices"] = w.add_u8({2, 1, 0}); }), "ok");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["indices"] = w.add_accessor(w.add_view(Bytes(6, 0)), 5122, 3, "SCALAR");
              }),
              "malformed glTF: accessor component unreadable");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["indices"] = w.add_accessor(w.add_view(Bytes(12, 0)), 5124, 3, "SCALAR");
              }),
              "malformed glTF: componentType 5124");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) {
                  prim(w)["indices"] = w.add_accessor(w.add_view(Bytes(3, 0)), 5121, 3, "SCALAR", true);
              }),
              "malformed glTF: normalized indices");
    EXPECT_EQ(mesh_error([&](GlbWriter& w) { prim(w)["material"] = 0; }), "malformed glTF: material index out of range");

    // Defaults and per-vertex data.
    GlbWriter w = triangle();
    prim(w)["attributes"]["COLOR_0"] = w.add_u8({255, 0, 0, 0, 255, 0, 0, 0, 255}, "VEC3", true);
    prim(w)["attributes"]["TEXCOORD_0"] = w.add_floats({0, 0, 1, 0, 0, 1}, "VEC2");
    auto model = Model::from_glb(w.finish());
    ASSERT_TRUE(model.has_value()) << model.error().display();
    const auto& p = model->meshes[0].primitives[0];
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_TRUE(p.colors.has_value());
    EXPECT_EQ((*p.colors)[0], (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_FALSE(p.normals.has_value());
    EXPECT_EQ(p.texcoords->size(), 3u);
}

TEST(ModelMaterials, ModesDefaultsAndTextures) {
    auto material_error = [](json material, json textures = json::array()) {
        GlbWriter w = triangle();
        w.doc["materials"] = {material};
        if (!textures.empty()) w.doc["textures"] = textures;
        return error_of(w.finish());
    };
    EXPECT_EQ(material_error({{"alphaMode", "mask"}}), "malformed glTF: alphaMode mask");
    EXPECT_EQ(material_error({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}, {"texCoord", 1}}}}}},
                             {{{"source", 0}}}),
              "not supported: textures sampled with a TEXCOORD other than 0");
    EXPECT_EQ(material_error({{"normalTexture", {{"index", 0}}}}, {{{"extensions", {{"KHR_texture_basisu", {{"source", 0}}}}}}}),
              "KTX2/Basis textures (KHR_texture_basisu) are not supported");
    EXPECT_EQ(material_error({{"normalTexture", {{"index", 0}}}}, {json::object()}),
              "malformed glTF: texture with no source image");
    EXPECT_EQ(material_error({{"emissiveTexture", {{"index", 3}}}}, {json::object()}),
              "malformed glTF: texture index out of range");
    EXPECT_EQ(material_error({{"normalTexture", {{"index", 0}}}}, {{{"source", 0}}}),
              "malformed glTF: image index out of range");

    GlbWriter w = triangle();
    w.doc["materials"] = {json::object(), {{"alphaMode", "BLEND"}, {"alphaCutoff", 0.25},
                                           {"emissiveFactor", {1, 0.5, 0}},
                                           {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.5, 0.5, 1}}}}}};
    auto model = Model::from_glb(w.finish());
    ASSERT_TRUE(model.has_value()) << model.error().display();
    const ModelMaterial& plain = model->materials[0];
    EXPECT_EQ(plain.base_color_factor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(plain.alpha_cutoff, 0.5f);
    EXPECT_EQ(plain.alpha_mode, AlphaMode::Opaque);
    const ModelMaterial& blend = model->materials[1];
    EXPECT_EQ(blend.alpha_mode, AlphaMode::Blend);
    EXPECT_EQ(blend.alpha_cutoff, 0.25f);
    EXPECT_EQ(blend.emissive_factor, (std::array<float, 3>{1, 0.5f, 0}));
    EXPECT_EQ(blend.base_color_factor[0], 0.5f);
}

// An RGBA PNG header claiming a size (and frames), with no usable pixels.
Bytes claimed_png(std::uint32_t w, std::uint32_t h, std::uint32_t frames) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto be = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    Bytes ihdr = be(w);
    for (auto b : be(h)) ihdr.push_back(b);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    auto add = [&](const Bytes& c) { out.insert(out.end(), c.begin(), c.end()); };
    add(testsupport::png_chunk("IHDR", ihdr));
    if (frames > 1) {
        Bytes actl = be(frames);
        actl.insert(actl.end(), 4, 0);
        add(testsupport::png_chunk("acTL", actl));
    }
    add(testsupport::png_chunk("IDAT", Bytes{1, 2, 3}));
    add(testsupport::png_chunk("IEND", {}));
    return out;
}

TEST(ModelImages, EmbeddedPictures) {
    auto image_error = [](auto edit) {
        GlbWriter w = triangle();
        edit(w);
        return error_of(w.finish());
    };
    const Bytes red = {255, 0, 0, 255};
    const Bytes png = testsupport::write_rgba_png(1, 1, red);
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.doc["images"] = {{{"uri", "a.ktx2"}, {"mimeType", "image/ktx2"}}}; }),
              "KTX2/Basis textures (KHR_texture_basisu) are not supported");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.doc["images"] = {{{"uri", "a.png"}}}; }),
              "not supported: images outside the .glb file");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.doc["images"] = {json::object()}; }),
              "malformed glTF: image with neither uri nor bufferView");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.add_image(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0}, "image/jpeg"); }),
              "not supported: images that are not PNG");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.add_image(png, "image/jpeg"); }), "ok");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.add_image(claimed_png(4097, 16, 1)); }),
              "image side: 4097 is more than the 4096 a model may hold");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.add_image(claimed_png(4096, 4096, 3)); }),
              "image pixels: 50331648 is more than the 33554432 a model may hold");
    EXPECT_EQ(image_error([&](GlbWriter& w) { w.add_image(claimed_png(4, 4, 1)); }).substr(0, 35),
              "embedded image: not a readable PNG:");

    // An animation keeps its first composed frame.
    std::vector<testsupport::ApngFrame> frames(2);
    frames[0].width = frames[1].width = 1;
    frames[0].height = frames[1].height = 1;
    frames[0].rgba = red;
    frames[1].rgba = {0, 0, 255, 255};
    GlbWriter w = triangle();
    w.add_image(testsupport::write_apng(1, 1, frames));
    w.doc["textures"] = {{{"source", 0}}};
    w.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    w.doc["meshes"][0]["primitives"][0]["material"] = 0;
    auto model = Model::from_glb(w.finish());
    ASSERT_TRUE(model.has_value()) << model.error().display();
    ASSERT_EQ(model->images.size(), 1u);
    EXPECT_EQ(model->images[0].rgba, red);
    EXPECT_EQ(model->materials[0].base_color_texture, 0u);
    EXPECT_EQ(model->meshes[0].primitives[0].material, 0u);
}

}  // namespace
}  // namespace zarnik::assets::formats
