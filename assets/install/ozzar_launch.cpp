#include "assets/install/ozzar_launch.h"

#include "assets/install/extension_setting.h"

namespace zarnik::assets::install {

std::optional<OzzarSetting::Value> OzzarSetting::parse(std::string_view text) {
    auto v = extension_setting::parse_tri(text);
    if (!v) return std::nullopt;
    return static_cast<Value>(*v);
}

}  // namespace zarnik::assets::install
