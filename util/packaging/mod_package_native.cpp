#include "util/packaging/mod_package_native.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "util/text/utf8.h"
#include "util/packaging/zip_archive.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::packaging::mod_package::native {

namespace fs = std::filesystem;

// --- small helpers ---------------------------------------------------------

std::string join_key(const std::vector<std::string>& components) {
    std::string key;
    for (const auto& c : components) {
        if (!key.empty()) key += '/';
        key += text::ascii::lower(c);
    }
    return key;
}

platform::IoError invalid(std::string text) { return platform::IoError::custom(platform::IoErrorKind::InvalidData, std::move(text)); }

platform::IoError interrupted() { return platform::IoError::from_errno(EINTR); }

std::expected<struct ::stat, platform::IoError> lstat_of(const fs::path& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(platform::IoError::last_os_error());
    return st;
}

std::expected<std::vector<std::string>, platform::IoError> entry_names(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::unexpected(platform::IoError::last_os_error());
    std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(dir);
        if (e == nullptr) {
            if (errno != 0) return std::unexpected(platform::IoError::last_os_error());
            break;
        }
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

namespace {


std::string parts_text() { return fmt::format("a mod can have at most {} parts", kMaxParts); }
std::string entries_text() { return fmt::format("mod package exceeds {} entries", kMaxEntries); }
std::string bytes_text() { return fmt::format("mod package exceeds {} GiB unpacked", kMaxBytes >> 30); }
std::string levels_text() { return fmt::format("mod package paths exceed {} levels", kMaxLevels); }

// The error of a part, prefixed with the part's path and keeping its kind.
platform::IoError in_part(const Part& part, const platform::IoError& inner) {
    return platform::IoError::custom(inner.kind(), fmt::format("{}: {}", part.path.native(), inner.display()));
}

bool loose_definition(std::string_view lowered) {
    return lowered == "mod.ini" || lowered == "zarnui.ini" || lowered == "mod-files.txt" ||
           is_mod_strings_file(lowered);
}

}  // namespace

// --- name rules --------------------------------------------------------------

bool ignored(std::string_view name) noexcept {
    if (name.empty()) return false;
    if (name.front() == '.') return true;
    return text::ascii::iequals(name, "__macosx") || text::ascii::iequals(name, "thumbs.db") || text::ascii::iequals(name, "desktop.ini");
}

bool asset_directory(std::string_view name) noexcept {
    for (std::string_view folder : {"ini", "maps", "hd_art", "taunts", "mixfiles", "resources", "widescreen"}) {
        if (text::ascii::iequals(name, folder)) return true;
    }
    return false;
}

std::expected<void, platform::IoError> portable_component(std::string_view component) {
    auto unsafe = [&] { return invalid("unsafe mod package path component " + text::utf8::debug_quoted(component)); };
    std::string stem = text::ascii::lower(component.substr(0, component.find('.')));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t' || stem.back() == '\n' ||
                             stem.back() == '\r' || stem.back() == '\f' || stem.back() == '\v')) {
        stem.pop_back();
    }
    for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (stem == device) return std::unexpected(unsafe());
    }
    if (stem.size() >= 4 && (stem.starts_with("com") || stem.starts_with("lpt"))) {
        std::string_view rest = std::string_view(stem).substr(3);
        if ((rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') || rest == "\xC2\xB9" || rest == "\xC2\xB2" ||
            rest == "\xC2\xB3") {
            return std::unexpected(unsafe());
        }
    }
    if (component.empty() || component.size() > kMaxComponentBytes) return std::unexpected(unsafe());
    if (component.back() == ' ' || component.back() == '.') return std::unexpected(unsafe());
    std::size_t pos = 0;
    while (pos < component.size()) {
        char32_t c = text::utf8::decode_at(component, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::unexpected(unsafe());
        switch (c) {
            case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
                return std::unexpected(unsafe());
            default: break;
        }
    }
    return {};
}

std::expected<bool, platform::IoError> is_game_root(const fs::path& folder) {
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(folder));
    if (S_ISLNK(st.st_mode)) return false;
    ZARNIK_TRY_ASSIGN(auto names, entry_names(folder));
    static constexpr std::string_view kExtensions[] = {"aud", "bag", "bik", "csf", "fnt", "hva", "ini", "map",
                                                        "mix", "mpr", "pal", "pcx", "pkt", "png", "shp", "sno",
                                                        "tem", "urb", "vpl", "vxl", "wav", "voz"};
    for (const std::string& name : names) {
        if (!text::utf8::valid(name)) continue;
        ZARNIK_TRY_ASSIGN(auto entry, lstat_of(folder / name));
        if (ignored(name)) continue;
        if (S_ISREG(entry.st_mode) && name.front() != '.') {
            auto dot = name.rfind('.');
            if (dot != std::string::npos) {
                std::string_view extension = std::string_view(name).substr(dot + 1);
                for (std::string_view known : kExtensions) {
                    if (text::ascii::iequals(extension, known)) return true;
                }
            }
        } else if (S_ISDIR(entry.st_mode) && asset_directory(name)) {
            return true;
        }
    }
    return false;
}

