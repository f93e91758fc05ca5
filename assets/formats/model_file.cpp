// Binary glTF: the container, the JSON document and the accessor reader.
#include "assets/formats/model_file.h"
#include "util/error.h"

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zarnik::assets::formats {

using nlohmann::json;

ModelError ModelError::too_large(std::string what, std::uint64_t value, std::uint64_t limit) {
    ModelError e(Kind::TooLarge, std::move(what));
    e.value_ = value;
    e.limit_ = limit;
    return e;
}

ModelError ModelError::image(PictureError error) {
    ModelError e(Kind::Image, {});
    e.picture_ = std::move(error);
    return e;
}

std::string ModelError::display() const {
    switch (kind_) {
        case Kind::NotGlb: return "not a binary glTF (.glb) file";
        case Kind::Version: return fmt::format("glTF version {} is not 2", text_);
        case Kind::Json: return "glTF JSON is not readable: " + text_;
        case Kind::Malformed: return "malformed glTF: " + text_;
        case Kind::Draco: return "Draco mesh compression (KHR_draco_mesh_compression) is not supported";
        case Kind::Meshopt: return "meshopt compression (EXT_meshopt_compression) is not supported";
        case Kind::Basisu: return "KTX2/Basis textures (KHR_texture_basisu) are not supported";
        case Kind::Skins: return "skins are not supported";
        case Kind::MorphTargets: return "morph targets are not supported";
        case Kind::RequiredExtension: return fmt::format("required extension {} is not supported", text_);
        case Kind::Unsupported: return "not supported: " + text_;
        case Kind::TooLarge: return fmt::format("{}: {} is more than the {} a model may hold", text_, value_, limit_);
        case Kind::Image: return "embedded image: " + (picture_ ? picture_->display() : std::string());
    }
    return {};
}

namespace gltf {

std::optional<std::uint64_t> PrimitiveJson::attribute(std::string_view name) const {
    for (const auto& [key, index] : attributes) {
        if (key == name) return index;
    }
    return std::nullopt;
}

namespace {

// A type error of the document, naming the record and field.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void type_error(const char* record, const char* field, const char* expected) {
    throw FieldError(fmt::format("invalid type for `{}`: expected {} in struct {}", field, expected, record));
}

const json* field(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void require_object(const json& value, const char* record) {
    if (!value.is_object()) throw FieldError(fmt::format("invalid type: expected struct {}", record));
}

std::uint64_t as_u64(const json& value, const char* record, const char* key) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
    type_error(record, key, "an unsigned integer");
}
std::uint32_t as_u32(const json& value, const char* record, const char* key) {
    const std::uint64_t v = as_u64(value, record, key);
    if (v > UINT32_MAX) type_error(record, key, "an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(v);
}
float as_f32(const json& value, const char* record, const char* key) {
    if (!value.is_number()) type_error(record, key, "a number");
    return static_cast<float>(value.get<double>());
}
std::string as_text(const json& value, const char* record, const char* key) {
    if (!value.is_string()) type_error(record, key, "a string");
    return value.get<std::string>();
}
bool as_flag(const json& value, const char* record, const char* key) {
    if (!value.is_boolean()) type_error(record, key, "a boolean");
    return value.get<bool>();
}

std::optional<std::uint64_t> opt_u64(const json& o, const char* record, const char* key) {
    const json* v = field(o, key);
    if (!v || v->is_null()) return std::nullopt;
    return as_u64(*v, record, key);
}
std::uint64_t u64_or0(const json& o, const char* record, const char* key) {
    return opt_u64(o, record, key).value_or(0);
}
std::optional<std::string> opt_text(const json& o, const char* record, const char* key) {
    const json* v = field(o, key);
    if (!v || v->is_null()) return std::nullopt;
    return as_text(*v, record, key);
}
template <std::size_t N>
std::optional<std::array<float, N>> opt_floats(const json& o, const char* record, const char* key) {
    const json* v = field(o, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_array() || v->size() != N) {
        type_error(record, key, N == 3 ? "an array of 3 numbers" : N == 4 ? "an array of 4 numbers" : "an array of 16 numbers");
    }
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = as_f32((*v)[i], record, key);
    return out;
}
const json* opt_list(const json& o, const char* record, const char* key) {
    const json* v = field(o, key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_array()) type_error(record, key, "a sequence");
    return v;
}
std::vector<std::uint64_t> index_list(const json& o, const char* record, const char* key) {
    std::vector<std::uint64_t> out;
    if (const json* list = opt_list(o, record, key)) {
        for (const json& item : *list) out.push_back(as_u64(item, record, key));
    }
    return out;
}
bool non_empty_list(const json& o, const char* record, const char* key) {
    const json* list = opt_list(o, record, key);
    return list && !list->empty();
}
template <typename T, typename F>
std::vector<T> records(const json& o, const char* record, const char* key, F&& read) {
    std::vector<T> out;
    if (const json* list = opt_list(o, record, key)) {
        out.reserve(list->size());
        for (const json& item : *list) out.push_back(read(item));
    }
    return out;
}

TextureInfoJson texture_info(const json& v) {
    require_object(v, "TextureInfoJson");
    return {u64_or0(v, "TextureInfoJson", "index"), u64_or0(v, "TextureInfoJson", "texCoord")};
}
std::optional<TextureInfoJson> opt_texture_info(const json& o, const char* key) {
    const json* v = field(o, key);
    if (!v || v->is_null()) return std::nullopt;
    return texture_info(*v);
}

Doc read_doc(const json& root) {
    require_object(root, "Doc");
    Doc doc;
    if (const json* asset = field(root, "asset")) {
        require_object(*asset, "AssetJson");
        doc.asset_version = opt_text(*asset, "AssetJson", "version").value_or("");
    }
    if (const json* list = opt_list(root, "Doc", "extensionsRequired")) {
        for (const json& item : *list) doc.extensions_required.push_back(as_text(item, "Doc", "extensionsRequired"));
    }
    doc.scene = opt_u64(root, "Doc", "scene");
    doc.scenes = records<SceneJson>(root, "Doc", "scenes", [](const json& v) {
        require_object(v, "SceneJson");
        return SceneJson{index_list(v, "SceneJson", "nodes")};
    });
    doc.nodes = records<NodeJson>(root, "Doc", "nodes", [](const json& v) {
        require_object(v, "NodeJson");
        NodeJson n;
        n.name = opt_text(v, "NodeJson", "name");
        n.children = index_list(v, "NodeJson", "children");
        n.mesh = opt_u64(v, "NodeJson", "mesh");
        n.skin = opt_u64(v, "NodeJson", "skin");
        n.matrix = opt_floats<16>(v, "NodeJson", "matrix");
        n.translation = opt_floats<3>(v, "NodeJson", "translation");
        n.rotation = opt_floats<4>(v, "NodeJson", "rotation");
        n.scale = opt_floats<3>(v, "NodeJson", "scale");
        return n;
    });
    doc.meshes = records<MeshJson>(root, "Doc", "meshes", [](const json& v) {
        require_object(v, "MeshJson");
        MeshJson m;
        m.name = opt_text(v, "MeshJson", "name");
        m.primitives = records<PrimitiveJson>(v, "MeshJson", "primitives", [](const json& p) {
            require_object(p, "PrimitiveJson");
            PrimitiveJson prim;
            if (const json* attrs = field(p, "attributes")) {
                if (!attrs->is_object()) type_error("PrimitiveJson", "attributes", "a map");
                for (auto it = attrs->begin(); it != attrs->end(); ++it) {
                    prim.attributes.emplace_back(it.key(), as_u64(it.value(), "PrimitiveJson", "attributes"));
                }
            }
            prim.indices = opt_u64(p, "PrimitiveJson", "indices");
            prim.material = opt_u64(p, "PrimitiveJson", "material");
            if (const json* mode = field(p, "mode"); mode && !mode->is_null()) {
                prim.mode = as_u32(*mode, "PrimitiveJson", "mode");
            }
            prim.has_targets = non_empty_list(p, "PrimitiveJson", "targets");
            return prim;
        });
        return m;
    });
    doc.accessors = records<AccessorJson>(root, "Doc", "accessors", [](const json& v) {
        require_object(v, "AccessorJson");
        AccessorJson a;
        a.buffer_view = opt_u64(v, "AccessorJson", "bufferView");
        a.byte_offset = u64_or0(v, "AccessorJson", "byteOffset");
        if (const json* t = field(v, "componentType")) a.component_type = as_u32(*t, "AccessorJson", "componentType");
        if (const json* n = field(v, "normalized")) a.normalized = as_flag(*n, "AccessorJson", "normalized");
        a.count = u64_or0(v, "AccessorJson", "count");
        a.type = opt_text(v, "AccessorJson", "type").value_or("");
        if (const json* s = field(v, "sparse")) a.sparse = !s->is_null();
        return a;
    });
    doc.buffer_views = records<BufferViewJson>(root, "Doc", "bufferViews", [](const json& v) {
        require_object(v, "BufferViewJson");
        return BufferViewJson{u64_or0(v, "BufferViewJson", "buffer"), u64_or0(v, "BufferViewJson", "byteOffset"),
                              u64_or0(v, "BufferViewJson", "byteLength"), opt_u64(v, "BufferViewJson", "byteStride")};
    });
    doc.buffers = records<BufferJson>(root, "Doc", "buffers", [](const json& v) {
        require_object(v, "BufferJson");
        return BufferJson{u64_or0(v, "BufferJson", "byteLength"), opt_text(v, "BufferJson", "uri").has_value()};
    });
    doc.materials = records<MaterialJson>(root, "Doc", "materials", [](const json& v) {
        require_object(v, "MaterialJson");
        MaterialJson m;
        if (const json* pbr = field(v, "pbrMetallicRoughness"); pbr && !pbr->is_null()) {
            require_object(*pbr, "PbrJson");
            m.pbr = PbrJson{opt_floats<4>(*pbr, "PbrJson", "baseColorFactor"),
                            opt_texture_info(*pbr, "baseColorTexture")};
        }
        m.normal_texture = opt_texture_info(v, "normalTexture");
        m.emissive_texture = opt_texture_info(v, "emissiveTexture");
        m.emissive_factor = opt_floats<3>(v, "MaterialJson", "emissiveFactor");
        m.alpha_mode = opt_text(v, "MaterialJson", "alphaMode");
        if (const json* c = field(v, "alphaCutoff"); c && !c->is_null()) {
            m.alpha_cutoff = as_f32(*c, "MaterialJson", "alphaCutoff");
        }
        return m;
    });
    doc.textures = records<TextureJson>(root, "Doc", "textures", [](const json& v) {
        require_object(v, "TextureJson");
        TextureJson t;
        t.source = opt_u64(v, "TextureJson", "source");
        if (const json* ext = field(v, "extensions"); ext && !ext->is_null()) {
            if (!ext->is_object()) type_error("TextureJson", "extensions", "a map");
            for (auto it = ext->begin(); it != ext->end(); ++it) t.extensions.push_back(it.key());
        }
        return t;
    });
    doc.images = records<ImageJson>(root, "Doc", "images", [](const json& v) {
        require_object(v, "ImageJson");
        return ImageJson{opt_u64(v, "ImageJson", "bufferView"), opt_text(v, "ImageJson", "mimeType"),
                         opt_text(v, "ImageJson", "uri").has_value()};
    });
    doc.animations = records<AnimationJson>(root, "Doc", "animations", [](const json& v) {
        require_object(v, "AnimationJson");
        AnimationJson a;
        a.name = opt_text(v, "AnimationJson", "name");
        a.channels = records<ChannelJson>(v, "AnimationJson", "channels", [](const json& c) {
            require_object(c, "ChannelJson");
            ChannelJson ch;
            ch.sampler = u64_or0(c, "ChannelJson", "sampler");
            if (const json* target = field(c, "target")) {
                require_object(*target, "TargetJson");
                ch.node = opt_u64(*target, "TargetJson", "node");
                ch.path = opt_text(*target, "TargetJson", "path").value_or("");
            }
            return ch;
        });
        a.samplers = records<SamplerJson>(v, "AnimationJson", "samplers", [](const json& s) {
            require_object(s, "SamplerJson");
            return SamplerJson{u64_or0(s, "SamplerJson", "input"), u64_or0(s, "SamplerJson", "output"),
                               opt_text(s, "SamplerJson", "interpolation")};
        });
        return a;
    });
    doc.has_skins = non_empty_list(root, "Doc", "skins");
    return doc;
}

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

std::expected<Doc, ModelError> parse_doc(std::string_view text) {
    // Objects seen so far on the way down, with their keys, to refuse a key
    // given twice (the JSON library would keep the last one silently).
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: open_objects.emplace_back(); break;
            case json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case json::parse_event_t::key:
                if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second) {
                    duplicate = parsed.get<std::string>();
                    throw FieldError(fmt::format("duplicate field `{}`", duplicate));
                }
                break;
            default: break;
        }
        return true;
    };
    try {
        const json root = json::parse(text.begin(), text.end(), callback);
        return read_doc(root);
    } catch (const FieldError& e) {
        return std::unexpected(ModelError::json(e.what()));
    } catch (const json::exception& e) {
        return std::unexpected(ModelError::json(e.what()));
    }
}

