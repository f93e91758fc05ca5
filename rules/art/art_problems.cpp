#include "rules/art/art_problems.h"

#include <mutex>
#include <set>

#include <fmt/format.h>

namespace zarnik::rules::art::art_problems {

namespace {

struct Problems {
    std::vector<std::string> lines;
    std::set<std::string> seen;
};

// A std::mutex is never poisoned: a thread that ends abnormally while
// holding it releases it on unwinding, and the list goes on as left.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
Problems& problems() {
    static Problems p;
    return p;
}

}  // namespace

void begin() {
    std::lock_guard g(lock());
    problems() = {};
}

void report(std::string_view name, std::string_view key, std::string_view problem, std::string_view consequence) {
    std::string line = fmt::format("[{}] {}: {}; {}.", name, key, problem, consequence);
    std::lock_guard g(lock());
    auto& p = problems();
    if (p.seen.insert(line).second) p.lines.push_back(std::move(line));
}

std::vector<std::string> take() {
    std::lock_guard g(lock());
    auto& p = problems();
    std::vector<std::string> out = std::move(p.lines);
    p = {};
    return out;
}

}  // namespace zarnik::rules::art::art_problems