// --- part order ----------------------------------------------------------------

void sort_parts(std::vector<Part>& parts) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) keys.emplace_back(text::ascii::lower(parts[i].name), i);
    // Equal keys keep their order through the index.
    std::sort(keys.begin(), keys.end());
    std::vector<Part> sorted;
    sorted.reserve(parts.size());
    for (const auto& [key, index] : keys) sorted.push_back(std::move(parts[index]));
    parts = std::move(sorted);
}

std::expected<void, platform::IoError> check_part_names(std::span<const Part> parts) {
    std::set<std::string> seen;
    for (const Part& part : parts) {
        if (!seen.insert(text::ascii::lower(part.name)).second) {
            return std::unexpected(
                invalid("more than one mod part is named " + text::utf8::debug_quoted(part.name) + ". Keep one copy of each part"));
        }
    }
    return {};
}

std::expected<void, platform::IoError> check_part_count(std::size_t count) {
    if (count > kMaxParts) return std::unexpected(invalid(parts_text()));
    return {};
}

std::expected<void, platform::IoError> order_parts(std::vector<Part>& parts) {
    ZARNIK_TRY(check_part_count(parts.size()));
    ZARNIK_TRY(check_part_names(parts));
    sort_parts(parts);
    return {};
}

// --- recognition ---------------------------------------------------------------

std::expected<std::optional<Package>, platform::IoError> package(const fs::path& folder, StopFlag stop) {
    auto stopped = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    ZARNIK_TRY_ASSIGN(auto names, entry_names(folder));
    Package result;
    std::vector<Part> parts;
    bool has_zip = false;
    std::size_t folder_parts = 0;
    for (const std::string& name : names) {
        if (stopped()) return std::unexpected(interrupted());
        if (!text::utf8::valid(name)) return std::optional<Package>();
        if (ignored(name)) continue;
        fs::path path = folder / name;
        ZARNIK_TRY_ASSIGN(auto st, lstat_of(path));
        if (S_ISDIR(st.st_mode)) {
            if (asset_directory(name)) return std::optional<Package>();
            if (parts.size() <= kMaxParts) parts.push_back(Part{path, name, true});
            ++folder_parts;
            continue;
        }
        std::string lowered = text::ascii::lower(name);
        if (lowered.ends_with(".zip")) {
            if (parts.size() <= kMaxParts) parts.push_back(Part{path, name.substr(0, name.size() - 4), false});
            has_zip = true;
        } else if (loose_definition(lowered)) {
            result.loose_files.push_back(LooseFile{path, name});
        } else if (lowered.ends_with(".txt") || lowered.ends_with(".md")) {
            continue;
        } else {
            return std::optional<Package>();
        }
    }
    if (!has_zip) {
        if (folder_parts < 2) return std::optional<Package>();
        bool root_found = false;
        for (const Part& part : parts) {
            if (stopped()) return std::unexpected(interrupted());
            ZARNIK_TRY_ASSIGN(auto root, is_game_root(part.path));
            if (root) {
                root_found = true;
                break;
            }
        }
        if (!root_found) return std::optional<Package>();
    }
    ZARNIK_TRY(order_parts(parts));
    result.parts = std::move(parts);
    return std::optional<Package>(std::move(result));
}

std::expected<std::optional<platform::TempFolder>, platform::IoError> prepare(const fs::path& folder, StopFlag stop) {
    ZARNIK_TRY_ASSIGN(auto found, package(folder, stop));
    if (!found) return std::optional<platform::TempFolder>();
    ZARNIK_TRY_ASSIGN(auto temp, platform::TempFolder::create("zarnik-mod-", 0700));
    Merge merge(temp.path(), stop);
    ZARNIK_TRY(found->expand(merge));  // on failure `temp` deletes itself
    return std::optional<platform::TempFolder>(std::move(temp));
}

