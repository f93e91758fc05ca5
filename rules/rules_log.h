#pragma once
// Warnings and notes of the rules readers. They go to the program's log; tests can
// watch them through a sink of their own.

#include <functional>
#include <string_view>

namespace zarnik::rules::rules_log {

inline constexpr std::string_view kOzzarSyntaxTarget = "zarnik_rules::rules::ini_parser::ozzar_syntax";
inline constexpr std::string_view kObjectTypeTarget = "zarnik_rules::rules::object_type";

using Sink = std::function<void(std::string_view target, std::string_view message)>;

void warn(std::string_view target, std::string_view message);
// An informational line (a reader noting what it did); the thread's sink,
// when set, receives it as it receives warnings.
void info(std::string_view target, std::string_view message);
// Replaces the thread's sink (an empty sink restores the default); returns the previous one.
Sink set_thread_sink(Sink sink);

}  // namespace zarnik::rules::rules_log
