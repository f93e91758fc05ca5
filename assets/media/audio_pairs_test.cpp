// Audio index and bag pairs: selection in the store, loading in the plain and
// the Ozzar mode, and the source fingerprints.
#include "assets/media/audio_pairs.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "assets/store/asset_store.h"
#include "assets/archive/mix_hash.h"
#include "testsupport/asset_log_capture.h"
#include "testsupport/asset_writers.h"
#include "testsupport/install_tree.h"

namespace zarnik::assets::media {
namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::InstallTree;
using testsupport::mix_file;
using Store = store::AssetStore<store::NoRoomInis>;

std::string openssl_sha256(const Bytes& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), digest);
    std::string out;
    for (unsigned char b : digest) out += fmt::format("{:02x}", b);
    return out;
}

testsupport::BagEntryDef entry(std::string name, Bytes sample) {
    testsupport::BagEntryDef e;
    e.name = std::move(name);
    e.sample = std::move(sample);
    return e;
}

Store probe_with(const InstallTree& tree, std::initializer_list<std::string_view> archives) {
    auto store = Store::from_ini_probe_root(tree.root());
    EXPECT_TRUE(store.has_value());
    for (auto name : archives) EXPECT_TRUE(store->load_nested(name));
    select_audio_pair(*store);
    return std::move(*store);
}

std::string sample(const AudioIndex& index, std::string_view name) {
    const auto hit = index.get(name);
    return hit ? std::string(hit->second.begin(), hit->second.end()) : "-";
}

TEST(AudioPairs, PairLoadingAndFingerprints) {
    const auto pair = testsupport::write_audio_bag({entry("BOOM", {'b', 'o'})}, 0, 1, 32);
    const AudioSource idx{store::SharedBytes::copy_of(pair.idx), "langmd.mix", 7};
    const AudioSource bag{store::SharedBytes::copy_of(pair.bag), "langmd.mix", -3};
    auto loaded = media::audio_pairs::load_audio_index_pair(idx, bag);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(sample(loaded->index, "BOOM"), "bo");
    EXPECT_EQ(loaded->sources.idx, (AudioSourceIdentity{"langmd.mix", 7, pair.idx.size(), openssl_sha256(pair.idx)}));
    EXPECT_EQ(loaded->sources.bag.source_sha256, openssl_sha256(pair.bag));
    EXPECT_TRUE(loaded->further.empty());

    const Bytes short_idx(11, 0);
    EXPECT_EQ(media::audio_pairs::load_audio_index_pair({store::SharedBytes::copy_of(short_idx), "langmd.mix", 1}, bag)
                  .error(),
              (media::audio_pairs::AudioPairFailure{
                  "audio.idx", "unsupported or truncated index from langmd.mix: idx too short (11 bytes)"}));
    // No copy of the bag: the sample is a window of the given bytes.
    EXPECT_EQ(loaded->index.get("BOOM")->second.data(), bag.bytes.data() + loaded->index.get("BOOM")->first.offset);

    const auto empty = media::audio_pairs::audio_index_sources({{}, "a", 0}, {{}, "a", 0});
    EXPECT_EQ(empty.idx.source_sha256, openssl_sha256({}));
    EXPECT_EQ(empty.idx.payload_len, 0u);
    EXPECT_EQ(to_json(loaded->sources).dump(),
              fmt::format("{{\"bag\":{{\"entry_id\":-3,\"payload_len\":{},\"source_archive\":\"langmd.mix\","
                          "\"source_sha256\":\"{}\"}},\"idx\":{{\"entry_id\":7,\"payload_len\":{},\"source_archive\":"
                          "\"langmd.mix\",\"source_sha256\":\"{}\"}}}}",
                          pair.bag.size(), openssl_sha256(pair.bag), pair.idx.size(), openssl_sha256(pair.idx)));
}

