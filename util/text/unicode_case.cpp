#include "util/text/unicode_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

#include "util/fatal.h"
#include "util/text/ascii.h"

namespace zarnik::util::text {

namespace {

enum class Case { Upper, Lower };

bool is_ascii(std::string_view text) noexcept {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Maps one run of valid UTF-8 through ICU's root-locale full case mapping.
void map_valid_run(std::string_view run, Case which, std::string& out) {
    std::vector<UChar> wide(run.size() + 1);
    int32_t wide_len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_len, run.data(),
                  static_cast<int32_t>(run.size()), &status);
    ZARNIK_ASSERT(U_SUCCESS(status), "a valid UTF-8 run converts to UTF-16");

    std::vector<UChar> mapped(static_cast<std::size_t>(wide_len) * 3 + 4);
    int32_t mapped_len = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        mapped_len = which == Case::Upper
                         ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(),
                                        wide_len, "", &status)
                         : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(),
                                        wide_len, "", &status);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        mapped.resize(static_cast<std::size_t>(mapped_len) + 1);
    }
    ZARNIK_ASSERT(U_SUCCESS(status), "ICU case mapping of a valid run succeeds");

    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(mapped_len) * 3 + 1);
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data() + start, static_cast<int32_t>(out.size() - start), &written, mapped.data(), mapped_len,
                &status);
    ZARNIK_ASSERT(U_SUCCESS(status), "mapped UTF-16 converts back to UTF-8");
    out.resize(start + static_cast<std::size_t>(written));
}

std::string map_case(std::string_view text, Case which) {
    if (is_ascii(text)) {
        std::string out(text);
        if (which == Case::Upper) {
            ascii::upper_in_place(out);
        } else {
            ascii::lower_in_place(out);
        }
        return out;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t run_start = 0;
    int32_t pos = 0;
    while (pos < length) {
        int32_t before = pos;
        UChar32 code = 0;
        U8_NEXT(bytes, pos, length, code);
        if (code >= 0) continue;
        // An invalid sequence ends the valid run; its bytes are kept as they are.
        if (before > run_start) map_valid_run(text.substr(run_start, before - run_start), which, out);
        out.append(text.substr(before, pos - before));
        run_start = pos;
    }
    if (length > run_start) map_valid_run(text.substr(run_start), which, out);
    return out;
}

}  // namespace

std::string unicode_upper(std::string_view text) { return map_case(text, Case::Upper); }
std::string unicode_lower(std::string_view text) { return map_case(text, Case::Lower); }

}  // namespace zarnik::util::text
