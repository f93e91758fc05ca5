#include "testsupport/vxl_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string_view>

#include "testsupport/asset_writers.h"
#include "testsupport/hva_writer.h"

namespace zarnik::testsupport {
namespace {

void put_f32(Bytes& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }

void put_name(Bytes& out, const std::string& name) {
    for (std::size_t i = 0; i < 16; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

}  // namespace

Bytes encode_vxl_limb_body(const VxlTailerSpec& tailer) {
    if (tailer.raw_body) return *tailer.raw_body;
    const std::size_t columns = std::size_t{tailer.size_x} * tailer.size_y;
    std::map<std::size_t, std::vector<assets::formats::VxlVoxel>> by_column;
    for (const auto& v : tailer.voxels) by_column[std::size_t{v.y} * tailer.size_x + v.x].push_back(v);
    Bytes starts;
    Bytes ends;
    Bytes data;
    for (std::size_t i = 0; i < columns; ++i) {
        auto it = by_column.find(i);
        if (it == by_column.end()) {
            put_u32(starts, 0xFFFFFFFFu);
            put_u32(ends, 0xFFFFFFFFu);
            continue;
        }
        auto column = it->second;
        std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) { return a.z < b.z; });
        put_u32(starts, static_cast<std::uint32_t>(data.size()));
        unsigned z = 0;
        for (std::size_t k = 0; k < column.size();) {
            std::size_t run = 1;
            while (k + run < column.size() && column[k + run].z == column[k].z + run) ++run;
            data.push_back(static_cast<std::uint8_t>(column[k].z - z));
            data.push_back(static_cast<std::uint8_t>(run));
            for (std::size_t r = 0; r < run; ++r) {
                data.push_back(column[k + r].colour);
                data.push_back(column[k + r].normal);
            }
            data.push_back(static_cast<std::uint8_t>(run));
            z = column[k].z + static_cast<unsigned>(run);
            k += run;
        }
        // Spans of a column fill it to the top, as the classic files do: a
        // reader walks on until z reaches the box's height.
        if (z < tailer.size_z) {
            data.push_back(static_cast<std::uint8_t>(tailer.size_z - z));
            data.push_back(0);
            data.push_back(0);
        }
        put_u32(ends, static_cast<std::uint32_t>(data.size() - 1));
    }
    Bytes out = starts;
    put_bytes(out, ends);
    put_bytes(out, data);
    return out;
}

Bytes write_vxl(const VxlSpec& spec) {
    Bytes body;
    std::vector<std::array<std::uint32_t, 3>> offsets;
    for (const auto& tailer : spec.tailers) {
        const std::uint32_t base = static_cast<std::uint32_t>(body.size());
        const std::uint32_t table = 4u * tailer.size_x * tailer.size_y;
        offsets.push_back({tailer.span_start_offset.value_or(base), tailer.span_end_offset.value_or(base + table),
                           tailer.span_data_offset.value_or(base + 2 * table)});
        put_bytes(body, encode_vxl_limb_body(tailer));
    }

    Bytes out;
    for (char c : std::string_view("Voxel Animation")) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    put_u32(out, spec.palette_count);
    put_u32(out, spec.limb_count.value_or(static_cast<std::uint32_t>(spec.headers.size())));
    put_u32(out, spec.tailer_count.value_or(static_cast<std::uint32_t>(spec.tailers.size())));
    put_u32(out, spec.body_size.value_or(static_cast<std::uint32_t>(body.size())));
    for (std::uint32_t p = 0; p < spec.palette_count; ++p) {
        out.push_back(16);
        out.push_back(31);
        for (int i = 0; i < 768; ++i) out.push_back(static_cast<std::uint8_t>(i));
    }
    for (const auto& header : spec.headers) {
        put_name(out, header.name);
        put_u32(out, header.tailer);
        put_u32(out, 0);
        put_u32(out, 2);
    }
    put_bytes(out, body);
    for (std::size_t t = 0; t < spec.tailers.size(); ++t) {
        const auto& tailer = spec.tailers[t];
        put_u32(out, offsets[t][0]);
        put_u32(out, offsets[t][1]);
        put_u32(out, offsets[t][2]);
        put_f32(out, tailer.scale);
        for (float v : tailer.transform) put_f32(out, v);
        for (float v : tailer.min_bounds) put_f32(out, v);
        for (float v : tailer.max_bounds) put_f32(out, v);
        out.push_back(tailer.size_x);
        out.push_back(tailer.size_y);
        out.push_back(tailer.size_z);
        out.push_back(tailer.normals_mode);
    }
    return out;
}

Bytes write_vxl(const std::vector<std::pair<std::string, VxlTailerSpec>>& limbs) {
    VxlSpec spec;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        spec.headers.push_back({limbs[i].first, static_cast<std::uint32_t>(i)});
        spec.tailers.push_back(limbs[i].second);
    }
    return write_vxl(spec);
}

Bytes write_hva(const std::vector<std::string>& section_names, const std::vector<std::array<float, 12>>& matrices,
                std::optional<std::uint32_t> frame_count, std::optional<std::uint32_t> section_count) {
    Bytes out;
    put_name(out, "model.hva");
    const auto sections = static_cast<std::uint32_t>(section_names.size());
    put_u32(out, frame_count.value_or(sections == 0 ? 0 : static_cast<std::uint32_t>(matrices.size() / sections)));
    put_u32(out, section_count.value_or(sections));
    for (const auto& name : section_names) put_name(out, name);
    for (const auto& m : matrices)
        for (float v : m) put_f32(out, v);
    return out;
}

}  // namespace zarnik::testsupport
