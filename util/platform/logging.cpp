#include "util/platform/logging.h"

#include <cstdio>
#include <cstdlib>

#include "util/error.h"
#include "util/platform/log_io.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::util::platform::logging {

namespace fs = std::filesystem;
using detail::write_stderr;

namespace {

std::optional<LevelFilter> level_named(std::string_view text) {
    static constexpr std::pair<std::string_view, LevelFilter> kNames[] = {
        {"off", LevelFilter::Off},   {"error", LevelFilter::Error}, {"warn", LevelFilter::Warn},
        {"info", LevelFilter::Info}, {"debug", LevelFilter::Debug}, {"trace", LevelFilter::Trace}};
    for (const auto& [name, level] : kNames) {
        if (text::ascii::iequals(text, name)) return level;
    }
    return std::nullopt;
}

std::atomic<Logger*> g_logger{nullptr};
std::mutex g_install_mutex;
std::mutex g_log_file_mutex;
std::optional<fs::path> g_log_file;

}  // namespace

// --- filter ---------------------------------------------------------------

Filter Filter::parse(std::string_view spec, const WarningSink& warn) {
    Filter filter;
    std::string_view directives = spec;
    if (auto slash = spec.find('/'); slash != std::string_view::npos) {
        directives = spec.substr(0, slash);
        filter.message_text_ = std::string(spec.substr(slash + 1));
    }
    auto add = [&](Directive d) {
        std::erase_if(filter.directives_, [&](const Directive& old) { return old.name == d.name; });
        filter.directives_.push_back(std::move(d));
    };
    std::size_t start = 0;
    while (start <= directives.size()) {
        std::size_t comma = directives.find(',', start);
        std::string_view piece =
            directives.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? directives.size() + 1 : comma + 1;
        piece = text::utf8::trim(piece);
        if (piece.empty()) continue;
        if (auto eq = piece.find('='); eq != std::string_view::npos) {
            std::string name(text::utf8::trim(piece.substr(0, eq)));
            std::string_view level_text = piece.substr(eq + 1);
            std::string_view trimmed = text::utf8::trim(level_text);
            if (trimmed.empty()) {
                add({std::move(name), LevelFilter::Trace});
            } else if (auto level = level_named(trimmed)) {
                add({std::move(name), *level});
            } else {
                std::string message = fmt::format("warning: invalid logging spec '{}', ignoring it\n", level_text);
                if (warn) warn(message);
                else write_stderr(message);
            }
        } else if (auto level = level_named(piece)) {
            add({std::nullopt, *level});
        } else {
            add({std::string(piece), LevelFilter::Trace});
        }
    }
    if (filter.directives_.empty()) {
        filter.directives_.push_back({std::nullopt, LevelFilter::Error});
    } else {
        // Stable by name length: equal lengths keep the order they were added in.
        auto length = [](const Directive& d) { return d.name ? d.name->size() : 0; };
        std::vector<std::pair<std::size_t, std::size_t>> order;
        for (std::size_t i = 0; i < filter.directives_.size(); ++i) order.emplace_back(length(filter.directives_[i]), i);
        std::sort(order.begin(), order.end());
        std::vector<Directive> sorted;
        for (const auto& [len, i] : order) sorted.push_back(std::move(filter.directives_[i]));
        filter.directives_ = std::move(sorted);
    }
    return filter;
}

LevelFilter Filter::level_for(std::string_view target) const {
    LevelFilter result = LevelFilter::Off;
    for (auto it = directives_.rbegin(); it != directives_.rend(); ++it) {
        if (!it->name || target.starts_with(*it->name)) {
            result = it->level;
            break;
        }
    }
    std::string_view first = target.substr(0, target.find("::"));
    if ((first == kHttpClientTarget || first == kHttpProtocolTarget || first == kWebsocketTarget) &&
        static_cast<int>(result) > static_cast<int>(LevelFilter::Info)) {
        result = LevelFilter::Info;
    }
    return result;
}

LevelFilter Filter::max_level() const {
    int max = 0;
    for (const auto& d : directives_) max = std::max(max, static_cast<int>(d.level));
    return static_cast<LevelFilter>(max);
}

// --- line format ----------------------------------------------------------

std::string utc_timestamp(SystemTime time) {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    if (time.time_since_epoch().count() < 0) secs = 0;
    std::int64_t days = secs / 86400;
    std::int64_t rem = secs % 86400;
    // Civil date from days since 1970-01-01, eras of 400 years starting 1 March.
    std::int64_t z = days + 719468;
    std::int64_t era = z / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t year = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month, day, rem / 3600, rem % 3600 / 60,
                       rem % 60);
}

