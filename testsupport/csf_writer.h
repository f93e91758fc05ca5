#pragma once
// Writes CSF string tables for test fixtures: labels with plain (" RTS") or
// extra ("WRTS") values, with every header field open to override.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;

struct CsfValueSpec {
    // UTF-16 code units, stored bit-inverted.
    std::u16string text;
    // Written as a "WRTS" value with these extra bytes when set.
    std::optional<std::string> extra;
};

struct CsfLabelSpec {
    // Stored byte for byte.
    std::string name;
    std::vector<CsfValueSpec> values;
};

struct CsfHeaderSpec {
    std::uint32_t version = 3;
    std::uint32_t language = 0;
    // Default to the number of labels and of values (at least 1 each).
    std::optional<std::uint32_t> label_count;
    std::optional<std::uint32_t> string_count;
};

// UTF-8 text to UTF-16 code units.
std::u16string utf16(std::string_view utf8);
// A label with one plain value.
CsfLabelSpec csf_label(std::string name, std::string_view utf8_text);

Bytes write_csf(const std::vector<CsfLabelSpec>& labels, const CsfHeaderSpec& header = {});

}  // namespace zarnik::testsupport
