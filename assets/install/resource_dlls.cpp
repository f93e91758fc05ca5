#include "assets/install/resource_dlls.h"

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::assets::install {

namespace {

bool same(std::string_view a, std::string_view b) { return util::platform::case_insensitive_path::names_equal(a, b); }

}  // namespace

ResourceDlls ResourceDlls::from_launch(std::optional<std::string_view> game_executable_names,
                                       std::optional<std::string_view> launcher_executable_name,
                                       std::optional<std::string_view> extra_command_line) {
    std::optional<std::string_view> executable;
    {
        std::string_view names = game_executable_names.value_or("Game.exe");
        while (true) {
            const std::size_t comma = names.find(',');
            const std::string_view item = util::text::utf8::trim(names.substr(0, comma));
            if (!item.empty()) {
                executable = item;
                break;
            }
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    }

    std::string_view target;
    std::string_view options;
    if (launcher_executable_name && !launcher_executable_name->empty()) {
        if (!same(*launcher_executable_name, launcher_executable)) return not_injected();
        if (!executable) return not_injected();
        target = *executable;
    } else if (executable && same(*executable, launcher_executable)) {
        const std::string_view extra = extra_command_line.value_or("");
        const std::size_t open = extra.find('"');
        const std::size_t close = open == std::string_view::npos ? open : extra.find('"', open + 1);
        if (close == std::string_view::npos) return not_injected();
        target = extra.substr(open + 1, close - open - 1);
        while (target.starts_with(' ')) target.remove_prefix(1);
        while (target.ends_with(' ')) target.remove_suffix(1);
        options = extra.substr(0, open);
    } else {
        return not_injected();
    }
    if (!same(target, host_executable)) return not_injected();

    std::vector<std::string> patterns;
    while (true) {
        const std::size_t space = options.find(' ');
        const std::string_view piece = options.substr(0, space);
        if (const std::size_t at = piece.find("-i="); at != std::string_view::npos) {
            patterns.emplace_back(piece.substr(at + 3));
        }
        if (space == std::string_view::npos) break;
        options.remove_prefix(space + 1);
    }
    if (patterns.empty()) return all_dlls();
    return listed(std::move(patterns));
}

std::optional<std::string_view> ResourceDlls::host_for(std::string_view dll_file_name) const {
    if (kind_ == Kind::NotInjected) return std::nullopt;
    if (kind_ == Kind::Listed) {
        for (const std::string& pattern : patterns_) {
            if (dll_pattern_matches(pattern, dll_file_name)) return host_executable;
        }
        return std::nullopt;
    }
    return host_executable;
}

bool dll_pattern_matches(std::string_view pattern, std::string_view name) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::string_view::npos;  // position of the last asterisk seen
    std::size_t star_name = 0;                  // where that asterisk's run ends in the name
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                star = p++;
                star_name = n;
                continue;
            }
            if (pc == '?') {
                ++p;
                if (name[n] != '.') ++n;  // a question mark never takes a dot
                continue;
            }
            if (util::text::ascii::to_lower(pc) == util::text::ascii::to_lower(name[n])) {
                ++p;
                ++n;
                continue;
            }
        }
        if (star == std::string_view::npos || star_name >= name.size()) return false;
        n = ++star_name;
        p = star + 1;
    }
    for (; p < pattern.size(); ++p) {
        if (pattern[p] != '*' && pattern[p] != '?') return false;
    }
    return true;
}

}  // namespace zarnik::assets::install