std::string_view level_word(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Error: return "ERROR";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Info: return "INFO";
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Trace: return "TRACE";
    }
    return "TRACE";
}

std::string format_line(SystemTime time, LogLevel level, std::string_view target, std::string_view message) {
    return fmt::format("[{} {:<5} {}] {}\n", utc_timestamp(time), level_word(level), target, message);
}

std::string canonical_target(std::string_view target) {
    static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"zarnik_util::", "zarnik_core::"},   {"zarnik_assets::", "zarnik_core::"}, {"zarnik_rules::", "zarnik_core::"},
        {"zarnik_map::", "zarnik_core::"},    {"zarnik_i18n::", "zarnik::"},        {"zarnik_ui::", "zarnik::"},
        {"zarnik_audio::", "zarnik::"},       {"zarnik_render::", "zarnik::"},      {"zarnik_asset_tools::", "zarnik::"},
    };
    for (const auto& [prefix, replacement] : kPrefixes) {
        if (target.starts_with(prefix)) return std::string(replacement) + std::string(target.substr(prefix.size()));
    }
    return std::string(target);
}

// --- logger ---------------------------------------------------------------

Logger::Logger(Destination destination, Filter filter)
    : destination_(std::move(destination)), filter_(std::move(filter)) {}

bool Logger::enabled(LogLevel level, std::string_view target) const {
    return passes(level, filter_.level_for(canonical_target(target)));
}

void Logger::log(LogLevel level, std::string_view target, std::string_view message) {
    std::string canonical = canonical_target(target);
    if (!passes(level, filter_.level_for(canonical))) return;
    const auto& text = filter_.message_text();
    if (text && !text->empty() && message.find(*text) == std::string_view::npos) return;
    if (auto* live = std::get_if<std::unique_ptr<LiveLog>>(&destination_)) {
        (*live)->write_line(format_line(std::chrono::system_clock::now(), level, canonical, message));
    } else {
        std::string line = format_line(std::chrono::system_clock::now(), level, canonical, message);
        ::flockfile(stderr);
        write_stderr(line);
        ::funlockfile(stderr);
    }
}

void Logger::flush() {
    if (auto* live = std::get_if<std::unique_ptr<LiveLog>>(&destination_)) {
        (*live)->flush();
    } else {
        std::fflush(stderr);
    }
}

Logger* installed_logger() noexcept { return g_logger.load(std::memory_order_acquire); }

std::expected<void, IoError> install(std::string_view default_spec, Destination destination) {
    std::lock_guard lock(g_install_mutex);
    if (g_logger.load() != nullptr) {
        return std::unexpected(IoError::custom(
            IoErrorKind::Other, "attempted to set a logger after the logging system was already initialized"));
    }
    std::string spec(default_spec);
    if (const char* env = std::getenv(kFilterVariable); env != nullptr && text::utf8::valid(env)) spec = env;
    // The installed logger lives for the rest of the process.
    auto* logger = new Logger(std::move(destination), Filter::parse(spec));
    MAX_LEVEL.store(static_cast<int>(logger->filter().max_level()), std::memory_order_relaxed);
    g_logger.store(logger, std::memory_order_release);
    return {};
}

std::expected<void, IoError> init_stderr_logger(std::string_view default_spec) {
    return install(default_spec, StderrDestination{});
}

std::expected<fs::path, IoError> init_file_logger(std::string_view stem) {
    std::error_code ec;
    fs::path base = fs::current_path(ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    fs::path folder = base / "logs";
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(IoError::from_errno(ec.value()));
    fs::path live = folder / (std::string(stem) + ".log");
    if (auto archived = archive_live_log(live, stem, std::chrono::system_clock::now()); !archived) {
        write_stderr(fmt::format("Could not archive the previous log: {}\n", archived.error().display()));
    }
    prune_old_logs(folder, stem);
    ZARNIK_TRY_ASSIGN(auto opened, LiveLog::open(live, std::string(stem)));
    std::string spec = fmt::format("info,{}=error", kGpuHalTarget);
    ZARNIK_TRY(install(spec, std::move(opened)));
    {
        std::lock_guard lock(g_log_file_mutex);
        if (!g_log_file) g_log_file = live;
    }
    return live;
}

std::optional<fs::path> log_file() {
    std::lock_guard lock(g_log_file_mutex);
    return g_log_file;
}

}  // namespace zarnik::util::platform::logging
