/*
 * Builds the tooltip of a main-window key button from the button's name and the key entry it
 * edits. keyButtonName names the button. assignmentTargetName turns the entry's kind and value
 * into a target name, using the language tables, the macro list or the media table.
 * keyButtonTooltip joins the two with the "KEY_PROMPT_SET" text and a prompt chosen by kind.
 * entryIndexOfButton maps the same button to its entry, so the tooltip and the editor read the
 * same entry.
 */
#include "core/profiles/KeyButtonTooltip.h"

#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/macros/MacroList.h"
#include "core/platform/TextConversion.h"

namespace tessera {

namespace {

// Keyboard functions that have a language text: values 0..10 are named, and 11 or more give an
// empty key.
constexpr std::uint32_t kFunctionKeys = 11;

// Returns nullptr for kinds that have no target, which makes keyButtonTooltip leave out the
// prompt, the target and the closing ")".
const char* promptKeyOfKind(std::uint16_t kind) {
    switch (kind) {
        case KIND_KEY:
            return "KEY_PROMPT_SINGLE";
        case KIND_MACRO:
            return "KEY_PROMPT_MACRO";
        case KIND_MEDIA:
            return "KEY_PROMPT_MEDIA";
        case KIND_FUNCTION:
            return "KEY_PROMPT_FUNCTION";
        default:
            return nullptr;
    }
}

// Rows outside the key-button table give kNoKey instead of indexing past the table.
KeyCode keyOfButtonRow(int row) {
    return row >= 0 && row < kKeyButtons ? KeyButtonTable[static_cast<std::size_t>(row)].key
                                         : kNoKey;
}

}  // namespace

std::string assignmentTargetName(const LanguageTables& lang, const KeyEntry& entry,
                                 std::span<const MacroRecord> macros) {
    switch (entry.kind) {
        case KIND_KEY:
            return keyName(lang, static_cast<KeyCode>(entry.value));
        case KIND_MACRO:
            // Macro numbers are 16-bit, so a larger value names no macro and gives an empty name.
            return entry.value <= 0xFFFF ? utf16ToUtf8(macroNameOfNumber(
                                               macros, static_cast<std::uint16_t>(entry.value)))
                                         : std::string();
        case KIND_MEDIA:
            // A media value indexes MediaKeyTable, and a value past its end gives an empty name.
            return entry.value < MediaKeyTable.size() ? keyName(lang, MediaKeyTable[entry.value])
                                                      : std::string();
        case KIND_FUNCTION: {
            const std::string key = functionKeyTextKey(entry.value);
            return key.empty() ? std::string() : lang.text(key);
        }
        default:
            return {};
    }
}

// For example, profile 1 with slot 37 gives kKeyEntriesPerBlock + 37. A G button's slot also
// depends on which bank is active.
int entryIndexOfButton(int profile, KeyButtonRef button, bool bankB) {
    const KeySlot slot =
        button.isGKey ? gKeySlot(button.row, bankB) : slotOfCode(keyOfButtonRow(button.row));
    return profile * kKeyEntriesPerBlock + slot;
}

std::string functionKeyTextKey(std::uint32_t value) {
    if (value >= kFunctionKeys) return {};
    // Values are 0-based but the text keys are 1-based: value 0 gives "FUNC_KEY_DESC1" and value
    // 10 gives "FUNC_KEY_DESC11".
    return "FUNC_KEY_DESC" + std::to_string(value + 1);
}

std::string keyButtonName(const LanguageTables& lang, KeyButtonRef button) {
    return button.isGKey ? "G" + std::to_string(button.row + 1)
                         : keyName(lang, keyOfButtonRow(button.row));
}

std::string keyButtonTooltip(const LanguageTables& lang, KeyButtonRef button, const KeyEntry& entry,
                             std::span<const MacroRecord> macros) {
    std::string text = keyButtonName(lang, button);
    // A key left at its default shows only its name, with no "set" part.
    if (entry.kind == KIND_DEFAULT) return text;
    text += lang.text("KEY_PROMPT_SET");
    if (const char* prompt = promptKeyOfKind(entry.kind)) {
        // When the target name is empty (an unknown macro or a media value out of range), the
        // prompt is followed directly by ")".
        text += lang.text(prompt) + assignmentTargetName(lang, entry, macros) + ")";
    }
    return text;
}

}  // namespace tessera
