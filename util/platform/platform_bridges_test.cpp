#include <gtest/gtest.h>

#include "util/platform/android_autofill.h"
#include "util/platform/android_credentials.h"
#include "util/platform/android_ime.h"
#include "util/platform/device_identity.h"
#include "util/platform/folder_picker.h"

namespace zarnik::util::platform {
namespace {

TEST(FolderPickerTest, SetOnceHooksAnswerRequests) {
    // The cell is process-wide; this is the only test that fills it.
    EXPECT_FALSE(platform::folder_picker::installed());
    EXPECT_FALSE(platform::folder_picker::request(platform::folder_picker::Pick::Zip));
    EXPECT_FALSE(platform::folder_picker::cancel_import());

    int folder_calls = 0, zip_calls = 0, cancel_calls = 0;
    ASSERT_TRUE(platform::folder_picker::install({[&] { ++folder_calls; return true; }, [&] { ++zip_calls; return false; },
                                        [&] { ++cancel_calls; return true; }}));
    EXPECT_TRUE(platform::folder_picker::installed());
    EXPECT_FALSE(platform::folder_picker::install({[] { return false; }, [] { return true; }, [] { return false; }}));

    EXPECT_FALSE(platform::folder_picker::request(platform::folder_picker::Pick::Zip));
    EXPECT_TRUE(platform::folder_picker::request(platform::folder_picker::Pick::Folder));
    EXPECT_TRUE(platform::folder_picker::cancel_import());
    EXPECT_EQ(zip_calls, 1);
    EXPECT_EQ(folder_calls, 1);
    EXPECT_EQ(cancel_calls, 1);
    EXPECT_EQ(platform::folder_picker::debug_name(platform::folder_picker::Pick::Folder), "Folder");
    EXPECT_EQ(platform::folder_picker::debug_name(platform::folder_picker::Pick::Zip), "Zip");
}

TEST(DeviceIdentityTest, SuffixedHandle) {
    EXPECT_FALSE(platform::device_identity::handle_suffix().has_value());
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
    EXPECT_FALSE(is_editing());
    sync(android_editable::EditableSnapshot{{{"user", "x", false}}});
    await_authentication();
    commit();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(take_batches().empty());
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
