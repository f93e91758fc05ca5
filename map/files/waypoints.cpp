#include "map/files/waypoints.h"

#include <algorithm>
#include <string>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"

namespace zarnik::map::files {

namespace {

std::optional<Waypoint> read_entry(const rules::ini::IniSection& s, std::string_view key, std::uint32_t number) {
    const std::int32_t v = map_ini::read_int(s, key, 0);
    if (v == 0) return std::nullopt;
    return Waypoint{number, static_cast<std::uint16_t>(v % 1000), static_cast<std::uint16_t>(v / 1000)};
}

std::optional<std::uint32_t> high_waypoint_key(std::string_view key) {
    if (key.empty() || key.front() < '1' || key.front() > '9') return std::nullopt;
    std::uint64_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > 0xFFFFFFFFull) return std::nullopt;
    }
    if (n < 702 || n >= kWaypointSlots) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

int letter(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    return -1;
}

}  // namespace

WaypointMap parse_waypoints(const rules::ini::IniFile& ini) {
    WaypointMap out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "Waypoints");
    if (s == nullptr) return out;
    for (std::uint32_t n = 0; n < 702; ++n) {
        if (auto w = read_entry(*s, std::to_string(n), n)) out[n] = *w;
    }
    for (const std::string& key : s->key_order()) {
        auto n = high_waypoint_key(key);
        if (!n) continue;
        if (auto w = read_entry(*s, key, *n)) out[*n] = *w;
    }
    if (!out.empty()) map_log::info("Parsed {} waypoints from [Waypoints]", out.size());
    return out;
}

std::vector<Waypoint> read_numbered_waypoints(const rules::ini::IniSection& section, std::uint32_t first,
                                              std::uint32_t last) {
    std::vector<Waypoint> out;
    for (std::uint32_t n = first; n < last; ++n) {
        if (auto w = read_entry(section, std::to_string(n), n)) out.push_back(*w);
    }
    return out;
}

std::optional<std::uint32_t> decode_waypoint_token(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view t = text;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (!t.empty() && ws(t.front())) t.remove_prefix(1);
    while (!t.empty() && ws(t.back())) t.remove_suffix(1);
    if (t.size() == 3 && letter(t[0]) >= 0 && letter(t[1]) >= 0 && letter(t[2]) >= 0) {
        return static_cast<std::uint32_t>(702 + 676 * letter(t[0]) + 26 * letter(t[1]) + letter(t[2]));
    }
    const int a = letter(text[0]);
    if (a < 0) return std::nullopt;
    if (text.size() == 1) return static_cast<std::uint32_t>(a);
    const int b = letter(text[1]);
    if (b >= 0) return static_cast<std::uint32_t>(26 + 26 * a + b);
    return static_cast<std::uint32_t>(a);
}

std::int32_t multiplayer_start_slot_limit(std::int32_t capacity) {
    if (capacity < 9) return 8;
    return std::min(capacity, 120);
}

std::vector<Waypoint> multiplayer_start_waypoints_for_capacity(const WaypointMap& waypoints, std::int32_t capacity) {
    const auto limit = static_cast<std::uint32_t>(multiplayer_start_slot_limit(capacity));
    std::vector<Waypoint> out;
    for (const auto& [n, w] : waypoints)
        if (n < limit) out.push_back(w);
    std::stable_sort(out.begin(), out.end(), [](const Waypoint& a, const Waypoint& b) { return a.index < b.index; });
    return out;
}

std::vector<Waypoint> multiplayer_start_waypoints(const WaypointMap& waypoints) {
    return multiplayer_start_waypoints_for_capacity(waypoints, 8);
}

std::optional<Waypoint> first_multiplayer_start(const WaypointMap& waypoints) {
    for (std::uint32_t n = 0; n < 8; ++n) {
        if (auto it = waypoints.find(n); it != waypoints.end()) return it->second;
    }
    return std::nullopt;
}

std::uint32_t skirmish_player_capacity(const rules::ini::IniFile& ini) {
    const std::int32_t m = map_ini::read_int(map_ini::section_or_empty(ini, "Basic"), "MaxPlayers", 0);
    const rules::ini::IniSection* wp = map_ini::find_section(ini, "Waypoints");
    if (m >= 9 && m <= 120 && wp != nullptr) {
        bool all = true;
        for (std::int32_t n = 0; n < m && all; ++n) {
            const std::int32_t v = map_ini::read_int(*wp, std::to_string(n), 0);
            if (v == 0 || v == -1) all = false;
        }
        if (all) return static_cast<std::uint32_t>(m);
    }
    if (wp != nullptr) {
        std::uint32_t count = 0;
        for (int n = 0; n < 8; ++n)
            if (map_ini::read_int(*wp, std::to_string(n), -1) != -1) ++count;
        if (count != 0) return count;
    }
    const std::int32_t players = map_ini::read_int(map_ini::section_or_empty(ini, "RandomMap"), "NumPlayers", 0);
    if (players == 0) return 8;
    // A generated map's player count is clamped to the start slots it can have.
    return static_cast<std::uint32_t>(std::clamp(players, 1, 120));
}

std::vector<Waypoint> start_cells_to_waypoints(const std::vector<std::pair<std::int16_t, std::int16_t>>& cells) {
    std::vector<Waypoint> out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].first == 0 && cells[i].second == 0) continue;
        out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(cells[i].first),
                       static_cast<std::uint16_t>(cells[i].second)});
    }
    return out;
}

}  // namespace zarnik::map::files
