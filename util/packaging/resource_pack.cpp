#include "util/packaging/resource_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "util/platform/config.h"
#include "util/platform/file_system.h"
#include "util/packaging/mod_package_native.h"
#include "util/platform/temp_folder.h"
#include "util/text/relative_path.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::packaging {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1048576;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool equals_folded(std::string_view a, std::string_view b) { return text::ascii::iequals(a, b); }

std::string path_text(const fs::path& path) { return text::utf8::lossy(path.native()); }

}  // namespace

std::string debug_string(const Installed& installed) {
    auto quoted = [](const fs::path& p) { return text::utf8::debug_quoted(path_text(p)); };
    return fmt::format("Installed {{ game: {}, hd: {} }}", quoted(installed.game),
                       installed.hd ? "Some(" + quoted(*installed.hd) + ")" : std::string("None"));
}

PackError PackError::from_zip(const packaging::zip_archive::ZipError& error) {
    if (error.io) return PackError(*error.io);
    return unreadable(error.message);
}

std::string PackError::display() const {
    switch (kind_) {
        case Kind::Cancelled: return "cancelled";
        case Kind::NoSpace:
            return fmt::format("not enough space: {} MB needed, {} MB free", needed_ / kMiB, free_ / kMiB);
        case Kind::NoGameFolder: return "no folder in that ZIP holds iv2md.mix and iv2.mix";
        case Kind::Unreadable: return fmt::format("cannot read that ZIP ({})", text_);
        case Kind::Io: break;
    }
    return io_.display();
}

namespace resource_pack {

bool ignored(std::span<const std::string> components) noexcept {
    for (const std::string& c : components) {
        if (c == "__MACOSX" || equals_folded(c, ".ds_store") || equals_folded(c, "thumbs.db")) return true;
    }
    return false;
}

bool user_folder(std::string_view name) noexcept {
    for (std::string_view folder : {"Maps", "MapPreviews", "musics", "wasm-storage", "logs", "Mods"}) {
        if (equals_folded(name, folder)) return true;
    }
    return false;
}

std::expected<Plan, PackError> plan(const packaging::zip_archive::Archive& archive) {
    bool hd = false;
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    std::vector<std::pair<std::string, unsigned>> counts;  // in order of first appearance
    for (std::uint64_t i = 0; i < archive.size(); ++i) {
        auto entry = archive.entry(i);
        if (!entry) return std::unexpected<PackError>(PackError::from_zip(entry.error()));
        auto components = text::relative_path::split(entry->name);
        if (!components) {
            return std::unexpected<PackError>(PackError::unreadable("a path outside its folder: " + entry->name));
        }
        if (entry->is_symlink) {
            std::string shown;
            for (const auto& c : *components) shown += (shown.empty() ? "" : "/") + c;
            return std::unexpected<PackError>(PackError::unreadable("a link at " + shown));
        }
        if (components->empty() || ignored(*components)) continue;
        const std::string& first = components->front();
        if (first == kHdFolder) hd = true;
        if (entry->is_folder) continue;
        sizes.emplace_back(first, entry->size);
        if (components->size() == 2 && (equals_folded((*components)[1], "iv2.mix") ||
                                        equals_folded((*components)[1], "iv2md.mix"))) {
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == first; });
            if (it == counts.end()) counts.emplace_back(first, 1);
            else ++it->second;
        }
    }
    std::optional<std::string> game;
    for (const auto& [name, count] : counts) {
        if (count < 2 || name == kHdFolder || equals_folded(name, "mods") || name.starts_with('.')) continue;
        if (game) return std::unexpected<PackError>(PackError::unreadable("more than one game folder"));
        game = name;
    }
    if (!game) return std::unexpected<PackError>(PackError::no_game_folder());
    std::uint64_t total = 0;
    for (const auto& [first, size] : sizes) {
        if (first == *game || first == kHdFolder) total = saturating_add(total, size);
    }
    return Plan{*game, hd, total};
}

