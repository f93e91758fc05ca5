#include "core/sim/determinism/parity_digest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include "testsupport/sim/python_oracle.h"
#include "testsupport/sim/test_world.h"
#include "testsupport/temp_dir.h"

namespace zarnik::sim::determinism {
namespace {

using testsupport::TempDir;
using testsupport::read_file;

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

ParityDigest sample() {
    ParityEntityFold entities;
    entities.add(300, 256 * 10 + 128, -5);
    entities.add(-1, 0, 2147483647);
    const std::vector<std::int32_t> credits{10000, -250};
    SimRng main_copy = testsupport::sim::seeded_rng(1);
    SimRng scenario = testsupport::sim::seeded_rng(2);
    for (int i = 0; i < 5; ++i) scenario.next_u32();
    return ParityDigest::capture(18446744073709551615ULL, entities, credits, main_copy, scenario);
}

TEST(ParityDigest, LineFormatAgainstPythonJson) {
    const ParityDigest d = sample();
    const auto line = d.to_json_line();
    ASSERT_TRUE(line.has_value());
    // python3's json module rebuilds the line from the same values, compactly,
    // and the FNV-1a fold of the entities with big integers.
    const auto oracle = testsupport::sim::run_python(R"(
import json, struct
h = 0xcbf29ce484222325
for v in [300, 256 * 10 + 128, -5, -1, 0, 2147483647]:
    for b in struct.pack('<i', v):
        h = ((h ^ b) * 0x100000001b3) & ((1 << 64) - 1)
print(json.dumps({"tick": 18446744073709551615, "entity_count": 2, "house_count": 2,
                  "house_credits": [10000, -250], "rng_index_a": 0, "rng_index_b": 103,
                  "entity_state_hash": h, "scenario_rng_index_a": 5, "scenario_rng_index_b": 108},
                 separators=(',', ':')))
)");
    ASSERT_TRUE(oracle.has_value());
    EXPECT_EQ(*line + "\n", *oracle);

    ParityDigest empty = ParityDigest::capture(0, ParityEntityFold{}, {}, SimRng{}, SimRng{});
    EXPECT_EQ(*empty.to_json_line(),
              R"({"tick":0,"entity_count":0,"house_count":0,"house_credits":[],"rng_index_a":0,"rng_index_b":103,)"
              R"("entity_state_hash":14695981039346656037,"scenario_rng_index_a":0,"scenario_rng_index_b":103})");
}

TEST(ParityDigestSink, WritesOneFlushedLinePerFrame) {
    TempDir dir;
    const auto path = dir / "a" / "b" / "parity.jsonl";
    auto sink = ParityDigestSink::create(path);
    ASSERT_TRUE(sink.has_value()) << sink.error().display();
    ASSERT_TRUE(sink->write(sample()).has_value());
    EXPECT_EQ(read_file(path), *sample().to_json_line() + "\n");  // on disk before the next frame
    ASSERT_TRUE(sink->write(sample()).has_value());
    EXPECT_EQ(sink->lines_written(), 2u);
    // A new run truncates the file.
    auto again = ParityDigestSink::create(path);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(read_file(path), "");
}

TEST(ParityDigestSink, FromTheEnvironment) {
    {
        EnvVar unset(kParityDigestVariable, nullptr);
        EXPECT_FALSE(ParityDigestSink::from_env().has_value());
    }
    {
        EnvVar blank(kParityDigestVariable, "   \t ");
        EXPECT_FALSE(ParityDigestSink::from_env().has_value());
        EXPECT_FALSE(ParityCapture::from_env().active());
    }
    {
        EnvVar bad(kParityDigestVariable, "\xff\xfe");
        EXPECT_FALSE(ParityDigestSink::from_env().has_value());
    }
    TempDir dir;
    const std::string padded = "  " + (dir / "p.jsonl").string() + " ";
    EnvVar set(kParityDigestVariable, padded.c_str());
    auto sink = ParityDigestSink::from_env();
    ASSERT_TRUE(sink.has_value());
    ASSERT_TRUE(sink->has_value());
    EXPECT_EQ((*sink)->path(), dir / "p.jsonl");
    ParityCapture capture = ParityCapture::from_env();
    EXPECT_TRUE(capture.active());
    capture.write(sample());
    EXPECT_EQ(read_file(dir / "p.jsonl"), *sample().to_json_line() + "\n");
}

// The variable may name any path: only a regular file is ever written.
TEST(ParityDigestSink, RefusesLinksAndSpecialFiles) {
    TempDir dir;
    const auto target = dir.write("target.txt", "keep me");
    const auto link = dir / "link.jsonl";
    std::filesystem::create_symlink(target, link);
    auto through_link = ParityDigestSink::create(link);
    ASSERT_FALSE(through_link.has_value());
    EXPECT_EQ(through_link.error().display(), link.string() + " is a symbolic link");
    EXPECT_EQ(read_file(target), "keep me");

    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto to_fifo = ParityDigestSink::create(fifo);  // must not block
    ASSERT_FALSE(to_fifo.has_value());

    auto to_dir = ParityDigestSink::create(dir.path());
    ASSERT_FALSE(to_dir.has_value());

    auto null_device = ParityDigestSink::create("/dev/null");
    ASSERT_FALSE(null_device.has_value());
    EXPECT_EQ(null_device.error().display(), "/dev/null is not a regular file");
}

TEST(ParityCapture, AFailedWriteEndsCapture) {
    TempDir dir;
    auto sink = ParityDigestSink::create(dir / "p.jsonl");
    ASSERT_TRUE(sink.has_value());
    ParityCapture capture(std::move(*sink));
    // A file size limit below one line makes the write fail (EFBIG).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    capture.write(sample());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(capture.active());
    capture.write(sample());  // stays off; nothing reopens the file
    EXPECT_LE(read_file(dir / "p.jsonl").size(), 16u);
}

}  // namespace
}  // namespace zarnik::sim::determinism
