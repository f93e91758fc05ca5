#include "util/platform/config.h"

#include <fmt/format.h>

#include <set>
#include <utility>

#include "util/error.h"
#include "util/text/utf8.h"

// The TOML subset of config.toml: values, the whole-file parse, and the
// in-place rewrite of one [paths] key.

namespace zarnik::util::platform::config {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lines split at line feeds, a carriage return before a line feed dropped; a
// trailing line feed does not start another line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string_view cut_comment(std::string_view text) {
    if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    return text::utf8::trim_end(text);
}

// Reads `count` characters after a \u or \U escape as a Unicode scalar value.
std::expected<char32_t, ContextError> unicode_escape(char letter, std::string_view value, std::size_t& pos,
                                                    std::size_t count) {
    std::size_t start = pos;
    std::size_t taken = 0;
    while (taken < count && pos < value.size()) {
        (void)text::utf8::decode_at(value, pos);
        ++taken;
    }
    std::string_view digits = value.substr(start, pos - start);
    auto bad = [&] { return std::unexpected(ContextError(fmt::format("invalid escape `\\{}{}`", letter, digits))); };
    if (taken < count) return bad();
    std::string_view hex = digits;
    if (hex.starts_with('+')) hex.remove_prefix(1);
    if (hex.empty()) return bad();
    std::uint64_t code = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return bad();
        code = code * 16 + static_cast<std::uint64_t>(d);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return bad();
    return static_cast<char32_t>(code);
}

template <typename T>
ContextError at_line(std::size_t line, std::string_view section, std::string_view key, T&& cause) {
    ContextError e = [&] {
        if constexpr (std::is_same_v<std::decay_t<T>, ContextError>) return std::forward<T>(cause);
        else if constexpr (DisplayableError<std::decay_t<T>>) return ContextError(cause);
        else return ContextError(std::string(std::forward<T>(cause)));
    }();
    return std::move(e).context(fmt::format("line {}: [{}] {}", line, section, key));
}

}  // namespace

std::expected<std::string, ContextError> parse_string(std::string_view value) {
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) {
        return std::unexpected(ContextError(std::string("expected a quoted string")));
    }
    std::string out;
    std::size_t pos = 1;
    if (value.front() == '\'') {
        std::size_t close = value.find('\'', 1);
        if (close == std::string_view::npos) return std::unexpected(ContextError(std::string("unterminated string")));
        out = std::string(value.substr(1, close - 1));
        pos = close + 1;
    } else {
        bool closed = false;
        while (pos < value.size()) {
            char c = value[pos];
            if (c == '"') {
                ++pos;
                closed = true;
                break;
            }
            if (c != '\\') {
                std::size_t start = pos;
                (void)text::utf8::decode_at(value, pos);
                out.append(value.substr(start, pos - start));
                continue;
            }
            ++pos;
            if (pos >= value.size()) return std::unexpected(ContextError(std::string("unterminated string")));
            std::size_t esc_start = pos;
            (void)text::utf8::decode_at(value, pos);
            std::string_view esc = value.substr(esc_start, pos - esc_start);
            if (esc.size() != 1) return std::unexpected(ContextError(fmt::format("invalid escape `\\{}`", esc)));
            switch (esc[0]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                case 'U': {
                    ZARNIK_TRY_ASSIGN(auto code, unicode_escape(esc[0], value, pos, esc[0] == 'u' ? 4 : 8));
                    text::utf8::append(out, code);
                    break;
                }
                default: return std::unexpected(ContextError(fmt::format("invalid escape `\\{}`", esc)));
            }
        }
        if (!closed) return std::unexpected(ContextError(std::string("unterminated string")));
    }
    std::string_view rest = text::utf8::trim_start(value.substr(pos));
    if (!rest.empty() && rest.front() != '#') return std::unexpected(ContextError(fmt::format("unexpected `{}` after the value", rest)));
    return out;
}

std::expected<bool, ContextError> parse_bool(std::string_view value) {
    std::string_view t = cut_comment(value);
    if (t == "true") return true;
    if (t == "false") return false;
    return std::unexpected(ContextError(fmt::format("expected true or false, found `{}`", t)));
}

std::expected<std::uint32_t, ContextError> parse_u32(std::string_view value) {
    std::string_view t = cut_comment(value);
    std::string digits;
    for (char c : t) {
        if (c != '_') digits += c;
    }
    // The standard unsigned parse: an optional "+", then decimal digits; the
    // first problem met decides the cause.
    auto fail = [&](const char* cause) {
        return std::unexpected(ContextError(std::string(cause)).context(
            fmt::format("expected a whole number from 0 to 4294967295, found `{}`", t)));
    };
    if (digits.empty()) return fail("cannot parse integer from empty string");
    std::string_view d = digits;
    if (d.starts_with('+')) d.remove_prefix(1);
    if (d.empty()) return fail("invalid digit found in string");
    std::uint64_t n = 0;
    for (char c : d) {
        if (c < '0' || c > '9') return fail("invalid digit found in string");
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > 0xFFFFFFFFull) return fail("number too large to fit in target type");
    }
    return static_cast<std::uint32_t>(n);
}

std::optional<std::string> section_name(std::string_view header) {
    std::string_view t = cut_comment(header);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return std::string(text::utf8::trim(t.substr(1, t.size() - 2)));
}

