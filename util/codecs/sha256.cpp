#include "util/codecs/sha256.h"

#include <openssl/evp.h>

#include "util/fatal.h"

namespace zarnik::util::codecs {

namespace {

// Fetched once: an implicit fetch per context would search the provider
// tables on every digest.
const EVP_MD* sha256_md() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    ZARNIK_ASSERT(md != nullptr, "the crypto library provides SHA-256");
    return md;
}

// The largest byte count whose bit count fits the 64-bit length field.
constexpr std::uint64_t kMaxTotal = (std::uint64_t{1} << 61) - 1;

EVP_MD_CTX* new_ctx() {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ZARNIK_ASSERT(ctx != nullptr, "SHA-256 context allocated");
    return ctx;
}

}  // namespace

struct Sha256::Impl {
    EVP_MD_CTX* ctx = new_ctx();
    Impl() { ZARNIK_ASSERT(EVP_DigestInit_ex(ctx, sha256_md(), nullptr) == 1, "SHA-256 context initialised"); }
    explicit Impl(const Impl& other) {
        ZARNIK_ASSERT(EVP_MD_CTX_copy_ex(ctx, other.ctx) == 1, "SHA-256 context copied");
    }
    Impl& operator=(const Impl&) = delete;
    ~Impl() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
Sha256::Sha256(const Sha256& other) : impl_(std::make_unique<Impl>(*other.impl_)), total_(other.total_) {}
Sha256& Sha256::operator=(const Sha256& other) {
    if (this != &other) {
        impl_ = std::make_unique<Impl>(*other.impl_);
        total_ = other.total_;
    }
    return *this;
}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
    ZARNIK_ASSERT(impl_ != nullptr, "SHA-256 state used after finalize or move");
    std::uint64_t sum = 0;
    ZARNIK_ASSERT(!__builtin_add_overflow(total_, std::uint64_t{bytes.size()}, &sum), "SHA-256 input length overflow");
    total_ = sum;
    if (bytes.empty()) return;
    ZARNIK_ASSERT(EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size()) == 1, "SHA-256 update succeeds");
}

void Sha256::update(std::string_view text) {
    update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256Digest Sha256::finalize() && {
    ZARNIK_ASSERT(impl_ != nullptr, "SHA-256 state used after finalize or move");
    ZARNIK_ASSERT(total_ <= kMaxTotal, "SHA-256 bit length overflow");
    Sha256Digest digest{};
    unsigned int len = 0;
    const bool ok = EVP_DigestFinal_ex(impl_->ctx, digest.data(), &len) == 1;
    ZARNIK_ASSERT(ok && len == digest.size(), "SHA-256 digest computed");
    impl_.reset();
    return digest;
}

Sha256Digest sha256_bytes(std::span<const std::uint8_t> bytes) {
    Sha256Digest digest{};
    unsigned int len = 0;
    const bool ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, sha256_md(), nullptr) == 1;
    ZARNIK_ASSERT(ok && len == digest.size(), "SHA-256 digest computed");
    return digest;
}

Sha256Digest sha256_bytes(std::string_view text) {
    return sha256_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string digest_hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) { return digest_hex(sha256_bytes(bytes)); }
std::string sha256_hex(std::string_view text) { return digest_hex(sha256_bytes(text)); }

}  // namespace zarnik::util::codecs
