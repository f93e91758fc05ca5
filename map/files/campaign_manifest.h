#pragma once
// The manifest "campaign.ini" of an authored multiplayer campaign: its stages,
// their maps, player counts and localised titles, and per stage the roles,
// grants, routes, carry-over and game-rule overrides. Every problem is one
// ManifestError that points at the authored line.

#include "rules/pipeline/rule_policy.h"
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::map::files {

struct ManifestError {
    std::filesystem::path file;
    std::string section;
    std::string key;
    std::size_t line = 0;
    std::string problem;
    std::string hint;
    std::string display() const;
    friend bool operator==(const ManifestError&, const ManifestError&) = default;
};

ManifestError file_error(const std::filesystem::path& path, std::size_t line, std::string problem, std::string hint);
std::size_t line_after(std::span<const std::uint8_t> bytes, std::size_t n);

struct Location {
    std::string section;
    std::string key;
    std::size_t line = 0;
    ManifestError error(const std::filesystem::path& path, std::string problem, std::string hint) const;
    friend bool operator==(const Location&, const Location&) = default;
};

struct LocalizedTitle {
    std::optional<std::string> default_title;
    std::map<std::string, std::string> by_locale;
    std::string get(std::string_view locale, std::string_view fallback) const;
};

// The game-rule word of a stage: bit n is flag n.
using RulePolicy = rules::pipeline::RulePolicy;
inline constexpr std::uint64_t kStageInitialRules = 0x86020000;

enum class ManifestControlScope : std::uint8_t { FullControl, UnitsOnly };

struct CampaignRole {
    std::string name;
    std::string house;
    friend bool operator==(const CampaignRole&, const CampaignRole&) = default;
};
struct CampaignGrant {
    std::string role;
    std::string house;
    ManifestControlScope scope = ManifestControlScope::FullControl;
    friend bool operator==(const CampaignGrant&, const CampaignGrant&) = default;
};
struct CarryHouse {
    std::string house;
    bool credits = false;
    bool difficulty = false;
    friend bool operator==(const CarryHouse&, const CarryHouse&) = default;
};
struct StageCarrySettings {
    std::vector<CarryHouse> houses;
    bool globals = false;
    bool countdown = false;
    bool map_stage = false;
};

struct CampaignStage {
    std::string id;
    std::string map;
    std::optional<std::string> map_sha256;
    std::optional<Location> map_sha256_location;
    std::optional<std::uint8_t> min_players;
    std::optional<std::uint8_t> max_players;
    LocalizedTitle title_text;
    std::vector<CampaignRole> roles;
    std::vector<CampaignGrant> grants;
    std::map<std::string, std::size_t> routes;
    StageCarrySettings carry_over;
    RulePolicy rule_policy{kStageInitialRules};
    std::vector<std::pair<std::string, Location>> house_references;
    Location location;
    std::shared_ptr<const std::filesystem::path> manifest_path;

    std::string title(std::string_view locale) const { return title_text.get(locale, id); }
    std::expected<void, ManifestError> validate_house_names(std::span<const std::string> names) const;
    std::expected<void, ManifestError> verify_map_digest(std::string_view digest) const;
};

// The hint of a refused rule override.
std::expected<RulePolicy, std::string> read_rule(std::string_view key, RulePolicy policy, std::string_view value);

struct CampaignManifest {
    std::string digest;
    std::vector<CampaignStage> stages;
    std::string series_name;
    LocalizedTitle title_text;

    static std::expected<CampaignManifest, ManifestError> read(const std::filesystem::path& path, std::FILE* file);
    static std::expected<CampaignManifest, ManifestError> parse(const std::filesystem::path& path,
                                                                std::string_view text, std::string digest);
    std::string title(std::string_view locale) const { return title_text.get(locale, series_name); }
    const CampaignStage* stage(std::string_view id) const;
    std::optional<std::size_t> stage_index(std::string_view id) const;
    std::vector<const CampaignStage*> stages_by_title(std::string_view locale) const;
};

}  // namespace zarnik::map::files
