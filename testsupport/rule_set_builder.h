#pragma once
// Builds small rule sets for tests the way the projection of the rule layers
// fills them: types in declaration order with their category lists, handle
// maps and positions, then a fresh serial and resolved handle caches.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/rule_set.h"

namespace zarnik::testsupport {

class RuleSetBuilder {
public:
    using ObjectCategory = rules::model::ObjectCategory;
    using TypeEdit = std::function<void(rules::model::ObjectType&)>;

    // A techno type: its record, its entry in the category's type list, both
    // maps (a later type of the same name takes the name over) and the
    // native techno list.
    RuleSetBuilder& type(ObjectCategory c, std::string name, TypeEdit edit = {});
    // A type-list entry without a record (as rules that list an undefined type).
    RuleSetBuilder& listed_only(ObjectCategory c, std::string name);
    // A native techno entry without a type.
    RuleSetBuilder& native_without_type(std::string name);

    RuleSetBuilder& weapon(std::string name, std::optional<std::string> warhead = {},
                           std::optional<std::string> projectile = {});
    RuleSetBuilder& warhead(std::string name, std::vector<std::string> debris = {});
    RuleSetBuilder& projectile(std::string name);
    RuleSetBuilder& super_weapon(std::string name, std::uint8_t kind = 255);
    RuleSetBuilder& voxel_anim(std::string name);
    RuleSetBuilder& particle_system(std::string name);
    RuleSetBuilder& particle(std::string name);
    RuleSetBuilder& edit(std::function<void(rules::model::RuleSet&)> f);

    // The finished rule set: a new serial, handles resolved.
    rules::model::RuleSet build();
    // The tables only: serial 0, caches left empty.
    rules::model::RuleSet build_unresolved();

private:
    rules::model::RuleSet rs_;
    std::vector<std::function<void(rules::model::RuleSet&)>> edits_;
};

}  // namespace zarnik::testsupport
