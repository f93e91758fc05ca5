#include "util/codecs/gzip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "util/platform/file_system.h"
#include "util/error.h"

namespace zarnik::util::codecs::gzip {

namespace {

using platform::file_system::OwnedFile;

constexpr std::size_t kBlock = 64 * 1024;

// One gzip member header: deflate, no flags, time 0, "fastest" extra flags,
// operating system unknown.
constexpr std::array<std::uint8_t, 10> kHeader = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 4, 0xFF};

platform::IoError zlib_error(int code) {
    return platform::IoError::custom(platform::IoErrorKind::Other, std::string("deflate failed: ") + zError(code));
}

// A raw deflate stream at level 1, ended in the destructor.
class Deflater {
public:
    Deflater() {
        status_ = deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        ready_ = status_ == Z_OK;
    }
    ~Deflater() {
        if (ready_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    int init_status() const { return status_; }

    // Feeds `input` (finishing the stream when `finish`) and writes every
    // produced byte to `out`.
    std::expected<void, platform::IoError> pump(std::span<const std::uint8_t> input, bool finish, const OwnedFile& out) {
        z_.next_in = const_cast<Bytef*>(input.data());
        z_.avail_in = static_cast<uInt>(input.size());
        for (;;) {
            z_.next_out = buffer_.data();
            z_.avail_out = static_cast<uInt>(buffer_.size());
            int rc = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) return std::unexpected(zlib_error(rc));
            std::size_t produced = buffer_.size() - z_.avail_out;
            if (produced > 0) {
                ZARNIK_TRY(out.write_all({buffer_.data(), produced}));
            }
            if (finish ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) return {};
            if (rc == Z_BUF_ERROR && z_.avail_out != 0) return std::unexpected(zlib_error(rc));
        }
    }

private:
    z_stream z_{};
    int status_ = Z_OK;
    bool ready_ = false;
    std::array<std::uint8_t, kBlock> buffer_{};
};

void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::expected<void, platform::IoError> compress_into(const OwnedFile& in, const OwnedFile& out) {
    ZARNIK_TRY(out.write_all(kHeader));
    auto deflater = std::make_unique<Deflater>();
    if (deflater->init_status() != Z_OK) return std::unexpected(zlib_error(deflater->init_status()));
    std::vector<std::uint8_t> block(kBlock);
    uLong crc = crc32(0, nullptr, 0);
    std::uint32_t length = 0;
    for (;;) {
        ZARNIK_TRY_ASSIGN(auto n, in.read(block));
        if (n == 0) break;
        std::span<const std::uint8_t> chunk(block.data(), n);
        crc = crc32(crc, chunk.data(), static_cast<uInt>(chunk.size()));
        length += static_cast<std::uint32_t>(chunk.size());  // modulo 2^32 by design
        ZARNIK_TRY(deflater->pump(chunk, false, out));
    }
    ZARNIK_TRY(deflater->pump({}, true, out));
    std::array<std::uint8_t, 8> trailer{};
    put_le32(trailer.data(), static_cast<std::uint32_t>(crc));
    put_le32(trailer.data() + 4, length);
    return out.write_all(trailer);
}

}  // namespace

std::filesystem::path archive_path(const std::filesystem::path& path) {
    std::filesystem::path archive = path;
    archive += ".gz";
    return archive;
}

std::expected<void, platform::IoError> gzip_copy(const std::filesystem::path& source, const std::filesystem::path& destination) {
    int out_fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out_fd < 0) return std::unexpected(platform::IoError::last_os_error());
    OwnedFile out(out_fd);

    auto fail = [&](platform::IoError error) -> std::expected<void, platform::IoError> {
        (void)out.close();
        platform::file_system::detail::remove_quietly(destination);
        return std::unexpected(std::move(error));
    };

    int in_fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0) return fail(platform::IoError::last_os_error());
    OwnedFile in(in_fd);

    if (auto r = compress_into(in, out); !r) return fail(std::move(r.error()));
    if (::fdatasync(out.fd()) != 0) return fail(platform::IoError::last_os_error());
    if (auto c = out.close(); !c) return fail(std::move(c.error()));
    (void)in.close();
    return {};
}

std::expected<std::optional<std::filesystem::path>, platform::IoError> gzip_file(const std::filesystem::path& path) {
    if (path.extension().native() == ".gz") return std::nullopt;
    std::filesystem::path archive = archive_path(path);
    if (platform::file_system::exists(archive)) return std::nullopt;
    ZARNIK_TRY(gzip_copy(path, archive));
    if (::unlink(path.c_str()) != 0) return std::unexpected(platform::IoError::last_os_error());
    return archive;
}

}  // namespace zarnik::util::codecs::gzip
