#include "util/packaging/mod_package_native_import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "util/platform/case_insensitive_path.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::packaging::mod_package::native::import {

namespace fs = std::filesystem;

namespace {

bool stopped(const std::atomic<bool>& stop) { return stop.load(std::memory_order_relaxed); }

ModTime modified_of(const struct ::stat& st) {
    return ModTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::string parts_text() { return fmt::format("a mod can have at most {} parts", kMaxParts); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::expected<void, platform::IoError> make_folder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return std::unexpected(platform::IoError::last_os_error());
    return {};
}

bool has_entry_named(const fs::path& folder, std::string_view name) {
    return platform::case_insensitive_path::find(folder, name).has_value();
}

// True when `inner` is `outer` or lies inside it, component by component.
bool within(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

// --- supporting operations -----------------------------------------------------

std::expected<Part, platform::IoError> read_part(const fs::path& path) {
    std::string file_name = path.filename().string();
    if (file_name.empty() || !text::utf8::valid(file_name)) {
        return std::unexpected(invalid(path.native() + " needs a Unicode filename"));
    }
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(path));
    if (S_ISDIR(st.st_mode)) return Part{path, file_name, true};
    if (S_ISREG(st.st_mode) && file_name.size() >= 4 && text::ascii::lower(file_name).ends_with(".zip")) {
        return Part{path, file_name.substr(0, file_name.size() - 4), false};
    }
    return std::unexpected(invalid("choose a ZIP archive or an extracted mod folder: " + path.native()));
}

std::expected<void, platform::IoError> rename_new(const fs::path& from, const fs::path& to) {
    return platform::file_system::persist_noclobber(from, to);
}

std::expected<platform::file_system::OwnedFile, platform::IoError> install_lock(const fs::path& mods) {
    fs::path path = mods / kLockFile;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return std::unexpected(platform::IoError::last_os_error());
    platform::file_system::OwnedFile file(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            return std::unexpected(
                platform::IoError::custom(platform::IoErrorKind::WouldBlock, "another copy of ZARNIK is adding a mod; try again"));
        }
        return std::unexpected(platform::IoError::from_errno(err));
    }
    return file;
}

std::expected<void, platform::IoError> check_original(const fs::path& path, ModTime modified) {
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(path));
    if (S_ISLNK(st.st_mode) || modified_of(st) != modified) {
        return std::unexpected(invalid(path.native() + " changed while adding files; try again"));
    }
    return {};
}

std::expected<void, platform::IoError> plain_directory(const fs::path& path) {
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(path));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(invalid(path.native() + " is not a plain mod directory"));
    return {};
}

std::expected<void, platform::IoError> preserve_manifest(const fs::path& folder) {
    if (auto found = platform::case_insensitive_path::find(folder, kManifest)) {
        if (::unlink(found->c_str()) != 0) return std::unexpected(platform::IoError::last_os_error());
    }
    return {};
}

std::expected<std::uint64_t, platform::IoError> overlay(const fs::path& source, const fs::path& destination,
                                              const std::atomic<bool>& stop) {
    ZARNIK_TRY_ASSIGN(auto existing_names, entry_names(destination));
    std::map<std::string, std::string> existing;
    for (const std::string& name : existing_names) {
        auto [it, fresh] = existing.emplace(text::ascii::lower(name), name);
        if (!fresh && name < it->second) it->second = name;
    }
    ZARNIK_TRY_ASSIGN(auto names, entry_names(source));
    std::uint64_t count = 0;
    for (const std::string& name : names) {
        if (stopped(stop)) return std::unexpected(interrupted());
        auto found = existing.find(text::ascii::lower(name));
        const bool present = found != existing.end();
        fs::path target = destination / (present ? found->second : name);
        fs::path entry = source / name;
        ZARNIK_TRY_ASSIGN(auto st, lstat_of(entry));
        if (S_ISDIR(st.st_mode)) {
            if (!present) {
                ZARNIK_TRY(make_folder(target));
            }
            auto inner = overlay(entry, target, stop);
            if (!inner) return inner;
            count += *inner;
        } else {
            // Only the copy's own link goes; the installed file is untouched.
            if (present && ::unlink(target.c_str()) != 0) return std::unexpected(platform::IoError::last_os_error());
            ZARNIK_TRY(rename_new(entry, target));
            ++count;
        }
    }
    return count;
}

