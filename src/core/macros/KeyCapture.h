#pragma once
// The composite editor's single-key page: the next key pressed becomes the key to assign.
// Every key event of the editor's window goes through captureKeyEvent while the page shows.

#include <optional>

#include "core/keys/KeyTables.h"
#include "core/macros/MacroRecorder.h"

namespace tessera {

struct CaptureOutcome {
    KeyEventDisposition disposition = KeyEventDisposition::PassOn;
    std::optional<KeyCode> captured;  // the key to show and assign, when one was taken
};

// The Windows and menu keys are captured in either mode and on press or release; other
// keys only in keyboard mode, on a press that is not an auto-repeat (Print Screen on any
// event). Everything but key 0 and the multimedia keys is swallowed.
CaptureOutcome captureKeyEvent(const RecorderKeyEvent& event, bool keyboardModeSelected);

}  // namespace tessera
