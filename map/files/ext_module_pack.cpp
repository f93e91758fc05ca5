#include "map/files/ext_module_pack.h"

#include <fmt/format.h>

#include "map/files/map_ini.h"
#include "util/codecs/base64.h"
#include "util/codecs/lzo.h"
#include "util/text/utf8.h"

namespace zarnik::map::files::ext_module_pack {

namespace {

std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

std::string lzo_debug(const util::codecs::lzo::LzoError& e) {
    using K = util::codecs::lzo::LzoErrorKind;
    switch (e.kind) {
        case K::InputTruncated: return "InputTruncated";
        case K::OutputOverflow: return "OutputOverflow";
        case K::InvalidBackRef:
            return fmt::format("InvalidBackRef {{ distance: {}, output_pos: {} }}", e.distance, e.output_pos);
    }
    return {};
}

}  // namespace

std::expected<void, std::string> check_api(std::string_view text) {
    const std::string_view t = util::text::utf8::trim(text);
    const auto dot = t.find('.');
    std::optional<std::uint32_t> major, minor;
    if (dot != std::string_view::npos) {
        major = parse_u32(t.substr(0, dot));
        minor = parse_u32(t.substr(dot + 1));
    }
    if (!major || !minor) return std::unexpected(fmt::format("[ZarnWasm] Api={} is not major.minor", text));
    if (*major != 1 || *minor != 0) {
        return std::unexpected(fmt::format("needs module API {}; this game supports {}.{}", t, 1, 0));
    }
    return {};
}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read(const rules::ini::IniFile& ini,
                                                                          std::string_view pack,
                                                                          std::string_view size_key) {
    const rules::ini::IniSection* section = ini.section(pack);
    if (section == nullptr) return std::optional<std::vector<std::uint8_t>>{};
    const rules::ini::IniSection* wasm = ini.section("ZarnWasm");
    if (wasm == nullptr) return std::unexpected(fmt::format("the map has [{}] but no [{}]", pack, "ZarnWasm"));
    if (auto ok = check_api(map_ini::read_string(*wasm, "Api", "", 32)); !ok) return std::unexpected(ok.error());
    const std::int32_t size = map_ini::read_int(*wasm, size_key, -1);
    if (size < 1 || static_cast<std::uint32_t>(size) > kMaxModuleBytes) {
        return std::unexpected(fmt::format("[{}] {}={} is not 1..={}", "ZarnWasm", size_key, size, kMaxModuleBytes));
    }
    auto bytes = util::codecs::base64_decode(map_ini::read_packed_text(*section));
    if (!bytes) return std::unexpected(fmt::format("[{}] is not base64: {}", pack, bytes.error().display()));
    auto module = util::codecs::lzo::decompress_chunks(*bytes, static_cast<std::size_t>(size));
    if (!module) return std::unexpected(fmt::format("[{}] does not decompress: {}", pack, lzo_debug(module.error())));
    if (module->size() != static_cast<std::size_t>(size)) {
        return std::unexpected(
            fmt::format("[{}] holds {} bytes, [{}] {}={}", pack, module->size(), "ZarnWasm", size_key, size));
    }
    return std::optional<std::vector<std::uint8_t>>(std::move(*module));
}

}  // namespace zarnik::map::files::ext_module_pack
