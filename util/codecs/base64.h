#pragma once
// Base64 (RFC 4648 standard alphabet, "=" padding) for packed data inside INI
// text, and the lenient byte stream of a classic map's packed sections.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::util::codecs {

// Why strict decoding refused a text; display() is the text callers pass on,
// e.g. "Invalid base64 character: '-'".
struct Base64Error {
    enum class Kind {
        DataAfterPadding,  // a value follows "="
        InvalidCharacter,  // `character` is outside the alphabet
        BadLength,         // `values` and `pads` are not whole groups of four
    };
    Kind kind = Kind::InvalidCharacter;
    char32_t character = 0;  // U+FFFD when the text is not UTF-8 there
    std::size_t values = 0;
    std::size_t pads = 0;

    static Base64Error data_after_padding() { return {Kind::DataAfterPadding, 0, 0, 0}; }
    static Base64Error invalid_character(char32_t c) { return {Kind::InvalidCharacter, c, 0, 0}; }
    static Base64Error bad_length(std::size_t values, std::size_t pads) { return {Kind::BadLength, 0, values, pads}; }

    std::string display() const;
    bool operator==(const Base64Error&) const = default;
};

// Strict decoding for text this program writes or exchanges. White space
// (tab, line feed, form feed, carriage return, blank) is skipped anywhere.
std::expected<std::vector<std::uint8_t>, Base64Error> base64_decode(std::string_view text);

// Padded base64, no line breaks: 4 * ceil(n / 3) characters.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// The bytes of a classic map's packed section (its values joined in order),
// decoded leniently: four characters at a time, "=" ends a group, characters
// outside the alphabet are skipped but use up their place. Never fails.
class PackedSectionBytes {
public:
    explicit PackedSectionBytes(std::string_view text) noexcept : text_(text) {}

    // The next byte; none when the text is used up.
    std::optional<std::uint8_t> next() noexcept;
    // Fills `out` as far as bytes remain; returns how many were written.
    std::size_t read(std::span<std::uint8_t> out) noexcept;

    class iterator {
    public:
        using value_type = std::uint8_t;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(PackedSectionBytes* owner) : owner_(owner) { ++*this; }
        std::uint8_t operator*() const noexcept { return value_; }
        iterator& operator++() noexcept {
            auto b = owner_->next();
            if (b) value_ = *b;
            else owner_ = nullptr;
            return *this;
        }
        void operator++(int) noexcept { ++*this; }
        bool operator==(std::default_sentinel_t) const noexcept { return owner_ == nullptr; }

    private:
        PackedSectionBytes* owner_ = nullptr;
        std::uint8_t value_ = 0;
    };
    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    // Decodes the next group of up to four characters.
    bool refill() noexcept;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint8_t group_[3] = {};
    std::uint8_t group_at_ = 0;
    std::uint8_t group_len_ = 0;
};

inline PackedSectionBytes packed_section_bytes(std::string_view text) noexcept { return PackedSectionBytes(text); }

}  // namespace zarnik::util::codecs
