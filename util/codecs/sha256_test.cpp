#include "util/codecs/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"
#include "util/fatal.h"
#include "util/codecs/transfer_digest.h"

namespace zarnik::util::codecs {
namespace {

using testsupport::TempDir;

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string random_bytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

TEST(Sha256Test, PublishedDigests) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const auto d = sha256_bytes("abc");
    EXPECT_EQ(d[0], 0xBA);
    EXPECT_EQ(d[31], 0xAD);
}

// Every length from 0 to 4096 against coreutils' independent implementation,
// each fed to the incremental state in pieces cut at random points.
TEST(Sha256Test, MatchesCoreutilsForEveryLengthAndSplit) {
    TempDir dir;
    std::mt19937 rng(2026);
    std::vector<std::string> inputs;
    for (std::size_t n = 0; n <= 4096; ++n) {
        inputs.push_back(random_bytes(rng, n));
        dir.write("d" + std::to_string(n), inputs.back());
    }
    std::map<std::string, std::string> expected;
    std::istringstream lines(run("cd '" + dir.path().string() + "' && sha256sum d*"));
    for (std::string hex, name; lines >> hex >> name;) expected[name] = hex;
    ASSERT_EQ(expected.size(), inputs.size()) << "sha256sum did not run";

    for (std::size_t n = 0; n < inputs.size(); ++n) {
        const std::string& want = expected["d" + std::to_string(n)];
        ASSERT_EQ(sha256_hex(inputs[n]), want) << n;
        Sha256 h;
        std::size_t pos = 0;
        while (pos < n) {
            std::size_t piece = std::uniform_int_distribution<std::size_t>(0, n - pos)(rng);
            h.update(std::string_view(inputs[n]).substr(pos, piece));
            pos += piece;
        }
        EXPECT_EQ(h.total(), n);
        ASSERT_EQ(digest_hex(std::move(h).finalize()), want) << n;
    }
}

TEST(Sha256Test, PiecesAroundBlockBoundariesMatchOneCall) {
    std::mt19937 rng(7);
    const std::string text = random_bytes(rng, 1000);
    for (std::size_t piece : {1, 55, 56, 63, 64, 65}) {
        for (std::size_t len : {55, 56, 64, 1000}) {
            std::string_view part = std::string_view(text).substr(0, len);
            Sha256 h;
            for (std::size_t pos = 0; pos < len; pos += piece) h.update(part.substr(pos, piece));
            EXPECT_EQ(std::move(h).finalize(), sha256_bytes(part)) << piece << " " << len;
        }
    }
}

TEST(Sha256Test, CopiedStateContinuesIndependently) {
    Sha256 a;
    a.update("ab");
    Sha256 b = a;
    a.update("c");
    b.update("d");
    EXPECT_EQ(digest_hex(std::move(a).finalize()), sha256_hex("abc"));
    EXPECT_EQ(digest_hex(std::move(b).finalize()), sha256_hex("abd"));
}

TEST(Sha256Test, FinalizedStateIsNotReused) {
    Sha256 h;
    Sha256 moved = std::move(h);
    (void)std::move(moved).finalize();
    EXPECT_THROW(moved.update("x"), FatalError);
}

TEST(TransferDigestTest, AcceptsOnlyLowerCaseHexOf64) {
    const std::string good = sha256_hex("map");
    EXPECT_TRUE(valid_source_sha256(good));
    std::string upper = good;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string with_g = good;
    with_g[10] = 'g';
    std::string with_blank = good;
    with_blank[0] = ' ';
    for (const std::string& bad : {upper, good.substr(1), good + "0", with_g, with_blank, std::string()}) {
        EXPECT_FALSE(valid_source_sha256(bad)) << bad;
    }
}

}  // namespace
}  // namespace zarnik::util::codecs
