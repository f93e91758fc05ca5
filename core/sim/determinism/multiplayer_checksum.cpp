#include "core/sim/determinism/multiplayer_checksum.h"

#include <fmt/format.h>

namespace zarnik::sim::determinism {

MultiplayerChecksumError MultiplayerChecksumError::duplicate_house(std::uint32_t house) {
    return {Kind::DuplicateHouse,
            fmt::format("house registration order contains duplicate house InternedId({})", house)};
}

MultiplayerChecksumError MultiplayerChecksumError::missing_house(std::uint32_t house) {
    return {Kind::MissingHouse, fmt::format("house registration order references missing house InternedId({})", house)};
}

MultiplayerChecksumError MultiplayerChecksumError::house_count_mismatch(std::size_t order, std::size_t store) {
    return {Kind::HouseCountMismatch,
            fmt::format("house registration order covers {} entries but the house store has {}", order, store)};
}

MultiplayerChecksumError MultiplayerChecksumError::absent_object(std::uint64_t id) {
    return {Kind::AbsentObject, fmt::format("checksum display/LogicClass entry {} is absent from every object registry", id)};
}

MultiplayerChecksumError MultiplayerChecksumError::invalid_wave_type(std::uint64_t id, std::uint8_t type) {
    return {Kind::InvalidWaveType, fmt::format("LogicClass Wave {} has invalid native wave type {}", id, type)};
}

std::uint8_t facing8(const ChecksumFacing& f, std::uint32_t frame) {
    std::uint16_t v = f.target;
    if (f.rate > 0 && f.timer_running) {
        const std::int64_t remaining =
            f.timer_start == -1 ? f.timer_duration
                                : static_cast<std::int64_t>(f.timer_duration) -
                                      (static_cast<std::int64_t>(frame) - static_cast<std::int64_t>(f.timer_start));
        const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(f.target - f.start));
        const auto magnitude = static_cast<std::uint16_t>(diff < 0 ? -static_cast<std::int32_t>(diff) : diff);
        if (remaining > 0 && magnitude >= static_cast<std::uint16_t>(f.rate)) {
            const auto steps = static_cast<std::uint16_t>(magnitude / static_cast<std::uint16_t>(f.rate));
            const std::int32_t per_frame = diff / static_cast<std::int32_t>(steps);
            v = static_cast<std::uint16_t>(static_cast<std::int64_t>(f.target) - per_frame * remaining);
        }
    }
    return static_cast<std::uint8_t>(((v >> 7) + 1) >> 1);
}

namespace {
template <typename... F>
struct Visit : F... {
    using F::operator()...;
};
template <typename... F>
Visit(F...) -> Visit<F...>;
}  // namespace

std::expected<ChecksumObject, MultiplayerChecksumError> checksum_object(std::uint64_t id, const ChecksumHolder& h) {
    using R = std::expected<ChecksumObject, MultiplayerChecksumError>;
    return std::visit(
        Visit{
            [](const holder::Entity& e) -> R {
                std::uint32_t kind = 1;
                switch (e.category) {
                    case ChecksumCategory::Unit: kind = 1; break;
                    case ChecksumCategory::Aircraft: kind = 2; break;
                    case ChecksumCategory::Structure: kind = 6; break;
                    case ChecksumCategory::Infantry: kind = 15; break;
                }
                return ChecksumObject{kind, e.x, e.y, 0};
            },
            [](const holder::Anim& a) -> R { return ChecksumObject{4, a.x, a.y, a.native_unique_id}; },
            [](const holder::VoxelAnim& a) -> R { return ChecksumObject{41, a.x, a.y, 0}; },
            [](const holder::Spotlight& s) -> R { return ChecksumObject{19, s.x, s.y, 0}; },
            [](const holder::ParticleSystem& p) -> R { return ChecksumObject{24, p.x, p.y, 0}; },
            [](const holder::TerrainObject& t) -> R {
                if (!t.cell) return ChecksumObject{36, 0, 0, 0};
                return ChecksumObject{36, t.cell->first * 256 + 128, t.cell->second * 256 + 128, 0};
            },
            [](const holder::Projectile& p) -> R { return ChecksumObject{8, p.x, p.y, 0}; },
            [&](const holder::Wave& w) -> R {
                if (w.native_wave_type > 3)
                    return std::unexpected(MultiplayerChecksumError::invalid_wave_type(id, w.native_wave_type));
                return ChecksumObject{576, w.x, w.y, 0};
            },
            [](const holder::Particle& p) -> R { return ChecksumObject{22, p.x, p.y, 0}; },
            [&](const holder::None&) -> R { return std::unexpected(MultiplayerChecksumError::absent_object(id)); },
        },
        h);
}

std::uint32_t module_checksum_digest(std::span<const std::uint64_t> values, std::span<const std::uint32_t> pages) {
    std::uint32_t h = 0x811c9dc5u;
    const auto byte = [&](std::uint8_t b) {
        h ^= b;
        h *= 0x01000193u;
    };
    for (std::uint64_t v : values)
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    for (std::uint32_t p : pages)
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(p >> (8 * i)));
    return h;
}

}  // namespace zarnik::sim::determinism
