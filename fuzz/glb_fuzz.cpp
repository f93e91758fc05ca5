// Binary glTF models on arbitrary bytes: the whole read, then every query on
// what was read. Nothing may crash, read past the data or allocate without
// bound. Inputs that do not start with a container header get one, so most
// runs reach the chunk split and the JSON document.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/formats/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::assets::formats;
    std::vector<std::uint8_t> bytes;
    if (size >= 4 && std::memcmp(data, "glTF", 4) == 0) {
        bytes.assign(data, data + size);
    } else {
        // Header, then the input as one JSON chunk.
        const auto n = static_cast<std::uint32_t>(size);
        const auto total = static_cast<std::uint32_t>(size + 20);
        bytes = {'g', 'l', 'T', 'F', 2, 0, 0, 0};
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        bytes.insert(bytes.end(), {'J', 'S', 'O', 'N'});
        bytes.insert(bytes.end(), data, data + size);
    }
    auto model = Model::from_glb(bytes);
    if (!model) return 0;
    (void)model->body_bounds();
    (void)model->part_clip({ModelPart::Kind::Turret, 0});
    for (std::size_t i = 0; i < model->nodes.size() && i < 16; ++i) {
        (void)model->part_bounds(i);
        (void)model->world_matrix_at(i, std::pair{std::size_t{0}, 0.5f});
    }
    for (std::size_t i = 0; i < model->meshes.size() && i < 16; ++i) (void)model->mesh_bounds(i);
    for (const auto& animation : model->animations) {
        (void)animation.frame_count();
        (void)animation.frame_time(7);
        for (const auto& channel : animation.channels) (void)channel.sample(0.3f);
    }
    return 0;
}
