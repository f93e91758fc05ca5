#include "util/platform/logging.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "util/codecs/gzip.h"
#include "util/text/utf8.h"
#include "util/platform/version.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::util::platform::logging {

namespace fs = std::filesystem;

namespace {

void write_stderr(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// Writes every byte with as few calls as the system allows; false on error.
bool write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int open_append(const fs::path& path, bool create) {
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
    return ::open(path.c_str(), flags, 0666);
}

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

// --- archives -------------------------------------------------------------

std::expected<std::optional<fs::path>, IoError> archive_live_log(const fs::path& live, std::string_view stem,
                                                                 SystemTime time) {
    struct stat st {};
    if (::stat(live.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<fs::path>();
        return std::unexpected(IoError::last_os_error());
    }
    if (st.st_size == 0) return std::optional<fs::path>();
    std::string stamp = utc_timestamp(time);
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    fs::path folder = live.parent_path();
    auto taken = [](const fs::path& p) {
        struct stat s {};
        return ::stat(p.c_str(), &s) == 0;
    };
    fs::path candidate = folder / fmt::format("{}-{}.log", stem, stamp);
    if (taken(candidate)) {
        bool found = false;
        for (int n = 1; n <= 999; ++n) {
            candidate = folder / fmt::format("{}-{}-{}.log", stem, stamp, n);
            if (!taken(candidate)) {
                found = true;
                break;
            }
        }
        if (!found) return std::unexpected(IoError::custom(IoErrorKind::AlreadyExists, "no free log archive name"));
    }
    if (::rename(live.c_str(), candidate.c_str()) != 0) return std::unexpected(IoError::last_os_error());
    return codecs::gzip::gzip_file(candidate);
}

void prune_old_logs(const fs::path& folder, std::string_view stem) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> archives;
    std::string prefix = std::string(stem) + "-";
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (!text::utf8::valid(name) || !name.starts_with(prefix)) continue;
        std::string_view rest = name;
        if (rest.ends_with(".gz")) rest.remove_suffix(3);
        if (rest.ends_with(".log")) archives.emplace_back(name);
    }
    ::closedir(dir);
    if (archives.size() <= kKeptArchives) return;
    std::sort(archives.begin(), archives.end());
    for (std::size_t i = 0; i + kKeptArchives < archives.size(); ++i) {
        fs::path path = folder / archives[i];
        if (::unlink(path.c_str()) != 0) {
            IoError e = IoError::last_os_error();
            write_stderr(fmt::format("Could not remove old log {}: {}\n", path.native(), e.display()));
        }
    }
}

// --- live log -------------------------------------------------------------

std::expected<std::unique_ptr<LiveLog>, IoError> LiveLog::open(fs::path path, std::string stem, std::uint64_t limit,
                                                               Clock clock) {
    int fd = open_append(path, true);
    if (fd < 0) return std::unexpected(IoError::last_os_error());
    std::unique_ptr<LiveLog> log(new LiveLog());
    log->fd_ = fd;
    log->path_ = std::move(path);
    log->stem_ = std::move(stem);
    log->clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
    log->limit_ = limit;
    struct stat st {};
    log->bytes_written_ = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return log;
}

LiveLog::~LiveLog() {
    if (fd_ >= 0) ::close(fd_);
}

void LiveLog::write_line(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        if (!write_fd(fd_, line)) return;
        bytes_written_ += line.size();
        if (bytes_written_ <= limit_) return;
    }
    slice();
}

void LiveLog::slice() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (auto archived = archive_live_log(path_, stem_, clock_()); !archived) {
        write_stderr(fmt::format("Could not slice the live log: {}\n", archived.error().display()));
    }
    fd_ = open_append(path_, true);
    bytes_written_ = 0;
}

void LiveLog::flush() { std::lock_guard lock(mutex_); }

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

// --- crash report ---------------------------------------------------------

namespace {

struct PanicHook {
    std::optional<fs::path> live_log;
    ReportCallback callback;
    std::terminate_handler previous_terminate = nullptr;
};

std::atomic<PanicHook*> g_hook{nullptr};

std::string crlf_lines(std::string_view text) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lf += text[i];
    }
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The previous hook of the platform: the panic information on the error stream.
void print_panic(const std::string& info) { write_stderr(fmt::format("{}\n", info)); }