std::expected<void, platform::IoError> Package::expand(Merge& merge) const {
    ZARNIK_TRY(merge.apply(parts));
    merge.part_files.clear();
    for (const LooseFile& loose : loose_files) {
        if (merge.stopped()) return std::unexpected(interrupted());
        if (merge.entries_left == 0) return std::unexpected(invalid(entries_text()));
        --merge.entries_left;
        ZARNIK_TRY(merge.loose_file(loose.path, {loose.name}));
    }
    if (merge.stopped()) return std::unexpected(interrupted());
    return {};
}

// --- the merge -------------------------------------------------------------------

Merge::Merge(fs::path root, StopFlag stop) : buffer_(kCopyBuffer, 0), root_(std::move(root)), stop_(stop) {}

bool Merge::stopped() const noexcept { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

std::expected<void, platform::IoError> Merge::apply(std::span<const Part> parts) {
    for (const Part& part : parts) {
        if (stopped()) return std::unexpected(interrupted());
        part_files.clear();
        auto laid = part.is_folder ? directory(part.path, {}, 0) : zip_part(part);
        if (!laid) return std::unexpected(in_part(part, laid.error()));
    }
    return {};
}

std::expected<void, platform::IoError> Merge::claim_file(const std::string& key, std::string_view shown, std::uint64_t size) {
    if (!part_files.insert(key).second) {
        return std::unexpected(invalid(fmt::format("a mod part contains {} twice", shown)));
    }
    if (size > bytes_left) return std::unexpected(invalid(bytes_text()));
    bytes_left -= size;
    return {};
}

namespace {

std::expected<platform::file_system::OwnedFile, platform::IoError> open_target(const fs::path& path, bool fresh) {
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (fresh ? (O_CREAT | O_EXCL) : O_TRUNC);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return std::unexpected(platform::IoError::last_os_error());
    return platform::file_system::OwnedFile(fd);
}

}  // namespace

std::expected<void, platform::IoError> Merge::zip_part(const Part& part) {
    ZARNIK_TRY_ASSIGN(auto file, platform::file_system::regular_file(part.path));
    auto archive = packaging::zip_archive::Archive::open(std::move(file));
    if (!archive) return std::unexpected(archive.error().to_io());
    if (archive->size() > entries_left) return std::unexpected(invalid(entries_text()));
    for (std::uint64_t i = 0; i < archive->size(); ++i) {
        if (stopped()) return std::unexpected(interrupted());
        if (entries_left == 0) return std::unexpected(invalid(entries_text()));
        --entries_left;
        auto entry = archive->entry(i);
        if (!entry) return std::unexpected(entry.error().to_io());
        std::string name = entry->name;
        const bool folder = entry->is_folder;
        while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
        if (entry->unix_mode || entry->is_symlink) {
            std::uint32_t type = entry->unix_mode.value_or(0xA000) & 0xF000;
            bool ok = !entry->is_symlink && (type == 0 || type == (folder ? 0x4000u : 0x8000u));
            if (!ok) return std::unexpected(invalid("mod package contains a link or special file at " + text::utf8::debug_quoted(name)));
        }
        std::vector<std::string> relative;
        bool skip = false;
        std::size_t start = 0;
        while (start <= name.size()) {
            std::size_t end = name.find_first_of("/\\", start);
            if (end == std::string::npos) end = name.size();
            std::string component = name.substr(start, end - start);
            if (relative.size() == kMaxLevels) return std::unexpected(invalid(levels_text()));
            ZARNIK_TRY(portable_component(component));
            if (ignored(component)) skip = true;
            relative.push_back(std::move(component));
            start = end + 1;
        }
        if (skip) continue;
        if (folder) {
            ZARNIK_TRY(destination(relative, true));
            continue;
        }
        auto reader = archive->open_entry(i);
        if (!reader) return std::unexpected(reader.error().to_io());
        std::string shown = relative.front();
        for (std::size_t k = 1; k < relative.size(); ++k) shown += "/" + relative[k];
        ZARNIK_TRY(claim_file(join_key(relative), shown, entry->size));
        ZARNIK_TRY_ASSIGN(auto target, destination(relative, false));
        ZARNIK_TRY_ASSIGN(auto out, open_target(target.first, target.second));
        Reader read = [&](std::span<std::uint8_t> into) -> std::expected<std::size_t, platform::IoError> {
            auto n = reader->read(into);
            if (!n) return std::unexpected(n.error().to_io());
            return *n;
        };
        ZARNIK_TRY(write_file(read, entry->size, shown, out));
        ZARNIK_TRY(out.close());
    }
    return {};
}

std::expected<void, platform::IoError> Merge::directory(const fs::path& source, const std::vector<std::string>& prefix,
                                              std::size_t depth) {
    if (depth >= kMaxLevels) return std::unexpected(invalid(levels_text()));
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(source));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(invalid(source.native() + " is not a plain directory"));
    ZARNIK_TRY_ASSIGN(auto names, entry_names(source));
    for (const std::string& name : names) {
        if (stopped()) return std::unexpected(interrupted());
        if (entries_left == 0) return std::unexpected(invalid(entries_text()));
        --entries_left;
        if (!text::utf8::valid(name)) return std::unexpected(invalid("mod package filename is not Unicode"));
        if (ignored(name)) continue;
        ZARNIK_TRY(portable_component(name));
        std::vector<std::string> relative = prefix;
        relative.push_back(name);
        fs::path path = source / name;
        ZARNIK_TRY_ASSIGN(auto entry, lstat_of(path));
        if (S_ISDIR(entry.st_mode)) {
            ZARNIK_TRY(destination(relative, true));
            ZARNIK_TRY(directory(path, relative, depth + 1));
        } else if (S_ISLNK(entry.st_mode)) {
            return std::unexpected(invalid("mod package contains a link at " + text::utf8::debug_quoted(name)));
        } else {
            ZARNIK_TRY(loose_file(path, relative));
        }
    }
    return {};
}

