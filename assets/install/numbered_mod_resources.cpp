#include "assets/install/numbered_mod_resources.h"

#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "assets/store/asset_store.h"

namespace zarnik::assets::install::numbered_mod_resources {

std::expected<bool, InstallError> uses_classic_iv2(const std::filesystem::path& folder) {
    auto probe = store::AssetStore<store::NoRoomInis>::from_ini_probe_root(folder);
    if (!probe) return std::unexpected(InstallError::io(probe.error().display()));
    const auto ini_test = [&](std::string_view suffix) {
        for (std::string_view base : {"rules", "art", "ai", "mpmodes"}) {
            if (probe->contains(fmt::format("{}{}.ini", base, suffix))) return true;
        }
        return false;
    };
    if (ini_test("md")) return false;
    for (int n = 0; n <= 99; ++n) {
        if (probe->contains(fmt::format("expandmd{:02}.mix", n))) return false;
    }
    for (int n = 99; n >= 0; --n) {
        const std::string name = fmt::format("expand{:02}.mix", n);
        if (!probe->contains(name)) continue;
        if (auto loaded = probe->load_nested(name); !loaded) {
            store::log::record(store::log::Level::Warn, log_target, "Skipping unreadable classic archive {}: {}", name,
                        loaded.error().display());
        }
    }
    return ini_test("") && !ini_test("md");
}

}  // namespace zarnik::assets::install::numbered_mod_resources
