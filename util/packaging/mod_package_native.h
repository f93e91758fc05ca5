#pragma once
// The machinery behind mod packages and mod imports: recognising a package,
// ordering its parts, and the merge that lays parts over each other into one
// destination folder under fixed limits and name rules.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/platform/file_system.h"
#include "util/platform/io_error.h"
#include "util/packaging/mod_package.h"
#include "util/platform/temp_folder.h"

namespace zarnik::util::packaging::mod_package::native {

inline constexpr std::size_t kMaxParts = 32;
inline constexpr std::uint64_t kMaxEntries = 50000;
inline constexpr std::uint64_t kMaxBytes = 32ULL << 30;
inline constexpr std::size_t kMaxLevels = 16;
inline constexpr std::size_t kMaxComponentBytes = 255;
inline constexpr std::size_t kCopyBuffer = 131072;

// One part of a package or of an import: a ZIP archive or a folder.
struct Part {
    std::filesystem::path path;
    std::string name;  // folder name, or file name without ".zip"
    bool is_folder = false;
    bool operator==(const Part&) const = default;
};

struct LooseFile {
    std::filesystem::path path;
    std::string name;
};

class Merge;

struct Package {
    std::vector<Part> parts;  // merge order, at most 32
    std::vector<LooseFile> loose_files;

    std::expected<void, platform::IoError> expand(Merge& merge) const;
};

struct StagedName {
    std::string name;  // on-disk name as first laid
    bool is_folder = false;
};

// Reads up to the span's size; 0 at the end.
using Reader = std::function<std::expected<std::size_t, platform::IoError>(std::span<std::uint8_t>)>;

class Merge {
public:
    Merge(std::filesystem::path root, StopFlag stop);

    std::expected<void, platform::IoError> apply(std::span<const Part> parts);
    std::expected<void, platform::IoError> directory(const std::filesystem::path& source, const std::vector<std::string>& prefix,
                                           std::size_t depth);
    std::expected<void, platform::IoError> loose_file(const std::filesystem::path& source,
                                            const std::vector<std::string>& relative);
    // The path to lay `relative` at and whether it is laid now for the first time.
    std::expected<std::pair<std::filesystem::path, bool>, platform::IoError> destination(
        const std::vector<std::string>& relative, bool folder);
    std::expected<void, platform::IoError> write_file(const Reader& reader, std::uint64_t size, std::string_view relative,
                                            const platform::file_system::OwnedFile& target);

    bool stopped() const noexcept;

    const std::filesystem::path& root() const noexcept { return root_; }
    std::map<std::string, StagedName> staged;
    std::set<std::string> part_files;
    std::uint64_t entries_left = kMaxEntries;
    std::uint64_t bytes_left = kMaxBytes;

private:
    std::expected<void, platform::IoError> zip_part(const Part& part);
    std::expected<void, platform::IoError> claim_file(const std::string& key, std::string_view shown, std::uint64_t size);

    std::vector<std::uint8_t> buffer_;
    std::filesystem::path root_;
    StopFlag stop_;
};

// Recognition and order.
std::expected<std::optional<Package>, platform::IoError> package(const std::filesystem::path& folder, StopFlag stop);
std::expected<std::optional<platform::TempFolder>, platform::IoError> prepare(const std::filesystem::path& folder, StopFlag stop);
void sort_parts(std::vector<Part>& parts);
std::expected<void, platform::IoError> order_parts(std::vector<Part>& parts);
std::expected<void, platform::IoError> check_part_names(std::span<const Part> parts);
std::expected<void, platform::IoError> check_part_count(std::size_t count);

// Name rules.
std::expected<bool, platform::IoError> is_game_root(const std::filesystem::path& folder);
bool asset_directory(std::string_view name) noexcept;
bool ignored(std::string_view name) noexcept;
std::expected<void, platform::IoError> portable_component(std::string_view component);
platform::IoError invalid(std::string text);
platform::IoError interrupted();

// Helpers shared with the import.
std::string join_key(const std::vector<std::string>& components);
// Metadata without following links.
std::expected<struct ::stat, platform::IoError> lstat_of(const std::filesystem::path& path);
// The folder's entry names in listing order.
std::expected<std::vector<std::string>, platform::IoError> entry_names(const std::filesystem::path& folder);

}  // namespace zarnik::util::packaging::mod_package::native