void run_report(PanicHook* hook, const std::string& info) {
    bool expected = false;
    if (!EXCEPTION_DUMP_ACTIVE.compare_exchange_strong(expected, true)) {
        print_panic(info);
        return;
    }
    std::string backtrace = capture_backtrace();
    if (hook->live_log) {
        int fd = open_append(*hook->live_log, false);
        if (fd >= 0) {
            (void)write_fd(fd, "\n========== PANIC ==========\n");
            (void)write_fd(fd, info + "\n");
            (void)write_fd(fd, "\n" + backtrace + "\n");
            (void)write_fd(fd, "===========================\n");
            ::close(fd);
        }
    }
    std::string report = crlf_lines(
        fmt::format("{}\nInternal Version {}\n\n{}\n", info, platform::version::retail_internal_version(), backtrace));
    int fd = ::open("except.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)write_fd(fd, report);
        ::close(fd);
    }
    print_panic(info);
    if (hook->callback) hook->callback(info);
    EXCEPTION_DUMP_ACTIVE.store(false, std::memory_order_release);
}

std::string describe_current_exception() {
    std::exception_ptr current = std::current_exception();
    if (!current) return panic_info("<unknown>", 0, 0, "terminate called without an active exception");
    try {
        std::rethrow_exception(current);
    } catch (const FatalError& e) {
        return panic_info(e);
    } catch (const std::exception& e) {
        return panic_info("<unknown>", 0, 0, std::string_view(e.what()));
    } catch (...) {
        return panic_info("<unknown>", 0, 0, "uncaught exception of unknown type");
    }
}

void on_terminate() {
    PanicHook* hook = g_hook.load();
    std::string info = describe_current_exception();
    if (hook != nullptr) run_report(hook, info);
    else print_panic(info);
    // The abort that follows is this report's own, not a second crash.
    std::signal(SIGABRT, SIG_DFL);
    if (hook != nullptr && hook->previous_terminate != nullptr && hook->previous_terminate != on_terminate) {
        hook->previous_terminate();
    }
    std::abort();
}

void on_fatal_signal(int signal_number) {
    // Best effort: the process is already lost, so the report may allocate.
    std::signal(signal_number, SIG_DFL);
    if (PanicHook* hook = g_hook.load()) {
        run_report(hook, panic_info("<signal>", 0, 0, fmt::format("fatal signal {} ({})", signal_number,
                                                                   strsignal(signal_number))));
    }
    std::raise(signal_number);
}

}  // namespace

std::string panic_info(std::string_view file, unsigned line, unsigned column, std::optional<std::string_view> message) {
    std::string info = fmt::format("panicked at {}:{}:{}", file, line, column);
    if (message) info += fmt::format(":\n{}", *message);
    return info;
}

std::string panic_info(const FatalError& error) {
    return panic_info(error.where().file_name(), error.where().line(), error.where().column(), error.invariant());
}

void report_panic(const std::string& info) {
    if (PanicHook* hook = g_hook.load()) run_report(hook, info);
    else print_panic(info);
}

std::string capture_backtrace() {
    void* frames[128];
    int count = ::backtrace(frames, 128);
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (!out.empty()) out += '\n';
        Dl_info info{};
        std::string where;
        if (::dladdr(frames[i], &info) != 0 && info.dli_sname != nullptr) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
            where = fmt::format("{}+0x{:x}", status == 0 && demangled != nullptr ? demangled : info.dli_sname, offset);
            std::free(demangled);
        } else {
            where = "<unknown>";
        }
        const char* module = info.dli_fname != nullptr ? info.dli_fname : "?";
        out += fmt::format("{:4}: {} in {} [{}]", i, where, module, frames[i]);
    }
    return out;
}

void install_panic_hook(std::optional<fs::path> live_log, ReportCallback callback) {
    auto* hook = new PanicHook{std::move(live_log), std::move(callback), nullptr};
    hook->previous_terminate = std::set_terminate(on_terminate);
    // A replaced hook stays allocated: another thread may still be reading it.
    g_hook.store(hook);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, on_fatal_signal);
}

}  // namespace zarnik::util::platform::logging
