// Game-data packs are ZIP files the player picks: the planner either refuses
// the archive with a message or names one game folder that is a plain folder
// name, and every entry it would unpack stays inside the staging folder.
// Stored entries' CRCs are recomputed on the mutated input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "checksums.h"
#include "util/packaging/resource_pack.h"
#include "util/packaging/zip_archive.h"
#include "util/text/relative_path.h"

using namespace zarnik::util::packaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    zarnik::fuzz::fix_zip_crcs(bytes);
    auto archive = zip_archive::Archive::open_memory(std::span<const std::uint8_t>(bytes));
    if (!archive) {
        if (archive.error().display().empty()) std::abort();
        return 0;
    }
    auto plan = resource_pack::plan(*archive);
    if (!plan) {
        if (plan.error().display().empty()) std::abort();
        return 0;
    }
    const std::string& game = plan->game;
    if (game.empty() || game == "." || game == ".." || game.front() == '.' ||
        game.find_first_of("/\\") != std::string::npos || game.find('\0') != std::string::npos) {
        std::abort();
    }
    // A plan is only made when no entry escapes and none is a link.
    for (std::uint64_t i = 0; i < archive->size(); ++i) {
        auto entry = archive->entry(i);
        if (!entry) continue;
        auto parts = zarnik::util::text::relative_path::split(entry->name);
        if (!parts || entry->is_symlink) std::abort();
        for (const auto& p : *parts) {
            if (p.empty() || p == "." || p == ".." || p.find_first_of("/\\") != std::string::npos) std::abort();
        }
    }
    return 0;
}
