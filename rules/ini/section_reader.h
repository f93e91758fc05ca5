#pragma once
// A section as the typed readers see it: the section, the dialect its rules
// are read in, and the recorder (if any) that notes the keys found.
//
// A plain `IniSection` converts to a reader of the classic dialect that
// notes nothing, so `read_int(section, "Key", 0)` reads classically; a caller
// reading the Ozzar way, or recording reads, says so:
// `read_int({section, {IniDialect::Ozzar, &recorder}}, "Key", 0)`.
// A reader borrows its section and recorder; it is a cheap value, passed by
// copy, that must not outlive them. The generic folds below are the building
// blocks of every typed reader.

#include "rules/ini/ini_parser.h"
#include "rules/ini/ini_value.h"
#include "rules/ini/read_recorder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::rules::ini {

using IntPair = std::array<std::int32_t, 2>;
using IntTriple = std::array<std::int32_t, 3>;
using IntRect = std::array<std::int32_t, 4>;  // x, y, width, height
using Rgb = ini_value::Rgb;
using Nullable32 = std::optional<std::int32_t>;

struct ReadContext {
    IniDialect dialect = IniDialect::Classic;
    ReadRecorder* recorder = nullptr;
};

class SectionReader {
public:
    // Implicit: a section alone reads classically and notes nothing.
    SectionReader(const IniSection& section, ReadContext context = {}) noexcept  // NOLINT(google-explicit-constructor)
        : section_(&section), context_(context) {}

    const IniSection& section() const { return *section_; }
    const ReadContext& context() const { return context_; }
    IniDialect dialect() const { return context_.dialect; }
    bool ozzar() const { return context_.dialect == IniDialect::Ozzar; }
    ReadRecorder* recorder() const { return context_.recorder; }

    // The value lookup gives, noting a found key.
    std::optional<std::string_view> value(std::string_view key) const {
        auto found = section_->get(key);
        if (found) note(key);
        return found;
    }
    bool is_present(std::string_view key) const { return value(key).has_value(); }
    // The values a key took in successive rule layers, noting a found list.
    const std::vector<std::string>* projected_values(std::string_view key) const {
        const auto* list = section_->projected_values(key);
        if (list) note(key);
        return list;
    }

private:
    void note(std::string_view key) const {
        if (context_.recorder) context_.recorder->note_found(section_->name(), key);
    }
    const IniSection* section_;
    ReadContext context_;
};

// The classic read protocol: fold `rule` over the projected values, or apply
// it once to the found value, else keep the default.
template <typename T, typename Rule>
T read_protocol(SectionReader in, std::string_view key, T def, Rule rule) {
    if (const auto* list = in.projected_values(key)) {
        for (const auto& raw : *list) def = rule(std::string_view(raw), std::move(def));
        return def;
    }
    if (auto raw = in.value(key)) return rule(*raw, std::move(def));
    return def;
}

// For callers' own parse steps: the step gets the cut length, the current
// value and the cut, trimmed, non-blank raw value.
template <typename T, typename Step>
T read_string_with(SectionReader in, std::string_view key, std::size_t size, T current, Step step) {
    if (size == 0) return current;
    const std::size_t cut = size - 1;
    auto apply = [&](std::string_view raw, T value) -> T {
        std::string_view v = ini_value::strtrim_ascii(ini_value::truncate_native_bytes(raw, cut));
        if (v.empty()) return value;
        return step(cut, std::move(value), v);
    };
    if (const auto* list = in.projected_values(key)) {
        for (const auto& raw : *list) current = apply(raw, std::move(current));
        return current;
    }
    if (auto raw = in.value(key)) return apply(*raw, std::move(current));
    return current;
}

template <typename T, typename Step>
T read_double_with(SectionReader in, std::string_view key, T current, Step step) {
    if (const auto* list = in.projected_values(key)) {
        for (const auto& raw : *list) current = step(std::move(current), ini_value::parse_read_double(raw));
        return current;
    }
    if (auto raw = in.value(key)) return step(std::move(current), ini_value::parse_read_double(*raw));
    return current;
}

}  // namespace zarnik::rules::ini
