#pragma once
// File names a mod sets by patching the host executable from its injected
// DLLs: finds the DLLs the client's launch loads and their hook lists, reads
// each within fixed limits and writes the agreed names into the mod's resource
// configuration. The DLLs are only read, never loaded.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/install/mod_definition.h"
#include "assets/install/resource_dlls.h"
#include "assets/install/resource_filename_patch.h"
#include "assets/install/install_error.h"

namespace zarnik::assets::install::mod_filenames {

inline constexpr std::uint64_t max_dll_bytes = 64u << 20;
inline constexpr std::uint64_t max_hook_list_bytes = 256u << 10;
inline constexpr std::uint64_t scan_budget_bytes = 256u << 20;
inline constexpr std::size_t max_probe_bytes = 65536;

// Bytes left for the whole scan; absent once a file broke a limit.
using ScanBudget = std::optional<std::uint64_t>;
using HeaderProbe = std::function<install::resource_filename_patch::ProbeResult(std::span<const std::uint8_t>)>;

// The whole file when it is a regular file within `limit` and the budget; a
// probe may first look at (and refuse) the leading bytes.
std::optional<std::vector<std::uint8_t>> read_bounded(const std::filesystem::path& path, std::uint64_t limit,
                                                      ScanBudget& budget, const HeaderProbe& probe);

// Whether one chunk (at most 255 bytes) of a hook-list line announces a hook.
bool declares_hook(std::string_view chunk);

// Applies the names the mod folder's DLLs patch to `config`. On error the
// configuration may be partly changed; the caller drops it.
std::expected<void, InstallError> apply(const std::filesystem::path& mod_folder, const ResourceDlls& dlls,
                                       ResourceConfig& config, bool cd_layout);

}  // namespace zarnik::assets::install::mod_filenames
