#pragma once
// The states the keyboard was in before each change that wrote it: one snapshot document per
// entry in a folder ($XDG_STATE_HOME/tessera/history/), named by a rising number, the newest
// kHistoryEntries kept. Entries are counted from the newest: 1 is the state before the last
// change. Each is written and flushed before it gets its name, and a name is claimed only if
// free: processes keeping entries at the same moment take different numbers and never replace
// each other's entries.

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/snapshot/KeyboardSnapshot.h"

namespace tessera {

class LanguageTables;
class WorkingProfile;

inline constexpr std::size_t kHistoryEntries = 50;

// The newest entry as one process last read or saved it, so that its next keep compares with
// it in memory. The file's name, inode, size and modification time say whether it is still
// the newest and unchanged: another process (the command-line tool) may add, remove or
// replace entries meanwhile.
struct NewestHistoryEntry {
    struct Stamp {
        std::string file;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Stamp& other) const;
    };
    std::optional<Stamp> stamp;
    KeyboardSnapshot snapshot;
};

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
    // The note of the entry in `file` ("before: <what>, <local time>"), or why it cannot be
    // read.
    static std::string noteOf(const std::string& file);
    // Saves a new newest entry and removes those beyond kHistoryEntries. False when it could
    // not be saved (nothing else is removed then).
    bool add(const std::string& document);
    // Keeps `snapshot` as the newest entry, its note "before: <what>, <local time>", unless
    // the newest entry already holds the same state. False, with `problem` saying why (e.g.
    // "No space left on device"), when it could not be saved; nothing of it is left then.
    bool keep(const LanguageTables& lang, const KeyboardSnapshot& snapshot, const std::string& what,
              std::string& problem);
    // The same, comparing with `newest` instead of reading the newest entry back while its
    // file is the one `newest` was taken from; `newest` then describes the newest entry.
    bool keep(const LanguageTables& lang, const KeyboardSnapshot& snapshot, const std::string& what,
              NewestHistoryEntry& newest, std::string& problem);
    // Reads entry n whole (its key maps and macros into `keys`). False with `error` saying
    // why when there is no such entry or it cannot be read.
    bool read(std::size_t n, const LanguageTables& lang, KeyboardSnapshot& snapshot,
              WorkingProfile& keys, std::string& error) const;

  private:
    // Tests save from a listing taken before another process's save.
    friend struct SnapshotHistoryTestAccess;
    // add() into a folder whose entries (newest first) are `files`: the new entry's file, or
    // nothing, with `problem` saying why, when it could not be saved.
    std::optional<std::string> add(const std::string& document,
                                   const std::vector<std::string>& files, std::string& problem);
    static bool readFile(const std::string& file, const LanguageTables& lang,
                         KeyboardSnapshot& snapshot, WorkingProfile& keys, std::string& error);

    std::string folder_;
};

}  // namespace tessera
