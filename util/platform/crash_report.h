#pragma once
// The crash report: when a fatal error, an uncaught exception or a fatal
// signal ends the process, a block in the live log (when there is one), the
// file "except.txt" in the working folder (CR LF lines: the panic information,
// the internal version and the stack) and the panic information on the error
// stream. The fatal-signal path runs inside the signal handler, so it uses
// only buffers prepared when the hook is installed and async-signal-safe calls
// (open, write, read, close, backtrace, backtrace_symbols_fd, raise): a fault
// inside the allocator still gets its report.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/fatal.h"

namespace zarnik::util::platform::logging {

using ReportCallback = std::function<void(const std::string& panic_info)>;

// Set while a crash report is being written; one writer at a time.
inline std::atomic<bool> EXCEPTION_DUMP_ACTIVE{false};

// Installs the crash hooks: `std::set_terminate` (uncaught exceptions, a
// `FatalError` among them) and handlers of fatal signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). Each appends a block to the live log (when given),
// writes "except.txt" in the working folder and prints the panic information
// to the error stream; all but the signal handlers then call `callback` (code
// run inside a signal handler could not be trusted to be safe there).
void install_panic_hook(std::optional<std::filesystem::path> live_log, ReportCallback callback);

// "panicked at file:line:column:\n<message>".
std::string panic_info(const FatalError& error);
std::string panic_info(std::string_view file, unsigned line, unsigned column, std::optional<std::string_view> message);

// Runs the crash report for `info` (the program's entry calls it for a
// `FatalError` it caught): the steps of the installed hook, or only the error
// stream output when no hook is installed.
void report_panic(const std::string& info);

// The current thread's stack as text, one numbered frame a line.
std::string capture_backtrace();

}  // namespace zarnik::util::platform::logging
