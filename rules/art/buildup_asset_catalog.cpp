#include "rules/art/buildup_asset_catalog.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "rules/art/shp_names.h"
#include "util/classic/x87.h"
#include "util/text/ascii.h"

namespace zarnik::rules::art {

namespace {

using util::classic::X87Chop53;

}  // namespace

BuildupControl BuildupAssetCatalog::control(std::string_view name) const {
    auto it = controls.find(util::text::ascii::upper(name));
    return it == controls.end() ? BuildupControl{0, 1, 0} : it->second;
}

bool BuildupAssetCatalog::has_buildup(std::string_view name) const {
    return controls.contains(util::text::ascii::upper(name));
}

std::int32_t BuildupAssetCatalog::sell_rate(std::string_view name) const {
    auto it = sell_rates.find(util::text::ascii::upper(name));
    return it == sell_rates.end() ? control(name).rate : it->second;
}

BuildupAssetCatalog BuildupAssetCatalog::bind(std::span<const BuildupBuilding> buildings, BuildupArtSource& source,
                                              std::string_view theater_name, double general_buildup_time,
                                              bool ozzar) {
    namespace bc = buildup_asset_catalog;
    BuildupAssetCatalog catalog;
    for (const auto& b : buildings) {
        if (!b.buildup) continue;
        auto [first, second] = art_data::building_shp_names(*b.buildup, theater_name);
        std::int32_t frames = 0;
        if (!b.declares_picture) {
            auto bytes = source.read_noting(first);
            if (!bytes) bytes = source.read_noting(second);
            const auto count = bytes ? bc::shp_header_frame_count(*bytes) : std::nullopt;
            if (!count) continue;
            frames = *count;
        } else {
            const std::string replaced[] = {std::move(first), std::move(second)};
            const auto header = source.buildup_picture_frames(b.image, b.id, *b.buildup + ".png", replaced);
            if (!header || !*header) continue;
            frames = static_cast<std::int32_t>(std::min<std::uint32_t>(**header, 32767));
        }
        if (ozzar) {
            const std::int32_t steps = bc::buildup_steps(frames, b.gate, b.gate_stages);
            const double buildup_time = b.ozzar_buildup_time.value_or(general_buildup_time);
            const double sell_time = b.ozzar_sell_time.value_or(buildup_time);
            const std::int32_t rate = steps > 0 ? bc::ozzar_buildup_frames(steps, buildup_time) : 1;
            const std::int32_t sell = steps > 0 ? bc::ozzar_buildup_frames(steps, sell_time) : 1;
            catalog.store(b.id, {0, steps, rate}, sell);
        } else {
            catalog.store(b.id, bc::buildup_control(frames, b.gate, b.gate_stages, general_buildup_time), std::nullopt);
        }
    }
    catalog.folder_files = source.take_noted();
    return catalog;
}

void BuildupAssetCatalog::store(std::string_view type_id, BuildupControl c, std::optional<std::int32_t> sell) {
    std::string key = util::text::ascii::upper(type_id);
    if (sell) sell_rates.insert_or_assign(key, *sell);
    controls.insert_or_assign(std::move(key), c);
}

namespace buildup_asset_catalog {

std::int32_t buildup_steps(std::int32_t frame_count, bool gate, std::int32_t gate_stages) {
    if (gate) return static_cast<std::int32_t>(static_cast<std::uint32_t>(gate_stages) + 1u);
    return frame_count / 2;
}

BuildupControl buildup_control(std::int32_t frame_count, bool gate, std::int32_t gate_stages, double buildup_time) {
    const std::int32_t steps = buildup_steps(frame_count, gate, gate_stages);
    if (steps <= 0 || (gate && gate_stages == std::numeric_limits<std::int32_t>::max())) return {0, steps, 1};
    const auto time = X87Chop53::load_f64(std::bit_cast<std::uint64_t>(buildup_time));
    if (!time) return {0, steps, 0};
    const auto scaled = X87Chop53::mul(*time, X87Chop53::load_i32(900));
    const auto rate = X87Chop53::div(scaled, X87Chop53::load_i32(steps));
    if (!rate) return {0, steps, 0};
    return {0, steps, X87Chop53::ftol_i32_low_masked(*rate)};
}

std::int32_t ozzar_buildup_frames(std::int32_t steps, double time) {
    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    if (steps == 0) return kIndefinite;
    const auto t = X87Chop53::load_f64(std::bit_cast<std::uint64_t>(time));
    if (!t) return kIndefinite;
    const auto per_step = X87Chop53::div(*t, X87Chop53::load_i32(steps));
    if (!per_step) return kIndefinite;
    const auto v = X87Chop53::ftol_i64(X87Chop53::mul(*per_step, X87Chop53::load_i32(900)));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
        return kIndefinite;
    }
    return static_cast<std::int32_t>(*v);
}

std::optional<std::int32_t> shp_header_frame_count(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8)));
}

}  // namespace buildup_asset_catalog

}  // namespace zarnik::rules::art
