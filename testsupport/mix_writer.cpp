#include "testsupport/mix_writer.h"

#include <algorithm>

#include "assets/archive/blowfish.h"
#include "assets/archive/mix_hash.h"
#include "util/big_int.h"

namespace zarnik::testsupport {

namespace {

// The test key pair (most significant byte first): n = p * q with two 160-bit
// primes, d the private exponent of e = 65537.
constexpr std::string_view kModulusHex =
    "D7931E8FCCEBBC6B85B2E6CABBE56A1F6B4016D9FF96A38FB455F5A5E4C9D9AB38867E26F18F55AF";
constexpr std::string_view kPrivateHex =
    "1324E185EBB0D39EC8D4C66222A590F3115733B026A3A031B965253DADA593A543BA500BF6EAD261";

Bytes from_hex(std::string_view hex) {
    Bytes out;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    return out;
}

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

MixFile mix_file(std::string_view name, std::string_view bytes) { return mix_file(name, to_bytes(bytes)); }

MixFile mix_file(std::string_view name, Bytes bytes) {
    return MixFile{assets::archive::mix_hash::mix_hash(name), std::move(bytes)};
}

assets::archive::mix_crypto::PublicKey test_public_key() {
    assets::archive::mix_crypto::PublicKey key;
    Bytes be = from_hex(kModulusHex);
    std::reverse_copy(be.begin(), be.end(), key.modulus_le.begin());
    return key;
}

assets::archive::mix_crypto::BlowfishKey test_blowfish_key() {
    assets::archive::mix_crypto::BlowfishKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37 + 11));
    return key;
}

std::array<std::uint8_t, 80> wrap_blowfish_key(const assets::archive::mix_crypto::BlowfishKey& key) {
    const util::BigInt n = util::BigInt::from_be_bytes(from_hex(kModulusHex));
    const util::BigInt d = util::BigInt::from_be_bytes(from_hex(kPrivateHex));
    std::array<std::uint8_t, 80> block{};
    auto wrap = [&](std::span<const std::uint8_t> part, std::size_t at) {
        util::BigInt m = util::BigInt::from_le_bytes(part);
        auto c = m.pow_mod(d, n).to_le_bytes(40);
        std::copy(c.begin(), c.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
    };
    wrap(std::span(key).subspan(0, 39), 0);
    wrap(std::span(key).subspan(39, 17), 40);
    return block;
}

MixOptions mix_options(MixForm form) {
    MixOptions options;
    options.form = form;
    return options;
}

MixLayout mix_layout(std::vector<assets::archive::MixEntry> index, Bytes body, MixForm form) {
    MixLayout layout;
    layout.form = form;
    layout.index = std::move(index);
    layout.body = std::move(body);
    return layout;
}

Bytes write_mix(const std::vector<MixFile>& files, const MixOptions& options) {
    MixLayout layout;
    layout.form = options.form;
    layout.flags_high = options.extra_flags;
    layout.trailer = options.trailer;
    for (const MixFile& f : files) {
        if (options.align > 1) {
            while (layout.body.size() % options.align != 0) layout.body.push_back(options.pad_byte);
        }
        layout.index.push_back(assets::archive::MixEntry{static_cast<std::int32_t>(f.id),
                                                static_cast<std::uint32_t>(layout.body.size()),
                                                static_cast<std::uint32_t>(f.bytes.size())});
        layout.body.insert(layout.body.end(), f.bytes.begin(), f.bytes.end());
    }
    return write_mix_layout(layout);
}

Bytes write_mix_layout(const MixLayout& layout) {
    const std::uint16_t count = layout.declared_count.value_or(static_cast<std::uint16_t>(layout.index.size()));
    const std::uint32_t body_size = layout.declared_body_size.value_or(static_cast<std::uint32_t>(layout.body.size()));
    Bytes index;
    put16(index, count);
    put32(index, body_size);
    for (const auto& e : layout.index) {
        put32(index, static_cast<std::uint32_t>(e.id));
        put32(index, e.offset);
        put32(index, e.size);
    }
    Bytes out;
    switch (layout.form) {
        case MixForm::Old: out = index; break;
        case MixForm::NewPlain:
            put16(out, 0);
            put16(out, static_cast<std::uint16_t>(layout.flags_high & ~assets::archive::MixArchive::kEncipheredFlag));
            out.insert(out.end(), index.begin(), index.end());
            break;
        case MixForm::Enciphered: {
            put16(out, 0);
            put16(out, static_cast<std::uint16_t>(layout.flags_high | assets::archive::MixArchive::kEncipheredFlag));
            const auto key = test_blowfish_key();
            const auto block = wrap_blowfish_key(key);
            out.insert(out.end(), block.begin(), block.end());
            // The reader takes ((12 * count + 4) rounded down to 8) + 8 bytes.
            const std::size_t padded = ((12 * std::size_t{count} + 4) & ~std::size_t{7}) + 8;
            index.resize(std::max(padded, index.size() + (8 - index.size() % 8) % 8), 0);
            auto cipher = assets::archive::Blowfish::create(key);
            for (std::size_t at = 0; at + 8 <= index.size(); at += 8)
                cipher->encrypt_block(std::span(index).subspan(at).first<8>());
            out.insert(out.end(), index.begin(), index.end());
            break;
        }
    }
    out.insert(out.end(), layout.body.begin(), layout.body.end());
    out.insert(out.end(), layout.trailer.begin(), layout.trailer.end());
    return out;
}

ScopedTestMixKey::ScopedTestMixKey() : previous_(assets::archive::mix_crypto::public_key()) {
    assets::archive::mix_crypto::set_public_key(test_public_key());
}

ScopedTestMixKey::~ScopedTestMixKey() { assets::archive::mix_crypto::set_public_key(previous_); }

}  // namespace zarnik::testsupport
