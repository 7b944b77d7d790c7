#pragma once
// The 210 named events other programs may open ("Tessera_Event_Main_01" .. "_210"): POSIX
// named semaphores created (value 0) at start, closed and unlinked by the exit command.
// Nothing in the program signals or waits on them. Semaphore names are machine-wide, so
// each name starts with the user's id and a short hash of the instance folder (the runtime
// folder): two sessions never share, or unlink, each other's events.

#include <semaphore.h>

#include <string>
#include <vector>

namespace tessera {

class NamedEvents {
  public:
    static constexpr int kCount = 210;

    NamedEvents() = default;
    ~NamedEvents() { close(); }
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;

    // "/<uid>-<hash>-Tessera_Event_Main_%02d" for n = 1..210, <hash> eight hex digits of
    // the FNV-1a hash of `instanceFolder` (default: the current one).
    static std::string nameOf(int n);
    static std::string nameOf(int n, const std::string& instanceFolder);

    // Creates the ones that do not exist yet; returns how many are open.
    int create();
    // Closes and unlinks every event this object created.
    void close();
    int openCount() const { return static_cast<int>(events_.size()); }

  private:
    struct Event {
        std::string name;
        sem_t* handle;
    };
    std::vector<Event> events_;
};

}  // namespace tessera
