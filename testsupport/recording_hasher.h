#pragma once
// A hash sink that records the operations a digest stream makes, so tests can
// check the order of its groups, their conditions and their encodings
// without reverse-engineering a 64-bit value.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/ruleset/config_hash.h"

namespace zarnik::testsupport {

class RecordingHasher final : public rules::ruleset::HashSink {
public:
    struct Op {
        bool is_write = false;
        std::uint64_t value = 0;          // a fold's value
        std::vector<std::uint8_t> bytes;  // a write's bytes
        friend bool operator==(const Op&, const Op&) = default;
    };

    void fold(std::uint64_t value) override { ops.push_back(Op{false, value, {}}); }
    void write(std::span<const std::uint8_t> bytes) override {
        ops.push_back(Op{true, 0, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }

    // The byte-string tags in stream order: a fold of n directly followed by
    // a write of n bytes of tag characters (letters, digits, '-', '.').
    std::vector<std::string> tags() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
            const Op& count = ops[i];
            const Op& text = ops[i + 1];
            if (count.is_write || !text.is_write || text.bytes.size() != count.value || text.bytes.empty()) continue;
            bool tag_like = true;
            for (std::uint8_t b : text.bytes) {
                const bool ok = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.';
                tag_like = tag_like && ok;
            }
            if (tag_like) out.emplace_back(text.bytes.begin(), text.bytes.end());
        }
        return out;
    }

    std::vector<Op> ops;
};

}  // namespace zarnik::testsupport
