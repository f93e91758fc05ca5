// Mod packages are ZIP archives from the internet: the merge either refuses
// an archive with a message or lays plain files and folders, all inside the
// destination folder and never a link, within its entry budget. Stored
// entries' CRCs are recomputed on the mutated input, so extraction runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/packaging/mod_package_native.h"
#include "util/platform/temp_folder.h"
#include "checksums.h"

namespace fs = std::filesystem;
using namespace zarnik::util::packaging;
using namespace zarnik::util::platform;
using namespace zarnik::util::packaging::mod_package::native;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder work = [] {
        auto made = TempFolder::create("zarnik-fuzz-merge-");
        if (!made) std::abort();
        return std::move(*made);
    }();
    const fs::path zip = work.path() / "part.zip";
    {
        std::ofstream out(zip, std::ios::binary | std::ios::trunc);
        std::vector<std::uint8_t> bytes(data, data + size);
        zarnik::fuzz::fix_zip_crcs(bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto dest = TempFolder::create_in(work.path(), "dest-");
    if (!dest) std::abort();
    Merge merge(dest->path(), nullptr);
    std::vector<Part> parts = {{zip, "part", false}};
    auto laid = merge.apply(parts);
    if (!laid && laid.error().display().empty()) std::abort();
    if (merge.entries_left > kMaxEntries || merge.bytes_left > kMaxBytes) std::abort();
    const fs::path root = fs::canonical(dest->path());
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct ::stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) std::abort();
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) std::abort();
        const std::string inside = fs::canonical(it->path()).string();
        if (inside.compare(0, root.string().size(), root.string()) != 0) std::abort();
    }
    return 0;
}
