#include "rules/ini/ini_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"

namespace zarnik::rules::ini::ini_writer {

namespace {

void append(std::vector<std::uint8_t>& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

bool breaks_lines(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view as_view(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Update {
    std::string key;
    std::string_view value;
    std::optional<std::size_t> line;
};

}  // namespace

std::string IniWriteError::display() const {
    return fmt::format("refusing to write INI {} of key `{}` in [{}]: it holds a line break or begins with \"[\"",
                       what, key, section);
}

std::vector<IniLine> split_lines(std::string_view text) {
    std::vector<IniLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back({text.substr(start), text.substr(text.size(), 0)});
            break;
        }
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back({text.substr(start, end - start), text.substr(end, lf + 1 - end)});
        start = lf + 1;
    }
    return lines;
}

std::optional<std::string_view> section_header_name(std::string_view content) {
    if (!util::text::utf8::valid(content)) return std::nullopt;
    std::string_view t = util::text::utf8::trim(content);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return util::text::utf8::trim(t.substr(1, t.size() - 2));
}

std::optional<std::string_view> key_name_bytes(std::string_view content) {
    std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (!util::text::utf8::valid(content.substr(0, eq + 1))) return std::nullopt;
    std::string_view head = util::text::utf8::trim(content.substr(0, eq + 1));
    if (!head.empty() && (head.front() == '#' || head.front() == ';' || head.front() == '[')) return std::nullopt;
    std::string_view key = util::text::utf8::trim(content.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return key;
}

bool names_equal(std::string_view a, std::string_view b) noexcept {
    return util::platform::case_insensitive_path::names_equal(util::text::utf8::trim(a), util::text::utf8::trim(b));
}

namespace {

std::expected<std::vector<std::uint8_t>, IniWriteError> set_values(std::string_view text, std::string_view section,
                                                                   std::span<const std::pair<std::string_view, std::string_view>> values) {
    if (values.empty()) return std::vector<std::uint8_t>(text.begin(), text.end());
    // Refuse anything that would add a line of its own before touching the text.
    if (breaks_lines(section)) return std::unexpected(IniWriteError{"section name", std::string(section), ""});
    for (const auto& [key, value] : values) {
        std::string_view k = util::text::utf8::trim(key);
        if (breaks_lines(key) || k.starts_with('[')) {
            return std::unexpected(IniWriteError{"key", std::string(section), std::string(key)});
        }
        if (breaks_lines(value) || value.starts_with('[')) {
            return std::unexpected(IniWriteError{"value", std::string(section), std::string(k)});
        }
    }

    std::vector<Update> updates;
    for (const auto& [key, value] : values) {
        std::string_view k = util::text::utf8::trim(key);
        auto same = std::find_if(updates.begin(), updates.end(), [&](const Update& u) { return names_equal(u.key, k); });
        if (same != updates.end()) {
            same->key = std::string(k);
            same->value = value;
        } else {
            updates.push_back({std::string(k), value, std::nullopt});
        }
    }

    auto lines = split_lines(text);
    bool found = false, inside = false;
    std::optional<std::size_t> insertion;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        if (auto name = section_header_name(line.content)) {
            if (found) {
                inside = false;
            } else if (names_equal(*name, section)) {
                found = inside = true;
                insertion = i;
            } else {
                inside = false;
            }
            continue;
        }
        if (!inside) continue;
        if (auto key = key_name_bytes(line.content)) {
            insertion = i;
            for (auto& u : updates) {
                if (!u.line && names_equal(u.key, *key)) {
                    u.line = i;
                    break;
                }
            }
        }
    }

    // Size the result once: the text, a new header, each new line and the
    // growth of each rewritten line.
    std::size_t capacity = text.size() + section.size() + 4;
    for (const auto& u : updates) {
        capacity += u.key.size() + u.value.size() + 3;
        if (u.line) {
            std::size_t old = lines[*u.line].content.size();
            std::size_t now = u.key.size() + 1 + u.value.size();
            if (now > old) capacity += now - old;
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(capacity);

    auto write_update = [&](const Update& u, std::string_view end) {
        append(out, u.key);
        out.push_back('=');
        append(out, u.value);
        append(out, end);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine& line = lines[i];
        const Update* recorded = nullptr;
        for (const auto& u : updates) {
            if (u.line == i) recorded = &u;
        }
        bool ended;
        if (recorded != nullptr) {
            write_update(*recorded, line.line_end.empty() ? std::string_view("\r\n") : line.line_end);
            ended = true;
        } else {
            append(out, line.content);
            append(out, line.line_end);
            ended = !line.line_end.empty();
        }
        if (insertion == i) {
            bool first = true;
            for (const auto& u : updates) {
                if (u.line) continue;
                if (first && !ended) append(out, "\r\n");
                first = false;
                write_update(u, "\r\n");
            }
        }
    }
    if (!found) {
        if (!out.empty() && out.back() != '\n') append(out, "\r\n");
        out.push_back('[');
        append(out, section);
        append(out, "]\r\n");
        for (const auto& u : updates) write_update(u, "\r\n");
    }
    return out;
}

std::vector<std::uint8_t> without_section(std::string_view text, std::string_view section) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    bool dropping = false;
    for (const IniLine& line : split_lines(text)) {
        if (auto name = section_header_name(line.content)) dropping = names_equal(*name, section);
        if (dropping) continue;
        append(out, line.content);
        append(out, line.line_end);
    }
    return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, IniWriteError> set_ini_byte_values(std::span<const std::uint8_t> text,
                                                                            std::string_view section,
                                                                            const ByteValues& values) {
    std::vector<std::pair<std::string_view, std::string_view>> views;
    views.reserve(values.size());
    for (const auto& [k, v] : values) views.emplace_back(k, as_view(v));
    return set_values(as_view(text), section, views);
}

std::expected<std::vector<std::uint8_t>, IniWriteError> set_ini_values(std::span<const std::uint8_t> text,
                                                                       std::string_view section,
                                                                       const TextValues& values) {
    std::vector<std::pair<std::string_view, std::string_view>> views;
    views.reserve(values.size());
    for (const auto& [k, v] : values) views.emplace_back(k, v);
    return set_values(as_view(text), section, views);
}

std::vector<std::uint8_t> remove_ini_keys(std::span<const std::uint8_t> text, std::string_view section,
                                          std::span<const std::string> keys) {
    std::string_view t = as_view(text);
    if (keys.empty()) return std::vector<std::uint8_t>(t.begin(), t.end());
    std::vector<std::uint8_t> out;
    out.reserve(t.size());
    bool inside = false;
    for (const IniLine& line : split_lines(t)) {
        if (auto name = section_header_name(line.content)) {
            inside = names_equal(*name, section);
        } else if (inside) {
            if (auto key = key_name_bytes(line.content)) {
                bool drop = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return names_equal(k, *key); });
                if (drop) continue;
            }
        }
        append(out, line.content);
        append(out, line.line_end);
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, IniWriteError> replace_ini_section(std::span<const std::uint8_t> text,
                                                                            std::string_view section,
                                                                            const TextValues& values) {
    std::vector<std::uint8_t> rest = without_section(as_view(text), section);
    return set_ini_values(rest, section, values);
}

}  // namespace zarnik::rules::ini::ini_writer
