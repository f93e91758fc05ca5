#include <gtest/gtest.h>

#include <cstdlib>

#include "util/platform/android_autofill.h"
#include "util/platform/android_credentials.h"
#include "util/platform/android_ime.h"
#include "util/platform/device_identity.h"
#include "util/platform/folder_picker.h"

namespace zarnik::util::platform {
namespace {

// The hooks cell is process-wide and set once, so the whole life of the cell
// runs in a child process: the test passes however often and in whatever order
// it runs (--gtest_repeat, --gtest_shuffle), and hooks capturing this run's
// locals never outlive it. The child's exit status is the number of the first
// check that failed.
int folder_picker_life() {
    namespace fp = platform::folder_picker;
    if (fp::installed()) return 1;
    if (fp::request(fp::Pick::Zip) || fp::request(fp::Pick::Folder)) return 2;
    if (fp::cancel_import()) return 3;

    int folder_calls = 0, zip_calls = 0, cancel_calls = 0;
    if (!fp::install({[&] { ++folder_calls; return true; }, [&] { ++zip_calls; return false; },
                      [&] { ++cancel_calls; return true; }})) {
        return 4;
    }
    if (!fp::installed()) return 5;
    // A second install leaves the first hooks in place.
    if (fp::install({[] { return false; }, [] { return true; }, [] { return false; }})) return 6;

    if (fp::request(fp::Pick::Zip)) return 7;
    if (!fp::request(fp::Pick::Folder)) return 8;
    if (!fp::cancel_import()) return 9;
    if (zip_calls != 1 || folder_calls != 1 || cancel_calls != 1) return 10;
    return 0;
}

TEST(FolderPickerTest, SetOnceHooksAnswerRequests) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(folder_picker_life()), ::testing::ExitedWithCode(0), "");
    // The parent never fills the cell.
    EXPECT_FALSE(platform::folder_picker::installed());
    EXPECT_EQ(platform::folder_picker::debug_name(platform::folder_picker::Pick::Folder), "Folder");
    EXPECT_EQ(platform::folder_picker::debug_name(platform::folder_picker::Pick::Zip), "Zip");
}

TEST(DeviceIdentityTest, SuffixedHandle) {
    const std::string handle = "PlayerTwelve";  // 12 bytes
    ASSERT_EQ(handle.size(), 12u);
    struct Case {
        std::optional<std::string_view> suffix;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, 19, handle},
        {"   ", 19, handle},
        {"Desk", 19, handle + "-Desk"},
        {" Desk\t", 19, handle + "-Desk"},
        {"Desk", 14, handle + "-D"},
        {"Desk", 13, handle + "-"},
        {"Desk", 12, handle},
        {"Desk", 3, handle},
        // "é" is two bytes: a cut inside it drops the whole character.
        {"\xC3\xA9t\xC3\xA9", 14, handle + "-"},
        {"\xC3\xA9t\xC3\xA9", 15, handle + "-\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::device_identity::suffixed_handle(handle, c.suffix, c.max), c.expected)
            << c.suffix.value_or("<none>") << " " << c.max;
    }
    EXPECT_EQ(platform::device_identity::suffixed_handle("[New Player]", std::nullopt, 19), "[New Player]");
    EXPECT_EQ(platform::device_identity::suffixed_handle("[New Player]", "  ", 19), "[New Player]");
}

// Independent reference: FNV-1a over an explicitly built byte string.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
    return h;
}

TEST(CredentialsTest, DigestFoldsUserNameOnly) {
    using platform::android_credentials::credential_digest;
    EXPECT_EQ(credential_digest("Alice", "Secret"), fnv1a(std::string("alice\xFFSecret\xFF")));
    EXPECT_EQ(credential_digest("", ""), fnv1a("\xFF\xFF"));
    EXPECT_EQ(credential_digest("ALICE", "pw"), credential_digest("alice", "pw"));
    EXPECT_NE(credential_digest("alice", "PW"), credential_digest("alice", "pw"));
    // The separator keeps the user name and the password apart.
    EXPECT_NE(credential_digest("ab", "c"), credential_digest("a", "bc"));
}

TEST(CredentialsTest, StateWithoutPlatform) {
    using namespace android_credentials;
    note_loaded("Alice", "pw");
    {
        std::lock_guard lock(LOADED_DIGEST().mutex);
        EXPECT_EQ(LOADED_DIGEST().digest, credential_digest("alice", "pw"));
    }
    save("", "pw");  // empty names never save: the digest stays
    {
        std::lock_guard lock(LOADED_DIGEST().mutex);
        EXPECT_TRUE(LOADED_DIGEST().digest.has_value());
    }
    save("alice", "pw2");
    {
        std::lock_guard lock(LOADED_DIGEST().mutex);
        EXPECT_FALSE(LOADED_DIGEST().digest.has_value());
    }
    note_loaded("a", "b");
    clear_loaded();
    {
        std::lock_guard lock(LOADED_DIGEST().mutex);
        EXPECT_FALSE(LOADED_DIGEST().digest.has_value());
    }
    request();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(take().has_value());
    std::uint64_t before;
    {
        std::lock_guard lock(REQUEST().mutex);
        before = REQUEST().generation;
        REQUEST().answer = Credentials{"u", "p"};
    }
    cancel();
    EXPECT_FALSE(take().has_value());
    std::lock_guard lock(REQUEST().mutex);
    EXPECT_EQ(REQUEST().generation, before + 1);
}

TEST(AutofillTest, NothingToFill) {
    using namespace android_autofill;
    sync(android_editable::EditableSnapshot{{{"user", "x", false}}});
    await_authentication();
    commit();
    EXPECT_TRUE(take_batches().empty());
    // A queued batch is handed out once.
    {
        std::lock_guard lock(SESSION().mutex);
        SESSION().session.pending.push_back({});
    }
    EXPECT_EQ(take_batches().size(), 1u);
    EXPECT_TRUE(take_batches().empty());
    {
        std::lock_guard lock(SESSION().mutex);
        SESSION().session.editing = true;
        SESSION().session.awaiting_authentication = true;
        SESSION().session.pending.push_back({});
    }
    cancel();
    std::lock_guard lock(SESSION().mutex);
    EXPECT_FALSE(SESSION().session.editing);
    EXPECT_FALSE(SESSION().session.awaiting_authentication);
    EXPECT_TRUE(SESSION().session.pending.empty());
}

TEST(ImeTest, ClearArmed) {
    platform::android_ime::ARMED = true;
    platform::android_ime::clear_armed();
    EXPECT_FALSE(platform::android_ime::ARMED.load());
}

}  // namespace
}  // namespace zarnik::util::platform
