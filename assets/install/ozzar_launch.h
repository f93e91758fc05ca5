#pragma once
// Whether the mounted game data ships the Ozzar extension, and the player's
// three-valued Ozzar setting.

#include <atomic>
#include <optional>
#include <string_view>

namespace zarnik::assets::install {

struct OzzarSetting {
    enum Value : int { Auto = 0, On = 1, Off = 2 };

    // "auto"; "1", "on", "yes", "true"; "0", "no", "off", "false"; trimmed,
    // ASCII case ignored. Anything else gives nothing.
    static std::optional<Value> parse(std::string_view text);
    // The parsed value, Auto when the text does not parse.
    static Value from_ini_text(std::string_view text) { return parse(text).value_or(Auto); }
};

namespace ozzar_launch {

inline std::atomic<bool> SHIPS_OZZAR{false};

inline void open_for_play(bool ships_ozzar) noexcept { SHIPS_OZZAR.store(ships_ozzar, std::memory_order_relaxed); }
inline bool game_ships_ozzar() noexcept { return SHIPS_OZZAR.load(std::memory_order_relaxed); }

}  // namespace ozzar_launch

}  // namespace zarnik::assets::install
