#pragma once
// Rules over a profile's macro list that every editor applies: numbers, new names and the
// 100-macro limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/macros/MacroRecord.h"

namespace tessera {

// Position of the macro with `number` in the list; 0 when no macro has it (the keyboard
// then plays the first macro, as a key entry naming a lost macro always did).
std::size_t macroIndexOfNumber(std::span<const MacroRecord> macros, std::uint16_t number);
// Name of the macro with `number`; empty when none has it.
std::u16string macroNameOfNumber(std::span<const MacroRecord> macros, std::uint16_t number);
// The smallest number 1..100 no macro of the list uses; 0 when all are taken.
std::uint16_t newMacroNumber(std::span<const MacroRecord> macros);

// "%s%d": the prefix (language text "MACRO_NEW_PREFIX") followed by n.
std::u16string numberedMacroName(std::u16string_view prefix, int n);

// Names a new macro: prefix + counter, skipping every candidate that the start of a name
// in the list already matches (ASCII letters compared without regard to case). `counter`
// is the editor's running counter: it restarts at 1 when the list is empty and is left one
// past the number used.
std::u16string newMacroName(std::span<const MacroRecord> macros, std::u16string_view prefix,
                            int& counter);

// A new macro for the list: the next name and number, cycles 1, no actions, isNew 1.
// Empty when the list already holds 100 macros (the editor then shows "MACRO_ERR_MAX"
// formatted with 100).
std::optional<MacroRecord> makeNewMacro(std::span<const MacroRecord> macros,
                                        std::u16string_view prefix, int& counter);

}  // namespace tessera
