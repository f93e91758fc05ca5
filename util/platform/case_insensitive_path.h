#pragma once
// Finding files and folders whatever the letter case of their names, and
// listing folders in one fixed order: by the ASCII upper-cased name, then by
// the name itself. Nothing is cached; every call reads the folders again.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "util/platform/io_error.h"

namespace zarnik::util::platform::case_insensitive_path {

// True when the two names have the same bytes with ASCII letters folded.
bool names_equal(std::string_view a, std::string_view b) noexcept;

// The entry of `folder` whose name equals `wanted` ignoring ASCII letter case,
// joined to the folder; the smallest name by bytes when several match. None
// when nothing matches or the folder cannot be listed.
std::optional<std::filesystem::path> find(const std::filesystem::path& folder, std::string_view wanted);

// True when the folder holds both "iv2md.mix" and "iv2.mix", in any letter case.
bool holds_master_archives(const std::filesystem::path& folder);

// Sort order of listings: by the ASCII upper-cased file name, then the name.
bool listing_less(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder's entries as full paths in listing order.
std::expected<std::vector<std::filesystem::path>, IoError> native_listing(const std::filesystem::path& folder);

// The entries of all folders, a later folder's entry replacing an earlier one
// of the same name ignoring letter case, in listing order. Missing folders are
// skipped unless all are missing.
std::expected<std::vector<std::filesystem::path>, IoError> native_listing_over(
    std::span<const std::filesystem::path> folders);
std::expected<std::vector<std::filesystem::path>, IoError> native_listing_over(
    std::span<const std::filesystem::path* const> folders);

}  // namespace zarnik::util::platform::case_insensitive_path
