#include "util/packaging/mod_package.h"

#include "util/packaging/mod_package_native.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::packaging::mod_package {

std::expected<ModFolder, platform::IoError> ModFolder::open(const std::filesystem::path& folder, StopFlag stop) {
    ZARNIK_TRY_ASSIGN(auto prepared, native::prepare(folder, stop));
    if (!prepared) return ModFolder(Plain{folder});
    return ModFolder(Expanded{std::make_shared<platform::TempFolder>(std::move(*prepared))});
}

const std::filesystem::path& ModFolder::root() const noexcept {
    if (const auto* plain = std::get_if<Plain>(&value_)) return plain->path;
    return std::get<Expanded>(value_).folder->path();
}

namespace {

bool ascii_letters(std::string_view s) {
    for (char c : s) {
        if (!(c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

bool ascii_alnum(std::string_view s) {
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

bool is_mod_strings_file(std::string_view name) {
    std::string lowered = text::ascii::lower(name);
    if (lowered == "strings.ini") return true;
    constexpr std::string_view kPrefix = "strings.", kSuffix = ".ini";
    if (lowered.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (!lowered.starts_with(kPrefix) || !lowered.ends_with(kSuffix)) return false;
    std::string_view tag = std::string_view(lowered).substr(kPrefix.size(),
                                                            lowered.size() - kPrefix.size() - kSuffix.size());
    if (tag == "qps-ploc") return false;
    std::size_t index = 0, start = 0;
    while (start <= tag.size()) {
        std::size_t end = tag.find('-', start);
        if (end == std::string_view::npos) end = tag.size();
        std::string_view subtag = tag.substr(start, end - start);
        if (index == 0) {
            if (subtag.size() < 2 || subtag.size() > 3 || !ascii_letters(subtag)) return false;
        } else {
            if (index > 3 || subtag.size() < 2 || subtag.size() > 8 || !ascii_alnum(subtag)) return false;
        }
        ++index;
        start = end + 1;
    }
    return true;
}

}  // namespace zarnik::util::packaging::mod_package
