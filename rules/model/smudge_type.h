#pragma once
// Smudge types: the craters and scorch marks drawn on the ground, listed in
// [SmudgeTypes] and found by name (full Unicode upper-casing).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::model {

struct SmudgeTypeDef {
    std::string name;  // the listed name, upper-cased
    std::string alpha_image;
    std::optional<std::string> image;
    std::int32_t width = 1;
    std::int32_t height = 1;
    bool crater = false;
    bool burn = false;
};

class SmudgeTypeRegistry {
public:
    // Appends a definition under its (upper-cased) name; a name already
    // present keeps its first definition. Returns whether it was added.
    bool add(SmudgeTypeDef def);
    std::optional<std::uint16_t> find_by_name(std::string_view name) const;
    const std::vector<SmudgeTypeDef>& types() const { return types_; }

private:
    std::vector<SmudgeTypeDef> types_;
    std::map<std::string, std::uint16_t, std::less<>> positions_;
};

}  // namespace zarnik::rules::model
