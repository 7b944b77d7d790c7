#pragma once
// The 210 named events other programs may open ("/Tessera_Event_Main_01" .. "_210"): POSIX
// named semaphores created (value 0) at start, closed and unlinked by the exit command.
// Nothing in the program signals or waits on them.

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

    // "/Tessera_Event_Main_%02d" for n = 1..210.
    static std::string nameOf(int n);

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