std::expected<void, PackError> unpack(const packaging::zip_archive::Archive& archive, const Plan& plan, const fs::path& staging,
                                      const std::atomic<bool>& stop, const Progress& progress) {
    std::vector<std::uint8_t> buffer(kChunk);
    std::uint64_t written = 0;
    auto stopped = [&] { return stop.load(std::memory_order_relaxed); };
    for (std::uint64_t i = 0; i < archive.size(); ++i) {
        if (stopped()) return std::unexpected<PackError>(PackError::cancelled());
        auto entry = archive.entry(i);
        if (!entry) return std::unexpected<PackError>(PackError::from_zip(entry.error()));
        auto components = text::relative_path::split(entry->name);
        // Links are refused by the plan; skipping here keeps unpacking safe on its own.
        if (!components || components->empty() || entry->is_symlink) continue;
        const std::string& first = components->front();
        if ((first != plan.game && first != kHdFolder) || ignored(*components)) continue;
        fs::path target = staging;
        for (const auto& c : *components) target /= c;
        std::error_code ec;
        if (entry->is_folder) {
            fs::create_directories(target, ec);
            if (ec) return std::unexpected(PackError(platform::IoError::from_errno(ec.value())));
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) return std::unexpected(PackError(platform::IoError::from_errno(ec.value())));
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return std::unexpected(PackError(platform::IoError::last_os_error()));
        platform::file_system::OwnedFile out(fd);
        auto reader = archive.open_entry(i);
        if (!reader) return std::unexpected(PackError(reader.error().to_io()));
        for (;;) {
            if (stopped()) return std::unexpected<PackError>(PackError::cancelled());
            auto n = reader->read(buffer);
            if (!n) return std::unexpected(PackError(n.error().to_io()));
            if (*n == 0) break;
            if (auto ok = out.write_all(std::span<const std::uint8_t>(buffer.data(), *n)); !ok) {
                return std::unexpected(PackError(ok.error()));
            }
            written += *n;
            if (progress) progress(written, plan.total);
        }
        if (auto closed = out.close(); !closed) return std::unexpected(PackError(closed.error()));
    }
    return {};
}

std::expected<std::uint64_t, platform::IoError> free_space(const fs::path& path) {
    if (path.native().find('\0') != std::string::npos) {
        return std::unexpected(platform::IoError::custom(platform::IoErrorKind::InvalidInput, "file name contained an unexpected NUL byte"));
    }
    struct ::statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::unexpected(platform::IoError::last_os_error());
    const std::uint64_t blocks = st.f_bavail;
    const std::uint64_t fragment = st.f_frsize;
    if (fragment != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / fragment) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return blocks * fragment;
}

std::expected<void, platform::IoError> point_config_at(const fs::path& root, const fs::path& game) {
    const fs::path config = root / "config.toml";
    int fd = ::open(config.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(platform::IoError::last_os_error());
    }
    platform::file_system::OwnedFile in(fd);
    std::string text;
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        ZARNIK_TRY_ASSIGN(auto n, in.read(chunk));
        if (n == 0) break;
        text.append(reinterpret_cast<const char*>(chunk.data()), n);
    }
    if (!text::utf8::valid(text)) {
        return std::unexpected(platform::IoError::custom(platform::IoErrorKind::InvalidData, "stream did not contain valid UTF-8"));
    }
    std::string updated = platform::config::set_paths_key(text, "iv2_dir", path_text(game));
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(updated.data()), updated.size());
    return platform::file_system::write_staged<platform::IoError>(
        root, bytes, [&](const fs::path& staged) { return platform::file_system::persist_replace(staged, config); });
}

std::expected<void, platform::IoError> replace(const fs::path& source, const fs::path& destination, const fs::path& backup) {
    struct ::stat st {};
    if (::lstat(destination.c_str(), &st) != 0) return platform::file_system::persist_replace(source, destination);
    ZARNIK_TRY(platform::file_system::persist_replace(destination, backup));
    auto placed = platform::file_system::persist_replace(source, destination);
    if (!placed) (void)platform::file_system::persist_replace(backup, destination);
    return placed;
}

void restore(const fs::path& destination, const fs::path& backup) noexcept {
    std::error_code ec;
    fs::remove_all(destination, ec);
    struct ::stat st {};
    if (::lstat(backup.c_str(), &st) == 0) (void)platform::file_system::persist_replace(backup, destination);
}

