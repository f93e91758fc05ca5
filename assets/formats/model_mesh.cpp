// glTF images, materials and triangle meshes.
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "assets/formats/model_file.h"
#include "util/error.h"

namespace zarnik::assets::formats {

namespace {

constexpr std::uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::expected<std::optional<std::size_t>, ModelError> resolve_texture(const gltf::Doc& doc,
                                                                      const std::optional<gltf::TextureInfoJson>& info,
                                                                      std::size_t image_count) {
    if (!info) return std::nullopt;
    if (info->tex_coord != 0) {
        return std::unexpected(ModelError::unsupported("textures sampled with a TEXCOORD other than 0"));
    }
    if (info->index >= doc.textures.size()) return std::unexpected(ModelError::malformed("texture index out of range"));
    const gltf::TextureJson& texture = doc.textures[static_cast<std::size_t>(info->index)];
    if (texture.source) {
        if (*texture.source < image_count) return static_cast<std::size_t>(*texture.source);
        return std::unexpected(ModelError::malformed("image index out of range"));
    }
    for (const std::string& name : texture.extensions) {
        if (name == "KHR_texture_basisu") return std::unexpected(ModelError::simple(ModelError::Kind::Basisu));
    }
    return std::unexpected(ModelError::malformed("texture with no source image"));
}

// Index accessor: unsigned bytes, 16-bit or 32-bit values.
std::expected<std::vector<std::uint32_t>, ModelError> read_indices(const gltf::Reader& reader, std::uint64_t index) {
    ZARNIK_TRY_ASSIGN(auto accessor, reader.accessor(index, 1));
    const gltf::AccessorJson& a = *accessor;
    if (a.normalized) return std::unexpected(ModelError::malformed("normalized indices"));
    if (a.component_type < 5120 || a.component_type > 5126 || a.component_type == 5124) {
        return std::unexpected(ModelError::malformed(fmt::format("componentType {}", a.component_type)));
    }
    const auto count = static_cast<std::size_t>(a.count);
    if (!a.buffer_view) return std::vector<std::uint32_t>(count, 0);
    ZARNIK_TRY_ASSIGN(auto view, reader.view(*a.buffer_view));
    const std::uint32_t size = a.component_type <= 5121 ? 1 : a.component_type <= 5123 ? 2 : 4;
    const std::uint64_t stride = view.stride.value_or(size);
    if (stride < size) return std::unexpected(ModelError::malformed("byteStride smaller than an element"));
    if (count > 0) {
        std::uint64_t end = 0;
        if (__builtin_mul_overflow(std::uint64_t{count - 1}, stride, &end) ||
            __builtin_add_overflow(end, a.byte_offset, &end) || __builtin_add_overflow(end, std::uint64_t{size}, &end) ||
            end > view.bytes.size()) {
            return std::unexpected(ModelError::malformed("accessor past the end of its bufferView"));
        }
    }
    std::vector<std::uint32_t> out(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* p = view.bytes.data() + a.byte_offset + k * stride;
        switch (a.component_type) {
            case 5121: out[k] = p[0]; break;
            case 5123: out[k] = static_cast<std::uint32_t>(p[0] | (p[1] << 8)); break;
            case 5125:
                out[k] = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
                break;
            default: return std::unexpected(ModelError::malformed("accessor component unreadable"));
        }
    }
    return out;
}

}  // namespace

std::expected<std::vector<ModelImage>, ModelError> read_images(const std::vector<gltf::ImageJson>& images,
                                                               const gltf::Reader& reader) {
    std::vector<ModelImage> out;
    std::uint64_t pixels = 0;
    for (const gltf::ImageJson& image : images) {
        if (image.mime_type && *image.mime_type == "image/ktx2") {
            return std::unexpected(ModelError::simple(ModelError::Kind::Basisu));
        }
        if (image.has_uri) return std::unexpected(ModelError::unsupported("images outside the .glb file"));
        if (!image.buffer_view) return std::unexpected(ModelError::malformed("image with neither uri nor bufferView"));
        ZARNIK_TRY_ASSIGN(auto view, reader.view(*image.buffer_view));
        const auto bytes = view.bytes;
        if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
            return std::unexpected(ModelError::unsupported("images that are not PNG"));
        }
        auto header = PictureHeader::read(bytes);
        if (!header) return std::unexpected(ModelError::image(header.error()));
        const std::uint32_t side = std::max(header->width, header->height);
        if (side > model_limits::kImageSide) {
            return std::unexpected(ModelError::too_large("image side", side, model_limits::kImageSide));
        }
        pixels += std::uint64_t{header->width} * header->height * header->frames;
        if (pixels > model_limits::kImagePixels) {
            return std::unexpected(ModelError::too_large("image pixels", pixels, model_limits::kImagePixels));
        }
        auto frames = PictureFrames::decode(bytes);
        if (!frames) return std::unexpected(ModelError::image(frames.error()));
        if (frames->frames.empty()) return std::unexpected(ModelError::image(PictureError::no_frames()));
        out.push_back(ModelImage{std::move(frames->frames.front()), frames->width, frames->height});
    }
    return out;
}