std::expected<Chunks, ModelError> split_chunks(std::span<const std::uint8_t> file) {
    const std::uint64_t total = file.size() >= 12 ? std::min<std::uint64_t>(le32(file.data() + 8), file.size()) : 0;
    if (total < 13) return std::unexpected(ModelError::malformed("no JSON chunk"));
    Chunks chunks;
    bool json_seen = false;
    std::uint64_t offset = 12;
    while (offset < total) {
        if (offset + 8 > total) return std::unexpected(ModelError::malformed("truncated chunk header"));
        const std::uint32_t length = le32(file.data() + offset);
        const std::uint32_t type = le32(file.data() + offset + 4);
        if (offset + 8 + length > total) return std::unexpected(ModelError::malformed("chunk past the end of the file"));
        const auto data = file.subspan(static_cast<std::size_t>(offset + 8), length);
        if (type == 0x4E4F534Au) {
            if (!json_seen) chunks.json = data;
            json_seen = true;
        } else {
            if (!json_seen) return std::unexpected(ModelError::malformed("first chunk is not JSON"));
            if (type == 0x004E4942u && chunks.bin.empty() && length > 0) chunks.bin = data;
        }
        offset += 8 + std::uint64_t{length};
    }
    if (!json_seen) return std::unexpected(ModelError::malformed("no JSON chunk"));
    return chunks;
}

