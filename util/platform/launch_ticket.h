#pragma once
// The sign-in ticket a community launcher hands over through the environment:
// `ZARNIK_LAUNCH_TICKET` (taken out of the environment when read) and
// `ZARNIK_LOBBY_URL`, the lobby service that issued it. The process entry
// calls `take_from_env` first, while the process has one thread; the online
// service's launcher sign-in calls `take` once. The ticket is a credential:
// nothing here writes it or the lobby address to the log.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zarnik::util::platform {

struct LaunchTicket {
    std::string ticket;     // 43 characters of A-Z a-z 0-9 - _
    std::string lobby_url;  // https (or loopback http), no surrounding blanks, no trailing "/"
    bool operator==(const LaunchTicket&) const = default;
};

namespace launch_ticket {

inline constexpr const char* kTarget = "zarnik_util::util::launch_ticket";
inline constexpr const char* kTicketVariable = "ZARNIK_LAUNCH_TICKET";
inline constexpr const char* kLobbyVariable = "ZARNIK_LOBBY_URL";
inline constexpr std::size_t kTicketLength = 43;

struct Absent {
    bool operator==(const Absent&) const = default;
};
struct Valid {
    LaunchTicket ticket;
    bool operator==(const Valid&) const = default;
};
struct Malformed {
    bool operator==(const Malformed&) const = default;
};
struct NoLobby {
    bool operator==(const NoLobby&) const = default;
};
// The lobby address would carry the ticket over plain text: neither https
// nor http to a loopback host.
struct InsecureLobby {
    bool operator==(const InsecureLobby&) const = default;
};
using State = std::variant<Absent, Valid, Malformed, NoLobby, InsecureLobby>;

// The process-wide slot; `Absent` at start and again once taken.
struct Slot {
    std::mutex mutex;
    State state;
};
Slot& TICKET();

// True for 43 bytes, each an ASCII letter, digit, "-" or "_".
bool well_formed(std::string_view ticket) noexcept;
// The state that a ticket and an optional lobby address make.
State judge(std::string_view ticket, const std::optional<std::string>& lobby);
// True for an https address, or an http address whose host is loopback.
bool secure_lobby(std::string_view url) noexcept;

// Reads and removes `ZARNIK_LAUNCH_TICKET`, judges it with `ZARNIK_LOBBY_URL`
// and fills the slot. Does nothing when the ticket variable is not set.
void take_from_env();

// Hands a valid ticket out once; a rejected one is reported (once) as a
// warning and gives none.
std::optional<LaunchTicket> take();

}  // namespace launch_ticket
}  // namespace zarnik::util::platform
