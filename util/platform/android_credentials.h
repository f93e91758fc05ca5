#pragma once
// On Linux: nothing is saved or offered; only a digest of the last loaded credentials is kept.
// Bridge to a mobile platform's credential store. The digest lets a later
// save tell whether the credentials changed.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik::util::platform::android_credentials {

struct Credentials {
    std::string user_name;
    std::string password;
};

struct LoadedDigest {
    std::mutex mutex;
    std::optional<std::uint64_t> digest;
};
LoadedDigest& LOADED_DIGEST();

struct Request {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::optional<Credentials> answer;
};
Request& REQUEST();

// 64-bit FNV-1a over the ASCII-lowered user name, 0xFF, the password, 0xFF.
std::uint64_t credential_digest(std::string_view user_name, std::string_view password) noexcept;

void note_loaded(std::string_view user_name, std::string_view password);
void clear_loaded();
void save(std::string_view user_name, std::string_view password);
std::optional<Credentials> take();
void cancel();
void request() noexcept;

}  // namespace zarnik::util::platform::android_credentials
