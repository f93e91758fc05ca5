#include "util/save/save_codec.h"

#include <algorithm>

#include "util/text/utf8.h"

namespace zarnik::util::save::save_codec {

std::string Utf8Error::display() const {
    if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
    return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

std::optional<Utf8Error> check_utf8(Bytes v) {
    const auto fault = text::utf8::first_fault(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    if (!fault) return std::nullopt;
    Utf8Error e{fault->valid_up_to, std::nullopt};
    if (fault->length) e.error_len = static_cast<std::uint8_t>(*fault->length);
    return e;
}

std::string Error::display() const {
    switch (kind_) {
        case Kind::UnexpectedEnd: return "unexpected end of input";
        case Kind::InvalidBool: return fmt::format("invalid bool byte {}", value_);
        case Kind::InvalidOptionTag: return fmt::format("invalid Option tag {}", value_);
        case Kind::InvalidChar: return "invalid char encoding";
        case Kind::InvalidUtf8: return "invalid UTF-8 string: " + utf8_->display();
        case Kind::LengthOverflow: return fmt::format("length {} does not fit in memory", value_);
        case Kind::UnknownLength: return "a sequence or map must know its length before its first element";
        case Kind::NotSelfDescribing: return text_ + " needs a self-describing format";
        case Kind::Custom: return text_;
    }
    return text_;
}

Result SortedMap::end() {
    if (pending_) {
        entries_.clear();
        arena_.clear();
        pending_.reset();
        return std::unexpected(Error::custom("a map key has no value"));
    }
    const std::uint8_t* base = arena_.data();
    std::sort(entries_.begin(), entries_.end(), [base](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const int c = std::memcmp(base + a.key, base + b.key, std::min(a.key_len, b.key_len));
        return c != 0 ? c < 0 : a.key_len < b.key_len;
    });
    parent_->write_int(static_cast<std::uint64_t>(entries_.size()));
    std::size_t total = 0;
    for (const auto& e : entries_) total += e.key_len + e.value_len;
    parent_->output.reserve(parent_->output.size() + total);
    for (const auto& e : entries_) {
        parent_->write_bytes(base + e.key, e.key_len);
        parent_->write_bytes(base + e.value, e.value_len);
    }
    entries_.clear();
    arena_.clear();
    return {};
}

const std::array<std::uint8_t, 256> ZEROS{};

bool lacks(std::span<const LackingFields> entries, std::string_view struct_name, std::string_view field) {
    for (const auto& e : entries) {
        if (e.struct_name != struct_name) continue;
        for (auto f : e.fields)
            if (f == field) return true;
    }
    return false;
}

bool removes(const PreviousLayout& layout, std::string_view struct_name, std::string_view field) {
    return lacks(layout.removed, struct_name, field);
}

bool PreviousLayout::mentions(std::string_view struct_name) const {
    for (const auto& e : lacking)
        if (e.struct_name == struct_name) return true;
    for (const auto& e : removed)
        if (e.struct_name == struct_name) return true;
    return false;
}

std::expected<std::vector<std::uint8_t>, Error> apply_records(Bytes old, std::vector<Insertion> insertions,
                                                              std::vector<Removal> removals) {
    // Sorted by offset, records of one offset kept in reading order.
    auto by_offset = [](auto& records) {
        using R = typename std::remove_reference_t<decltype(records)>::value_type;
        std::vector<std::pair<std::size_t, R>> keyed;
        keyed.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) keyed.emplace_back(i, records[i]);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.second.offset != b.second.offset ? a.second.offset < b.second.offset : a.first < b.first;
        });
        for (std::size_t i = 0; i < records.size(); ++i) records[i] = keyed[i].second;
    };
    by_offset(insertions);
    by_offset(removals);
    for (const auto& r : removals) {
        if (r.offset > old.size() || r.length > old.size() - r.offset)
            return std::unexpected(Error::custom(
                fmt::format("removed range at offset {} of length {} lies beyond the {} bytes", r.offset, r.length,
                            old.size())));
    }
    for (std::size_t i = 1; i < removals.size(); ++i) {
        if (removals[i].offset < removals[i - 1].offset + removals[i - 1].length)
            return std::unexpected(
                Error::custom(fmt::format("removed ranges overlap at offset {}", removals[i].offset)));
    }
    for (const auto& ins : insertions) {
        if (ins.offset > old.size())
            return std::unexpected(
                Error::custom(fmt::format("insertion at offset {} lies beyond the {} bytes", ins.offset, old.size())));
        for (const auto& r : removals) {
            if (ins.offset > r.offset && ins.offset < r.offset + r.length)
                return std::unexpected(Error::custom(fmt::format(
                    "insertion at offset {} lies inside the removed range at offset {}", ins.offset, r.offset)));
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(old.size());
    std::uint64_t at = 0;
    std::size_t ii = 0, ri = 0;
    while (true) {
        const std::uint64_t next_ins = ii < insertions.size() ? insertions[ii].offset : UINT64_MAX;
        const std::uint64_t next_rem = ri < removals.size() ? removals[ri].offset : UINT64_MAX;
        const std::uint64_t next = std::min(next_ins, next_rem);
        if (next == UINT64_MAX) break;
        if (next > at) {
            out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(at),
                       old.begin() + static_cast<std::ptrdiff_t>(next));
            at = next;
        }
        if (next_ins <= next_rem) {
            out.insert(out.end(), insertions[ii].bytes.begin(), insertions[ii].bytes.end());
            ++ii;
        } else {
            at = removals[ri].offset + removals[ri].length;
            ++ri;
        }
    }
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.end());
    return out;
}

