#include "util/packaging/import_status.h"

namespace zarnik::util::packaging::import_status {

Queue& EVENTS() {
    static Queue queue;
    return queue;
}

void note(ImportEvent event) {
    Queue& q = EVENTS();
    std::lock_guard lock(q.mutex);
    q.events.push_back(std::move(event));
}

std::vector<ImportEvent> drain() {
    Queue& q = EVENTS();
    std::lock_guard lock(q.mutex);
    std::vector<ImportEvent> out(std::make_move_iterator(q.events.begin()), std::make_move_iterator(q.events.end()));
    q.events.clear();
    return out;
}

}  // namespace zarnik::util::packaging::import_status
