#include "assets/media/audio_bag.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "assets/store/asset_log.h"
#include "assets/media/ima_adpcm.h"
#include "testsupport/asset_writers.h"

namespace zarnik::assets::media {
namespace {

using testsupport::BagEntryDef;
using testsupport::Bytes;
using Samples = std::vector<std::int16_t>;

std::vector<std::pair<store::log::Level, std::string>> g_records;

struct LogCapture {
    store::log::Sink previous;
    LogCapture() {
        g_records.clear();
        previous = store::log::set_sink({store::log::Level::Trace, [](store::log::Level level, std::string_view target, std::string_view m) {
                                      if (target == audio_bag::kLogTarget) g_records.emplace_back(level, std::string(m));
                                  }});
    }
    ~LogCapture() { store::log::set_sink(previous); }
};

BagEntryDef entry(std::string name, Bytes sample, std::uint32_t flags = 0) {
    BagEntryDef e;
    e.name = std::move(name);
    e.sample = std::move(sample);
    e.flags = flags;
    return e;
}

AudioIndex classic(const std::vector<BagEntryDef>& entries, std::uint32_t version = 1) {
    auto pair = testsupport::write_audio_bag(entries, 0, version, version == 1 ? 32 : 36);
    auto index = AudioIndex::parse(pair.idx, pair.bag, false);
    EXPECT_TRUE(index);
    return std::move(*index);
}

AudioIndex ozzar(const std::vector<BagEntryDef>& entries) {
    auto pair = testsupport::write_audio_bag(entries, 2, 0, 36);
    auto index = AudioIndex::from_ozzar_idx_bag(pair.idx, store::SharedBytes::from_vector(pair.bag));
    EXPECT_TRUE(index);
    return std::move(*index);
}

std::string found(const AudioIndex& index, std::string_view query, bool exact = false) {
    const auto hit = exact ? index.get_exact(query) : index.get(query);
    return hit ? std::string(hit->second.begin(), hit->second.end()) : std::string("-");
}

TEST(AudioIndex, ParsesEntriesAndSortsByName) {
    LogCapture capture;
    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    auto pair = testsupport::write_audio_bag({entry("zap", {'z'}), entry(sixteen, {'s'}), entry("bang", {'b'})}, 0, 2, 36);
    const auto index = AudioIndex::parse(pair.idx, pair.bag, false);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->entries().size(), 3u);
    EXPECT_EQ(index->entries()[0].name, "ABCDEFGHIJKLMNOP");  // 16 bytes with no 0 read whole
    EXPECT_EQ(index->entries()[1].name, "BANG");
    EXPECT_EQ(index->entries()[2].name, "ZAP");
    EXPECT_FALSE(index->exact_only());
    EXPECT_EQ(index->bags().size(), 1u);
    for (const char* query : {"BANG", "Bang", "bang"}) EXPECT_EQ(found(*index, query), "b") << query;
    EXPECT_EQ(found(*index, "BAN"), "-");
    EXPECT_EQ(found(*index, "BANGS"), "-");
    EXPECT_EQ(found(*index, "A"), "-");
    EXPECT_EQ(found(*index, "ZZZ"), "-");
    ASSERT_FALSE(g_records.empty());
    EXPECT_EQ(g_records.back().second, "AudioIndex: loaded 3 entries, bag size 3 bytes");

