#include "util/codecs/sha1.h"

#include <openssl/evp.h>

#include "util/fatal.h"

namespace zarnik::util::codecs {

Sha1Digest sha1_bytes(std::span<const std::uint8_t> bytes) {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    ZARNIK_ASSERT(md != nullptr, "the crypto library provides SHA-1");
    Sha1Digest digest{};
    unsigned int len = 0;
    const bool ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, md, nullptr) == 1;
    ZARNIK_ASSERT(ok && len == digest.size(), "SHA-1 digest computed");
    return digest;
}

Sha1Digest sha1_bytes(std::string_view text) {
    return sha1_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace zarnik::util::codecs
