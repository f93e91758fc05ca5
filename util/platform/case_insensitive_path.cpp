#include "util/platform/case_insensitive_path.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::util::platform::case_insensitive_path {

namespace fs = std::filesystem;

namespace {


struct DirCloser {
    void operator()(DIR* d) const noexcept { closedir(d); }
};

// Raw entry names of a folder in the order the file system gives them.
std::expected<std::vector<std::string>, IoError> read_names(const fs::path& folder) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::unexpected(IoError::last_os_error());
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (entry == nullptr) break;  // the end, or an entry that cannot be read: stop quietly
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

// The unchanged and upper-cased bytes of a path's file name.
std::string file_name_bytes(const fs::path& p) { return p.filename().native(); }

std::string upper_bytes(std::string_view s) { return text::ascii::upper(s); }

template <typename Folders, typename Get>
std::expected<std::vector<fs::path>, IoError> merged(const Folders& folders, Get get, bool missing_is_error) {
    std::vector<fs::path> listing;
    std::optional<IoError> remembered;
    bool listed_any = false;
    for (const auto& item : folders) {
        const fs::path& folder = get(item);
        auto names = read_names(folder);
        if (!names) {
            if (names.error().is(IoErrorKind::NotFound) && !missing_is_error) {
                remembered = names.error();
                continue;
            }
            return std::unexpected(names.error());
        }
        std::vector<fs::path> collected;
        collected.reserve(names->size());
        for (auto& n : *names) collected.push_back(folder / n);
        std::erase_if(listing, [&](const fs::path& old) {
            std::string old_name = file_name_bytes(old);
            if (old_name.empty()) return false;
            return std::any_of(collected.begin(), collected.end(), [&](const fs::path& c) {
                return names_equal(old_name, file_name_bytes(c));
            });
        });
        listing.insert(listing.end(), std::make_move_iterator(collected.begin()),
                       std::make_move_iterator(collected.end()));
        listed_any = true;
    }
    if (!listed_any && remembered) return std::unexpected(*remembered);
    // Stable by position: entries with equal keys keep their merged order.
    std::vector<std::size_t> order(listing.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (listing_less(listing[a], listing[b])) return true;
        if (listing_less(listing[b], listing[a])) return false;
        return a < b;
    });
    std::vector<fs::path> sorted;
    sorted.reserve(listing.size());
    for (std::size_t i : order) sorted.push_back(std::move(listing[i]));
    return sorted;
}

}  // namespace

bool names_equal(std::string_view a, std::string_view b) noexcept {
    return text::ascii::iequals(a, b);
}

std::optional<fs::path> find(const fs::path& folder, std::string_view wanted) {
    auto names = read_names(folder);
    if (!names) return std::nullopt;
    const std::string* best = nullptr;
    for (const auto& n : *names) {
        if (!names_equal(text::utf8::lossy(n), wanted)) continue;
        if (best == nullptr || n < *best) best = &n;
    }
    if (best == nullptr) return std::nullopt;
    return folder / *best;
}

bool holds_master_archives(const fs::path& folder) {
    if (!find(folder, "iv2md.mix")) return false;
    return find(folder, "iv2.mix").has_value();
}

bool listing_less(const fs::path& a, const fs::path& b) {
    std::string na = file_name_bytes(a), nb = file_name_bytes(b);
    std::string ua = upper_bytes(na), ub = upper_bytes(nb);
    // std::string compares as unsigned bytes through char_traits<char>::compare.
    if (int c = ua.compare(ub); c != 0) return c < 0;
    return na.compare(nb) < 0;
}

std::expected<std::vector<fs::path>, IoError> native_listing(const fs::path& folder) {
    const fs::path* one[] = {&folder};
    return merged(std::span<const fs::path* const>(one), [](const fs::path* p) -> const fs::path& { return *p; },
                  true);
}

std::expected<std::vector<fs::path>, IoError> native_listing_over(std::span<const fs::path> folders) {
    return merged(folders, [](const fs::path& p) -> const fs::path& { return p; }, false);
}

std::expected<std::vector<fs::path>, IoError> native_listing_over(std::span<const fs::path* const> folders) {
    return merged(folders, [](const fs::path* p) -> const fs::path& { return *p; }, false);
}

}  // namespace zarnik::util::platform::case_insensitive_path
