#pragma once
// Movies by their classic (Bink) names, with WebM replacements first.
//
// A movie asked for as INTRO.BIK plays from INTRO.webm when that file is
// installed and proves playable (it parses and its first frame decodes);
// otherwise from the Bink file. A broken replacement costs a warning and never
// hides a working Bink movie.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "assets/store/asset_error.h"
#include "assets/store/asset_store.h"
#include "assets/media/bink_file.h"
#include "assets/media/webm_file.h"

namespace zarnik::assets::media {

class MovieMedia {
public:
    explicit MovieMedia(BinkFile bink) : movie_(std::move(bink)) {}
    explicit MovieMedia(WebmMovie webm) : movie_(std::move(webm)) {}

    bool is_webm() const { return std::holds_alternative<WebmMovie>(movie_); }
    const BinkFile* bink() const { return std::get_if<BinkFile>(&movie_); }
    const WebmMovie* webm() const { return std::get_if<WebmMovie>(&movie_); }

    // Frame i's video packet, whatever the kind (the errors are the kind's own).
    std::expected<std::span<const std::uint8_t>, store::AssetError> video_packet(std::size_t index) const;

private:
    std::variant<BinkFile, WebmMovie> movie_;
};

// An opened movie and the label of the archive, loose file or room override
// that supplied its bytes.
struct OpenedMovie {
    MovieMedia media;
    std::string source;
};

namespace movie_media {

inline constexpr std::string_view kTarget = "zarnik_assets::assets::movie_media";

using Resolver = std::function<std::optional<store::AssetResolutionRef>(std::string_view)>;

// The choice between the replacement and the movie over any name resolver:
// nothing when neither is installed.
std::expected<std::optional<OpenedMovie>, store::AssetError> open_movie_with(std::string_view name, const Resolver& resolve);

template <store::RoomIniSources R>
std::expected<std::optional<OpenedMovie>, store::AssetError> open_movie(const store::AssetStore<R>& store, std::string_view name) {
    return open_movie_with(name, [&store](std::string_view file) { return store.resolve_ref(file); });
}

// True when the replacement or the movie itself is installed.
bool movie_installed(const store::AssetStoreBase& store, std::string_view name);

}  // namespace movie_media

}  // namespace zarnik::assets::media