std::expected<void, platform::IoError> Merge::loose_file(const fs::path& source, const std::vector<std::string>& relative) {
    ZARNIK_TRY_ASSIGN(auto in, platform::file_system::regular_file(source));
    struct ::stat st {};
    if (::fstat(in.fd(), &st) != 0) return std::unexpected(platform::IoError::last_os_error());
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::string shown;
    for (const auto& c : relative) shown += (shown.empty() ? "" : "/") + c;
    ZARNIK_TRY(claim_file(join_key(relative), shown, size));
    ZARNIK_TRY_ASSIGN(auto target, destination(relative, false));
    ZARNIK_TRY_ASSIGN(auto out, open_target(target.first, target.second));
    const platform::file_system::OwnedFile& source_file = in;
    Reader read = [&](std::span<std::uint8_t> into) { return source_file.read(into); };
    ZARNIK_TRY(write_file(read, size, shown, out));
    return out.close();
}

std::expected<std::pair<fs::path, bool>, platform::IoError> Merge::destination(const std::vector<std::string>& relative,
                                                                     bool folder) {
    fs::path path = root_;
    std::string key;
    bool fresh = false;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        const std::string& component = relative[i];
        if (!key.empty()) key += '/';
        key += text::ascii::lower(component);
        const bool is_folder = folder || i + 1 < relative.size();
        auto found = staged.find(key);
        if (found != staged.end()) {
            if (found->second.is_folder != is_folder) {
                return std::unexpected(invalid("mod package uses " + key + " as both a file and a directory"));
            }
            path /= found->second.name;
            fresh = false;
            continue;
        }
        path /= component;
        if (is_folder && ::mkdir(path.c_str(), 0777) != 0) return std::unexpected(platform::IoError::last_os_error());
        staged.emplace(key, StagedName{component, is_folder});
        fresh = true;
    }
    return std::make_pair(std::move(path), fresh);
}

std::expected<void, platform::IoError> Merge::write_file(const Reader& reader, std::uint64_t size, std::string_view relative,
                                               const platform::file_system::OwnedFile& target) {
    std::uint64_t remaining = size;
    for (;;) {
        if (stopped()) return std::unexpected(interrupted());
        ZARNIK_TRY_ASSIGN(auto n, reader(std::span<std::uint8_t>(buffer_)));
        if (n == 0) {
            if (remaining == 0) return {};
            return std::unexpected(invalid(fmt::format("{} ended early", relative)));
        }
        if (n > remaining) return std::unexpected(invalid(fmt::format("{} grew while being read", relative)));
        if (n > buffer_.size()) return std::unexpected(invalid("invalid read size"));
        ZARNIK_TRY(target.write_all(std::span<const std::uint8_t>(buffer_.data(), n)));
        remaining -= n;
    }
}

}  // namespace zarnik::util::packaging::mod_package::native
