#include "util/codecs/sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "testsupport/temp_dir.h"

namespace zarnik::util::codecs {
namespace {

std::string hex(const Sha1Digest& d) {
    std::string out;
    for (auto b : d) {
        static constexpr char kDigits[] = "0123456789abcdef";
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

TEST(Sha1Test, PublishedDigests) {
    EXPECT_EQ(hex(sha1_bytes("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(sha1_bytes("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha1_bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

// Lengths 0 to 4096 against coreutils' independent implementation.
TEST(Sha1Test, MatchesCoreutilsForEveryLength) {
    testsupport::TempDir dir;
    std::mt19937 rng(1999);
    std::map<std::string, std::string> inputs;
    for (std::size_t n = 0; n <= 4096; ++n) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(rng());
        std::string name = "d" + std::to_string(n);
        dir.write(name, s);
        inputs[name] = s;
    }
    std::string out;
    if (FILE* p = ::popen(("cd '" + dir.path().string() + "' && sha1sum d*").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    std::istringstream lines(out);
    std::size_t checked = 0;
    for (std::string want, name; lines >> want >> name; ++checked) {
        ASSERT_EQ(hex(sha1_bytes(inputs.at(name))), want) << name;
    }
    EXPECT_EQ(checked, inputs.size());
}

}  // namespace
}  // namespace zarnik::util::codecs