std::expected<void, platform::IoError> snapshot(const fs::path& source, const fs::path& destination, std::size_t depth,
                                      const std::atomic<bool>& stop, std::vector<WatchedEntry>& watched) {
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(source));
    watched.push_back({source, modified_of(st)});
    if (depth > kMaxSnapshotDepth) {
        return std::unexpected(invalid("installed mod exceeds the supported directory depth"));
    }
    ZARNIK_TRY_ASSIGN(auto names, entry_names(source));
    for (const std::string& name : names) {
        if (stopped(stop)) return std::unexpected(interrupted());
        fs::path entry = source / name;
        fs::path target = destination / name;
        ZARNIK_TRY_ASSIGN(auto est, lstat_of(entry));
        if (S_ISDIR(est.st_mode)) {
            ZARNIK_TRY(make_folder(target));
            ZARNIK_TRY(snapshot(entry, target, depth + 1, stop, watched));
            if (::chmod(target.c_str(), est.st_mode & 07777) != 0) return std::unexpected(platform::IoError::last_os_error());
        } else if (S_ISREG(est.st_mode)) {
            if (::link(entry.c_str(), target.c_str()) != 0) {
                watched.push_back({entry, modified_of(est)});
                std::error_code ec;
                fs::copy_file(entry, target, ec);
                if (ec) return std::unexpected(platform::IoError::from_errno(ec.value()));
            }
        } else {
            return std::unexpected(invalid(entry.native() + " is a link or special file"));
        }
    }
    return {};
}

// --- building the list ----------------------------------------------------------

std::expected<ModImport, platform::IoError> ModImport::plan(std::span<const fs::path> paths) {
    if (paths.empty()) return std::unexpected(invalid("choose a ZIP archive or a mod folder"));
    if (paths.size() > kMaxParts) return std::unexpected(invalid(parts_text()));
    ModImport result;
    for (const fs::path& path : paths) {
        ZARNIK_TRY_ASSIGN(auto part, read_part(path));
        result.parts_.push_back(std::move(part));
    }
    ZARNIK_TRY(order_parts(result.parts_));
    return result;
}

std::expected<bool, platform::IoError> ModImport::add_paths(std::span<const fs::path> paths) {
    std::vector<Part> added;
    for (const fs::path& path : paths) {
        auto same = [&](const Part& p) { return p.path == path; };
        if (std::any_of(parts_.begin(), parts_.end(), same) || std::any_of(added.begin(), added.end(), same)) continue;
        if (parts_.size() + added.size() + 1 > kMaxParts) return std::unexpected(invalid(parts_text()));
        ZARNIK_TRY_ASSIGN(auto part, read_part(path));
        added.push_back(std::move(part));
    }
    if (added.empty()) return false;
    std::vector<Part> all = parts_;
    all.insert(all.end(), added.begin(), added.end());
    ZARNIK_TRY(check_part_names(all));
    if (!reordered_) {
        sort_parts(all);
    } else {
        sort_parts(added);
        std::copy(added.begin(), added.end(), all.end() - static_cast<std::ptrdiff_t>(added.size()));
    }
    parts_ = std::move(all);
    return true;
}

bool ModImport::move_part(std::size_t from, std::size_t to) {
    if (from == to || from >= parts_.size() || to >= parts_.size()) return false;
    Part part = std::move(parts_[from]);
    parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(from));
    parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(to), std::move(part));
    reordered_ = true;
    return true;
}

