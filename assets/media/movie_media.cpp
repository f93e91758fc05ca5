#include "assets/media/movie_media.h"

#include "assets/store/asset_log.h"
#include "assets/media/av1_decode.h"
#include "util/error.h"

namespace zarnik::assets::media {

std::expected<std::span<const std::uint8_t>, store::AssetError> MovieMedia::video_packet(std::size_t index) const {
    return std::visit([index](const auto& movie) { return movie.video_packet(index); }, movie_);
}

namespace movie_media {

namespace {

// Parses the replacement and decodes its first frame once.
std::expected<WebmMovie, store::AssetError> probe_webm(std::span<const std::uint8_t> bytes) {
    ZARNIK_TRY_ASSIGN(auto movie, WebmMovie::parse(store::SharedBytes::copy_of(bytes)));
    ZARNIK_TRY_ASSIGN(auto decoder, Av1Decoder::create(movie.width(), movie.height()));
    ZARNIK_TRY_ASSIGN(auto packet, movie.video_packet(0));
    ZARNIK_TRY(decoder.decode_frame(packet));
    return movie;
}

}  // namespace

std::expected<std::optional<OpenedMovie>, store::AssetError> open_movie_with(std::string_view name, const Resolver& resolve) {
    const std::string replacement = replacement_name(name);
    std::optional<store::AssetError> webm_error;
    if (auto resolved = resolve(replacement)) {
        const std::string source(resolved->source);
        auto movie = probe_webm(resolved->bytes);
        if (movie) {
            store::log::record(store::log::Level::Info, kTarget, "Movie {} plays from {} ({}): AV1 {}x{} at {}/{} fps, {} frames, {}",
                        name, replacement, source, movie->width(), movie->height(), movie->frame_rate_numerator(),
                        movie->frame_rate_denominator(), movie->frame_count(),
                        movie->soundtrack() ? "Opus audio" : "no audio");
            return OpenedMovie{MovieMedia(std::move(*movie)), source};
        }
        store::log::record(store::log::Level::Warn, kTarget, "Skipping movie {} from {}: {}", replacement, source,
                    movie.error().display());
        webm_error = movie.error();
    }
    auto resolved = resolve(name);
    if (!resolved) {
        if (webm_error) return std::unexpected(*webm_error);
        return std::optional<OpenedMovie>();
    }
    ZARNIK_TRY_ASSIGN(auto bink, BinkFile::parse(store::SharedBytes::copy_of(resolved->bytes)));
    return OpenedMovie{MovieMedia(std::move(bink)), std::string(resolved->source)};
}

bool movie_installed(const store::AssetStoreBase& store, std::string_view name) {
    return store.contains(replacement_name(name)) || store.contains(name);
}

}  // namespace movie_media

}  // namespace zarnik::assets::media
