#pragma once
// Keeps the keyboard's state in the history before the program changes it. The key maps and
// macros come from the image the program already holds when it was read whole (no second
// read of about thirty reports); otherwise, and for the information block and the three
// lighting records (four reports), the keyboard is read. Call on the thread that runs the
// change, before it locks the keyboard (keep takes the working profile's lock, which is always
// taken first). The newest entry is kept in memory, so that it is not read back to compare.

#include <mutex>
#include <string>

#include "core/snapshot/SnapshotHistory.h"

namespace tessera {

class DeviceLink;
class LanguageTables;
class WorkingProfileStore;
struct PathTable;

// What KeyboardStateKeeper::keep() did.
enum class KeepOutcome {
    Kept,     // kept, or the newest entry already held the state
    Unread,   // the keyboard could not be read: there was nothing to keep
    Unsaved,  // the entry could not be saved in the history's folder
};

class KeyboardStateKeeper {
  public:
    KeyboardStateKeeper(DeviceLink& link, WorkingProfileStore& working, const LanguageTables& lang,
                        const PathTable& paths, const SnapshotHistory& history)
        : link_(link), working_(working), lang_(lang), paths_(paths), history_(history) {}

    // Keeps the present state, its note "before: <what>, <time>", unless the newest entry
    // already holds it. Otherwise `problem` says why: what could not be read, or, Unsaved, the
    // reason the entry could not be saved in the history's folder (e.g. "File too large").
    // The change goes on either way (nothing was lost by it).
    KeepOutcome keep(const std::string& what, std::string& problem);

  private:
    DeviceLink& link_;
    WorkingProfileStore& working_;
    const LanguageTables& lang_;
    const PathTable& paths_;
    const SnapshotHistory& history_;
    std::mutex newestMutex_;  // taken last, around newest_ only
    NewestHistoryEntry newest_;
};

}  // namespace tessera