std::expected<Opened, ModelError> open_glb(std::span<const std::uint8_t> file) {
    if (file.size() > model_limits::kFileBytes) {
        return std::unexpected(ModelError::too_large("file bytes", file.size(), model_limits::kFileBytes));
    }
    if (file.size() < 4 || std::memcmp(file.data(), "glTF", 4) != 0) {
        return std::unexpected(ModelError::simple(ModelError::Kind::NotGlb));
    }
    if (file.size() < 8) return std::unexpected(ModelError::malformed("truncated header"));
    if (const std::uint32_t version = le32(file.data() + 4); version != 2) {
        return std::unexpected(ModelError::version(std::to_string(version)));
    }
    if (file.size() < 12) return std::unexpected(ModelError::malformed("truncated header"));
    if (le32(file.data() + 8) > file.size()) {
        return std::unexpected(ModelError::malformed("header length past the end of the file"));
    }
    ZARNIK_TRY_ASSIGN(auto chunks, split_chunks(file));
    ZARNIK_TRY_ASSIGN(auto doc, parse_doc(std::string_view(reinterpret_cast<const char*>(chunks.json.data()), chunks.json.size())));
    if (doc.asset_version.size() < 2 || doc.asset_version.compare(0, 2, "2.") != 0) {
        return std::unexpected(ModelError::version(doc.asset_version));
    }
    for (const std::string& ext : doc.extensions_required) {
        if (ext == "KHR_mesh_quantization") continue;
        if (ext == "KHR_texture_basisu") return std::unexpected(ModelError::simple(ModelError::Kind::Basisu));
        if (ext == "EXT_meshopt_compression" || ext == "KHR_meshopt_compression") {
            return std::unexpected(ModelError::simple(ModelError::Kind::Meshopt));
        }
        if (ext == "KHR_draco_mesh_compression") return std::unexpected(ModelError::simple(ModelError::Kind::Draco));
        return std::unexpected(ModelError::required_extension(ext));
    }
    if (doc.has_skins) return std::unexpected(ModelError::simple(ModelError::Kind::Skins));
    for (const NodeJson& node : doc.nodes) {
        if (node.skin) return std::unexpected(ModelError::simple(ModelError::Kind::Skins));
    }
    if (doc.nodes.size() > model_limits::kNodes) {
        return std::unexpected(ModelError::too_large("nodes", doc.nodes.size(), model_limits::kNodes));
    }
    return Opened{std::move(doc), chunks.bin};
}