std::expected<ParsedConfig, ContextError> parse_text(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    ParsedConfig parsed;
    std::optional<std::string> iv2_dir;
    std::set<std::pair<std::string, std::string>> seen;
    std::string section;
    std::size_t number = 0;
    for (std::string_view raw : split_lines(text)) {
        ++number;
        std::string_view line = text::utf8::trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            auto name = section_name(line);
            if (!name) return std::unexpected(ContextError(fmt::format("line {}: unterminated `[section]`", number)));
            section = *name;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return std::unexpected(ContextError(fmt::format("line {}: expected `key = value`", number)));
        }
        std::string key(text::utf8::trim(line.substr(0, eq)));
        std::string_view value = text::utf8::trim(line.substr(eq + 1));
        if (!seen.emplace(section, key).second) {
            return std::unexpected(
                ContextError(fmt::format("line {}: duplicate key `{}` in [{}]", number, key, section)));
        }

        auto string_into = [&](std::optional<std::string>& slot) -> std::expected<void, ContextError> {
            auto v = parse_string(value);
            if (!v) return std::unexpected(at_line(number, section, key, v.error()));
            slot = std::move(*v);
            return {};
        };
        auto bool_into = [&](bool& slot) -> std::expected<void, ContextError> {
            auto v = parse_bool(value);
            if (!v) return std::unexpected(at_line(number, section, key, v.error()));
            slot = *v;
            return {};
        };

        std::expected<void, ContextError> done;
        if (section == "paths") {
            if (key == "iv2_dir") done = string_into(iv2_dir);
            else if (key == "settings_dir") done = string_into(parsed.settings_dir);
            else if (key == "mod") done = string_into(parsed.mod);
        } else if (section == "ini") {
            IniRootConfig& ini = parsed.ini;
            std::pair<const char*, std::optional<std::string>*> names[] = {
                {"rules", &ini.rules},   {"art", &ini.art},         {"ai", &ini.ai},
                {"sound", &ini.sound},   {"eva", &ini.eva},         {"theater_suffix", &ini.theater_suffix},
                {"theme", &ini.theme},   {"battle", &ini.battle},   {"mission", &ini.mission},
                {"mapsel", &ini.mapsel}, {"modes", &ini.modes},     {"map_catalog", &ini.map_catalog}};
            if (key == "profile") {
                auto v = parse_string(value);
                if (!v) return std::unexpected(at_line(number, section, key, v.error()));
                auto profile = ini_profile::from_str(*v);
                if (!profile) return std::unexpected(at_line(number, section, key, profile.error()));
                ini.profile = *profile;
            } else {
                for (auto& [name, slot] : names) {
                    if (key == name) done = string_into(*slot);
                }
            }
        } else if (section == "profile") {
            if (key == "name") done = string_into(parsed.profile.name);
        } else if (section == "graphics") {
            if (key == "extra_animations") done = bool_into(parsed.graphics.extra_animations);
            else if (key == "translucent_fog") done = bool_into(parsed.graphics.translucent_fog);
            else if (key == "high_terrain_building_lift") done = bool_into(parsed.graphics.high_terrain_building_lift);
        } else if (section == "gameplay") {
            if (key == "input_delay_ticks") {
                auto v = parse_u32(value);
                if (!v) return std::unexpected(at_line(number, section, key, std::move(v.error())));
                parsed.gameplay.input_delay_ticks = *v;
            } else if (key == "pause_on_focus_loss") {
                done = bool_into(parsed.gameplay.pause_on_focus_loss);
            }
        }
        if (!done) return std::unexpected(std::move(done.error()));
    }
    if (!iv2_dir) return std::unexpected(ContextError(std::string("missing `iv2_dir` in [paths]")));
    parsed.iv2_dir = std::move(*iv2_dir);
    if (auto valid = parsed.ini.validate(); !valid) return std::unexpected(ContextError(valid.error()));
    if (!parsed.settings_dir) {
        ZARNIK_TRY_ASSIGN(auto dir, default_settings_dir());
        parsed.default_settings_dir = dir;
    }
    return parsed;
}

std::string set_paths_key(std::string_view text, std::string_view key, std::string_view value) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    std::string_view ending = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::string_view l : split_lines(text)) lines.emplace_back(l);

    std::string section;
    std::optional<std::size_t> first_paths, commented, active;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view t = text::utf8::trim(lines[i]);
        if (t.starts_with('[')) {
            section = section_name(t).value_or("");
            if (section == "paths" && !first_paths) first_paths = i;
            continue;
        }
        if (section != "paths") continue;
        if (t.starts_with('#')) {
            std::string_view after = t.substr(1);
            std::size_t eq = after.find('=');
            if (eq != std::string_view::npos && text::utf8::trim(after.substr(0, eq)) == key && !commented) commented = i;
            continue;
        }
        std::string_view l = lines[i];
        std::size_t eq = l.find('=');
        if (eq != std::string_view::npos && text::utf8::trim(l.substr(0, eq)) == key) active = i;
    }

    std::string entry = fmt::format("{} = \"", key);
    std::string clean = text::utf8::lossy(value);
    std::string_view v = clean;
    for (std::size_t pos = 0; pos < v.size();) {
        std::size_t start = pos;
        char32_t c = text::utf8::decode_at(v, pos);
        if (c == '\\') entry += "\\\\";
        else if (c == '"') entry += "\\\"";
        else if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) entry += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
        else entry.append(v.substr(start, pos - start));
    }
    entry += '"';

    if (active) {
        lines[*active] = entry;
    } else if (commented) {
        lines[*commented] = entry;
    } else if (first_paths) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*first_paths + 1), entry);
    } else {
        if (!lines.empty() && !text::utf8::trim(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back("[paths]");
        lines.push_back(entry);
    }
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += ending;
    }
    return out;
}

}  // namespace zarnik::util::platform::config
