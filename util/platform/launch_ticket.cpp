#include "util/platform/launch_ticket.h"

#include <cstdlib>
#include <utility>

#include "util/platform/logging.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::util::platform::launch_ticket {

Slot& TICKET() {
    static Slot slot;
    return slot;
}

bool well_formed(std::string_view ticket) noexcept {
    if (ticket.size() != kTicketLength) return false;
    for (char c : ticket) {
        const bool ok = text::ascii::is_alnum(c) || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool starts_with_folded(std::string_view s, std::string_view prefix) { return text::ascii::istarts_with(s, prefix); }

bool loopback_host(std::string_view authority) {
    // Drop any user information; the host ends at the port or the path.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        return host == "::1";
    }
    host = authority.substr(0, authority.find(':'));
    if (host.size() == 9 && starts_with_folded(host, "localhost")) return true;
    // 127.0.0.0/8 written as four decimal numbers.
    int parts = 0;
    std::size_t i = 0;
    int first = -1;
    while (i <= host.size()) {
        std::size_t end = host.find('.', i);
        if (end == std::string_view::npos) end = host.size();
        std::string_view part = host.substr(i, end - i);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        i = end + 1;
        if (end == host.size()) break;
    }
    return parts == 4 && first == 127;
}

}  // namespace

bool secure_lobby(std::string_view url) noexcept {
    if (starts_with_folded(url, "https://")) return url.size() > 8;
    if (!starts_with_folded(url, "http://")) return false;
    std::string_view rest = url.substr(7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return loopback_host(authority);
}

State judge(std::string_view ticket, const std::optional<std::string>& lobby) {
    if (!well_formed(ticket)) return Malformed{};
    if (!lobby) return NoLobby{};
    std::string_view address = trim(*lobby);
    // Trailing slashes go; an address of blanks and slashes alone names nothing.
    while (!address.empty() && (address.back() == '/' || is_blank(address.back()))) address.remove_suffix(1);
    if (address.empty()) return NoLobby{};
    if (!secure_lobby(address)) return InsecureLobby{};
    return Valid{LaunchTicket{std::string(ticket), std::string(address)}};
}

void take_from_env() {
    const char* raw = std::getenv(kTicketVariable);
    if (raw == nullptr) return;
    std::string ticket(raw);
    ::unsetenv(kTicketVariable);

    std::optional<std::string> lobby;
    if (const char* url = std::getenv(kLobbyVariable); url != nullptr && text::utf8::valid(url)) lobby = std::string(url);

    State state = judge(ticket, lobby);
    Slot& slot = TICKET();
    std::lock_guard lock(slot.mutex);
    slot.state = std::move(state);
}

std::optional<LaunchTicket> take() {
    State state;
    {
        Slot& slot = TICKET();
        std::lock_guard lock(slot.mutex);
        state = std::exchange(slot.state, Absent{});
    }
    if (auto* valid = std::get_if<Valid>(&state)) return std::move(valid->ticket);
    if (std::holds_alternative<Malformed>(state)) {
        ZARNIK_LOG_WARN(kTarget, "The launcher's sign-in ticket is malformed; it is ignored");
    } else if (std::holds_alternative<NoLobby>(state)) {
        ZARNIK_LOG_WARN(kTarget, "The launcher's sign-in ticket names no lobby; it is ignored");
    } else if (std::holds_alternative<InsecureLobby>(state)) {
        ZARNIK_LOG_WARN(kTarget,
                        "The launcher's lobby address is neither https nor a loopback address; the sign-in ticket "
                        "is ignored");
    }
    return std::nullopt;
}

}  // namespace zarnik::util::platform::launch_ticket
