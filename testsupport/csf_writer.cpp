#include "testsupport/csf_writer.h"

#include <algorithm>

#include "testsupport/asset_writers.h"
#include "util/text/utf8.h"

namespace zarnik::testsupport {

std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = util::text::utf8::decode_at(utf8, at);
        if (c >= 0x10000 && c < 0x110000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c & 0xFFFF);
        }
    }
    return out;
}

CsfLabelSpec csf_label(std::string name, std::string_view utf8_text) {
    return CsfLabelSpec{std::move(name), {CsfValueSpec{utf16(utf8_text), std::nullopt}}};
}

Bytes write_csf(const std::vector<CsfLabelSpec>& labels, const CsfHeaderSpec& header) {
    std::uint32_t values = 0;
    for (const auto& l : labels) values += static_cast<std::uint32_t>(l.values.size());
    Bytes out;
    put_u32(out, 0x43534620);
    put_u32(out, header.version);
    put_u32(out, header.label_count.value_or(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(labels.size()))));
    put_u32(out, header.string_count.value_or(std::max<std::uint32_t>(1, values)));
    put_u32(out, 0);
    put_u32(out, header.language);
    for (const auto& label : labels) {
        put_u32(out, 0x4c424c20);
        put_u32(out, static_cast<std::uint32_t>(label.values.size()));
        put_u32(out, static_cast<std::uint32_t>(label.name.size()));
        for (char c : label.name) out.push_back(static_cast<std::uint8_t>(c));
        for (const auto& value : label.values) {
            put_u32(out, value.extra ? 0x53545257 : 0x53545220);
            put_u32(out, static_cast<std::uint32_t>(value.text.size()));
            for (char16_t u : value.text) {
                out.push_back(static_cast<std::uint8_t>(~(u & 0xFF)));
                out.push_back(static_cast<std::uint8_t>(~(u >> 8)));
            }
            if (value.extra) {
                put_u32(out, static_cast<std::uint32_t>(value.extra->size()));
                for (char c : *value.extra) out.push_back(static_cast<std::uint8_t>(c));
            }
        }
    }
    return out;
}

}  // namespace zarnik::testsupport
