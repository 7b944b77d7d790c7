#pragma once
// The states the keyboard was in before each change that wrote it: one snapshot document per
// entry in a folder ($XDG_STATE_HOME/tessera/history/), named by a rising number, the newest
// kHistoryEntries kept. Entries are counted from the newest: 1 is the state before the last
// change. Each is saved the crash-safe way (temporary file, fsync, rename).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

inline constexpr std::size_t kHistoryEntries = 50;

class SnapshotHistory {
  public:
    explicit SnapshotHistory(std::string folder) : folder_(std::move(folder)) {}
    // $XDG_STATE_HOME/tessera/history/
    static SnapshotHistory forCurrentUser();

    const std::string& folder() const { return folder_; }
    // The entries' files, newest first.
    std::vector<std::string> entries() const;
    // The file of entry n (1 = newest), or nothing.
    std::optional<std::string> entry(std::size_t n) const;
    // Saves a new newest entry and removes those beyond kHistoryEntries. False when it could
    // not be saved (nothing else is removed then).
    bool add(const std::string& document);

  private:
    std::string folder_;
};

}  // namespace tessera
