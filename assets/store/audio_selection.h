#pragma once
// The audio index and bag pairs of a store: which candidate files are used,
// where each is found, and the audio index built from them.
//
// The selection is recorded during start-up mounting (the files as found at
// that point, no bytes kept) and read back from the same archive or loose file
// when the index is loaded.

#include <expected>
#include <optional>
#include <vector>

#include "assets/media/audio_pairs.h"
#include "assets/store/asset_error.h"
#include "assets/store/store_types.h"

namespace zarnik::assets::store {

class AssetStoreBase;

// Ozzar setting On, or Auto with an Ozzar archive mounted.
bool ozzar_audio_mode(const AssetStoreBase& store);
// With the Ozzar setting On and no Ozzar archive mounted, logs a warning.
void warn_without_ozzar_archive(const AssetStoreBase& store);

// Where each candidate audio index and bag file is found now.
std::vector<media::SelectedAudioPair> find_audio_pairs(const AssetStoreBase& store);
// Records `find_audio_pairs` in the store.
void select_audio_pair(AssetStoreBase& store);
// A selected file read again from the archive or loose file it was found in.
std::optional<AssetResolutionRef> selected_audio_ref(const AssetStoreBase& store, const media::SelectedAudioFile& file);
// Builds the audio index from the store's selected pairs: the base pair, or in
// the Ozzar mode every complete pair merged.
std::expected<std::optional<media::LoadedAudioIndex>, AssetError> load_audio_index(const AssetStoreBase& store);

}  // namespace zarnik::assets::store
