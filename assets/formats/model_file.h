#pragma once
// Declared 3D models: binary glTF 2.0 files (.glb) with their data in the
// embedded BIN chunk, triangle meshes, PNG textures, node hierarchies and
// translation / rotation / scale animations.
//
// `Model::from_glb` checks the container and the whole document before any
// mesh is read, then decodes images, materials, meshes, nodes and animations
// into plain lists the renderer uploads. Features outside that subset are
// refused with a message naming them; optional extensions that are not
// required are not looked at. Every count is bounded before memory is taken.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/formats/picture_file.h"

namespace zarnik::assets::formats {

class ModelError {
public:
    // In declaration order.
    enum class Kind {
        NotGlb,
        Version,
        Json,
        Malformed,
        Draco,
        Meshopt,
        Basisu,
        Skins,
        MorphTargets,
        RequiredExtension,
        Unsupported,
        TooLarge,
        Image,
    };

    static ModelError simple(Kind kind) { return ModelError(kind, {}); }
    static ModelError version(std::string v) { return ModelError(Kind::Version, std::move(v)); }
    static ModelError json(std::string message) { return ModelError(Kind::Json, std::move(message)); }
    static ModelError malformed(std::string text) { return ModelError(Kind::Malformed, std::move(text)); }
    static ModelError required_extension(std::string name) {
        return ModelError(Kind::RequiredExtension, std::move(name));
    }
    static ModelError unsupported(std::string text) { return ModelError(Kind::Unsupported, std::move(text)); }
    static ModelError too_large(std::string what, std::uint64_t value, std::uint64_t limit);
    static ModelError image(PictureError error);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    std::uint64_t value() const { return value_; }
    std::uint64_t limit() const { return limit_; }
    const std::optional<PictureError>& picture_error() const { return picture_; }
    std::string display() const;

private:
    ModelError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
    std::uint64_t value_ = 0;
    std::uint64_t limit_ = 0;
    std::optional<PictureError> picture_;
};

namespace model_limits {
inline constexpr std::uint64_t kFileBytes = 67108864;
inline constexpr std::uint64_t kNodes = 1024;
inline constexpr std::uint64_t kAccessorElements = 3145728;
inline constexpr std::uint64_t kVertices = 1048576;
inline constexpr std::uint64_t kIndices = 3145728;
inline constexpr std::uint64_t kImageSide = 4096;
inline constexpr std::uint64_t kImagePixels = 33554432;
inline constexpr std::uint64_t kAnimationKeys = 1048576;
}  // namespace model_limits

// ---- the document as the reader sees it -------------------------------------

namespace gltf {

struct TextureInfoJson {
    std::uint64_t index = 0;
    std::uint64_t tex_coord = 0;
};
struct PbrJson {
    std::optional<std::array<float, 4>> base_color_factor;
    std::optional<TextureInfoJson> base_color_texture;
};
struct MaterialJson {
    std::optional<PbrJson> pbr;
    std::optional<TextureInfoJson> normal_texture;
    std::optional<TextureInfoJson> emissive_texture;
    std::optional<std::array<float, 3>> emissive_factor;
    std::optional<std::string> alpha_mode;
    std::optional<float> alpha_cutoff;
};
struct TextureJson {
    std::optional<std::uint64_t> source;
    std::vector<std::string> extensions;  // names only
};
struct ImageJson {
    std::optional<std::uint64_t> buffer_view;
    std::optional<std::string> mime_type;
    bool has_uri = false;
};
struct SceneJson {
    std::vector<std::uint64_t> nodes;
};
struct NodeJson {
    std::optional<std::string> name;
    std::vector<std::uint64_t> children;
    std::optional<std::uint64_t> mesh;
    std::optional<std::uint64_t> skin;
    std::optional<std::array<float, 16>> matrix;
    std::optional<std::array<float, 3>> translation;
    std::optional<std::array<float, 4>> rotation;
    std::optional<std::array<float, 3>> scale;
};
struct PrimitiveJson {
    std::vector<std::pair<std::string, std::uint64_t>> attributes;
    std::optional<std::uint64_t> indices;
    std::optional<std::uint64_t> material;
    std::optional<std::uint32_t> mode;
    bool has_targets = false;  // a non-empty list

