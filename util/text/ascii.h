#pragma once
// ASCII case for names: file names, archive entries, INI keys, identifiers.
// Only 'A'-'Z' and 'a'-'z' change case; every other byte, UTF-8 included, is
// kept as it is. The C locale is never consulted, so a name folds the same way
// on every machine and in every language setting.

#include <cstddef>
#include <string>
#include <string_view>

namespace zarnik::util::text::ascii {

constexpr bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) noexcept { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char c) noexcept { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex_digit(char c) noexcept {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char to_lower(char c) noexcept { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) noexcept { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
// Wide code units and code points: the same ASCII-only rule.
constexpr char16_t to_lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
constexpr char32_t to_lower(char32_t c) noexcept { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// In-place forms, for text the caller already owns.
constexpr void lower_in_place(std::string& text) noexcept {
    for (char& c : text) c = to_lower(c);
}
constexpr void upper_in_place(std::string& text) noexcept {
    for (char& c : text) c = to_upper(c);
}

inline std::string lower(std::string_view text) {
    std::string out(text);
    lower_in_place(out);
    return out;
}
inline std::string upper(std::string_view text) {
    std::string out(text);
    upper_in_place(out);
    return out;
}

// Whether the two texts are equal once ASCII letters are folded.
constexpr bool iequals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    }
    return true;
}

constexpr bool istarts_with(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}
constexpr bool iends_with(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() && iequals(text.substr(text.size() - suffix.size()), suffix);
}

// Three-way comparison of the folded texts, byte by byte as unsigned values
// (shorter first on a common prefix): negative, zero or positive.
constexpr int icompare(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(to_lower(a[i]));
        const auto cb = static_cast<unsigned char>(to_lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Ordering for ordered containers keyed by names that ignore ASCII case.
struct ILess {
    using is_transparent = void;
    constexpr bool operator()(std::string_view a, std::string_view b) const noexcept { return icompare(a, b) < 0; }
};

}  // namespace zarnik::util::text::ascii