std::string ModImport::name() const {
    if (parts_.empty()) return std::string(kDefaultName);
    std::string_view name = parts_.front().name;
    while (!name.empty() && is_space(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    if (name.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut);
    }
    if (ignored(name) || !portable_component(name)) return std::string(kDefaultName);
    return std::string(name);
}

// --- preparation --------------------------------------------------------------------

std::expected<std::pair<std::string, platform::TempFolder>, platform::IoError> ModImport::stage(const fs::path& mods,
                                                                            const std::atomic<bool>& stop,
                                                                            bool game_root_required) && {
    if (stopped(stop)) return std::unexpected(interrupted());
    std::error_code ec;
    fs::create_directories(mods, ec);
    if (ec) return std::unexpected(platform::IoError::from_errno(ec.value()));
    fs::path canonical_mods = fs::canonical(mods, ec);
    if (ec) return std::unexpected(platform::IoError::from_errno(ec.value()));
    for (const Part& part : parts_) {
        if (stopped(stop)) return std::unexpected(interrupted());
        if (!part.is_folder) continue;
        fs::path canonical_part = fs::canonical(part.path, ec);
        if (ec) return std::unexpected(platform::IoError::from_errno(ec.value()));
        if (within(canonical_mods, canonical_part)) {
            return std::unexpected(invalid("choose the mod's folder outside the Mods folder itself"));
        }
    }
    ZARNIK_TRY_ASSIGN(auto staging, platform::TempFolder::create_in(canonical_mods, kStagingPrefix, 0700));
    Merge merge(staging.path(), &stop);
    ZARNIK_TRY(merge.apply(parts_));
    if (game_root_required) {
        ZARNIK_TRY_ASSIGN(auto root, is_game_root(staging.path()));
        if (!root) {
            return std::unexpected(invalid(
                "No game files found at the top level. Choose the folder that contains the mod's game files"));
        }
    }
    if (stopped(stop)) return std::unexpected(interrupted());
    return std::make_pair(name(), std::move(staging));
}

std::expected<PreparedModImport, platform::IoError> ModImport::prepare(const fs::path& mods, const std::atomic<bool>& stop) && {
    ZARNIK_TRY_ASSIGN(auto staged, std::move(*this).stage(mods, stop, true));
    return PreparedModImport{std::move(staged.first), std::move(staged.second)};
}

std::expected<PreparedModAppend, platform::IoError> ModImport::prepare_append(const fs::path& mods,
                                                                    std::string_view target_name,
                                                                    const std::atomic<bool>& stop) && {
    if (target_name.empty() || target_name == "." || target_name == ".." ||
        target_name.find_first_of("/\\") != std::string_view::npos || target_name.find('\0') != std::string_view::npos) {
        return std::unexpected(invalid("choose an installed mod folder"));
    }
    ZARNIK_TRY_ASSIGN(auto staged, std::move(*this).stage(mods, stop, false));
    platform::TempFolder staging = std::move(staged.second);
    fs::path mods_folder = staging.path().parent_path();
    if (mods_folder.empty()) return std::unexpected(invalid("missing Mods folder"));
    ZARNIK_TRY_ASSIGN(auto lock, install_lock(mods_folder));

    fs::path target = mods_folder / std::string(target_name);
    ZARNIK_TRY(plain_directory(target));
    ZARNIK_TRY_ASSIGN(auto target_st, lstat_of(target));
    const ModTime target_modified = modified_of(target_st);

    ZARNIK_TRY_ASSIGN(auto found, package(target, &stop));

    PreparedModAppend result;
    result.target = target;
    result.target_modified = target_modified;

    if (found) {
        const Package& pkg = *found;
        ZARNIK_TRY(check_part_count(pkg.parts.size() + 1));
        if (pkg.parts.empty()) return std::unexpected(invalid("empty package"));
        std::string new_part = pkg.parts.back().name + std::string(kPartSuffix);
        ZARNIK_TRY(portable_component(new_part));
        if (has_entry_named(target, new_part)) {
            return std::unexpected(
                invalid("no available name for another part; rename the last package part and try again"));
        }
        ZARNIK_TRY_ASSIGN(auto checking, platform::TempFolder::create(kCheckingPrefix, 0700));
        Merge merge(checking.path(), &stop);
        ZARNIK_TRY(pkg.expand(merge));
        if (merge.staged.contains(std::string(kManifest))) {
            ZARNIK_TRY(preserve_manifest(staging.path()));
        }
        for (const LooseFile& loose : pkg.loose_files) {
            if (has_entry_named(staging.path(), loose.name)) {
                return std::unexpected(invalid("The package already overrides " + loose.name +
                                               " in its top folder. Move that override into an earlier part "
                                               "before adding these files."));
            }
        }
        merge.part_files.clear();
        ZARNIK_TRY(merge.directory(staging.path(), {}, 0));
        result.files = merge.part_files.size();
        result.new_part = std::move(new_part);
        result.staging = std::move(staging);
    } else {
        ZARNIK_TRY_ASSIGN(auto copy, platform::TempFolder::create_in(mods_folder, kStagingPrefix, 0700));
        std::vector<WatchedEntry> watched;
        ZARNIK_TRY(snapshot(target, copy.path(), 0, stop, watched));
        if (has_entry_named(copy.path(), kManifest)) {
            ZARNIK_TRY(preserve_manifest(staging.path()));
        }
        ZARNIK_TRY_ASSIGN(auto files, overlay(staging.path(), copy.path(), stop));
        struct ::stat followed {};
        if (::stat(target.c_str(), &followed) != 0) return std::unexpected(platform::IoError::last_os_error());
        if (::chmod(copy.path().c_str(), followed.st_mode & 07777) != 0) {
            return std::unexpected(platform::IoError::last_os_error());
        }
        for (const WatchedEntry& entry : watched) {
            if (stopped(stop)) return std::unexpected(interrupted());
            ZARNIK_TRY(check_original(entry.path, entry.modified));
        }
        staging.remove();
        result.files = files;
        result.staging = std::move(copy);
    }
    if (stopped(stop)) return std::unexpected(interrupted());
    result.lock = std::move(lock);
    return result;
}

// --- publishing ------------------------------------------------------------------------

std::expected<std::string, platform::IoError> PreparedModImport::install() && {
    fs::path mods = staging.path().parent_path();
    if (mods.empty()) return std::unexpected(invalid("missing Mods folder"));
    ZARNIK_TRY_ASSIGN(auto lock, install_lock(mods));
    if (!has_entry_named(mods, name)) {
        auto renamed = rename_new(staging.path(), mods / name);
        if (renamed) {
            (void)staging.keep();
            return name;
        }
        if (!renamed.error().is(platform::IoErrorKind::AlreadyExists)) return std::unexpected(renamed.error());
    }
    for (int number = 2; number <= kLastNumber; ++number) {
        std::string candidate = fmt::format("{} {}", name, number);
        if (has_entry_named(mods, candidate)) continue;
        auto renamed = rename_new(staging.path(), mods / candidate);
        if (renamed) {
            (void)staging.keep();
            return candidate;
        }
        if (!renamed.error().is(platform::IoErrorKind::AlreadyExists)) return std::unexpected(renamed.error());
    }
    return std::unexpected(platform::IoError::custom(platform::IoErrorKind::AlreadyExists, "every mod folder name is taken"));
}

std::expected<std::uint64_t, platform::IoError> PreparedModAppend::publish() && {
    ZARNIK_TRY_ASSIGN(auto st, lstat_of(target));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(invalid(target.native() + " is not a plain mod directory"));
    ZARNIK_TRY(check_original(target, target_modified));
    if (files == 0) return std::uint64_t{0};
    if (!new_part) {
        // The target's name now holds the new content; the staging name the
        // old, which goes when this value is dropped.
        ZARNIK_TRY(platform::file_system::exchange(staging.path(), target));
    } else {
        ZARNIK_TRY(rename_new(staging.path(), target / *new_part));
    }
    return files;
}

}  // namespace zarnik::util::packaging::mod_package::native::import
