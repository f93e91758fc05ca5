#include "core/sim/entity/interner.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "util/fatal.h"
#include "util/text/ascii.h"

namespace zarnik::sim::entity {

namespace {

std::uint64_t next_interner_serial() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

bool has_lower(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return util::text::ascii::is_lower(c); });
}

}  // namespace

StringInterner::StringInterner() : serial_(next_interner_serial()) {}

StringInterner::StringInterner(const StringInterner& other)
    : names_(other.names_), by_name_(other.by_name_), serial_(next_interner_serial()) {
    names_.get_mut();
    by_name_.get_mut();
}

StringInterner& StringInterner::operator=(const StringInterner& other) {
    if (this != &other) *this = StringInterner(other);
    return *this;
}

InternedId StringInterner::push(std::string name) {
    const InternedId id{static_cast<std::uint32_t>(names_->size())};
    by_name_.get_mut().try_emplace(util::text::ascii::upper(name), id);
    names_.get_mut().push_back(std::move(name));
    return id;
}

std::optional<InternedId> StringInterner::get(std::string_view name) const {
    const NameMap& map = by_name_.get();
    if (map.empty()) return std::nullopt;
    auto answer = [&](std::string_view key) -> std::optional<InternedId> {
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    };
    if (!has_lower(name)) return answer(name);
    if (name.size() <= 64) {
        char scratch[64];
        std::transform(name.begin(), name.end(), scratch, util::text::ascii::to_upper);
        return answer(std::string_view(scratch, name.size()));
    }
    return answer(util::text::ascii::upper(name));
}

InternedId StringInterner::intern(std::string_view name) {
    if (const auto id = get(name)) return *id;
    return push(std::string(name));
}

InternedId StringInterner::intern_key(const InternKey& key) {
    if (const auto* id = std::get_if<InternedId>(&key)) return *id;
    return intern(std::get<std::string_view>(key));
}

std::string_view StringInterner::key_name(const InternKey& key) const {
    if (const auto* text = std::get_if<std::string_view>(&key)) return *text;
    const std::uint32_t id = std::get<InternedId>(key).value;
    ZARNIK_ASSERT(id < names_->size(), "interned id within the interner's names");
    return names_.get()[id];
}

void StringInterner::sync_into(StringInterner& target) {
    by_name_.sync_into_changed(target.by_name_);
    names_.sync_into_changed(target.names_);
    target.serial_ = serial_;
}

void StringInterner::fold_names(util::save::StateHasher& hasher) const {
    std::string upper;
    for (const std::string& n : names_.get()) {
        upper.assign(n);
        util::text::ascii::upper_in_place(upper);
        hasher.write(upper);
        hasher.write_word(std::uint8_t{0xFF});
    }
}

StringInterner StringInterner::load(std::vector<std::string> names) {
    StringInterner out;
    auto& list = out.names_.get_mut();
    auto& map = out.by_name_.get_mut();
    list.reserve(names.size());
    for (std::string& n : names) {
        map.try_emplace(util::text::ascii::upper(n), InternedId{static_cast<std::uint32_t>(list.size())});
        list.push_back(std::move(n));
    }
    return out;
}

}  // namespace zarnik::sim::entity
