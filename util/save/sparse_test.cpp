#include "util/save/sparse.h"

#include <gtest/gtest.h>

#include <thread>

#include "util/save/save_codec.h"
#include "util/save/save_layout.h"
#include "util/save/saved_hash.h"

namespace zarnik::util::save {
namespace {

struct GattlingState {
    std::int32_t stage = 0;
    std::int32_t value = 0;
    ZARNIK_SAVED(GattlingState, stage, value)
    bool operator==(const GattlingState&) const = default;
    static const GattlingState& sparse_default() { return sparse::shared_default<GattlingState>(); }
};
struct Contacts {
    std::vector<std::optional<std::uint64_t>> slots;
    ZARNIK_SAVED(Contacts, slots)
    bool operator==(const Contacts&) const = default;
    static const Contacts& sparse_default() { return sparse::shared_default<Contacts>(); }
};
struct Holder {
    std::uint32_t id = 0;
    Sparse<GattlingState> gattling;
    Sparse<Contacts> contacts;
    ZARNIK_SAVED(Holder, id, gattling, contacts)
};

std::uint64_t digest(const Holder& h) {
    StateHasher s;
    hash_value(s, h);
    return s.finish();
}

TEST(Sparse, AbsentAndDefaultAreTheSameEverywhere) {
    Holder absent;
    Holder present_default;
    present_default.gattling.get_mut();  // present, unchanged
    present_default.contacts = Sparse<Contacts>();
    EXPECT_FALSE(absent.gattling.is_present());
    EXPECT_TRUE(present_default.gattling.is_present());
    const auto bytes = *save::save_codec::serialize(absent);
    EXPECT_EQ(bytes, *save::save_codec::serialize(present_default));
    EXPECT_EQ(digest(absent), digest(present_default));
    // id, then the full default form of GattlingState (8 zero bytes), then an empty slots vector.
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4 + 8 + 8, 0));

    auto loaded = save::save_codec::deserialize<Holder>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->gattling.is_present());
    EXPECT_FALSE(loaded->contacts.is_present());
}

TEST(Sparse, ValuesRoundTripAndFailuresLeaveNothing) {
    Holder h;
    h.id = 3;
    h.gattling.get_mut().stage = 2;
    h.contacts = Sparse<Contacts>::from_value(Contacts{{7, std::nullopt}});
    const auto bytes = *save::save_codec::serialize(h);
    auto loaded = save::save_codec::deserialize<Holder>(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->gattling.get().stage, 2);
    EXPECT_TRUE(loaded->contacts.is_present());
    EXPECT_EQ(loaded->contacts, h.contacts);
    EXPECT_NE(digest(h), digest(Holder{}));

    EXPECT_FALSE(Sparse<Contacts>::from_value(Contacts{}).is_present());
    Sparse<GattlingState> cleared = Sparse<GattlingState>::from_value(GattlingState{1, 1});
    cleared.clear();
    EXPECT_FALSE(cleared.is_present());
    EXPECT_EQ(&cleared.get(), &GattlingState::sparse_default());

    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 3);
    Sparse<Contacts> target;
    save::save_codec::Deserializer d(std::span<const std::uint8_t>(cut).subspan(12));
    EXPECT_FALSE(d.read(target));
    EXPECT_FALSE(target.is_present());

    auto text = save::layout::describe<Holder>();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "Holder\nContacts struct{slots:seq<option<u64>>}\nGattlingState struct{stage:i32,value:i32}\n"
              "Holder struct{id:u32,gattling:GattlingState,contacts:Contacts}\n");
}

struct Slow {
    std::vector<int> v;
    bool operator==(const Slow&) const = default;
    static const Slow& sparse_default() { return sparse::shared_default<Slow>(); }
};

TEST(Sparse, OneSharedDefaultAcrossThreads) {
    std::vector<const Slow*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Sparse<Slow>().get(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace zarnik::util::save