    std::optional<std::uint64_t> attribute(std::string_view name) const;
};
struct MeshJson {
    std::optional<std::string> name;
    std::vector<PrimitiveJson> primitives;
};
struct AccessorJson {
    std::optional<std::uint64_t> buffer_view;
    std::uint64_t byte_offset = 0;
    std::uint32_t component_type = 0;
    bool normalized = false;
    std::uint64_t count = 0;
    std::string type;
    bool sparse = false;
};
struct BufferViewJson {
    std::uint64_t buffer = 0;
    std::uint64_t byte_offset = 0;
    std::uint64_t byte_length = 0;
    std::optional<std::uint64_t> byte_stride;
};
struct BufferJson {
    std::uint64_t byte_length = 0;
    bool has_uri = false;
};
struct ChannelJson {
    std::uint64_t sampler = 0;
    std::optional<std::uint64_t> node;
    std::string path;
};
struct SamplerJson {
    std::uint64_t input = 0;
    std::uint64_t output = 0;
    std::optional<std::string> interpolation;
};
struct AnimationJson {
    std::optional<std::string> name;
    std::vector<ChannelJson> channels;
    std::vector<SamplerJson> samplers;
};
struct Doc {
    std::string asset_version;
    std::vector<std::string> extensions_required;
    std::optional<std::uint64_t> scene;
    std::vector<SceneJson> scenes;
    std::vector<NodeJson> nodes;
    std::vector<MeshJson> meshes;
    std::vector<AccessorJson> accessors;
    std::vector<BufferViewJson> buffer_views;
    std::vector<BufferJson> buffers;
    std::vector<MaterialJson> materials;
    std::vector<TextureJson> textures;
    std::vector<ImageJson> images;
    std::vector<AnimationJson> animations;
    bool has_skins = false;  // a non-empty list
};

std::expected<Doc, ModelError> parse_doc(std::string_view json);

struct Chunks {
    std::span<const std::uint8_t> json;
    std::span<const std::uint8_t> bin;
};
std::expected<Chunks, ModelError> split_chunks(std::span<const std::uint8_t> file);

// The opening stage: size, container, chunks, document and its checks.
struct Opened {
    Doc doc;
    std::span<const std::uint8_t> bin;
};
std::expected<Opened, ModelError> open_glb(std::span<const std::uint8_t> file);

class Reader {
public:
    struct View {
        std::span<const std::uint8_t> bytes;
        std::optional<std::uint64_t> stride;
    };

    static std::expected<Reader, ModelError> create(const Doc& doc, std::span<const std::uint8_t> bin);
    std::expected<View, ModelError> view(std::uint64_t index) const;
    std::expected<const AccessorJson*, ModelError> accessor(std::uint64_t index, std::uint32_t components) const;
    std::expected<std::vector<float>, ModelError> floats(std::uint64_t index, std::uint32_t components) const;

private:
    Reader(const Doc& doc) : doc_(&doc) {}
    const Doc* doc_;
    std::vector<std::span<const std::uint8_t>> buffers_;
};

template <std::size_t N>
std::vector<std::array<float, N>> groups(const std::vector<float>& flat) {
    std::vector<std::array<float, N>> out(flat.size() / N);
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (std::size_t c = 0; c < N; ++c) out[i][c] = flat[i * N + c];
    }
    return out;
}
inline std::vector<std::array<float, 3>> triples(const std::vector<float>& flat) { return groups<3>(flat); }

}  // namespace gltf

// ---- decoded model -----------------------------------------------------------

struct ModelImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

enum class AlphaMode : std::uint8_t { Opaque = 0, Mask = 1, Blend = 2 };

struct ModelMaterial {
    std::array<float, 4> base_color_factor{1, 1, 1, 1};
    std::optional<std::size_t> base_color_texture;
    std::optional<std::size_t> normal_texture;
    std::optional<std::size_t> emissive_texture;
    std::array<float, 3> emissive_factor{0, 0, 0};
    float alpha_cutoff = 0.5f;
    AlphaMode alpha_mode = AlphaMode::Opaque;
};

