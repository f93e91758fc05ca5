#pragma once
// The three-valued setting of the community rule-set extensions (Thrane,
// Moltar, Pellux). Saved data stores it by its number, so the order is fixed.

#include <optional>
#include <string_view>

namespace zarnik::assets::install {

namespace extension_setting {

enum class Tri : int { Auto = 0, On = 1, Off = 2 };

// Shared reading of the three-valued settings: trimmed, ASCII case ignored.
std::optional<Tri> parse_tri(std::string_view text);

}  // namespace extension_setting

struct ExtensionSetting {
    enum Value : int { Auto = 0, On = 1, Off = 2 };

    static std::optional<Value> parse(std::string_view text);
    static Value from_ini_text(std::string_view text) { return parse(text).value_or(Auto); }
};

}  // namespace zarnik::assets::install
