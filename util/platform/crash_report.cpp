#include "util/platform/crash_report.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include <fmt/format.h>

#include "util/platform/log_io.h"
#include "util/platform/version.h"

namespace zarnik::util::platform::logging {

namespace fs = std::filesystem;
using detail::open_append;
using detail::write_fd;
using detail::write_stderr;

namespace {

constexpr std::string_view kPanicOpen = "\n========== PANIC ==========\n";
constexpr std::string_view kPanicClose = "===========================\n";
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 128;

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

// Everything the fatal-signal handler needs, prepared when the hook is
// installed: the handler itself never allocates, formats or locks.
struct SignalReport {
    struct ForSignal {
        int signal_number = 0;
        std::string info;        // the panic information
        std::string info_crlf;   // ... with CR LF lines, for except.txt
    };
    std::array<ForSignal, std::size(kFatalSignals)> signals;
    std::string live_log;        // empty: no live log
    std::string version_crlf;    // "\r\nInternal Version x\r\n\r\n"
    // backtrace_symbols_fd writes the symbol lines into this pipe; the handler
    // reads them back to give them CR LF endings in except.txt.
    int pipe_read = -1;
    int pipe_write = -1;
    std::unique_ptr<char[]> lines;       // what the pipe held
    std::unique_ptr<char[]> lines_crlf;  // the same with CR LF endings
    static constexpr std::size_t kLinesSize = 64 * 1024;
};

struct PanicHook {
    std::optional<fs::path> live_log;
    ReportCallback callback;
    std::terminate_handler previous_terminate = nullptr;
    std::unique_ptr<SignalReport> signal_report;
};

std::atomic<PanicHook*> g_hook{nullptr};

// The previous hook of the platform: the panic information on the error stream.
void print_panic(std::string_view info) {
    write_stderr(info);
    write_stderr("\n");
}

void run_report(PanicHook* hook, const std::string& info) {
    bool expected = false;
    if (!EXCEPTION_DUMP_ACTIVE.compare_exchange_strong(expected, true)) {
        print_panic(info);
        return;
    }
    std::string backtrace = capture_backtrace();
    if (hook->live_log) {
        int fd = open_append(hook->live_log->c_str(), false);
        if (fd >= 0) {
            (void)write_fd(fd, kPanicOpen);
            (void)write_fd(fd, info + "\n");
            (void)write_fd(fd, "\n" + backtrace + "\n");
            (void)write_fd(fd, kPanicClose);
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

// Copies the symbol lines of `frames` into `report.lines` through the pipe;
// returns how many bytes were read.
std::size_t symbol_lines(SignalReport& report, void* const* frames, int count) noexcept {
    char* const lines = report.lines.get();
    std::size_t held = 0;
    // Drain anything an earlier report left behind.
    while (::read(report.pipe_read, lines, SignalReport::kLinesSize) > 0) {
    }
    ::backtrace_symbols_fd(frames, count, report.pipe_write);
    while (held < SignalReport::kLinesSize) {
        const ssize_t n = ::read(report.pipe_read, lines + held, SignalReport::kLinesSize - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        held += static_cast<std::size_t>(n);
    }
    return held;
}

// The report of a fatal signal, written from inside its handler.
void write_signal_report(SignalReport& report, const SignalReport::ForSignal& what) noexcept {
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    if (!report.live_log.empty()) {
        const int fd = open_append(report.live_log.c_str(), false);
        if (fd >= 0) {
            (void)write_fd(fd, kPanicOpen);
            (void)write_fd(fd, what.info);
            (void)write_fd(fd, "\n\n");
            ::backtrace_symbols_fd(frames, count, fd);
            (void)write_fd(fd, kPanicClose);
            ::close(fd);
        }
    }
    const int fd = ::open("except.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)write_fd(fd, what.info_crlf);
        (void)write_fd(fd, report.version_crlf);
        if (report.pipe_read >= 0) {
            const std::size_t held = symbol_lines(report, frames, count);
            const char* in = report.lines.get();
            char* out = report.lines_crlf.get();
            std::size_t written = 0;
            for (std::size_t i = 0; i < held; ++i) {
                if (in[i] == '\n') out[written++] = '\r';
                out[written++] = in[i];
            }
            (void)write_fd(fd, std::string_view(out, written));
        } else {
            ::backtrace_symbols_fd(frames, count, fd);
        }
        ::close(fd);
    }
    print_panic(what.info);
}

void on_fatal_signal(int signal_number) {
    // The handler was installed with SA_RESETHAND: the disposition is the
    // default again, so the raise below ends the process with this signal.
    PanicHook* hook = g_hook.load();
    if (hook != nullptr && hook->signal_report) {
        SignalReport& report = *hook->signal_report;
        for (const auto& what : report.signals) {
            if (what.signal_number != signal_number) continue;
            bool expected = false;
            if (EXCEPTION_DUMP_ACTIVE.compare_exchange_strong(expected, true)) write_signal_report(report, what);
            else print_panic(what.info);
            break;
        }
    }
    ::raise(signal_number);
}

std::unique_ptr<SignalReport> prepare_signal_report(const std::optional<fs::path>& live_log) {
    auto report = std::make_unique<SignalReport>();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        const int number = kFatalSignals[i];
        auto& what = report->signals[i];
        what.signal_number = number;
        what.info = panic_info("<signal>", 0, 0, fmt::format("fatal signal {} ({})", number, ::strsignal(number)));
        what.info_crlf = crlf_lines(what.info);
    }
    if (live_log) report->live_log = live_log->native();
    report->version_crlf = crlf_lines(fmt::format("\nInternal Version {}\n\n", platform::version::retail_internal_version()));
    report->lines = std::make_unique<char[]>(SignalReport::kLinesSize);
    report->lines_crlf = std::make_unique<char[]>(2 * SignalReport::kLinesSize);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        report->pipe_read = fds[0];
        report->pipe_write = fds[1];
    }
    // The first backtrace may load the unwinder, which allocates: do it now,
    // not inside the handler.
    void* frame[1];
    (void)::backtrace(frame, 1);
    return report;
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
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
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
    auto* hook = new PanicHook{live_log, std::move(callback), nullptr, prepare_signal_report(live_log)};
    hook->previous_terminate = std::set_terminate(on_terminate);
    // A replaced hook stays allocated: another thread may still be reading it.
    g_hook.store(hook);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
}

}  // namespace zarnik::util::platform::logging