std::expected<Reader, ModelError> Reader::create(const Doc& doc, std::span<const std::uint8_t> bin) {
    Reader reader(doc);
    if (doc.buffers.empty()) return reader;
    const BufferJson& first = doc.buffers[0];
    if (first.has_uri) return std::unexpected(ModelError::unsupported("buffers outside the .glb file"));
    if (first.byte_length > bin.size()) return std::unexpected(ModelError::malformed("buffer longer than the BIN chunk"));
    reader.buffers_.push_back(bin.first(static_cast<std::size_t>(first.byte_length)));
    if (doc.buffers.size() > 1) {
        if (!doc.buffers[1].has_uri) return std::unexpected(ModelError::malformed("only buffer 0 may use the BIN chunk"));
        return std::unexpected(ModelError::unsupported("buffers outside the .glb file"));
    }
    return reader;
}

std::expected<Reader::View, ModelError> Reader::view(std::uint64_t index) const {
    if (index >= doc_->buffer_views.size()) return std::unexpected(ModelError::malformed("bufferView index out of range"));
    const BufferViewJson& v = doc_->buffer_views[static_cast<std::size_t>(index)];
    if (v.buffer >= buffers_.size()) return std::unexpected(ModelError::malformed("buffer index out of range"));
    const auto buffer = buffers_[static_cast<std::size_t>(v.buffer)];
    std::uint64_t end = 0;
    if (__builtin_add_overflow(v.byte_offset, v.byte_length, &end) || end > buffer.size()) {
        return std::unexpected(ModelError::malformed("bufferView past the end of its buffer"));
    }
    return View{buffer.subspan(static_cast<std::size_t>(v.byte_offset), static_cast<std::size_t>(v.byte_length)),
                v.byte_stride};
}

