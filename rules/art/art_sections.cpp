#include "rules/art/art_sections.h"

#include <algorithm>

namespace zarnik::rules::art {

bool zarn_only_section(const ini::IniSection& section) {
    const auto keys = section.physical_keys();
    if (keys.empty()) return false;
    return std::ranges::all_of(keys, [](std::string_view k) { return std::ranges::find(kOwnArtKeys, k) != kOwnArtKeys.end(); });
}

const ini::IniSection* sim_art_section(const ini::IniFile& art, std::string_view name) {
    const ini::IniSection* s = art.section(name);
    if (!s || zarn_only_section(*s)) return nullptr;
    return s;
}

}  // namespace zarnik::rules::art
