/*
 * Turns key slots and key entries into display text. G-key slot names are built here, and other
 * slots go through the language's key names. An entry shows either its own text or the name of
 * what it assigns.
 */
#include "core/profiles/EntryNames.h"

#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

std::string slotName(const LanguageTables& lang, KeySlot slot) {
    // kNoSlot and any slot at or past kGKeySlotEnd name nothing.
    if (slot >= kGKeySlotEnd || slot == kNoSlot) return {};
    if (slot >= kFirstGKeySlot) {
        // G slots run through bank A and then bank B: slot kFirstGKeySlot + kGKeysPerBank + 1
        // gives index 1 in bank B, so it is named "G2 (bank B)".
        const int index = (slot - kFirstGKeySlot) % kGKeysPerBank;
        const bool bankB = slot - kFirstGKeySlot >= kGKeysPerBank;
        return "G" + std::to_string(index + 1) + (bankB ? " (bank B)" : "");
    }
    return keyName(lang, codeOfSlot(slot));
}

std::string targetOf(const LanguageTables& lang, const WorkingProfile& profile, std::size_t index) {
    const KeyEntry& entry = profile.entries[index];
    // Entries that own their text show it, converted from the slot's UTF-16 storage.
    if (ownsText(entry)) return utf16ToUtf8(profile.slot(index).text());
    return assignmentTargetName(lang, entry, profile.macros);
}

}  // namespace tessera
