#include "gui/app/NamedEvents.h"

#include <fcntl.h>

#include <cstdio>

namespace tessera {

std::string NamedEvents::nameOf(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%sMain_%02d", "/Tessera_Event_", n);
    return name;
}

int NamedEvents::create() {
    if (!events_.empty()) return openCount();
    for (int n = 1; n <= kCount; ++n) {
        std::string name = nameOf(n);
        sem_t* handle = sem_open(name.c_str(), O_CREAT, 0600, 0u);
        if (handle != SEM_FAILED) events_.push_back({std::move(name), handle});
    }
    return openCount();
}

void NamedEvents::close() {
    for (const Event& event : events_) {
        sem_close(event.handle);
        sem_unlink(event.name.c_str());
    }
    events_.clear();
}

}  // namespace tessera
