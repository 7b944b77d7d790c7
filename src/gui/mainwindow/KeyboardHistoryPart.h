#pragma once
// The history of the keyboard's states, kept by the window: before the first write of every
// change it makes to the keys (Apply, restore, keys to default: TransactionRunner::runChange),
// and before the first lighting write after the lighting panel opens, the state the change
// replaces is kept as a history entry, in the folder the command-line tool keeps its entries
// in. A change that writes nothing keeps nothing. Profile switches (by hand or by the
// application rules) are not kept.
//
// An entry that cannot be saved (a full disk, a folder that cannot be written) does not stop
// the change; the user is told so once, with the reason, in the window's usual non-blocking
// message, and again only after an entry has been kept since.

#include <atomic>
#include <memory>

#include "gui/mainwindow/MainWindowParts.h"

namespace tessera {

class KeyboardStateKeeper;
class SnapshotHistory;

class KeyboardHistoryPart : public MainWindowPart {
    Q_OBJECT
  public:
    explicit KeyboardHistoryPart(MainWindowContext& context);
    ~KeyboardHistoryPart() override;

  private:
    void keep(const std::string& what);

    MainWindowContext& context_;
    std::unique_ptr<SnapshotHistory> history_;
    std::unique_ptr<KeyboardStateKeeper> keeper_;
    // Set when the lighting panel opens; the first lighting write after it keeps the state.
    std::atomic<bool> lightingSessionOpen_{false};
    // Set once an entry that could not be saved was told, until an entry is kept again.
    std::atomic<bool> unsavedTold_{false};
};

}  // namespace tessera
