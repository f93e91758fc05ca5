// Filling string-table templates and the display names of rule types.
#include <cstdint>
#include <string>

#include "assets/formats/csf_file.h"
#include "util/text/ascii.h"

namespace zarnik::assets::formats::csf_file {
namespace {

bool length_modifier(char c) { return c == 'L' || c == 'h' || c == 'l' || c == 'w'; }

// `placeholder` runs from the '%' through the conversion character.
void write_number(std::string& out, std::string_view placeholder, std::int64_t value) {
    std::size_t at = 1;
    char pad = ' ';
    if (placeholder.size() > 2 && placeholder[1] == '0') {
        pad = '0';
        at = 2;
    }
    std::size_t width = 0;
    for (; at < placeholder.size() && placeholder[at] >= '0' && placeholder[at] <= '9'; ++at) {
        width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(placeholder[at] - '0'), 64);
    }
    const bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so the smallest value has one.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[20];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const std::size_t length = n + (negative ? 1 : 0);
    if (length < width && pad == '0' && negative) {
        out += '-';
        out.append(width - length, '0');
    } else {
        if (length < width) out.append(width - length, pad);
        if (negative) out += '-';
    }
    while (n > 0) out += digits[--n];
}

}  // namespace

std::string format_csf(std::string_view format, std::span<const CsfArg> args) {
    std::string out;
    out.reserve(format.size());
    std::size_t next_arg = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // UTF-8 continuation and lead bytes are never '%' or ASCII letters, so
        // the placeholder scan can run over bytes.
        std::size_t end = i + 1;
        while (end < format.size() && format[end] != '%' && !util::text::ascii::is_alpha(format[end])) ++end;
        while (end < format.size() && length_modifier(format[end])) ++end;
        if (end >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view placeholder = format.substr(i, end - i + 1);
        const char conversion = format[end];
        const CsfArg* arg = next_arg < args.size() ? &args[next_arg] : nullptr;
        switch (conversion) {
            case 'd':
            case 'i':
            case 'u':
                if (arg && std::holds_alternative<std::int64_t>(*arg)) {
                    write_number(out, placeholder, std::get<std::int64_t>(*arg));
                    ++next_arg;
                } else {
                    out.append(placeholder);
                }
                break;
            case 's':
            case 'S':
                if (arg && std::holds_alternative<std::string>(*arg)) {
                    out.append(std::get<std::string>(*arg));
                    ++next_arg;
                } else {
                    out.append(placeholder);
                }
                break;
            case '%':
                out += '%';
                break;
            default:
                out.append(placeholder);
                break;
        }
        i = end + 1;
    }
    return out;
}

std::string type_ui_name(std::optional<std::string_view> label, const CsfFile* table) {
    if (!label) return {};
    if (!table) return std::string(*label);
    return table->text(*label);
}

}  // namespace zarnik::assets::formats::csf_file
