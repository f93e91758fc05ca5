#include "assets/store/asset_error.h"

#include <fmt/format.h>

#include <utility>

namespace zarnik::assets::store {

namespace {
AssetError::Kind k(AssetError::Kind kind) { return kind; }
}  // namespace

AssetError AssetError::io(util::platform::IoError error) {
    AssetError e(Kind::Io);
    e.io_ = std::move(error);
    return e;
}
AssetError AssetError::read_limit_exceeded(std::size_t maximum, std::uint64_t actual) {
    AssetError e(Kind::ReadLimitExceeded);
    e.n1_ = maximum;
    e.n2_ = actual;
    return e;
}
AssetError AssetError::ambiguous_loose_name(std::string name) {
    AssetError e(Kind::AmbiguousLooseName);
    e.text_ = std::move(name);
    return e;
}
AssetError AssetError::invalid_pal_size(std::size_t expected, std::size_t actual) {
    AssetError e(Kind::InvalidPalSize);
    e.n1_ = expected;
    e.n2_ = actual;
    return e;
}
AssetError AssetError::invalid_shp_header(std::string reason) {
    AssetError e(Kind::InvalidShpHeader);
    e.text_ = std::move(reason);
    return e;
}
AssetError AssetError::shp_frame_out_of_range(std::uint16_t index, std::uint16_t count) {
    AssetError e(Kind::ShpFrameOutOfRange);
    e.n1_ = index;
    e.n2_ = count;
    return e;
}
AssetError AssetError::parse_error(std::string format, std::string detail) {
    AssetError e(Kind::ParseError);
    e.text_ = std::move(format);
    e.detail_ = std::move(detail);
    return e;
}

#define ZARNIK_REASON_KIND(fn, kind)            \
    AssetError AssetError::fn(std::string text) { \
        AssetError e(k(Kind::kind));            \
        e.text_ = std::move(text);              \
        return e;                               \
    }
ZARNIK_REASON_KIND(invalid_mix_header, InvalidMixHeader)
ZARNIK_REASON_KIND(mix_decryption_error, MixDecryptionError)
ZARNIK_REASON_KIND(asset_not_found, AssetNotFound)
ZARNIK_REASON_KIND(invalid_tmp_file, InvalidTmpFile)
ZARNIK_REASON_KIND(invalid_vxl_file, InvalidVxlFile)
ZARNIK_REASON_KIND(invalid_hva_file, InvalidHvaFile)
ZARNIK_REASON_KIND(bink_error, BinkError)
ZARNIK_REASON_KIND(bink_audio_error, BinkAudioError)
ZARNIK_REASON_KIND(webm_movie_error, WebmMovieError)
#undef ZARNIK_REASON_KIND

AssetError AssetError::tmp_tile_out_of_range(std::size_t index, std::size_t count) {
    AssetError e(Kind::TmpTileOutOfRange);
    e.n1_ = index;
    e.n2_ = count;
    return e;
}
AssetError AssetError::bink_frame_out_of_range(std::size_t index, std::size_t count) {
    AssetError e(Kind::BinkFrameOutOfRange);
    e.n1_ = index;
    e.n2_ = count;
    return e;
}

std::string AssetError::display() const {
    switch (kind_) {
        case Kind::Io: return fmt::format("IO error reading asset file: {}", io_.display());
        case Kind::ReadLimitExceeded:
            return fmt::format("Asset exceeds {}-byte read limit (observed {} bytes)", n1_, n2_);
        case Kind::AmbiguousLooseName:
            return fmt::format("The selected mod has multiple spellings of {}; keep only one copy", text_);
        case Kind::InvalidPalSize: return fmt::format("Invalid PAL file: expected {} bytes, got {}", n1_, n2_);
        case Kind::InvalidShpHeader: return fmt::format("Invalid SHP file header: {}", text_);
        case Kind::ShpFrameOutOfRange:
            return fmt::format("SHP frame index {} out of range (file has {} frames)", n1_, n2_);
        case Kind::ParseError: return fmt::format("Parse error in {} file: {}", text_, detail_);
        case Kind::InvalidMixHeader: return fmt::format("Invalid MIX archive: {}", text_);
        case Kind::MixDecryptionError: return fmt::format("MIX decryption failed: {}", text_);
        case Kind::AssetNotFound: return fmt::format("Asset not found: {}", text_);
        case Kind::InvalidTmpFile: return fmt::format("Invalid TMP file: {}", text_);
        case Kind::TmpTileOutOfRange:
            return fmt::format("TMP tile index {} out of range (template has {} cells)", n1_, n2_);
        case Kind::InvalidVxlFile: return fmt::format("Invalid VXL file: {}", text_);
        case Kind::InvalidHvaFile: return fmt::format("Invalid HVA file: {}", text_);
        case Kind::BinkError: return fmt::format("Bink error: {}", text_);
        case Kind::BinkFrameOutOfRange:
            return fmt::format("Bink frame index {} out of range (file has {} frames)", n1_, n2_);
        case Kind::BinkAudioError: return fmt::format("Bink audio error: {}", text_);
        case Kind::WebmMovieError: return fmt::format("WebM movie error: {}", text_);
    }
    return {};
}

std::string AssetError::debug() const {
    const char* name = kind_name(kind_);
    switch (kind_) {
        case Kind::Io: return fmt::format("{}({})", name, io_.display());
        case Kind::ReadLimitExceeded: return fmt::format("{} {{ maximum: {}, actual: {} }}", name, n1_, n2_);
        case Kind::InvalidPalSize: return fmt::format("{} {{ expected: {}, actual: {} }}", name, n1_, n2_);
        case Kind::ShpFrameOutOfRange:
        case Kind::TmpTileOutOfRange:
        case Kind::BinkFrameOutOfRange: return fmt::format("{} {{ index: {}, count: {} }}", name, n1_, n2_);
        case Kind::ParseError: return fmt::format("{} {{ format: {:?}, detail: {:?} }}", name, text_, detail_);
        case Kind::AmbiguousLooseName:
        case Kind::AssetNotFound: return fmt::format("{} {{ name: {:?} }}", name, text_);
        default: return fmt::format("{} {{ reason: {:?} }}", name, text_);
    }
}

bool AssetError::operator==(const AssetError& other) const {
    return kind_ == other.kind_ && io_.kind() == other.io_.kind() && io_.os_error() == other.io_.os_error() &&
           io_.display() == other.io_.display() && text_ == other.text_ && detail_ == other.detail_ &&
           n1_ == other.n1_ && n2_ == other.n2_;
}

std::optional<util::platform::IoError> AssetError::source() const {
    if (kind_ == Kind::Io) return io_;
    return std::nullopt;
}

const char* kind_name(AssetError::Kind kind) {
    using K = AssetError::Kind;
    switch (kind) {
        case K::Io: return "Io";
        case K::ReadLimitExceeded: return "ReadLimitExceeded";
        case K::AmbiguousLooseName: return "AmbiguousLooseName";
        case K::InvalidPalSize: return "InvalidPalSize";
        case K::InvalidShpHeader: return "InvalidShpHeader";
        case K::ShpFrameOutOfRange: return "ShpFrameOutOfRange";
        case K::ParseError: return "ParseError";
        case K::InvalidMixHeader: return "InvalidMixHeader";
        case K::MixDecryptionError: return "MixDecryptionError";
        case K::AssetNotFound: return "AssetNotFound";
        case K::InvalidTmpFile: return "InvalidTmpFile";
        case K::TmpTileOutOfRange: return "TmpTileOutOfRange";
        case K::InvalidVxlFile: return "InvalidVxlFile";
        case K::InvalidHvaFile: return "InvalidHvaFile";
        case K::BinkError: return "BinkError";
        case K::BinkFrameOutOfRange: return "BinkFrameOutOfRange";
        case K::BinkAudioError: return "BinkAudioError";
        case K::WebmMovieError: return "WebmMovieError";
    }
    return "?";
}

}  // namespace zarnik::assets::store