namespace {

void clear_leftovers(const fs::path& root) {
    auto names = packaging::mod_package::native::entry_names(root);
    if (!names) return;
    for (const std::string& name : *names) {
        if (!text::utf8::lossy(name).starts_with(kStagingPrefix)) continue;
        fs::path path = root / name;
        struct ::stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::error_code ec;
        if (S_ISDIR(st.st_mode)) fs::remove_all(path, ec);
        else if (S_ISLNK(st.st_mode)) fs::remove(path, ec);
    }
}

// The game folder of a pack must never take the place of a folder that holds
// the player's own files, nor of a plain file, unless config.toml already
// names that very folder as the game folder.
std::expected<void, PackError> check_destination(const fs::path& root, const std::string& game) {
    const fs::path destination = root / game;
    struct ::stat st {};
    const bool exists = ::stat(destination.c_str(), &st) == 0;
    if (exists && !S_ISDIR(st.st_mode)) {
        return std::unexpected<PackError>(
            PackError::unreadable(fmt::format("its game folder {} would replace a file of the same name", game)));
    }
    if (!user_folder(game)) return {};
    std::ifstream in(root / "config.toml", std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        if (auto parsed = platform::config::parse_text(text.str()); parsed && !parsed->iv2_dir.empty()) {
            std::error_code a, b;
            fs::path configured = fs::weakly_canonical(fs::path(parsed->iv2_dir), a);
            fs::path wanted = fs::weakly_canonical(destination, b);
            if (!a && !b && configured == wanted) return {};
        }
    }
    return std::unexpected<PackError>(
        PackError::unreadable(fmt::format("its game folder {} has the name of a folder of your own files", game)));
}

}  // namespace

std::expected<Installed, PackError> install(const fs::path& zip, const fs::path& root, const std::atomic<bool>& stop,
                                            const SpaceProbe& probe, const Progress& progress) {
    clear_leftovers(root);

    int fd = ::open(zip.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(PackError(platform::IoError::last_os_error()));
    auto archive = packaging::zip_archive::Archive::open(platform::file_system::OwnedFile(fd));
    if (!archive) return std::unexpected<PackError>(PackError::from_zip(archive.error()));

    ZARNIK_TRY_ASSIGN(auto made, plan(*archive));
    ZARNIK_TRY(check_destination(root, made.game));

    auto free = probe(root);
    if (!free) return std::unexpected(PackError(free.error()));
    const std::uint64_t needed = saturating_add(made.total, kHeadroom);
    if (needed > *free) return std::unexpected<PackError>(PackError::no_space(needed, *free));

    if (progress) progress(0, made.total);

    auto staging = platform::TempFolder::create_in(root, kStagingPrefix, 0700);
    if (!staging) return std::unexpected(PackError(staging.error()));

    if (auto unpacked = unpack(*archive, made, staging->path(), stop, progress); !unpacked) {
        if (unpacked.error().is(PackError::Kind::Io) && unpacked.error().io().is(platform::IoErrorKind::StorageFull)) {
            auto fresh = probe(root);
            return std::unexpected<PackError>(PackError::no_space(needed, fresh ? *fresh : 0));
        }
        return std::unexpected(unpacked.error());
    }
    if (stop.load(std::memory_order_relaxed)) return std::unexpected<PackError>(PackError::cancelled());

    std::optional<fs::path> hd;
    const fs::path old_hd = staging->path() / ".old-hd";
    if (made.hd) {
        std::error_code ec;
        fs::create_directories(root / kModsFolder, ec);
        if (ec) return std::unexpected(PackError(platform::IoError::from_errno(ec.value())));
        hd = root / kModsFolder / kHdFolder;
        if (auto ok = replace(staging->path() / kHdFolder, *hd, old_hd); !ok) return std::unexpected(PackError(ok.error()));
    }
    const fs::path game = root / made.game;
    if (auto ok = replace(staging->path() / made.game, game, staging->path() / ".old-game"); !ok) {
        if (hd) restore(*hd, old_hd);
        return std::unexpected(PackError(ok.error()));
    }
    if (auto ok = point_config_at(root, game); !ok) return std::unexpected(PackError(ok.error()));
    return Installed{game, hd};
}

}  // namespace resource_pack
}  // namespace zarnik::util::packaging
