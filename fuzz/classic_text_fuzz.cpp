// Classic 8-bit text and UTF-16 fields from data files, profiles and peers:
// widening narrows back to the same bytes, decoding always yields UTF-8, the
// number parsers agree with each other, and the comparisons are consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "util/classic/string_routines.h"
#include "util/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::util::classic;
    using namespace zarnik::util::text;
    const std::span<const std::uint8_t> bytes(data, size);

    const std::string widened = widen_bytes(bytes);
    if (!utf8::valid(widened)) std::abort();
    const auto narrowed = narrow_widened(widened);
    if (narrowed.size() != size || !std::equal(narrowed.begin(), narrowed.end(), data)) std::abort();

    const std::string decoded = acp_decode(bytes);
    if (!utf8::valid(decoded)) std::abort();
    if (acp_round_trip(decoded) != decoded) std::abort();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string upper = with_ascii_uppercase(text, [](std::string_view s) { return std::string(s); });
    if (upper.size() != size || crt_strcmpi(upper, text) != std::strong_ordering::equal) std::abort();

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::uint32_t base = size > 0 ? data[0] % 40 : 10;
    const auto signed_value = crt_wcstol(units, base);
    const auto unsigned_value = crt_wcstoul(units, base);
    if (crt_wcstoxl(units, base, false) != static_cast<std::uint32_t>(signed_value)) std::abort();
    if (crt_wcstoxl(units, base, true) != unsigned_value) std::abort();
    const auto trimmed = wcstrim(units);
    if (!wcs_starts_with_ignore_case(units.substr(static_cast<std::size_t>(trimmed.data() - units.data())), trimmed))
        std::abort();
    if (narrow_utf16_c_string(units, units.size()).size() > units.size()) std::abort();
    return 0;
}
