#include "testsupport/glb_writer.h"
#include "testsupport/asset_writers.h"

#include <cstring>

namespace zarnik::testsupport {

GlbWriter::GlbWriter() { doc = {{"asset", {{"version", "2.0"}}}}; }

std::size_t GlbWriter::add_view(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> stride) {
    while (bin.size() % 4) bin.push_back(0);
    nlohmann::json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}};
    if (stride) view["byteStride"] = *stride;
    bin.insert(bin.end(), bytes.begin(), bytes.end());
    doc["bufferViews"].push_back(view);
    return doc["bufferViews"].size() - 1;
}

std::size_t GlbWriter::add_accessor(std::optional<std::size_t> view, std::uint32_t component_type, std::uint64_t count,
                                    const std::string& type, bool normalized, std::uint64_t byte_offset) {
    nlohmann::json accessor = {{"componentType", component_type}, {"count", count}, {"type", type}};
    if (view) accessor["bufferView"] = *view;
    if (normalized) accessor["normalized"] = true;
    if (byte_offset) accessor["byteOffset"] = byte_offset;
    doc["accessors"].push_back(accessor);
    return doc["accessors"].size() - 1;
}

std::size_t GlbWriter::add_floats(const std::vector<float>& values, const std::string& type) {
    const std::size_t n = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
    std::vector<std::uint8_t> bytes(values.size() * 4);
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return add_accessor(add_view(bytes), 5126, values.size() / n, type);
}

std::size_t GlbWriter::add_u16(const std::vector<std::uint16_t>& values) {
    std::vector<std::uint8_t> bytes;
    for (auto v : values) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return add_accessor(add_view(bytes), 5123, values.size(), "SCALAR");
}

std::size_t GlbWriter::add_u8(const std::vector<std::uint8_t>& values, const std::string& type, bool normalized) {
    const std::size_t n = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
    return add_accessor(add_view(values), 5121, values.size() / n, type, normalized);
}

std::size_t GlbWriter::add_image(std::span<const std::uint8_t> bytes, std::optional<std::string> mime) {
    nlohmann::json image = {{"bufferView", add_view(bytes)}};
    if (mime) image["mimeType"] = *mime;
    doc["images"].push_back(image);
    return doc["images"].size() - 1;
}

GlbBytes GlbWriter::finish() const {
    nlohmann::json out = doc;
    if (!bin.empty() && !out.contains("buffers")) out["buffers"] = {{{"byteLength", bin.size()}}};
    return write_glb(out.dump(), bin);
}

GlbBytes write_glb(const std::string& json, std::span<const std::uint8_t> bin, std::uint32_t version,
                   std::optional<std::uint32_t> total) {
    std::string text = json;
    while (text.size() % 4) text.push_back(' ');
    std::vector<std::uint8_t> data(bin.begin(), bin.end());
    while (data.size() % 4) data.push_back(0);
    GlbBytes out = {'g', 'l', 'T', 'F'};
    put_u32(out, version);
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), text.begin(), text.end());
    if (!data.empty()) {
        put_u32(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), data.begin(), data.end());
    }
    const std::uint32_t length = total.value_or(static_cast<std::uint32_t>(out.size()));
    for (int i = 0; i < 4; ++i) out[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return out;
}

}  // namespace zarnik::testsupport
