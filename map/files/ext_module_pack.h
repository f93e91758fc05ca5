#pragma once
// A map's own extension modules: the rules and interface modules packed as
// base64 LZO chunks in [ZarnWasmRulesPack] and [ZarnWasmUIPack], with their
// interface version and exact sizes in [ZarnWasm].

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/ini/ini_parser.h"

namespace zarnik::map::files::ext_module_pack {

inline constexpr std::uint32_t kMaxModuleBytes = 8388608;

// None when the map has no such pack; the error is the text callers report.
std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read(const rules::ini::IniFile& ini,
                                                                          std::string_view pack,
                                                                          std::string_view size_key);
inline auto rules_module(const rules::ini::IniFile& ini) { return read(ini, "ZarnWasmRulesPack", "RulesSize"); }
inline auto ui_module(const rules::ini::IniFile& ini) { return read(ini, "ZarnWasmUIPack", "UISize"); }
std::expected<void, std::string> check_api(std::string_view text);

}  // namespace zarnik::map::files::ext_module_pack
