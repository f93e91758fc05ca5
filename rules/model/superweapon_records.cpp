#include "rules/model/superweapon_records.h"

#include <array>
#include <utility>

#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {

using util::classic::eq_ignore_ascii_case;

template <typename T, std::size_t N>
std::optional<T> mask_of(std::string_view text, const std::array<std::pair<std::string_view, T>, N>& words) {
    T mask = 0;
    for (auto piece : rules::ini::ini_value::strtok(text, ",").collect()) {
        piece = rules::ini::ini_value::strtrim_ascii(piece);
        if (piece.size() > 15) return std::nullopt;
        bool known = false;
        for (const auto& [word, bits] : words) {
            if (eq_ignore_ascii_case(word, piece)) {
                mask = static_cast<T>(mask | bits);
                known = true;
                break;
            }
        }
        if (!known) return std::nullopt;
    }
    return mask;
}

}  // namespace

std::optional<HouseMask> read_house_mask(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, HouseMask>, 8> kWords{{{"owner", 1},
                                                                                   {"allies", 2},
                                                                                   {"enemies", 4},
                                                                                   {"team", 3},
                                                                                   {"trump", 5},
                                                                                   {"others", 6},
                                                                                   {"all", 7},
                                                                                   {"none", 0}}};
    return mask_of(text, kWords);
}

std::optional<TargetMask> read_target_mask(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, TargetMask>, 8> kWords{{{"land", 1},
                                                                                    {"water", 2},
                                                                                    {"empty", 4},
                                                                                    {"infantry", 8},
                                                                                    {"units", 16},
                                                                                    {"buildings", 32},
                                                                                    {"all", 255},
                                                                                    {"none", 0}}};
    return mask_of(text, kWords);
}

std::optional<std::uint8_t> ai_targeting_mode(std::string_view word) {
    static constexpr std::array<std::string_view, 21> kWords{
        "none",   "nuke",     "lightningstorm", "psychicdominator", "paradrop",    "geneticmutator", "forceshield",
        "notarget", "offensive", "stealth",     "self",             "base",        "multimissile",   "hunterseeker",
        "enemybase", "ironcurtain", "attack",   "lowpower",         "lowpowerattack", "droppod",     "lightningrandom"};
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (eq_ignore_ascii_case(kWords[i], word)) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

std::optional<std::uint16_t> ai_targeting_constraints(std::string_view list) {
    static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 10> kWords{
        {{"none", 0},
         {"offensive_cell_clear", 1},
         {"defensive_cell_clear", 2},
         {"enemy", 4},
         {"lightningstorm_inactive", 8},
         {"dominator_inactive", 16},
         {"attacked", 32},
         {"lowpower", 64},
         {"offensive_cell_set", 128},
         {"defensive_cell_set", 256}}};
    std::uint16_t mask = 0;
    for (auto piece : rules::ini::ini_value::strtok(list, ",").collect()) {
        piece = rules::ini::ini_value::strtrim_ascii(piece);
        bool known = false;
        for (const auto& [word, bits] : kWords) {
            if (eq_ignore_ascii_case(word, piece)) {
                mask = static_cast<std::uint16_t>(mask | bits);
                known = true;
            }
        }
        if (!known) return std::nullopt;
    }
    return mask;
}

std::optional<std::uint8_t> ai_targeting_preference(std::string_view word) {
    if (eq_ignore_ascii_case(word, "none")) return 0;
    if (eq_ignore_ascii_case(word, "offensive")) return 1;
    if (eq_ignore_ascii_case(word, "defensive")) return 2;
    return std::nullopt;
}

bool SuperWeaponBuildingRequirements::allows(const std::function<bool(std::string_view)>& owns) const {
    if (!auxiliary.empty()) {
        bool any = false;
        for (const auto& b : auxiliary) {
            if (owns(b)) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    }
    for (const auto& b : negative)
        if (owns(b)) return false;
    return true;
}

}  // namespace zarnik::rules::model
