// The audio index and bag pairs of a store: selection and loading.
#include "assets/store/audio_selection.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/archive/mix_hash.h"
#include "assets/store/asset_log.h"
#include "assets/store/asset_store.h"
#include "util/error.h"

namespace zarnik::assets::store {

namespace fs = std::filesystem;
using store::log::kAssetManagerTarget;

// ---- audio pairs -----------------------------------------------------------------------

namespace {

bool ozzar_archive_mounted(const AssetStoreBase& store) {
    const auto& mounted = store.mounted_archives();
    return std::any_of(mounted.begin(), mounted.end(), [](const NamedArchive& archive) {
        return store::asset_manager::archive_name_matches(archive.name, "ozzar.mix");
    });
}

// A selected audio file as shared bytes with its source label.
std::optional<std::pair<SharedBytes, std::string_view>> selected_audio_shared(const AssetStoreBase& store,
                                                                              const media::SelectedAudioFile& file) {
    const auto id = static_cast<std::uint32_t>(file.id);
    if (!file.loose_name) {
        for (const auto* list : {&store.mounted_archives(), &store.unmounted_archives()}) {
            for (const NamedArchive& archive : *list) {
                if (archive.name != file.source) continue;
                auto bytes = archive.archive.get_shared_by_id(id);
                if (!bytes) return std::nullopt;
                return std::pair<SharedBytes, std::string_view>{std::move(*bytes), archive.name};
            }
        }
        return std::nullopt;
    }
    if (store.is_pinned(*file.loose_name)) return std::nullopt;
    const LooseAsset* loose = store.installed_loose_asset(*file.loose_name);
    if (loose == nullptr) return std::nullopt;
    auto bytes = store.mod_sources().loose_shared(*loose, *file.loose_name);
    if (!bytes) return std::nullopt;
    return std::pair<SharedBytes, std::string_view>{std::move(*bytes), loose->label()};
}

}  // namespace

bool ozzar_audio_mode(const AssetStoreBase& store) {
    if (store.ozzar_setting() == assets::install::OzzarSetting::On) return true;
    if (store.ozzar_setting() != assets::install::OzzarSetting::Auto) return false;
    return ozzar_archive_mounted(store);
}

void warn_without_ozzar_archive(const AssetStoreBase& store) {
    if (store.ozzar_setting() != assets::install::OzzarSetting::On) return;
    if (ozzar_archive_mounted(store)) return;
    store::log::record(store::log::Level::Warn, kAssetManagerTarget,
                "The Ozzar setting is On, but no ozzar.mix was found: the game reads the Ozzar way without Ozzar' own "
                "archive");
}

void select_audio_pair(AssetStoreBase& store) { store.set_selected_audio_pairs(find_audio_pairs(store)); }

std::vector<media::SelectedAudioPair> find_audio_pairs(const AssetStoreBase& store) {
    std::vector<std::string> stems{"audio"};
    if (ozzar_audio_mode(store)) {
        stems.emplace_back("ozzar");
        for (int n = 1; n <= 99; ++n) stems.push_back(fmt::format("audio{:02}", n));
    }
    const auto select = [&](const std::string& name) -> std::optional<media::SelectedAudioFile> {
        auto resolved = store.resolve_file_with_limit(name, std::nullopt);
        if (!resolved) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Audio file {} not selected: {}", name,
                               resolved.error().display());
            return std::nullopt;
        }
        if (!*resolved) return std::nullopt;
        const LooseAsset* loose = store.loose_asset(name);
        if (loose != nullptr && (*resolved)->source == loose->label()) {
            return media::SelectedAudioFile{loose->label(), name, static_cast<std::int32_t>(archive::mix_hash::mix_hash(name))};
        }
        return media::SelectedAudioFile{std::string((*resolved)->source), std::nullopt,
                                 static_cast<std::int32_t>((*resolved)->id)};
    };
    std::vector<media::SelectedAudioPair> pairs;
    for (const std::string& stem : stems) pairs.push_back({select(stem + ".idx"), select(stem + ".bag")});
    return pairs;
}