namespace detail {

Result check_lacking_variant(Deserializer& d, std::string_view enum_name, std::span<const std::string_view> variants) {
    const LackingVariant* entry = nullptr;
    for (const auto& e : d.previous()->lacking_variants) {
        if (e.enum_name == enum_name) {
            entry = &e;
            break;
        }
    }
    if (entry == nullptr) return {};
    const Bytes rest = d.remaining();
    if (rest.size() < 4) return std::unexpected(Error::unexpected_end());
    const std::uint32_t i = static_cast<std::uint32_t>(rest[0]) | static_cast<std::uint32_t>(rest[1]) << 8 |
                            static_cast<std::uint32_t>(rest[2]) << 16 | static_cast<std::uint32_t>(rest[3]) << 24;
    const bool ok = !variants.empty() && variants.back() == entry->variant &&
                    (i >= variants.size() || variants[i] != entry->variant);
    if (!ok) return std::unexpected(Error::custom(fmt::format("invalid {} tag {} for the saved layout", enum_name, i)));
    return {};
}

Result check_lacking_fields(const PreviousLayout& prev, std::string_view struct_name,
                            std::span<const std::string_view> fields) {
    for (const auto& e : prev.lacking) {
        if (e.struct_name != struct_name) continue;
        for (auto f : e.fields) {
            if (std::find(fields.begin(), fields.end(), f) == fields.end())
                return std::unexpected(Error::custom(fmt::format("missing {}.{} in reader", struct_name, f)));
        }
    }
    return {};
}

Bytes absent_bytes_of(const PreviousLayout& prev, std::string_view struct_name, std::string_view field) {
    for (const auto& e : prev.absent_bytes)
        if (e.struct_name == struct_name && e.field == field) return e.bytes;
    return Bytes(ZEROS);
}

Error variant_index_error(std::uint32_t index, std::size_t count) {
    return Error::custom(
        fmt::format("invalid value: integer `{}`, expected variant index 0 <= i < {}", index, count));
}

Error read_past_absent(std::string_view struct_name, std::string_view field) {
    return Error::custom(fmt::format("{}.{} read past its absent bytes", struct_name, field));
}

}  // namespace detail
}  // namespace zarnik::util::save::save_codec
