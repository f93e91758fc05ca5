#pragma once
// Full Unicode case mapping for names that are compared case-insensitively by
// their Unicode case (object and effect names, kept map names). The mapping is
// the locale-independent full mapping: one character may become several
// ("ß" upper-cases to "SS") and a final sigma lower-cases to "ς". Pure-ASCII
// text takes the ASCII path and never reaches the Unicode tables. Bytes that
// are not valid UTF-8 are kept as they are.

#include <string>
#include <string_view>

namespace zarnik::util::text {

std::string unicode_upper(std::string_view text);
std::string unicode_lower(std::string_view text);

}  // namespace zarnik::util::text
