#include "util/ozzar_launch.h"

#include "util/extension_setting.h"

namespace zarnik::util {

std::optional<OzzarSetting::Value> OzzarSetting::parse(std::string_view text) {
    auto v = extension_setting::parse_tri(text);
    if (!v) return std::nullopt;
    return static_cast<Value>(*v);
}

}  // namespace zarnik::util
