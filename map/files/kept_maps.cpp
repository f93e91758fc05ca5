#include "map/files/kept_maps.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "map/files/map_load.h"
#include "map/files/map_names.h"
#include "map/files/scenario_catalog.h"
#include "util/platform/case_insensitive_path.h"
#include "util/platform/file_system.h"
#include "util/platform/platform_dir.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using util::platform::IoError;
using util::platform::IoErrorKind;

namespace {

// Unicode lower case for the scripts map names use; ASCII and Latin-1 letters.
std::string lower_text(std::string_view s) {
    std::string out;
    for (std::size_t at = 0; at < s.size();) {
        char32_t c = util::text::utf8::decode_at(s, at);
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
        util::text::utf8::append(out, c);
    }
    return out;
}

bool map_like(std::string_view ext) {
    for (std::string_view e : {".map", ".mpr", ".mmx", ".vkm", ".vko"})
        if (util::text::ascii::iequals(ext, e)) return true;
    return false;
}

bool kept_kind(std::string_view ext) {
    for (std::string_view e : {".map", ".mpr", ".vkm"})
        if (util::text::ascii::iequals(ext, e)) return true;
    return false;
}

}  // namespace

std::expected<std::string, std::string> kept_map_file_name(std::string_view logical_name) {
    if (!is_logical_name(logical_name)) return std::unexpected(std::string("invalid logical multiplayer map name"));
    const auto slash = logical_name.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? logical_name : logical_name.substr(slash + 1);
    const auto dot = last.rfind('.');
    const std::string_view stem = (dot == std::string_view::npos || dot == 0) ? last : last.substr(0, dot);
    const std::string no_name = "received map has no file name";
    if (stem.empty() || stem.front() == '.' || stem.back() == ' ' || stem.back() == '.') return std::unexpected(no_name);
    if (stem.find_first_of("<>\"*?|") != std::string_view::npos) return std::unexpected(no_name);
    return std::string(stem) + ".map";
}

std::pair<std::string, std::string> kept_map_names(std::string_view file_name, std::string_view digest) {
    std::string_view base = file_name;
    if (base.size() >= 4 && base.ends_with(".map")) base.remove_suffix(4);
    return {std::string(file_name), fmt::format("{}-{}.map", base, digest.substr(0, 8))};
}

KeptMapFiles KeptMapFiles::scan(std::span<const fs::path> folders) {
    KeptMapFiles out;
    for (const fs::path& folder : folders) {
        auto listing = util::platform::case_insensitive_path::native_listing(folder);
        if (!listing) continue;
        std::vector<std::string> stems;
        for (const fs::path& p : *listing) {
            const std::string name = p.filename().string();
            if (!util::text::utf8::valid(name)) continue;
            const std::string ext = p.extension().string();
            if (map_like(ext)) stems.push_back(lower_text(p.stem().string()));
            const bool fresh = out.names.insert(lower_text(name)).second;
            std::error_code ec;
            if (fresh && kept_kind(ext) && name.find('\\') == std::string::npos && kept_map_file_name(name) &&
                fs::is_regular_file(p, ec)) {
                const std::uint64_t length = fs::file_size(p, ec);
                if (!ec) out.copies[length].push_back(MapCopy{p, std::nullopt});
            }
        }
        for (auto& s : stems) out.names.insert(std::move(s));
    }
    return out;
}

bool KeptMapFiles::contains_name(std::string_view name) const { return names.contains(lower_text(name)); }

std::optional<std::pair<fs::path, std::string>> KeptMapFiles::existing(std::uint64_t length,
                                                                       std::string_view digest) const {
    auto it = copies.find(length);
    if (it == copies.end()) return std::nullopt;
    for (const MapCopy& copy : it->second) {
        if (!copy.digest) {
            auto input = read_loose_map_input_bounded(copy.path, length);
            std::optional<std::string> d;
            if (input) {
                if (auto id = input->source.physical_identity(); id && id->first == length) d = std::string(id->second);
            }
            copy.digest = d;
        }
        const std::string name = copy.path.filename().string();
        if (*copy.digest && **copy.digest == digest && util::text::utf8::valid(name)) return std::pair{copy.path, name};
    }
    return std::nullopt;
}

std::expected<bool, IoError> write_kept_map(const fs::path& folder, std::string_view file_name,
                                            std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    auto written = util::platform::file_system::write_new(folder / fs::path(file_name), bytes);
    if (written) return true;
    if (written.error().kind() == IoErrorKind::AlreadyExists) return false;
    return std::unexpected(written.error());
}

namespace installed {

std::expected<void, IoError> write_if_absent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    auto result = util::platform::file_system::write_staged<IoError>(
        folder, bytes, [&](const fs::path& staged) { return util::platform::file_system::persist_noclobber(staged, path); });
    if (!result && result.error().kind() == IoErrorKind::AlreadyExists) return {};
    return result;
}

std::expected<void, IoError> install_desktop_map_from(const fs::path& source_folder, const fs::path& downloaded) {
    std::error_code ec;
    const fs::path source = source_folder / kDesktopMapName;
    if (!fs::is_regular_file(source, ec)) return {};
    const fs::path marker = downloaded / kDesktopMarker;
    const bool marked = fs::exists(marker, ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    if (marked) return {};
    if (!util::platform::case_insensitive_path::find(downloaded, kDesktopMapName)) {
        auto input = read_loose_map_input_bounded(source, std::nullopt);
        if (!input) return std::unexpected(IoError::custom(IoErrorKind::Other, input.error().display()));
        fs::create_directories(downloaded, ec);
        if (ec) return std::unexpected(IoError::from_errno(ec.value()));
        if (auto w = write_if_absent(downloaded / kDesktopMapName, input->bytes); !w) return w;
    }
    return write_if_absent(marker, {});
}

std::expected<void, IoError> install_desktop_map(const fs::path& downloaded) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    if (auto maps = util::platform::platform_dir::packaged_resource_dir(exe.parent_path(), "Maps")) {
        return install_desktop_map_from(*maps, downloaded);
    }
    const fs::path cwd = fs::current_path(ec);
    if (ec) return {};
    // Running from the source tree: the map library's own source marks it.
    if (fs::exists(cwd / "map" / "files" / "kept_maps.cpp", ec)) return install_desktop_map_from(cwd / "data" / "Maps", downloaded);
    return {};
}

}  // namespace installed

}  // namespace zarnik::map::files
