#include "assets/archive/archive_names.h"
#include "util/text/ascii.h"

#include <fmt/format.h>

namespace zarnik::assets::archive {

namespace {

bool stem_char(char c) noexcept {
    return util::text::ascii::is_alnum(c) || c == '-' || c == '_';
}

bool valid_prefix(std::string_view p) noexcept {
    return p.size() >= 1 && p.size() <= 249 && archive_names::plain_stem(p);
}

bool valid_mix_name(std::string_view n) noexcept {
    if (n.size() < 5 || n.size() > 255) return false;
    if (!util::text::ascii::iequals(n.substr(n.size() - 4), ".mix")) return false;
    std::string_view stem = n.substr(0, n.size() - 4);
    return archive_names::plain_stem(stem) && !archive_names::reserved_device(stem);
}

}  // namespace

ArchiveNames ArchiveNames::defaults() { return {"expandmd", "mapsmd", "multimd.mix", "thememd.mix", "movmd"}; }

ArchiveNames ArchiveNames::iv2() { return {"expand", "maps", "multi.mix", "theme.mix", "movies"}; }

std::expected<void, std::string> ArchiveNames::validate() const {
    const std::pair<const char*, const std::string*> prefixes[] = {
        {"expansion_prefix", &expansion_prefix}, {"map_prefix", &map_prefix}, {"movie_prefix", &movie_prefix}};
    for (const auto& [field, value] : prefixes) {
        if (!valid_prefix(*value)) {
            return std::unexpected(
                fmt::format("archive {} must be a nonempty prefix of ASCII letters, digits, _ or -", field));
        }
    }
    const std::pair<const char*, const std::string*> names[] = {{"multiplayer", &multiplayer}, {"theme", &theme}};
    for (const auto& [field, value] : names) {
        if (!valid_mix_name(*value)) {
            return std::unexpected(
                fmt::format("archive {} must be a plain .mix filename of ASCII letters, digits, _ or -", field));
        }
    }
    return {};
}

namespace archive_names {

bool plain_stem(std::string_view text) noexcept {
    if (text.empty()) return false;
    for (char c : text) {
        if (!stem_char(c)) return false;
    }
    return true;
}

bool reserved_device(std::string_view stem) noexcept {
    for (std::string_view dev : {"con", "prn", "aux", "nul"}) {
        if (util::text::ascii::iequals(stem, dev)) return true;
    }
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9') {
        std::string_view head = stem.substr(0, 3);
        return util::text::ascii::iequals(head, "com") || util::text::ascii::iequals(head, "lpt");
    }
    return false;
}

}  // namespace archive_names

}  // namespace zarnik::assets::archive
