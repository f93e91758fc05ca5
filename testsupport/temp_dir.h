#pragma once
// A temporary folder for a test, deleted with its contents when it goes out of scope.

#include <filesystem>
#include <string>
#include <string_view>

namespace zarnik::testsupport {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "zarnik-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `bytes` to `name` (folders created as needed) and returns the full path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// Moves the working folder into `dir` for its lifetime, then back.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path before_;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace zarnik::testsupport