std::optional<AssetResolutionRef> selected_audio_ref(const AssetStoreBase& store, const media::SelectedAudioFile& file) {
    const auto id = static_cast<std::uint32_t>(file.id);
    if (!file.loose_name) {
        const auto by_label = [&](const std::vector<NamedArchive>& list) -> const NamedArchive* {
            for (const NamedArchive& archive : list) {
                if (archive.name == file.source) return &archive;
            }
            return nullptr;
        };
        const NamedArchive* archive = by_label(store.mounted_archives());
        if (archive == nullptr) archive = by_label(store.unmounted_archives());
        if (archive == nullptr) return std::nullopt;
        const auto bytes = archive->archive.get_by_id(id);
        if (!bytes) return std::nullopt;
        return AssetResolutionRef{*bytes, archive->name, id};
    }
    if (store.is_pinned(*file.loose_name)) return std::nullopt;
    const LooseAsset* loose = store.installed_loose_asset(*file.loose_name);
    if (loose == nullptr) return std::nullopt;
    auto bytes = store.mod_sources().read_loose(*loose, *file.loose_name, std::nullopt);
    if (!bytes || !*bytes) return std::nullopt;
    return AssetResolutionRef{**bytes, loose->label(), id};
}

std::expected<std::optional<media::LoadedAudioIndex>, AssetError> load_audio_index(const AssetStoreBase& store) {
    const auto resolve = [&](const media::SelectedAudioFile& file) -> std::expected<media::AudioSource, AssetError> {
        auto shared = selected_audio_shared(store, file);
        if (!shared) {
            return std::unexpected(AssetError::asset_not_found(
                fmt::format("retained audio entry {:08X} in {}", static_cast<std::uint32_t>(file.id), file.source)));
        }
        return media::AudioSource{std::move(shared->first), shared->second, file.id};
    };
    using Result = std::optional<media::LoadedAudioIndex>;
    const std::vector<media::SelectedAudioPair>& selected = store.selected_audio_pairs();
    if (!ozzar_audio_mode(store)) {
        if (selected.empty() || !selected[0].idx || !selected[0].bag) return Result{};
        ZARNIK_TRY_ASSIGN(auto idx, resolve(*selected[0].idx));
        ZARNIK_TRY_ASSIGN(auto bag, resolve(*selected[0].bag));
        auto loaded = media::audio_pairs::load_audio_index_pair(idx, bag);
        if (!loaded) return std::unexpected(AssetError::parse_error(loaded.error().first, loaded.error().second));
        return Result{std::move(*loaded)};
    }

    std::vector<media::AudioIndex> indexes;
    std::vector<media::AudioIndexSources> sources;
    for (const media::SelectedAudioPair& pair : selected) {
        if (!pair.idx || !pair.bag) continue;
        auto idx = resolve(*pair.idx);
        auto bag = idx ? resolve(*pair.bag) : std::expected<media::AudioSource, AssetError>(std::unexpected(idx.error()));
        if (!bag) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget, "Ozzar audio pair skipped: {}", bag.error().display());
            continue;
        }
        auto index = media::AudioIndex::from_ozzar_idx_bag(idx->bytes.as_slice(), bag->bytes);
        if (!index) {
            store::log::record(store::log::Level::Warn, kAssetManagerTarget,
                               "Ozzar audio pair skipped: malformed index from {}: {}", idx->source_archive,
                               index.error().display());
            continue;
        }
        indexes.push_back(std::move(*index));
        sources.push_back(media::audio_pairs::audio_index_sources(*idx, *bag));
    }
    if (indexes.empty()) return Result{};
    media::LoadedAudioIndex loaded{media::AudioIndex::merge_ozzar(std::move(indexes)), sources.front(),
                            std::vector<media::AudioIndexSources>(sources.begin() + 1, sources.end())};
    return Result{std::move(loaded)};
}

}  // namespace zarnik::assets::store