TEST(AudioPairs, PlainModeSelectionAndLoading) {
    InstallTree tree;
    const auto pair = testsupport::write_audio_bag({entry("BOOM", {'b'})}, 0, 1, 32);
    tree.archive("SOUNDS.MIX", {mix_file("audio.idx", pair.idx), mix_file("audio.bag", pair.bag),
                                mix_file("ozzar.idx", pair.idx)});
    Store store = probe_with(tree, {"SOUNDS.MIX"});
    ASSERT_EQ(store.selected_audio_pairs().size(), 1u);  // Auto without an Ozzar archive: only "audio"
    const SelectedAudioPair& selected = store.selected_audio_pairs()[0];
    ASSERT_TRUE(selected.idx && selected.bag);
    EXPECT_EQ(selected.idx->source, "SOUNDS.MIX");
    EXPECT_EQ(selected.idx->loose_name, std::nullopt);
    auto loaded = load_audio_index(store);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(sample((*loaded)->index, "BOOM"), "b");
    EXPECT_EQ((*loaded)->sources.bag.source_archive, "SOUNDS.MIX");
    // The bag is read where the archive holds it, not copied.
    const auto in_archive = selected_audio_ref(store, *selected.bag);
    ASSERT_TRUE(in_archive.has_value());
    EXPECT_EQ((*loaded)->index.bags()[0].data(), in_archive->bytes.data());

    // Labels are compared with their letter case when a recorded file is read again.
    SelectedAudioFile lower = *selected.idx;
    lower.source = "sounds.mix";
    EXPECT_EQ(selected_audio_ref(store, lower), std::nullopt);

    // A loose pair records the requested names.
    InstallTree loose;
    loose.file("audio.idx", std::string(pair.idx.begin(), pair.idx.end()));
    loose.file("audio.bag", std::string(pair.bag.begin(), pair.bag.end()));
    Store loose_store = probe_with(loose, {});
    ASSERT_TRUE(loose_store.selected_audio_pairs()[0].bag.has_value());
    EXPECT_EQ(loose_store.selected_audio_pairs()[0].bag->loose_name, "audio.bag");
    EXPECT_TRUE(load_audio_index(loose_store).value().has_value());

    // No bag at all: no index and no error.
    InstallTree no_bag;
    no_bag.file("audio.idx", std::string(pair.idx.begin(), pair.idx.end()));
    EXPECT_EQ(load_audio_index(probe_with(no_bag, {})).value(), std::nullopt);
}

TEST(AudioPairs, OzzarModeMergesCompletePairs) {
    InstallTree tree;
    const auto base = testsupport::write_audio_bag({entry("BOOM", {'1'}), entry("ZAP", {'z'})}, 2, 0, 36);
    const auto later = testsupport::write_audio_bag({entry("BOOM", {'2'})}, 2, 0, 36);
    tree.archive("ozzar.mix", {mix_file("audio.idx", base.idx), mix_file("audio.bag", base.bag),
                               mix_file("ozzar.idx", Bytes(5, 1)), mix_file("ozzar.bag", Bytes(3, 0)),
                               mix_file("audio03.idx", later.idx), mix_file("audio07.idx", later.idx),
                               mix_file("audio07.bag", later.bag)});
    const testsupport::AssetLogCapture log;
    Store store = probe_with(tree, {"ozzar.mix"});
    EXPECT_EQ(store.selected_audio_pairs().size(), 101u);
    auto loaded = load_audio_index(store);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(sample((*loaded)->index, "BOOM"), "2");
    EXPECT_EQ(sample((*loaded)->index, "ZAP"), "z");
    EXPECT_EQ((*loaded)->further.size(), 1u);
    EXPECT_EQ((*loaded)->further[0].idx.entry_id, static_cast<std::int32_t>(archive::mix_hash::mix_hash("audio07.idx")));
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Ozzar audio pair skipped: malformed index from ozzar.mix: idx too short (5 bytes)"));
    std::size_t store_warnings = 0;
    for (const auto& line : log.all()) {
        if (line.level == store::log::Level::Warn && line.target == store::log::kAssetManagerTarget) ++store_warnings;
    }
    EXPECT_EQ(store_warnings, 1u);
}

}  // namespace
}  // namespace zarnik::assets::media
