// Room INI packs, manifests, official rulesets and recorded room rules received
// from peers and replays: reading never crashes, a record that reads writes
// back to the same record, and binding fails cleanly or binds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "rules/pipeline/bound_room_inis.h"
#include "rules/pipeline/recorded_room_rules.h"
#include "rules/rules_log.h"

namespace rp = zarnik::rules::pipeline;
using Store = zarnik::assets::store::AssetStore<zarnik::assets::store::NoRoomInis>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::optional<Store> store = [] {
        zarnik::rules::rules_log::set_thread_sink([](std::string_view, std::string_view) {});
        auto dir = std::filesystem::temp_directory_path() / "zarnik-room-pack-fuzz";
        std::filesystem::create_directories(dir);
        auto opened = Store::from_ini_probe_root(dir);
        return opened ? std::optional<Store>(std::move(*opened)) : std::nullopt;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)rp::RoomIniManifest::from_json(text);
    if (auto official = rp::OfficialRuleset::from_json(text)) {
        auto again = rp::OfficialRuleset::from_json(official->to_json());
        if (!again || !(*again == *official)) std::abort();
        (void)official->validate("");
    }
    if (auto recorded = rp::RecordedRoomRules::from_json(text)) {
        auto again = rp::RecordedRoomRules::from_json(recorded->to_json());
        if (!again || !(*again == *recorded)) std::abort();
        if (store) (void)recorded->bind(*store);
    }
    auto sources = rp::Sources::from_json(text);
    if (!sources) return 0;
    auto again = rp::Sources::from_json(sources->to_json());
    if (!again || !(*again == *sources)) std::abort();
    if (store) {
        auto pack = rp::RoomIniPack::from_text(std::string(text));
        (void)rp::BoundRoomInis::bind_with_roots(*store, pack.manifest, std::span(data, size), sources->names[3],
                                                 std::nullopt);
    }
    return 0;
}
