#pragma once
// Status events of a game-data pack import, and the queue that carries them
// from the import thread to the status screen, which drains it every frame.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zarnik::util::packaging {

struct ImportEvent {
    enum class Kind { Started, Total, Progress, Finished, Failed, NoSpace, Cancelled };

    Kind kind = Kind::Started;
    std::uint64_t bytes = 0;   // Total: bytes to unpack; Progress: bytes unpacked so far
    std::uint64_t needed = 0;  // NoSpace
    std::uint64_t free = 0;    // NoSpace
    std::string text;          // Finished: the game folder's path; Failed: the error's text

    static ImportEvent started() { return {Kind::Started, 0, 0, 0, {}}; }
    static ImportEvent total(std::uint64_t bytes) { return {Kind::Total, bytes, 0, 0, {}}; }
    static ImportEvent progress(std::uint64_t bytes) { return {Kind::Progress, bytes, 0, 0, {}}; }
    static ImportEvent finished(std::string path) { return {Kind::Finished, 0, 0, 0, std::move(path)}; }
    static ImportEvent failed(std::string text) { return {Kind::Failed, 0, 0, 0, std::move(text)}; }
    static ImportEvent no_space(std::uint64_t needed, std::uint64_t free) { return {Kind::NoSpace, 0, needed, free, {}}; }
    static ImportEvent cancelled() { return {Kind::Cancelled, 0, 0, 0, {}}; }

    bool operator==(const ImportEvent&) const = default;
};

namespace import_status {

struct Queue {
    std::mutex mutex;
    std::deque<ImportEvent> events;
};
Queue& EVENTS();

// Appends one event at the back.
void note(ImportEvent event);
// Takes every queued event out, oldest first.
std::vector<ImportEvent> drain();

}  // namespace import_status
}  // namespace zarnik::util::packaging
