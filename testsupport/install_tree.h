#pragma once
// A classic installation laid out in a temporary folder for asset store tests:
// archives written with the MIX writer, loose files, sub-folders.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::testsupport {

class InstallTree {
public:
    InstallTree() : dir_("zarnik-install") {}

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }

    // Writes an archive holding `files` plus "which.txt" (its own name), so a
    // lookup of "which.txt" tells which archive answered.
    std::filesystem::path archive(std::string_view name, std::vector<MixFile> files = {},
                                  MixForm form = MixForm::NewPlain) const {
        files.push_back(mix_file("which.txt", std::string(name)));
        Bytes bytes = write_mix(files, mix_options(form));
        return dir_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::filesystem::path file(std::string_view name, std::string_view text) const { return dir_.write(name, text); }

    // The archives an expansion installation must have to start, each holding
    // only its "which.txt".
    void expansion_required() const {
        for (std::string_view name : {"iv2md.mix", "iv2.mix", "cachemd.mix", "cache.mix", "localmd.mix", "local.mix",
                                      "conqmd.mix", "conquer.mix", "cameomd.mix", "cameo.mix"})
            archive(name);
    }
    // The same for the game without the expansion.
    void classic_required() const {
        for (std::string_view name : {"iv2.mix", "cache.mix", "local.mix", "conquer.mix", "cameo.mix"}) archive(name);
    }

private:
    TempDir dir_;
};

}  // namespace zarnik::testsupport