struct ModelPrimitive {
    std::optional<std::size_t> material;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::uint32_t> indices;
    std::optional<std::vector<std::array<float, 3>>> normals;
    std::optional<std::vector<std::array<float, 2>>> texcoords;
    std::optional<std::vector<std::array<float, 4>>> colors;
};

struct ModelMesh {
    std::vector<ModelPrimitive> primitives;
    std::optional<std::string> name;
};

std::expected<std::vector<ModelImage>, ModelError> read_images(const std::vector<gltf::ImageJson>& images,
                                                               const gltf::Reader& reader);
std::expected<std::vector<ModelMaterial>, ModelError> read_materials(const gltf::Doc& doc, std::size_t image_count);
std::expected<std::vector<ModelMesh>, ModelError> read_meshes(const gltf::Doc& doc, const gltf::Reader& reader,
                                                              std::size_t material_count);

using Mat4 = std::array<float, 16>;  // column by column
using Vec4 = std::array<float, 4>;

Mat4 mul_matrix(const Mat4& a, const Mat4& b);
Vec4 slerp(const Vec4& a, const Vec4& b, float t);

struct NodeTransform {
    bool is_matrix = false;
    Mat4 matrix{};
    std::array<float, 3> translation{0, 0, 0};
    Vec4 rotation{0, 0, 0, 1};
    std::array<float, 3> scale{1, 1, 1};
};

struct ModelNode {
    std::optional<std::size_t> mesh;
    std::vector<std::size_t> children;
    std::optional<std::string> name;
    NodeTransform transform;
};

enum class Interpolation : std::uint8_t { Linear = 0, Step = 1 };
enum class ChannelPath : std::uint8_t { Translation = 0, Rotation = 1, Scale = 2 };

struct AnimationChannel {
    std::vector<float> times;
    std::vector<Vec4> values;
    std::size_t node = 0;
    Interpolation interpolation = Interpolation::Linear;
    ChannelPath path = ChannelPath::Translation;

    Vec4 sample(float t) const;
};

struct ModelAnimation {
    std::vector<AnimationChannel> channels;
    std::optional<std::string> name;
    float duration = 0;

    std::uint32_t frame_count() const;
    float frame_time(std::uint32_t frame) const;
};

struct ModelPart {
    enum class Kind : std::uint8_t { Body, Turret, Barrel, Shadow };
    Kind kind = Kind::Body;
    std::uint32_t number = 0;  // of turrets and barrels

    static std::optional<ModelPart> from_name(std::string_view name);
    bool operator==(const ModelPart&) const = default;
};

struct ModelBounds {
    std::array<float, 3> min{};
    std::array<float, 3> max{};
};

struct NodeTree {
    std::vector<ModelNode> nodes;
    std::vector<std::optional<std::size_t>> parents;
    std::vector<std::size_t> roots;
};
std::expected<NodeTree, ModelError> read_nodes(const gltf::Doc& doc, std::size_t mesh_count);
std::expected<std::vector<ModelAnimation>, ModelError> read_animations(
    const std::vector<gltf::AnimationJson>& animations, const gltf::Reader& reader, std::size_t node_count);

struct Model {
    std::vector<ModelNode> nodes;
    std::vector<std::optional<std::size_t>> parents;
    std::vector<std::size_t> roots;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelAnimation> animations;

    static std::expected<Model, ModelError> from_glb(std::span<const std::uint8_t> bytes);

    std::optional<std::size_t> part(ModelPart part) const;
    std::optional<std::size_t> part_clip(ModelPart part) const;
    std::optional<ModelBounds> body_bounds() const;
    std::optional<ModelBounds> mesh_bounds(std::size_t mesh) const;
    std::optional<ModelBounds> part_bounds(std::size_t node) const;
    Mat4 world_matrix_at(std::size_t node, std::optional<std::pair<std::size_t, float>> pose) const;
    Mat4 rest_world_matrix(std::size_t node) const { return world_matrix_at(node, std::nullopt); }
};

}  // namespace zarnik::assets::formats
