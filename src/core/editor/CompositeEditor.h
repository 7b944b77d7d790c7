#pragma once
// The composite key editor without its window: what one key does (a key, a mouse function,
// a multimedia function, a keyboard function key or a macro) and the macros themselves, on
// a private copy that reaches the working profile only through apply(). Every method runs
// on the thread that owns the editor's window; questions and messages go through the
// Prompter, so that a test can answer them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys/KeyAssignmentLayer.h"
#include "core/keys/KeyEntry.h"
#include "core/keys/KeyTables.h"
#include "core/macros/MacroRecord.h"
#include "core/macros/MacroRecorder.h"

namespace tessera {

class AppSettings;
class LanguageTables;
class Prompter;
class WorkingProfileStore;

// The four pages; the page shown follows the kind Apply would store.
enum class EditorPage { SingleKey, Macro, Media, Function };

enum class ActionMove { Top, Up, Down, Bottom };

inline constexpr int kMouseFunctions = 5;
inline constexpr int kFunctionKeys = 11;
// The settings section of the record-delay choice; its entry is the language text of
// "MACRO_ACTION_RECORD_DELAY".
inline constexpr std::string_view kRecordDelaySection = "PROFILES";
// The key-choice list of an action's key cell: list codes 0..105.
inline constexpr std::uint16_t kLastActionListCode = 105;

// The mouse functions of the mouse list, in list order.
inline constexpr KeyCode MouseFunctionKeys[kMouseFunctions] = {kMouseLeft, kMouseRight,
                                                               kMouseMiddle, kWheelUp, kWheelDown};

// What the editor works on and talks to; all of it outlives the editor.
struct EditorServices {
    WorkingProfileStore& working;
    const LanguageTables& lang;
    AppSettings& settings;
    Prompter& prompter;
};

struct EditorTarget {
    KeySlot slot = kNoSlot;  // the key edited, 1..273
    int controlId = 0;       // the main-window button that opened the editor
    bool macroOnly = false;  // opened for G9 or the macro button: macros only
    int profile = 0;         // the active on-board profile 0..2, whose entry is edited
    // The keyboard's default layer, when it has reported one: a key it gives no position
    // cannot be assigned.
    std::optional<LayerBytes> defaultLayer;
};

// What an apply changed beyond the edited key: entries whose macro vanished (or is new)
// went back to their default, and their buttons need a new tooltip.
struct EditorApplyResult {
    std::vector<int> resetEntries;  // entry indices (profile x 512 + slot)
};

class CompositeEditor {
  public:
    explicit CompositeEditor(EditorServices services);

    // Sets up the editor for one key: lists at item 0, repeat count 1, the record-delay
    // choice from the settings, a copy of the profile's macros, the key's entry, its page.
    void open(const EditorTarget& target);
    // Stops recording and forgets the copy; nothing is stored.
    void close();
    bool isOpen() const { return open_; }
    const EditorTarget& target() const { return target_; }

    // ---- pages
    std::uint16_t pageKind() const { return pageKind_; }
    EditorPage page() const;
    // A page button. The single-key page is entered only from a kind other than 0 and 2;
    // in macro-only mode only the macro page can be chosen.
    void choosePage(EditorPage page);
    // The clear button: single-key page, no key, kind 0, keyboard mode.
    void clearKey();

    // ---- single-key page
    KeyCode capturedKey() const { return capturedKey_; }
    bool pointerMode() const { return pointerMode_; }
    void setPointerMode(bool mouse);
    int mouseItem() const { return mouseItem_; }
    void setMouseItem(int item);

    // ---- multimedia and function-key pages
    int mediaItem() const { return mediaItem_; }
    void setMediaItem(int item);
    int functionItem() const { return functionItem_; }
    void setFunctionItem(int item);

    // ---- key events of the editor's window (capture on the single-key page, recording on
    // the macro page). Swallow: the window must not react to the event. A captured key the
    // keyboard cannot send (Power, Sleep, Copy ...) is refused with "KEY_ERR_CANNOT_SEND".
    KeyEventDisposition onKeyEvent(const RecorderKeyEvent& event, std::uint64_t nowMs);

    // ---- macro list
    const std::vector<MacroRecord>& macros() const { return macros_; }
    // -1 when the list is empty.
    int currentMacro() const { return currentMacro_; }
    const MacroRecord* current() const;
    void selectMacro(int index);
    // The text of the list's edit field: renames the selected macro (cut to 249
    // characters), or creates a macro of that name when the list is empty.
    void typeMacroName(std::u16string_view text);
    // False (after "MACRO_ERR_MAX") at 100 macros.
    bool addMacro();
    // False when the question about keys using it is answered No (or nothing is selected).
    bool deleteMacro();
    // The repeat count field's text: a decimal number clamped to 1..255; anything that is
    // no number counts as 1. Returns the value the field is to show.
    int setRepeatCountText(std::string_view text);
    int repeatCount() const;

    // ---- action list of the selected macro
    const std::vector<MacroAction>& actions() const;
    std::optional<std::size_t> selectedAction() const { return selectedAction_; }
    void selectAction(std::optional<std::size_t> row);
    void deleteAction();
    // Asks "MACRO_ACTION_CLEAR_CONFIRM" first; false when nothing was removed.
    bool clearActions();
    void moveAction(ActionMove move);
    // In-place edits of one row. A key-column choice outside the key-choice list is refused
    // with "MACRO_ACTION_ERR_KEY". A delay is read as typed (MacroDelay); above 40000 it
    // becomes 40000 after "MACRO_ACTION_ERR_DELAY_MAX". Editing a delay stops recording.
    bool setActionKey(std::size_t row, std::uint16_t listCode);
    bool setActionRelease(std::size_t row, bool isRelease);
    bool setActionDelayText(std::size_t row, std::string_view text);

    // ---- recording
    bool recording() const { return recorder_.recording(); }
    // Returns whether it records afterwards; refused (false) while no macro is selected.
    bool toggleRecording(std::uint64_t nowMs);
    // A cell of the action list is about to be edited: what is typed there is no macro.
    void stopRecording() { recorder_.stop(); }
    int recordDelayMode() const { return recorder_.recordDelayMode(); }
    // The check box: switches between 1 and 0 and stores the choice at once.
    void toggleRecordDelay();

    bool dirty() const { return dirty_; }

    // Stores the key's entry and the macro list into the working profile (under its lock)
    // and clears dirty. The caller then sets the pending changes and refreshes the buttons.
    // A changed entry for a key the keyboard's default layer has no position for is refused
    // with "KEY_ERR_NO_PLACE"; the macros are stored all the same.
    EditorApplyResult apply();

  private:
    void showPage(bool opening);
    void enterMacroPage();
    MacroRecord* currentRecord();
    std::vector<MacroAction>* currentActions();
    void showFormatted(std::string_view textKey, std::uint32_t value);
    bool macroUsedByKeys(std::uint16_t number) const;
    std::string recordDelayEntry() const;

    EditorServices services_;
    EditorTarget target_;
    bool open_ = false;

    std::uint16_t pageKind_ = KIND_DEFAULT;
    std::uint32_t initialValue_ = 0;
    KeyCode capturedKey_ = kNoKey;
    bool pointerMode_ = false;
    int mouseItem_ = 0;
    int mediaItem_ = 0;
    int functionItem_ = 0;

    std::vector<MacroRecord> macros_;
    int currentMacro_ = -1;
    std::optional<std::size_t> selectedAction_;
    int nameCounter_ = 1;

    MacroRecorder recorder_;
    bool dirty_ = false;
};

}  // namespace tessera