std::expected<const AccessorJson*, ModelError> Reader::accessor(std::uint64_t index, std::uint32_t components) const {
    if (index >= doc_->accessors.size()) return std::unexpected(ModelError::malformed("accessor index out of range"));
    const AccessorJson& a = doc_->accessors[static_cast<std::size_t>(index)];
    if (a.sparse) return std::unexpected(ModelError::unsupported("sparse accessors"));
    std::uint32_t n = 0;
    if (a.type == "SCALAR") n = 1;
    else if (a.type == "VEC2") n = 2;
    else if (a.type == "VEC3") n = 3;
    else if (a.type == "VEC4") n = 4;
    else return std::unexpected(ModelError::malformed("accessor type " + a.type));
    if (n != components) {
        return std::unexpected(ModelError::malformed(
            fmt::format("accessor {} is {} where {} components are needed", index, a.type, components)));
    }
    if (a.count > model_limits::kAccessorElements) {
        return std::unexpected(ModelError::too_large("accessor elements", a.count, model_limits::kAccessorElements));
    }
    return &a;
}

std::expected<std::vector<float>, ModelError> Reader::floats(std::uint64_t index, std::uint32_t components) const {
    ZARNIK_TRY_ASSIGN(auto accessor_, accessor(index, components));
    const AccessorJson& a = *accessor_;
    std::uint32_t size = 0;
    switch (a.component_type) {
        case 5120: case 5121: size = 1; break;
        case 5122: case 5123: size = 2; break;
        case 5126: size = 4; break;
        case 5125: return std::unexpected(ModelError::malformed("unsigned int components in a float attribute"));
        default: return std::unexpected(ModelError::malformed(fmt::format("componentType {}", a.component_type)));
    }
    const std::size_t count = static_cast<std::size_t>(a.count);
    std::vector<float> out(count * components, 0.0f);
    if (!a.buffer_view) return out;
    ZARNIK_TRY_ASSIGN(auto view_, view(*a.buffer_view));
    const auto bytes = view_.bytes;
    const std::uint64_t element = std::uint64_t{components} * size;
    const std::uint64_t stride = view_.stride.value_or(element);
    if (stride < element) return std::unexpected(ModelError::malformed("byteStride smaller than an element"));
    if (count > 0) {
        std::uint64_t end = 0;
        if (__builtin_mul_overflow(std::uint64_t{count - 1}, stride, &end) ||
            __builtin_add_overflow(end, a.byte_offset, &end) || __builtin_add_overflow(end, element, &end) ||
            end > bytes.size()) {
            return std::unexpected(ModelError::malformed("accessor past the end of its bufferView"));
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        for (std::uint32_t c = 0; c < components; ++c) {
            const std::uint64_t at = a.byte_offset + k * stride + std::uint64_t{c} * size;
            if (at + size > bytes.size()) return std::unexpected(ModelError::malformed("accessor component unreadable"));
            const std::uint8_t* p = bytes.data() + at;
            float v = 0;
            switch (a.component_type) {
                case 5120: {
                    const auto s = static_cast<std::int8_t>(p[0]);
                    v = a.normalized ? std::max(static_cast<float>(s) / 127.0f, -1.0f) : static_cast<float>(s);
                    break;
                }
                case 5121: v = a.normalized ? static_cast<float>(p[0]) / 255.0f : static_cast<float>(p[0]); break;
                case 5122: {
                    const auto s = static_cast<std::int16_t>(p[0] | (p[1] << 8));
                    v = a.normalized ? std::max(static_cast<float>(s) / 32767.0f, -1.0f) : static_cast<float>(s);
                    break;
                }
                case 5123: {
                    const auto u = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
                    v = a.normalized ? static_cast<float>(u) / 65535.0f : static_cast<float>(u);
                    break;
                }
                default: {
                    const std::uint32_t bits = le32(p);
                    std::memcpy(&v, &bits, 4);
                    break;
                }
            }
            out[k * components + c] = v;
        }
    }
    return out;
}

}  // namespace gltf
}  // namespace zarnik::assets::formats