std::expected<std::vector<ModelMaterial>, ModelError> read_materials(const gltf::Doc& doc, std::size_t image_count) {
    std::vector<ModelMaterial> out;
    for (const gltf::MaterialJson& m : doc.materials) {
        ModelMaterial material;
        if (m.alpha_mode) {
            if (*m.alpha_mode == "OPAQUE") material.alpha_mode = AlphaMode::Opaque;
            else if (*m.alpha_mode == "MASK") material.alpha_mode = AlphaMode::Mask;
            else if (*m.alpha_mode == "BLEND") material.alpha_mode = AlphaMode::Blend;
            else return std::unexpected(ModelError::malformed("alphaMode " + *m.alpha_mode));
        }
        if (m.pbr) {
            material.base_color_factor = m.pbr->base_color_factor.value_or(std::array<float, 4>{1, 1, 1, 1});
            ZARNIK_TRY_ASSIGN(auto base, resolve_texture(doc, m.pbr->base_color_texture, image_count));
            material.base_color_texture = base;
        }
        ZARNIK_TRY_ASSIGN(auto normal, resolve_texture(doc, m.normal_texture, image_count));
        material.normal_texture = normal;
        material.emissive_factor = m.emissive_factor.value_or(std::array<float, 3>{0, 0, 0});
        ZARNIK_TRY_ASSIGN(auto emissive, resolve_texture(doc, m.emissive_texture, image_count));
        material.emissive_texture = emissive;
        material.alpha_cutoff = m.alpha_cutoff.value_or(0.5f);
        out.push_back(material);
    }
    return out;
}

std::expected<std::vector<ModelMesh>, ModelError> read_meshes(const gltf::Doc& doc, const gltf::Reader& reader,
                                                              std::size_t material_count) {
    std::vector<ModelMesh> out;
    std::uint64_t vertices = 0;
    std::uint64_t indices = 0;
    for (const gltf::MeshJson& mesh : doc.meshes) {
        ModelMesh model_mesh;
        for (const gltf::PrimitiveJson& p : mesh.primitives) {
            if (p.has_targets) return std::unexpected(ModelError::simple(ModelError::Kind::MorphTargets));
            const std::uint32_t mode = p.mode.value_or(4);
            if (mode != 4) {
                return std::unexpected(ModelError::unsupported(fmt::format("primitive mode {} (only triangle lists)", mode)));
            }
            const auto position = p.attribute("POSITION");
            if (!position) return std::unexpected(ModelError::malformed("primitive without POSITION"));
            ZARNIK_TRY_ASSIGN(auto flat, reader.floats(*position, 3));
            ModelPrimitive prim;
            prim.positions = gltf::triples(flat);
            for (const auto& v : prim.positions) {
                if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                    return std::unexpected(ModelError::malformed("non-finite POSITION"));
                }
            }
            const std::size_t count = prim.positions.size();
            vertices += count;
            if (vertices > model_limits::kVertices) {
                return std::unexpected(ModelError::too_large("vertices", vertices, model_limits::kVertices));
            }
            if (const auto normal = p.attribute("NORMAL")) {
                ZARNIK_TRY_ASSIGN(auto values, reader.floats(*normal, 3));
                prim.normals = gltf::groups<3>(values);
                if (prim.normals->size() != count) {
                    return std::unexpected(ModelError::malformed("NORMAL count differs from POSITION"));
                }
            }
            if (const auto uv = p.attribute("TEXCOORD_0")) {
                ZARNIK_TRY_ASSIGN(auto values, reader.floats(*uv, 2));
                prim.texcoords = gltf::groups<2>(values);
                if (prim.texcoords->size() != count) {
                    return std::unexpected(ModelError::malformed("TEXCOORD_0 count differs from POSITION"));
                }
            }
            if (const auto color = p.attribute("COLOR_0")) {
                const bool rgb = *color < doc.accessors.size() &&
                                 doc.accessors[static_cast<std::size_t>(*color)].type == "VEC3";
                ZARNIK_TRY_ASSIGN(auto values, reader.floats(*color, rgb ? 3 : 4));
                std::vector<std::array<float, 4>> colors;
                if (rgb) {
                    for (const auto& c : gltf::groups<3>(values)) colors.push_back({c[0], c[1], c[2], 1.0f});
                } else {
                    colors = gltf::groups<4>(values);
                }
                if (colors.size() != count) {
                    return std::unexpected(ModelError::malformed("COLOR_0 count differs from POSITION"));
                }
                prim.colors = std::move(colors);
            }
            if (p.indices) {
                ZARNIK_TRY_ASSIGN(auto read, read_indices(reader, *p.indices));
                prim.indices = std::move(read);
            } else {
                prim.indices.resize(count);
                for (std::size_t i = 0; i < count; ++i) prim.indices[i] = static_cast<std::uint32_t>(i);
            }
            if (prim.indices.size() % 3 != 0) {
                return std::unexpected(ModelError::malformed("index count not a multiple of 3"));
            }
            for (std::uint32_t i : prim.indices) {
                if (i >= count) return std::unexpected(ModelError::malformed("vertex index out of range"));
            }
            indices += prim.indices.size();
            if (indices > model_limits::kIndices) {
                return std::unexpected(ModelError::too_large("indices", indices, model_limits::kIndices));
            }
            if (p.material) {
                if (*p.material >= material_count) {
                    return std::unexpected(ModelError::malformed("material index out of range"));
                }
                prim.material = static_cast<std::size_t>(*p.material);
            }
            model_mesh.primitives.push_back(std::move(prim));
        }
        model_mesh.name = mesh.name;
        out.push_back(std::move(model_mesh));
    }
    return out;
}

}  // namespace zarnik::assets::formats
