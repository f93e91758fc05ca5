#pragma once
// Runs a game-data pack install for the application and turns its progress
// and its outcome into status events (see import_status).

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>

#include "util/packaging/import_status.h"
#include "util/platform/io_error.h"
#include "util/packaging/resource_pack.h"

namespace zarnik::util::packaging::pack_import {

inline constexpr const char* kTarget = "zarnik_util::util::pack_import";
// Progress is noted at least every this many bytes, and at the end.
inline constexpr std::uint64_t kProgressStep = 16ULL << 20;

using Completion = std::function<std::expected<void, platform::IoError>(const Installed&)>;

// The progress observer of an import: notes `Total` on the first call, then
// `Progress` at the end and whenever 16 MiB more are done.
packaging::resource_pack::Progress progress_notes();

// Installs the pack, noting `Total` and `Progress` events as it goes, and
// returns the event that tells the outcome.
ImportEvent install(const std::filesystem::path& zip, const std::filesystem::path& root,
                    const std::atomic<bool>& stop, const packaging::resource_pack::SpaceProbe& probe,
                    const Completion& completion);

}  // namespace zarnik::util::packaging::pack_import
