#include "core/sim/determinism/parity_digest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/platform/logging.h"
#include "util/save/save_codec.h"

namespace zarnik::sim::determinism {

void ParityEntityFold::add(std::int32_t health, std::int32_t x, std::int32_t y) {
    for (std::int32_t v : {health, x, y}) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (u >> (8 * i)) & 0xff;
            hash_ *= 0x100000001b3ULL;
        }
    }
    ++count_;
}

ParityDigest ParityDigest::capture(std::uint64_t tick, const ParityEntityFold& entities,
                                   std::span<const std::int32_t> house_credits_in_key_order, const SimRng& main_copy,
                                   const SimRng& scenario) {
    ParityDigest d;
    d.tick = tick;
    d.entity_count = entities.count();
    d.entity_state_hash = entities.hash();
    d.house_credits.assign(house_credits_in_key_order.begin(), house_credits_in_key_order.end());
    d.house_count = static_cast<std::uint32_t>(d.house_credits.size());
    d.rng_index_a = main_copy.index_a();
    d.rng_index_b = main_copy.index_b();
    d.scenario_rng_index_a = scenario.index_a();
    d.scenario_rng_index_b = scenario.index_b();
    return d;
}

std::expected<std::string, ParityError> ParityDigest::to_json_line() const {
    try {
        nlohmann::ordered_json j;
        j["tick"] = tick;
        j["entity_count"] = entity_count;
        j["house_count"] = house_count;
        j["house_credits"] = nlohmann::ordered_json::array();
        for (std::int32_t c : house_credits) j["house_credits"].push_back(c);
        j["rng_index_a"] = rng_index_a;
        j["rng_index_b"] = rng_index_b;
        j["entity_state_hash"] = entity_state_hash;
        j["scenario_rng_index_a"] = scenario_rng_index_a;
        j["scenario_rng_index_b"] = scenario_rng_index_b;
        return j.dump();
    } catch (const nlohmann::ordered_json::exception& e) {
        return std::unexpected(ParityError::invalid_data(e.what()));
    }
}

namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string errno_text(int err) { return std::strerror(err); }

}  // namespace

std::optional<std::expected<ParityDigestSink, ParityError>> ParityDigestSink::from_env() {
    const char* raw = std::getenv(kParityDigestVariable);
    if (raw == nullptr) return std::nullopt;
    const std::string_view value(raw);
    if (util::save::save_codec::check_utf8(std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size())))
        return std::nullopt;
    const std::string_view path = trim(value);
    if (path.empty()) return std::nullopt;
    return create(std::filesystem::path(std::string(path)));
}

std::expected<ParityDigestSink, ParityError> ParityDigestSink::create(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return std::unexpected(ParityError::io(fmt::format("cannot create {}: {}", parent.string(), ec.message())));
    }
    // Not following a link in the last component, and not blocking on a FIFO:
    // whatever the variable names, only a regular file is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP)
            return std::unexpected(ParityError::io(fmt::format("{} is a symbolic link", path.string())));
        return std::unexpected(ParityError::io(fmt::format("cannot open {}: {}", path.string(), errno_text(err))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(ParityError::io(fmt::format("{} is not a regular file", path.string())));
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return std::unexpected(ParityError::io(fmt::format("cannot truncate {}: {}", path.string(), errno_text(err))));
    }
    return ParityDigestSink(fd, path);
}

ParityDigestSink::ParityDigestSink(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {
    buffer_.reserve(8192);
}

ParityDigestSink::ParityDigestSink(ParityDigestSink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), buffer_(std::move(other.buffer_)),
      lines_(other.lines_) {}

ParityDigestSink& ParityDigestSink::operator=(ParityDigestSink&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        buffer_ = std::move(other.buffer_);
        lines_ = other.lines_;
    }
    return *this;
}

ParityDigestSink::~ParityDigestSink() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<void, ParityError> ParityDigestSink::write(const ParityDigest& digest) {
    auto line = digest.to_json_line();
    if (!line) return std::unexpected(line.error());
    buffer_.clear();
    buffer_ += *line;
    buffer_ += '\n';
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(ParityError::io(fmt::format("cannot write {}: {}", path_.string(), errno_text(errno))));
        }
        done += static_cast<std::size_t>(n);
    }
    ++lines_;
    return {};
}

ParityCapture ParityCapture::from_env() {
    auto sink = ParityDigestSink::from_env();
    if (!sink) return ParityCapture(std::nullopt);
    if (!*sink) {
        ZARNIK_LOG_ERROR(kParityOpenTarget, "parity digest sink could not be opened: {}", sink->error().display());
        return ParityCapture(std::nullopt);
    }
    return ParityCapture(std::move(**sink));
}

void ParityCapture::write(const ParityDigest& digest) {
    if (!sink_) return;
    if (auto r = sink_->write(digest); !r) {
        ZARNIK_LOG_ERROR(kParityWriteTarget, "parity digest write failed, disabling capture: {}", r.error().display());
        sink_.reset();
    }
}

}  // namespace zarnik::sim::determinism
