#include "assets/install/client_paths.h"

#include <system_error>

#include <fmt/format.h>

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"
#include "util/text/relative_path.h"
#include "util/error.h"

namespace zarnik::assets::install::client_install {

namespace {

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool part_ok(std::string_view part) {
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string_view::npos) return false;
    std::size_t pos = 0;
    while (pos < part.size()) {
        if (is_control(util::text::utf8::decode_at(part, pos))) return false;
    }
    return true;
}

}  // namespace

std::expected<std::vector<std::string>, InstallError> path_parts(std::string_view text) {
    const auto refuse = [&] {
        return std::unexpected(InstallError::outside_folder(fmt::format("Client path must stay inside the selected folder: {}", util::text::utf8::debug_quoted(text))));
    };
    if (text.size() > max_client_path_bytes) return refuse();
    // The shared rule first (NUL, absolute, drives, "." and ".."), then this
    // catalog's own: no empty part, no ':' and no control character anywhere.
    if (!util::text::relative_path::split(text)) return refuse();
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t sep = text.find_first_of("/\\", start);
        const std::string_view part = text.substr(start, sep == std::string_view::npos ? text.npos : sep - start);
        if (!part_ok(part)) return refuse();
        parts.emplace_back(part);
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return parts;
}

std::expected<std::filesystem::path, InstallError> canonical(const std::filesystem::path& path) {
    std::error_code error;
    auto result = std::filesystem::canonical(path, error);
    if (error) return std::unexpected(InstallError::io(fmt::format("Cannot resolve {}: {}", path.string(), error.message())));
    return result;
}

bool starts_with_components(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // a root given with a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

std::expected<std::optional<std::filesystem::path>, InstallError> resolve_file(const std::filesystem::path& root,
                                                                              std::string_view text) {
    ZARNIK_TRY_ASSIGN(auto parts, path_parts(text));
    std::filesystem::path current = root;
    for (const std::string& part : parts) {
        const auto entry = util::platform::case_insensitive_path::find(current, part);
        if (!entry) return std::optional<std::filesystem::path>{};
        ZARNIK_TRY_ASSIGN(auto resolved, install::client_install::canonical(*entry));
        if (!starts_with_components(resolved, root)) {
            return std::unexpected(InstallError::outside_folder(fmt::format("Client path resolves outside the selected folder: {}", text)));
        }
        current = std::move(resolved);
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(current, error)) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>{std::move(current)};
}

std::expected<std::string, InstallError> relative_file_name(const std::filesystem::path& root,
                                                           const std::filesystem::path& path) {
    if (!starts_with_components(path, root)) return std::unexpected(InstallError::outside_folder("Map is outside the selected folder"));
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end() && !(r->empty() && std::next(r) == root.end()); ++r) ++p;
    std::string out;
    for (; p != path.end(); ++p) {
        const std::string part = p->string();
        if (part.empty()) continue;
        if (!util::text::utf8::valid(part)) return std::unexpected(InstallError::invalid_value("Client map path is not UTF-8"));
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::expected<std::optional<std::filesystem::path>, InstallError> resolve_client_file(
    const std::filesystem::path& folder, std::string_view text) {
    ZARNIK_TRY_ASSIGN(auto root, install::client_install::canonical(folder));
    ZARNIK_TRY_ASSIGN(auto found, resolve_file(root, text));
    if (!found) return std::optional<std::filesystem::path>{};
    ZARNIK_TRY_ASSIGN(auto name, relative_file_name(root, *found));
    return std::optional<std::filesystem::path>{folder / std::filesystem::path(name)};
}

std::expected<std::optional<std::filesystem::path>, InstallError> theme_file(
    const std::filesystem::path& root, const std::optional<std::string>& theme_folder, std::string_view file_name) {
    ZARNIK_TRY(path_parts(file_name));
    if (theme_folder) {
        std::string_view theme(*theme_folder);
        while (!theme.empty() && (theme.back() == '/' || theme.back() == '\\')) theme.remove_suffix(1);
        ZARNIK_TRY_ASSIGN(auto found, resolve_file(root, fmt::format("Resources/{}/{}", theme, file_name)));
        if (found) return found;
    }
    return resolve_file(root, fmt::format("Resources/{}", file_name));
}

}  // namespace zarnik::assets::install::client_install
