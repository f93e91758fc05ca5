#pragma once
// Binary glTF (.glb) writer for model fixtures: a JSON document built with
// nlohmann::json plus a BIN chunk assembled from typed arrays. Every field is
// written as given, so tests can also build files a reader must refuse.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zarnik::testsupport {

using GlbBytes = std::vector<std::uint8_t>;

class GlbWriter {
public:
    GlbWriter();

    nlohmann::json doc;
    std::vector<std::uint8_t> bin;

    // Appends bytes (4-aligned) as a new buffer view; gives its index.
    std::size_t add_view(std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> stride = std::nullopt);
    // An accessor over a view.
    std::size_t add_accessor(std::optional<std::size_t> view, std::uint32_t component_type, std::uint64_t count,
                             const std::string& type, bool normalized = false, std::uint64_t byte_offset = 0);
    // Float data as a view and a tightly packed accessor of `type`.
    std::size_t add_floats(const std::vector<float>& values, const std::string& type);
    // Unsigned 16-bit or 8-bit scalars (indices).
    std::size_t add_u16(const std::vector<std::uint16_t>& values);
    std::size_t add_u8(const std::vector<std::uint8_t>& values, const std::string& type = "SCALAR",
                       bool normalized = false);
    // An embedded image (bytes as given) with an optional mime type; gives its index.
    std::size_t add_image(std::span<const std::uint8_t> bytes, std::optional<std::string> mime = "image/png");

    // The whole file: header, JSON chunk (space padded), BIN chunk when not
    // empty; buffers[0].byteLength is set to the BIN size unless already set.
    GlbBytes finish() const;
};

// A container around the given JSON text and BIN bytes; `version` and a
// `total` length override let tests break the header.
GlbBytes write_glb(const std::string& json, std::span<const std::uint8_t> bin, std::uint32_t version = 2,
                   std::optional<std::uint32_t> total = std::nullopt);

}  // namespace zarnik::testsupport