    const auto empty = AudioIndex::parse(testsupport::write_audio_bag({}, 0, 1, 32).idx, store::SharedBytes{}, false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(found(*empty, "X"), "-");
    EXPECT_FALSE(empty->find_sample_index("X").first);

    // The name is read up to its first 0 byte, invalid UTF-8 replaced.
    auto odd = testsupport::write_audio_bag({entry(std::string("a\xff" "b\0cd", 6), {'o'})}, 0, 1, 32);
    const auto odd_index = AudioIndex::parse(odd.idx, odd.bag, false);
    ASSERT_TRUE(odd_index);
    EXPECT_EQ(odd_index->entries()[0].name, "A\xEF\xBF\xBD" "B");

    // The bag is held as given: samples are windows of its bytes.
    const auto shared = store::SharedBytes::copy_of(pair.bag);
    const auto windowed = AudioIndex::parse(pair.idx, shared, false);
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->bags()[0].data(), shared.data());
    EXPECT_EQ(windowed->get("ZAP")->second.data(), shared.data() + (*windowed->get("ZAP")).first.offset);
}

TEST(AudioIndex, EqualNamesFindTheLatestInTheFile) {
    const AudioIndex index = classic({entry("boom", {'1'}), entry("alpha", {'a'}), entry("BOOM", {'2'}), entry("zed", {'z'})});
    EXPECT_EQ(found(index, "boom", true), "2");
    const auto [present, position] = index.find_sample_index("Boom");
    EXPECT_TRUE(present);
    EXPECT_EQ(position, 2u);
}

TEST(AudioIndex, RefusesUnusableIndexes) {
    LogCapture capture;
    struct Case {
        Bytes idx;
        bool ozzar;
        std::string error;
    };
    Bytes truncated = testsupport::write_audio_bag({entry("A", {1}), entry("B", {2})}, 0, 1, 32).idx;
    truncated.pop_back();
    Bytes huge_count = testsupport::write_audio_bag({}, 0, 2, 36).idx;
    testsupport::set_u32(huge_count, 8, 0xFFFFFFFF);
    const Case cases[] = {
        {Bytes(11, 0), false, "idx too short (11 bytes)"},
        {testsupport::write_audio_bag({}, 0, 3, 32).idx, false, "unsupported version 3 (expected 1 or 2)"},
        {truncated, false, "truncated idx (75 bytes for 2 entries of 32)"},
        {huge_count, false, "truncated idx (12 bytes for 4294967295 entries of 36)"},
        // An Ozzar pair picks its entry size from the first word: 7 means 36.
        {testsupport::write_audio_bag({entry("A", {1})}, 7, 1, 32).idx, true,
         "truncated idx (44 bytes for 1 entries of 36)"},
    };
    for (const Case& c : cases) {
        g_records.clear();
        const auto parsed = AudioIndex::parse(c.idx, store::SharedBytes{}, c.ozzar);
        ASSERT_FALSE(parsed.has_value()) << c.error;
        EXPECT_EQ(parsed.error().display(), c.error);
        EXPECT_TRUE(g_records.empty()) << c.error;  // the caller decides what to say
    }
    // An Ozzar pair ignores the version word.
    EXPECT_TRUE(AudioIndex::parse(testsupport::write_audio_bag({entry("A", {1})}, 1, 77, 32).idx, {1}, true));
}

TEST(AudioIndex, ExtensionFallbacksOfClassicIndexesOnly) {
    const AudioIndex plain = classic({entry("SOUND", {'s'})});
    EXPECT_EQ(found(plain, "sound.aud"), "s");
    EXPECT_EQ(found(plain, "sound.AUD"), "s");
    EXPECT_EQ(found(plain, "sound.Aud"), "-");
    EXPECT_EQ(found(plain, "sound.aud", true), "-");
    EXPECT_EQ(found(plain, ".aud"), "-");

    const AudioIndex suffixed = classic({entry("SOUND.AUD", {'S'})});
    EXPECT_EQ(found(suffixed, "sound"), "S");
    EXPECT_EQ(found(suffixed, "sound.wav"), "-");

    const AudioIndex extension = ozzar({entry("SOUND", {'o'}), entry("BOOM.AUD", {'b'})});
    EXPECT_TRUE(extension.exact_only());
    EXPECT_EQ(found(extension, "sound.aud"), "-");
    EXPECT_EQ(found(extension, "boom"), "-");
    EXPECT_EQ(found(extension, "boom.aud"), "b");
}

TEST(AudioIndex, SamplesPastTheBagAreRefused) {
    LogCapture capture;
    BagEntryDef over = entry("over", {1, 2});
    over.size = 4;  // one byte past the bag's end (the bag is 3 bytes)
    BagEntryDef wrap = entry("wrap", {});
    wrap.offset = 0xFFFFFFFF;
    wrap.size = 2;
    const AudioIndex index = classic({over, wrap, entry("fine", {3})});
    g_records.clear();
    EXPECT_FALSE(index.get("Over"));
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_EQ(g_records[0].second, "AudioIndex: entry 'Over' overflows bag (offset=0, size=4, bag_len=3)");
    EXPECT_FALSE(index.get_exact("wrap"));
    EXPECT_EQ(found(index, "fine"), std::string(1, '\3'));
}

TEST(AudioIndex, MergedPairsLaterWins) {
    const AudioIndex a = ozzar({entry("BOOM", {'a'}), entry("ONLYA", {'x'})});
    const AudioIndex b = ozzar({entry("boom", {'b'}), entry("ONLYB", {'y'})});
    const std::uint64_t a_id = a.id(), b_id = b.id();
    EXPECT_NE(a_id, b_id);
    const AudioIndex merged = AudioIndex::merge_ozzar({a, b});
    EXPECT_TRUE(merged.exact_only());
    EXPECT_NE(merged.id(), a_id);
    EXPECT_NE(merged.id(), b_id);
    ASSERT_EQ(merged.bags().size(), 2u);
    ASSERT_EQ(merged.entries().size(), 3u);
    EXPECT_EQ(found(merged, "boom"), "b");
    const auto [present, position] = merged.find_sample_index("BOOM");
    ASSERT_TRUE(present);
    EXPECT_EQ(merged.entry_bags()[position], 1u);
    EXPECT_EQ(found(merged, "onlya"), "x");
    EXPECT_EQ(found(merged, "onlyb"), "y");
    EXPECT_EQ(found(merged, "onlyb.aud"), "-");

    // Merging a merged index keeps its bag positions.
    const AudioIndex again = AudioIndex::merge_ozzar({ozzar({entry("ONLYA", {'z'})}), merged});
    EXPECT_EQ(again.bags().size(), 3u);
    EXPECT_EQ(found(again, "onlya"), "x");
    EXPECT_EQ(found(again, "boom"), "b");
}

TEST(AudioIndex, IdsAreDistinctAcrossThreads) {
    const auto pair = testsupport::write_audio_bag({}, 0, 1, 32);
    std::vector<std::uint64_t> ids(8 * 50);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 50; ++i) {
                ids[t * 50 + i] = AudioIndex::parse(pair.idx, store::SharedBytes{}, false)->id();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(BagAudio, DecodesEachSampleKind) {
    AudioBagEntry pcm8;
    pcm8.sample_rate = 11025;
    const auto eight = audio_bag::decode_bag_audio(pcm8, Bytes{0, 128, 255});
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->samples, (Samples{-32768, 0, 32512}));
    EXPECT_EQ(eight->sample_rate, 11025u);
    EXPECT_EQ(eight->channels, 1u);

    AudioBagEntry pcm16;
    pcm16.flags = AudioBagEntry::kSixteenBit | AudioBagEntry::kStereo;
    Bytes long_pcm(10001, 0);
    long_pcm[0] = 0x34;
    long_pcm[1] = 0x12;
    const auto sixteen = audio_bag::decode_bag_audio(pcm16, long_pcm);
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->channels, 2u);
    ASSERT_EQ(sixteen->samples.size(), 5000u);  // every piece of the cursor, the odd byte left
    EXPECT_EQ(sixteen->samples[0], 0x1234);

    AudioBagEntry ima;
    ima.flags = AudioBagEntry::kImaAdpcm | AudioBagEntry::kStereo;
    ima.chunk_size = 16;
    Samples source;
    for (int i = 0; i < 2 * 9 * 3; ++i) source.push_back(static_cast<std::int16_t>((i * 997) % 4000 - 2000));
    const Bytes blocks = testsupport::encode_ima_blocks(source, 2, 16);
    const auto adpcm = audio_bag::decode_bag_audio(ima, blocks);
    ASSERT_TRUE(adpcm);
    EXPECT_EQ(adpcm->samples, ima_adpcm::decode_blocks(blocks, 2, 16));
    EXPECT_EQ(adpcm->samples.size(), source.size());

    ima.chunk_size = 4;  // below 4 x channels
    EXPECT_TRUE(audio_bag::decode_bag_audio(ima, blocks)->samples.empty());
    EXPECT_FALSE(audio_bag::decode_bag_audio(pcm8, {}));
}

}  // namespace
}  // namespace zarnik::assets::media
