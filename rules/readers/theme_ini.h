#pragma once
// The theme INI (match music) and the movie registry of the art INI.
// Themes are read into `ThemeEntry` records; the availability scan checks,
// through the asset store's own name resolution, whether each track can be
// played and how long it lasts.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/model/audio_definitions.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::theme_ini {

// The themes of [Themes] in first-listing order (names unique, ASCII case
// ignored), with duration 0 and not available.
std::vector<model::ThemeEntry> catalog_from_ini(const ini_read::File& ini, const ini_read::Context& context = {});

// Sets `available` and `duration` of every entry: the sound's Opus override
// (its lower-cased name joins `found`), else "<sound>.wav".
void scan_catalog_availability(std::vector<model::ThemeEntry>& entries, const assets::store::AssetStoreBase& store,
                               std::set<std::string>& found);

// Whole seconds of a WAV file's data chunk (PCM or IMA ADPCM); 0 when the
// format is another or the rate is 0 or beyond 32 bits.
std::uint32_t wav_duration_seconds(std::span<const std::uint8_t> bytes);

}  // namespace zarnik::rules::readers::theme_ini

namespace zarnik::rules::readers::movies {

class MovieRegistry {
public:
    // The values of the art INI's [Movies], in key order; a name repeated in
    // another letter case is skipped, every "<none>" takes a position.
    static MovieRegistry from_art(const ini_read::File& art, const ini_read::Context& context = {});
    // None for an empty name, "<none>", or a name not in the registry.
    std::optional<std::uint32_t> find_index(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace zarnik::rules::readers::movies
