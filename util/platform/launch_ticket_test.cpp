#include "util/platform/launch_ticket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "testsupport/temp_dir.h"
#include "util/platform/logging.h"

namespace zarnik::util::platform::launch_ticket {
namespace {

using testsupport::read_file;
using testsupport::TempDir;

const std::string kGood = "Abcdefghijklmnopqrstuvwxyz0123456789-_ABCDE";  // 43

// Joins two pieces. Spelled out instead of `a + b`: g++ 12 at -O3 reports a
// false -Wrestrict overlap in the inlined operator+ of a literal and a string.
std::string joined(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a);
    s.append(b);
    return s;
}

struct Env {
    Env(const char* ticket, const char* lobby) {
        set(kTicketVariable, ticket);
        set(kLobbyVariable, lobby);
    }
    ~Env() {
        ::unsetenv(kTicketVariable);
        ::unsetenv(kLobbyVariable);
        (void)take();  // leave the slot empty for the next case
    }
    static void set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
};

TEST(LaunchTicketTest, JudgesTicketsAndLobbies) {
    ASSERT_EQ(kGood.size(), 43u);
    struct Case {
        std::string ticket;
        std::optional<std::string> lobby;
        State expected;
    };
    const Case cases[] = {
        {kGood, "https://lobby.example/api", Valid{{kGood, "https://lobby.example/api"}}},
        {kGood, "  https://lobby.example//  ", Valid{{kGood, "https://lobby.example"}}},
        {kGood, "http://127.0.0.1:8080/", Valid{{kGood, "http://127.0.0.1:8080"}}},
        {kGood, "http://localhost", Valid{{kGood, "http://localhost"}}},
        {kGood, "http://[::1]:9/x", Valid{{kGood, "http://[::1]:9/x"}}},
        {kGood.substr(0, 42), "https://a", Malformed{}},
        {joined(kGood, "x"), "https://a", Malformed{}},
        {joined(kGood.substr(0, 42), "+"), "https://a", Malformed{}},
        {joined(kGood.substr(0, 42), "/"), "https://a", Malformed{}},
        {joined(kGood.substr(0, 42), "="), std::nullopt, Malformed{}},
        {joined(kGood.substr(0, 42), " "), "https://a", Malformed{}},
        {joined(" ", kGood.substr(0, 42)), "https://a", Malformed{}},
        {kGood, std::nullopt, NoLobby{}},
        {kGood, " / // ", NoLobby{}},
        {kGood, "", NoLobby{}},
        // Plain-text addresses would carry the credential in the clear.
        {kGood, "http://lobby.example", InsecureLobby{}},
        {kGood, "http://127.0.0.1.evil.example/", InsecureLobby{}},
        {kGood, "http://localhost.evil.example", InsecureLobby{}},
        {kGood, "http://user@[::2]/", InsecureLobby{}},
        {kGood, "ftp://lobby.example", InsecureLobby{}},
        {kGood, "lobby.example", InsecureLobby{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge(c.ticket, c.lobby), c.expected) << c.ticket << " / " << c.lobby.value_or("<none>");
    }
}

TEST(LaunchTicketTest, TakenOnceAndRemovedFromEnvironment) {
    Env env(kGood.c_str(), " https://lobby.example// ");
    take_from_env();
    EXPECT_EQ(std::getenv(kTicketVariable), nullptr);
    ASSERT_NE(std::getenv(kLobbyVariable), nullptr);
    auto first = take();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (LaunchTicket{kGood, "https://lobby.example"}));
    EXPECT_FALSE(take().has_value());
}

TEST(LaunchTicketTest, LobbyAloneChangesNothingAndMalformedTicketStillLeavesEnvironment) {
    {
        Env env(nullptr, "https://lobby.example");
        take_from_env();
        EXPECT_FALSE(take().has_value());
        EXPECT_NE(std::getenv(kLobbyVariable), nullptr);
    }
    {
        Env env("short", "https://lobby.example");
        take_from_env();
        EXPECT_EQ(std::getenv(kTicketVariable), nullptr);
        EXPECT_FALSE(take().has_value());
    }
}

// Logging can be installed once per process, so the log is checked in a child.
TEST(LaunchTicketDeathTest, RejectionsAreLoggedOnceAndTheTicketNever) {
    auto child = [] {
        TempDir dir;
        auto live = platform::logging::LiveLog::open(dir / "t.log", "t");
        if (!live || !platform::logging::install("info", std::move(*live))) std::exit(2);
        const struct {
            std::string ticket;
            const char* lobby;
            const char* warning;
        } cases[] = {
            {kGood.substr(0, 40) + "+++", "https://a", "malformed; it is ignored"},
            {kGood, nullptr, "names no lobby; it is ignored"},
            {kGood, "http://plain.example", "neither https nor a loopback address"},
            {kGood, "https://fine.example", nullptr},
        };
        for (const auto& c : cases) {
            Env env(c.ticket.c_str(), c.lobby);
            take_from_env();
            (void)take();
            (void)take();
            if (auto* logger = platform::logging::installed_logger()) logger->flush();
            std::string text = read_file(dir / "t.log");
            if (text.find(kGood.substr(0, 40)) != std::string::npos) std::exit(3);
            if (text.find("fine.example") != std::string::npos) std::exit(4);
            if (c.warning) {
                auto at = text.find(c.warning);
                if (at == std::string::npos) std::exit(5);
                if (text.find(c.warning, at + 1) != std::string::npos) std::exit(6);
                if (text.find("WARN  zarnik_core::util::launch_ticket]") == std::string::npos) std::exit(7);
            }
        }
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zarnik::util::platform::launch_ticket
