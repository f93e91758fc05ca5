#include "assets/media/audio_bag.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "assets/media/ima_adpcm.h"
#include "assets/media/wav_file.h"
#include "util/codecs/read_helpers.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"

namespace zarnik::assets::media {

namespace {

std::uint64_t next_id() { return next_index_id::NEXT.fetch_add(1); }

}  // namespace

std::string AudioIndexError::display() const {
    switch (kind_) {
        case Kind::TooShort: return fmt::format("idx too short ({} bytes)", size_);
        case Kind::UnsupportedVersion: return fmt::format("unsupported version {} (expected 1 or 2)", value_);
        case Kind::Truncated:
            return fmt::format("truncated idx ({} bytes for {} entries of {})", size_, value_, entry_size_);
    }
    return {};
}

std::expected<AudioIndex, AudioIndexError> AudioIndex::parse(std::span<const std::uint8_t> idx, store::SharedBytes bag,
                                                             bool ozzar) {
    using store::log::Level;
    if (idx.size() < 12) return std::unexpected(AudioIndexError::too_short(idx.size()));
    const std::uint32_t word0 = *util::codecs::read_u32_le(idx, 0);
    const std::uint32_t version = *util::codecs::read_u32_le(idx, 4);
    const std::uint32_t count = *util::codecs::read_u32_le(idx, 8);
    std::size_t entry_size = 0;
    if (ozzar) {
        entry_size = word0 == 1 ? 32 : 36;
    } else if (version == 1 || version == 2) {
        entry_size = version == 1 ? 32 : 36;
    } else {
        return std::unexpected(AudioIndexError::unsupported_version(version));
    }
    if ((idx.size() - 12) / entry_size < count) {
        return std::unexpected(AudioIndexError::truncated(idx.size(), count, entry_size));
    }
    AudioIndex index;
    index.entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto e = idx.subspan(12 + i * entry_size, entry_size);
        const auto name_end = std::find(e.begin(), e.begin() + 16, std::uint8_t{0});
        AudioBagEntry entry;
        entry.name = util::text::ascii::upper(util::text::utf8::lossy(std::string_view(reinterpret_cast<const char*>(e.data()),
                                                                    static_cast<std::size_t>(name_end - e.begin()))));
        entry.offset = *util::codecs::read_u32_le(e, 16);
        entry.size = *util::codecs::read_u32_le(e, 20);
        entry.sample_rate = *util::codecs::read_u32_le(e, 24);
        entry.flags = *util::codecs::read_u32_le(e, 28);
        entry.chunk_size = entry_size == 36 ? *util::codecs::read_u32_le(e, 32) : 0;
        index.entries_.push_back(std::move(entry));
    }
    std::stable_sort(index.entries_.begin(), index.entries_.end(),
                     [](const AudioBagEntry& a, const AudioBagEntry& b) { return a.name < b.name; });
    store::log::record(Level::Info, audio_bag::kLogTarget, "AudioIndex: loaded {} entries, bag size {} bytes", count,
                bag.size());
    index.bags_.push_back(std::move(bag));
    index.entry_bags_.assign(index.entries_.size(), 0);
    index.id_ = next_id();
    index.exact_only_ = ozzar;
    return index;
}

std::expected<AudioIndex, AudioIndexError> AudioIndex::from_ozzar_idx_bag(std::span<const std::uint8_t> idx,
                                                                          store::SharedBytes bag) {
    return parse(idx, std::move(bag), true);
}

AudioIndex AudioIndex::merge_ozzar(std::vector<AudioIndex> indexes) {
    AudioIndex merged;
    std::map<std::string, std::pair<AudioBagEntry, std::size_t>> by_name;
    for (AudioIndex& index : indexes) {
        const std::size_t base = merged.bags_.size();
        for (auto& bag : index.bags_) merged.bags_.push_back(std::move(bag));
        for (std::size_t i = 0; i < index.entries_.size(); ++i) {
            std::string name = index.entries_[i].name;
            by_name.insert_or_assign(std::move(name),
                                     std::pair{std::move(index.entries_[i]), base + index.entry_bags_[i]});
        }
    }
    merged.entries_.reserve(by_name.size());
    merged.entry_bags_.reserve(by_name.size());
    for (auto& [name, value] : by_name) {
        merged.entries_.push_back(std::move(value.first));
        merged.entry_bags_.push_back(value.second);
    }
    merged.id_ = next_id();
    merged.exact_only_ = true;
    return merged;
}

std::pair<bool, std::size_t> AudioIndex::find_sample_index(std::string_view name) const {
    const std::string query = util::text::ascii::upper(name);
    // The last entry whose name is not greater than the query.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), query,
                                        [](const std::string& q, const AudioBagEntry& e) { return q < e.name; });
    if (after == entries_.begin()) return {false, 0};
    const auto position = static_cast<std::size_t>(after - entries_.begin()) - 1;
    return {entries_[position].name == query, position};
}

std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> AudioIndex::get_exact(
    std::string_view name) const {
    const auto [present, position] = find_sample_index(name);
    if (!present) return std::nullopt;
    const AudioBagEntry& entry = entries_[position];
    const auto& bag = bags_[entry_bags_[position]];
    if (std::uint64_t{entry.offset} + entry.size > bag.size()) {
        store::log::record(store::log::Level::Warn, audio_bag::kLogTarget,
                    "AudioIndex: entry '{}' overflows bag (offset={}, size={}, bag_len={})", name, entry.offset,
                    entry.size, bag.size());
        return std::nullopt;
    }
    return std::pair{entry, bag.as_slice().subspan(entry.offset, entry.size)};
}

std::optional<std::pair<AudioBagEntry, std::span<const std::uint8_t>>> AudioIndex::get(std::string_view name) const {
    if (auto found = get_exact(name); found || exact_only_) return found;
    if (name.find('.') == std::string_view::npos) return get_exact(std::string(name) + ".aud");
    if (name.size() > 3 && (name.ends_with(".aud") || name.ends_with(".AUD"))) {
        return get_exact(name.substr(0, name.size() - 4));
    }
    return std::nullopt;
}

namespace audio_bag {

std::optional<BagAudio> decode_bag_audio(const AudioBagEntry& entry, std::span<const std::uint8_t> sample) {
    if (sample.empty()) return std::nullopt;
    BagAudio audio;
    audio.sample_rate = entry.sample_rate;
    audio.channels = (entry.flags & AudioBagEntry::kStereo) + 1;
    if ((entry.flags & AudioBagEntry::kImaAdpcm) != 0) {
        audio.samples = ima_adpcm::decode_blocks(sample, audio.channels, entry.chunk_size);
        return audio;
    }
    WavPcmCursor cursor = (entry.flags & AudioBagEntry::kSixteenBit) != 0 ? WavPcmCursor(WavPcmCursor::Pcm16{})
                                                                          : WavPcmCursor(WavPcmCursor::Pcm8{});
    audio.samples.reserve(2 * sample.size());
    while (cursor.decode_next(sample, audio.samples)) {
    }
    return audio;
}

}  // namespace audio_bag
}  // namespace zarnik::assets::media
