#include "app/launch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarnik::app {
namespace {

TEST(Version, LineIsCompactJsonWithKeysInOrder) {
    std::string line = version_line();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    auto json = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (auto& [k, v] : json.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "build_identity"}));
    std::vector<std::string> identity_keys;
    for (auto& [k, v] : json["build_identity"].items()) identity_keys.push_back(k);
    EXPECT_EQ(identity_keys, (std::vector<std::string>{"package_version", "network_build", "pellux", "moltar",
                                                       "zarnx", "target", "commit"}));
    const std::string version = json["version"];
    EXPECT_EQ(version.size(), 70u);
    EXPECT_EQ(version.substr(0, 6), "0.4.8:");
    EXPECT_EQ(json["build_identity"]["network_build"].get<std::string>().size(), 64u);
}

TEST(Version, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool prints_version;
        std::string error;
    };
    const Case cases[] = {
        {{"--version"}, 0, true, ""},
        {{"--version", "x"}, 1, false, "Error: usage: zarnik --version\n"},
        {{"--help"}, 0, false, ""},
        {{}, 1, false, help_text()},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(run_main(c.args, out, err), c.status);
        EXPECT_EQ(out == version_line() + "\n", c.prints_version);
        if (!c.error.empty()) {
            EXPECT_EQ(err, c.error);
        }
    }
}

}  // namespace
}  // namespace zarnik::app
