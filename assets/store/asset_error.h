#pragma once
// The one error type of the asset library.
//
// Every archive, loose-file and format reader returns it. Each kind carries the
// data of one failure; `display()` gives the text users see (none ends with a
// full stop). Only `Io` has an underlying cause (`source()`).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "util/platform/io_error.h"

namespace zarnik::assets::store {

class AssetError {
public:
    // In declaration order.
    enum class Kind {
        Io,
        ReadLimitExceeded,
        AmbiguousLooseName,
        InvalidPalSize,
        InvalidShpHeader,
        ShpFrameOutOfRange,
        ParseError,
        InvalidMixHeader,
        MixDecryptionError,
        AssetNotFound,
        InvalidTmpFile,
        TmpTileOutOfRange,
        InvalidVxlFile,
        InvalidHvaFile,
        BinkError,
        BinkFrameOutOfRange,
        BinkAudioError,
        WebmMovieError,
    };

    static AssetError io(util::platform::IoError error);
    static AssetError io(std::error_code error) { return io(util::platform::IoError::from_errno(error.value())); }
    static AssetError read_limit_exceeded(std::size_t maximum, std::uint64_t actual);
    static AssetError ambiguous_loose_name(std::string name);
    static AssetError invalid_pal_size(std::size_t expected, std::size_t actual);
    static AssetError invalid_shp_header(std::string reason);
    static AssetError shp_frame_out_of_range(std::uint16_t index, std::uint16_t count);
    static AssetError parse_error(std::string format, std::string detail);
    static AssetError invalid_mix_header(std::string reason);
    static AssetError mix_decryption_error(std::string reason);
    static AssetError asset_not_found(std::string name);
    static AssetError invalid_tmp_file(std::string reason);
    static AssetError tmp_tile_out_of_range(std::size_t index, std::size_t count);
    static AssetError invalid_vxl_file(std::string reason);
    static AssetError invalid_hva_file(std::string reason);
    static AssetError bink_error(std::string reason);
    static AssetError bink_frame_out_of_range(std::size_t index, std::size_t count);
    static AssetError bink_audio_error(std::string reason);
    static AssetError webm_movie_error(std::string reason);

    Kind kind() const { return kind_; }

    // The display text of the kind, filled with its fields.
    std::string display() const;
    // The structural form for logs: the kind's name and its named fields.
    std::string debug() const;
    // The underlying input/output error, for `Io` only.
    std::optional<util::platform::IoError> source() const;

    // Fields; which ones carry meaning depends on the kind.
    const util::platform::IoError& io_error() const { return io_; }
    // reason, name or format (the first text field of the kind)
    const std::string& text() const { return text_; }
    // detail of ParseError
    const std::string& detail() const { return detail_; }
    // maximum / expected / index
    std::uint64_t first_number() const { return n1_; }
    // actual / count
    std::uint64_t second_number() const { return n2_; }

    bool operator==(const AssetError& other) const;

private:
    explicit AssetError(Kind kind) : kind_(kind) {}

    Kind kind_;
    util::platform::IoError io_;
    std::string text_;
    std::string detail_;
    std::uint64_t n1_ = 0;
    std::uint64_t n2_ = 0;
};

// The name of a kind as written in code ("InvalidMixHeader").
const char* kind_name(AssetError::Kind kind);

}  // namespace zarnik::assets::store
