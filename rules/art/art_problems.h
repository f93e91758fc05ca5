#pragma once
// Art problems: the player-visible notes about art the program cannot use
// as declared, collected process-wide (each distinct line once) while rules
// load and renderers load pictures, and drained by the application.

#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::art::art_problems {

// Empties the list; called when a rule set starts binding its art.
void begin();
// Adds "[name] key: problem; consequence." unless that line is already listed.
void report(std::string_view name, std::string_view key, std::string_view problem, std::string_view consequence);
// The lines in report order; the list is empty afterwards.
std::vector<std::string> take();

}  // namespace zarnik::rules::art::art_problems
