#pragma once
// Readers of the Thrane extension's rule keys (the extension's buffer and
// trimming, as the Ozzar readers); finds count under the caller's gate.

#include "rules/ini/section_reader.h"

#include <string_view>

namespace zarnik::rules::ini {

// Three fields; a value giving at least one replaces the whole triple, the
// fields it does not give becoming 0.
IntTriple read_thrane_coord3(SectionReader in, std::string_view key, IntTriple def);

}  // namespace zarnik::rules::ini
