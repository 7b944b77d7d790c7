/*
 * Creates and removes a set of numbered POSIX named semaphores, whose names are built from the
 * user id and a hash of the instance folder.
 */
#include "gui/app/NamedEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "core/platform/ProcessLookup.h"

namespace tessera {

namespace {

std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 0x811C9DC5u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

}  // namespace

std::string NamedEvents::nameOf(int n) {
    return nameOf(n, instanceFolder());
}

std::string NamedEvents::nameOf(int n, const std::string& instanceFolder) {
    char name[96];
    // User 1000, hash 0x0000abcd and n 3 give /1000-0000abcd-Tessera_Event_Main_03; sem_open names
    // start with a slash.
    std::snprintf(name, sizeof name, "/%u-%08x-%sMain_%02d", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned>(fnv1a(instanceFolder)), "Tessera_Event_", n);
    return name;
}

int NamedEvents::create() {
    if (!events_.empty()) return openCount();
    const std::string folder = instanceFolder();
    for (int n = 1; n <= kCount; ++n) {
        std::string name = nameOf(n, folder);
        // Opens an existing semaphore or creates one with value 0. Failures are skipped, so fewer
        // than kCount may be kept.
        sem_t* handle = sem_open(name.c_str(), O_CREAT, 0600, 0u);
        if (handle != SEM_FAILED) events_.push_back({std::move(name), handle});
    }
    return openCount();
}

void NamedEvents::close() {
    for (const Event& event : events_) {
        sem_close(event.handle);
        // Unlinking removes the name for every process, and clearing the list lets create open the
        // semaphores again.
        sem_unlink(event.name.c_str());
    }
    events_.clear();
}

}  // namespace tessera
