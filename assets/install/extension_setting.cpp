#include "assets/install/extension_setting.h"

#include <string>

#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::assets::install {

namespace extension_setting {

std::optional<Tri> parse_tri(std::string_view text) {
    const std::string t = util::text::ascii::lower(util::text::utf8::trim(text));
    if (t == "auto") return Tri::Auto;
    if (t == "1" || t == "on" || t == "yes" || t == "true") return Tri::On;
    if (t == "0" || t == "no" || t == "off" || t == "false") return Tri::Off;
    return std::nullopt;
}

}  // namespace extension_setting

std::optional<ExtensionSetting::Value> ExtensionSetting::parse(std::string_view text) {
    auto v = extension_setting::parse_tri(text);
    if (!v) return std::nullopt;
    return static_cast<Value>(*v);
}

}  // namespace zarnik::assets::install
