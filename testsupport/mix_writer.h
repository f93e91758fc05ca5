#pragma once
// Writes MIX archives for test fixtures: the old form, the new plain form and
// the new form with an enciphered index (under a test RSA key pair), nested
// archives (an archive as a file's bytes) and deliberately broken layouts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/archive/mix_archive.h"
#include "assets/archive/mix_crypto.h"

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(std::string_view text);

enum class MixForm { Old, NewPlain, Enciphered };

struct MixFile {
    std::uint32_t id = 0;
    Bytes bytes;
};

// A file named `name` (its id is the name's `mix_hash`).
MixFile mix_file(std::string_view name, std::string_view bytes);
MixFile mix_file(std::string_view name, Bytes bytes);

struct MixOptions {
    MixForm form = MixForm::NewPlain;
    // Or'ed into the high half of the flags word (new forms only).
    std::uint16_t extra_flags = 0;
    // Each file starts at a multiple of this (0 or 1: back to back); the gap is
    // filled with `pad_byte`.
    std::size_t align = 0;
    std::uint8_t pad_byte = 0;
    // Bytes written after the body (a checksum, or garbage).
    Bytes trailer;
};

// Options of one form and nothing else.
MixOptions mix_options(MixForm form);

// Files are laid out in the given order; the index is written in that order too.
Bytes write_mix(const std::vector<MixFile>& files, const MixOptions& options = {});

// Full control over a layout, for broken archives.
struct MixLayout {
    MixForm form = MixForm::NewPlain;
    std::uint16_t flags_high = 0;            // new forms; the enciphered bit is added for Enciphered
    std::vector<assets::archive::MixEntry> index;     // written as given, in this order
    Bytes body;
    std::optional<std::uint16_t> declared_count;     // default: index.size()
    std::optional<std::uint32_t> declared_body_size;  // default: body.size()
    Bytes trailer;
};
Bytes write_mix_layout(const MixLayout& layout);
MixLayout mix_layout(std::vector<assets::archive::MixEntry> index, Bytes body, MixForm form = MixForm::NewPlain);

// The test key pair's public half (a 40-byte modulus, exponent 65537).
assets::archive::mix_crypto::PublicKey test_public_key();
// The Blowfish key the writer enciphers indexes with.
assets::archive::mix_crypto::BlowfishKey test_blowfish_key();
// The 80-byte key block that unwraps to `key` under the test public key.
std::array<std::uint8_t, 80> wrap_blowfish_key(const assets::archive::mix_crypto::BlowfishKey& key);

// Installs the test public key process-wide for the life of the value.
class ScopedTestMixKey {
public:
    ScopedTestMixKey();
    ~ScopedTestMixKey();
    ScopedTestMixKey(const ScopedTestMixKey&) = delete;
    ScopedTestMixKey& operator=(const ScopedTestMixKey&) = delete;

private:
    assets::archive::mix_crypto::PublicKey previous_;
};

}  // namespace zarnik::testsupport
