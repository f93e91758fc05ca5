#include "assets/install/campaigns.h"
#include "assets/install/client_ini.h"
#include "assets/store/asset_manager.h"

#include <algorithm>
#include <charconv>

#include "assets/store/asset_log.h"
#include "assets/install/client_paths.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::install {

namespace {


// "first, second, ..." -> the first two comma fields trimmed; none without a comma.
std::optional<std::pair<std::string_view, std::string_view>> two_fields(std::string_view value) {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(comma + 1);
    return std::pair{util::text::utf8::trim(value.substr(0, comma)), util::text::utf8::trim(rest.substr(0, rest.find(',')))};
}

}  // namespace

std::int32_t campaigns::parse_cd(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

std::expected<bool, InstallError> CampaignReader::append(std::string_view file, std::string_view menu_label,
                                                        const CampaignGroups* groups) {
    const auto skip = [&](const InstallError& error) {
        store::log::record(store::log::Level::Warn, campaigns::log_target, "Skipping the campaign chapter {}: {}",
                    util::text::utf8::debug_quoted(file), error.display());
        return std::expected<bool, InstallError>(true);
    };
    auto resolved = install::client_install::resolve_file(root_, file);
    if (!resolved) return skip(resolved.error());
    if (!*resolved) return false;
    auto read = ClientIni::read(**resolved);
    if (!read) return skip(read.error());
    const ClientIni& ini = *read;

    static const std::string too_many = "Too many [Battles] rows across the campaign menus";
    const ClientSection* battles = ini.section("Battles");
    if (battles == nullptr) {
        if (battle_rows_ > max_battle_rows) return std::unexpected(InstallError::limit(too_many));
        return true;
    }
    battle_rows_ += battles->entries.size();
    if (battle_rows_ > max_battle_rows) return std::unexpected(InstallError::limit(too_many));

    std::string group_default;
    for (const auto& [row_key, name] : battles->entries) {
        const ClientSection* mission = ini.section(name);
        if (mission == nullptr || mission->entries.empty()) continue;
        const std::string description(mission->value("Description").value_or(name));
        const auto scenario = mission->value("Scenario");
        if (!scenario || scenario->empty()) {
            group_default = description;
            continue;
        }
        auto found = install::client_install::resolve_file(root_, *scenario);
        if (!found) continue;
        ClientCampaign campaign;
        bool exists = true;
        if (*found) {
            ZARNIK_TRY_ASSIGN(auto relative, install::client_install::relative_file_name(root_, **found));
            campaign.map = std::move(relative);
            campaign.client_file = true;
        } else if (scenario->find_first_of("/\\") != std::string_view::npos) {
            campaign.map = std::string(*scenario);
            std::replace(campaign.map.begin(), campaign.map.end(), '\\', '/');
            campaign.client_file = true;
            exists = false;
        } else {
            campaign.map = std::string(*scenario);
        }
        const auto group = mission->value("Group");
        campaign.group = (group && !group->empty()) ? std::string(*group) : group_default;
        if (groups != nullptr) {
            if (const auto named = groups->find(util::text::ascii::lower(campaign.group)); named != groups->end()) {
                campaign.group = named->second;
            }
        }
        campaign.section = name;
        campaign.menu_label = std::string(menu_label);
        campaign.description = description;
        campaign.final_movie = std::string(mission->value("FinalMovie").value_or("none"));
        campaign.cd = campaigns::parse_cd(mission->value("CD").value_or(""));
        const bool enabled = !mission->value("Enabled") || ini.enabled(name, "Enabled");
        campaign.enabled = enabled && exists;
        campaign.no_difficulty = ini.enabled(name, "NoDifficulty");
        campaign.build_off_ally = ini.enabled(name, "BuildOffAlly");
        campaigns_.push_back(std::move(campaign));
    }
    return true;
}

std::expected<std::optional<std::vector<ClientCampaign>>, InstallError> campaigns::read(
    const std::filesystem::path& root, const ClientIni& definitions, const std::optional<std::string>& theme_folder) {
    using Result = std::optional<std::vector<ClientCampaign>>;
    CampaignReader reader(root);

    ZARNIK_TRY_ASSIGN(auto story_file, install::client_install::theme_file(root, theme_folder, "CampaignStory.ini"));
    if (story_file) {
        ZARNIK_TRY_ASSIGN(auto story, ClientIni::read(*story_file));
        const ClientSection* chapters = story.section("ChapterButtons");
        if (chapters != nullptr && chapters->entries.size() > 32) {
            return std::unexpected(InstallError::limit("Too many campaign chapters in ChapterButtons"));
        }
        CampaignGroups groups;
        if (const ClientSection* table = story.section("CampaignGroups")) {
            for (const auto& [key, value] : table->entries) {
                const auto fields = two_fields(value);
                if (!fields || fields->second.empty()) continue;
                groups.insert_or_assign(util::text::ascii::lower(fields->first), std::string(fields->second));
            }
        }
        if (chapters != nullptr) {
            std::size_t number = 0;
            for (const auto& [key, value] : chapters->entries) {
                ++number;
                const auto fields = two_fields(value);
                if (!fields) continue;
                const std::string label =
                    fields->first.empty() ? fmt::format("Chapter {}", number) : std::string(fields->first);
                ZARNIK_TRY(reader.append(fields->second, label, &groups));
            }
            return Result(reader.take());
        }
    }

    std::optional<ClientIni> menu;
    if (auto menu_file = install::client_install::theme_file(root, theme_folder, "MainMenu.ini"); !menu_file) {
        return std::unexpected(std::move(menu_file.error()));
    } else if (*menu_file) {
        if (auto read = ClientIni::read(**menu_file)) menu = std::move(*read);
    }
    std::string title = "Campaign";
    if (menu) {
        if (const auto text = menu->value("btnNewCampaign", "Text"); text && !text->empty()) title = *text;
    }

    bool found = false;
    if (!definitions.enabled("Settings", "IgnoreBattleIni")) {
        ZARNIK_TRY_ASSIGN(auto appended, reader.append("INI/Battle.ini", title, nullptr));
        found = appended;
    }

    std::map<std::uint32_t, std::string> numbered;
    const ClientSection* settings = definitions.section("Settings");
    if (reader.campaigns().empty()) {
        const auto name = definitions.value("Settings", "BattleFSFileName");
        if (name) found = true;
        const std::string_view file = name.value_or("BattleFS.ini");
        if (!file.empty()) numbered[1] = std::string(file);
    }
    if (settings != nullptr) {
        static constexpr std::string_view prefix = "battlefsfilename";
        for (const auto& [key, value] : settings->entries) {
            const std::string folded = util::text::ascii::lower(key);
            if (!folded.starts_with(prefix) || value.empty()) continue;
            const auto number = parse_client_u32(std::string_view(folded).substr(prefix.size()));
            if (!number || *number <= 1) continue;
            numbered.insert_or_assign(*number, value);
            found = true;
            if (numbered.size() > 32) return std::unexpected(InstallError::limit("Too many numbered campaign buttons"));
        }
    }
    for (const auto& [number, file] : numbered) {
        if (auto parts = install::client_install::path_parts(file); !parts) {
            store::log::record(store::log::Level::Warn, log_target, "Skipping campaign button {}: {}", number, parts.error().display());
            continue;
        }
        std::string label;
        if (number == 1) {
            label = title;
        } else {
            const auto text = menu ? menu->value(fmt::format("btnNewCampaign{}", number), "Text") : std::nullopt;
            label = (text && !text->empty()) ? std::string(*text) : fmt::format("Campaign {}", number);
        }
        ZARNIK_TRY_ASSIGN(auto appended, reader.append("INI/" + file, label, nullptr));
        if (appended) found = true;
    }
    if (!found) return Result(std::nullopt);
    return Result(reader.take());
}

}  // namespace zarnik::assets::install
