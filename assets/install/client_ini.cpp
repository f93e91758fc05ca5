#include "assets/install/client_ini.h"

#include <charconv>
#include "assets/store/asset_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>

#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::assets::install {

namespace {


std::string cannot_read(const std::filesystem::path& path, std::string_view reason) {
    return fmt::format("Cannot read {}: {}", path.string(), reason);
}

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string_view> ClientSection::value(std::string_view key) const {
    const auto it = index.find(util::text::ascii::lower(key));
    if (it == index.end()) return std::nullopt;
    return std::string_view(entries[it->second].second);
}

std::expected<ClientIni, InstallError> ClientIni::read(const std::filesystem::path& path) {
    // Non-blocking open so that a pipe planted under a catalog's name cannot
    // stall start-up; anything but a plain file is refused before reading.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return std::unexpected(InstallError::io(cannot_read(path, std::strerror(errno))));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return std::unexpected(InstallError::io(cannot_read(path, std::strerror(errno))));
    if (!S_ISREG(info.st_mode)) return std::unexpected(InstallError::io(cannot_read(path, "not a regular file")));

    // One byte past the limit tells an oversized file from one of exactly 4 MiB.
    std::vector<std::uint8_t> bytes(max_file_bytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(InstallError::io(cannot_read(path, std::strerror(errno))));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return parse(bytes, path);
}

std::expected<ClientIni, InstallError> ClientIni::parse(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& path) {
    if (bytes.size() > max_file_bytes) {
        return std::unexpected(InstallError::limit(fmt::format("Client catalog exceeds 4 MiB: {}", path.string())));
    }
    const std::string text =
        util::text::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string_view rest(text);
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (rest.starts_with(bom)) rest.remove_prefix(bom.size());

    ClientIni ini;
    std::string current;  // lines before the first header fill the unnamed section
    std::size_t entry_lines = 0;
    while (!rest.empty()) {
        std::string_view line;
        const std::size_t lf = rest.find('\n');
        if (lf == std::string_view::npos) {
            line = rest;
            rest = {};
        } else {
            line = rest.substr(0, lf);
            rest.remove_prefix(lf + 1);
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        if (line.size() > max_line_bytes) {
            return std::unexpected(InstallError::limit(fmt::format("Client catalog line exceeds 4096 bytes: {}", path.string())));
        }
        if (const std::size_t semicolon = line.find(';'); semicolon != std::string_view::npos) {
            line = line.substr(0, semicolon);
        }
        line = util::text::utf8::trim(line);

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = util::text::ascii::lower(util::text::utf8::trim(line.substr(1, line.size() - 2)));
            if (!ini.sections.contains(name)) {
                if (ini.sections.size() >= max_sections) {
                    return std::unexpected(InstallError::limit(
                        fmt::format("Client catalog has too many sections: {}", path.string())));
                }
                ini.sections.emplace(name, ClientSection{});
            }
            current = std::move(name);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (++entry_lines > max_entries) {
            return std::unexpected(InstallError::limit(fmt::format("Client catalog has too many entries: {}", path.string())));
        }
        const std::string_view key = util::text::utf8::trim(line.substr(0, equals));
        const std::string_view value = util::text::utf8::trim(line.substr(equals + 1));
        auto section_it = ini.sections.find(current);
        if (section_it == ini.sections.end()) {
            // Only the unnamed section can be missing here; it does not count
            // against the section limit until it is made, like any other.
            if (ini.sections.size() >= max_sections) {
                return std::unexpected(InstallError::limit(fmt::format("Client catalog has too many sections: {}", path.string())));
            }
            section_it = ini.sections.emplace(current, ClientSection{}).first;
        }
        ClientSection& section = section_it->second;
        std::string folded = util::text::ascii::lower(key);
        if (const auto found = section.index.find(folded); found != section.index.end()) {
            section.entries[found->second].second = std::string(value);
        } else {
            section.index.emplace(std::move(folded), section.entries.size());
            section.entries.emplace_back(std::string(key), std::string(value));
        }
    }
    return ini;
}

const ClientSection* ClientIni::section(std::string_view name) const {
    const auto it = sections.find(util::text::ascii::lower(name));
    return it == sections.end() ? nullptr : &it->second;
}

std::optional<std::string_view> ClientIni::value(std::string_view section_name, std::string_view key) const {
    const ClientSection* found = section(section_name);
    if (found == nullptr) return std::nullopt;
    return found->value(key);
}

bool ClientIni::enabled(std::string_view section_name, std::string_view key) const {
    const auto text = value(section_name, key);
    if (!text || text->empty()) return false;
    const std::string folded = util::text::ascii::lower(*text);
    return folded != "0" && folded != "false" && folded != "no";
}

std::optional<std::uint32_t> parse_client_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace zarnik::assets::install
