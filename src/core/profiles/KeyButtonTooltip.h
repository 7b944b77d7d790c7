#pragma once
// The words a main-window key button shows as its tooltip: the key's name and, for an
// assigned key, what it does.

#include <span>
#include <string>

#include "core/keys/KeyCodes.h"
#include "core/keys/KeyEntry.h"
#include "core/macros/MacroRecord.h"

namespace tessera {

class LanguageTables;

// The entry index (profile x 512 + slot) a key button or G button edits: the slot of the
// key-button row's key, or the G key of the active bank.
int entryIndexOfButton(int profile, KeyButtonRef button, bool bankB);

// "G1".."G9" for a G button, else the key's name.
std::string keyButtonName(const LanguageTables& lang, KeyButtonRef button);

// The name (keyButtonName), followed for a kind other than
// 0 by "KEY_PROMPT_SET" and, for kinds 2, 4, 7 and 8, the kind's prompt, its target and ")".
std::string keyButtonTooltip(const LanguageTables& lang, KeyButtonRef button, const KeyEntry& entry,
                             std::span<const MacroRecord> macros);

// What a kind-2, 4, 7 or 8 entry's value names in words: the key, the macro's name, the
// media function or the keyboard function; empty for other kinds and values naming nothing.
std::string assignmentTargetName(const LanguageTables& lang, const KeyEntry& entry,
                                 std::span<const MacroRecord> macros);

// The language key naming keyboard function key 0..10 ("FUNC_KEY_DESC1".."FUNC_KEY_DESC11");
// empty for other values.
std::string functionKeyTextKey(std::uint32_t value);

}  // namespace tessera
