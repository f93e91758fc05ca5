#include "util/platform/android_credentials.h"
#include "util/text/ascii.h"

#include <utility>

namespace zarnik::util::platform::android_credentials {

LoadedDigest& LOADED_DIGEST() {
    static LoadedDigest value;
    return value;
}

Request& REQUEST() {
    static Request value;
    return value;
}

std::uint64_t credential_digest(std::string_view user_name, std::string_view password) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto feed = [&](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (char c : user_name) {
        feed(static_cast<unsigned char>(text::ascii::to_lower(c)));
    }
    feed(0xFF);
    for (char c : password) feed(static_cast<unsigned char>(c));
    feed(0xFF);
    return hash;
}

void note_loaded(std::string_view user_name, std::string_view password) {
    std::uint64_t digest = credential_digest(user_name, password);
    LoadedDigest& d = LOADED_DIGEST();
    std::lock_guard lock(d.mutex);
    d.digest = digest;
}

void clear_loaded() {
    LoadedDigest& d = LOADED_DIGEST();
    std::lock_guard lock(d.mutex);
    d.digest.reset();
}

void save(std::string_view user_name, std::string_view password) {
    if (user_name.empty() || password.empty()) return;
    LoadedDigest& d = LOADED_DIGEST();
    std::lock_guard lock(d.mutex);
    // Without a platform store the previous digest is only consumed.
    (void)std::exchange(d.digest, std::nullopt);
}

std::optional<Credentials> take() {
    Request& r = REQUEST();
    std::lock_guard lock(r.mutex);
    return std::exchange(r.answer, std::nullopt);
}

void cancel() {
    Request& r = REQUEST();
    std::lock_guard lock(r.mutex);
    ++r.generation;
    r.answer.reset();
}

void request() noexcept {}

}  // namespace zarnik::util::platform::android_credentials
