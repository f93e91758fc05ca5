#pragma once
// The match's one string interner: every name that world state carries is an
// InternedId, the index of the name in push order. Names compare by their
// ASCII upper-case form, as the rule set's look-ups do, so "gi", "GI" and
// "Gi" are one id; the spelling pushed first is kept. Identical sequences of
// pushes give identical ids on every peer, in every replay and after a reload.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/sim/entity/ids.h"
#include "util/save/lookup_hash.h"
#include "util/save/state_hasher.h"
#include "util/save/synced.h"

namespace zarnik::sim::entity {

// A name given as text or as an already interned id.
using InternKey = std::variant<std::string_view, InternedId>;

class StringInterner {
public:
    using NameMap = std::unordered_map<std::string, InternedId, util::save::lookup_hash::Hash<std::string>,
                                       std::equal_to<>>;

    StringInterner();
    // A clone is a new interner: fresh serial and synced identities, dirty.
    StringInterner(const StringInterner& other);
    StringInterner& operator=(const StringInterner& other);
    StringInterner(StringInterner&&) noexcept = default;
    StringInterner& operator=(StringInterner&&) noexcept = default;

    // Appends the name as spelled and answers its new id; a name already
    // present gets a second id, unreachable by name.
    InternedId push(std::string name);
    // The id of the first name of this upper-case form, if any.
    std::optional<InternedId> get(std::string_view name) const;
    // get, else push.
    InternedId intern(std::string_view name);
    InternedId intern_key(const InternKey& key);
    // The text of a key; an id past the names is a broken invariant.
    std::string_view key_name(const InternKey& key) const;
    std::string_view name(InternedId id) const { return key_name(InternKey{id}); }

    // Brings `target` (the presentation copy) up to date, copying only the
    // members changed since the last copy into that same target.
    void sync_into(StringInterner& target);
    // The names' upper-case forms, in id order, each as a hashed string.
    void fold_names(util::save::StateHasher& hasher) const;

    // Saved form: the names in id order, as spelled.
    const std::vector<std::string>& names() const { return names_.get(); }
    static StringInterner load(std::vector<std::string> names);
    using saved_type = std::vector<std::string>;
    const std::vector<std::string>& saved_view() const { return names_.get(); }
    void saved_assign(std::vector<std::string>&& names) { *this = load(std::move(names)); }

    std::size_t size() const { return names_->size(); }
    std::uint64_t serial() const { return serial_; }
    const util::save::Synced<std::vector<std::string>>& synced_names() const { return names_; }
    const util::save::Synced<NameMap>& synced_by_name() const { return by_name_; }

private:
    util::save::Synced<std::vector<std::string>> names_;
    util::save::Synced<NameMap> by_name_;
    std::uint64_t serial_ = 0;
};

}  // namespace zarnik::sim::entity
