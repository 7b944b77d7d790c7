#include "cli/ProfileReport.h"

#include <cstdio>
#include <ostream>
#include <string_view>

#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera::cli {

namespace {

constexpr int kFormatVersion = 1;

std::string_view kindName(std::uint16_t kind) {
    switch (kind) {
        case KIND_DEFAULT:
            return "default";
        case KIND_DISABLED:
            return "disabled";
        case KIND_KEY:
            return "key";
        case KIND_PROGRAM:
            return "program";
        case KIND_MACRO:
            return "macro";
        case KIND_STOP_MACRO:
            return "stop-macro";
        case KIND_TEXT:
            return "text";
        case KIND_MEDIA:
            return "media";
        case KIND_FUNCTION:
            return "function";
        default:
            return "unknown";
    }
}

// "G1".."G9" for the macro keys (bank B's with " (bank B)"), else the key's name.
std::string slotName(const LanguageTables& lang, KeySlot slot) {
    if (slot >= kFirstGKeySlot) {
        const int index = (slot - kFirstGKeySlot) % kGKeysPerBank;
        const bool bankB = slot - kFirstGKeySlot >= kGKeysPerBank;
        return "G" + std::to_string(index + 1) + (bankB ? " (bank B)" : "");
    }
    return keyName(lang, codeOfSlot(slot));
}

// What the entry's value names: a key, a macro, a media function, a keyboard function, or
// the entry's text. Empty when it names nothing.
std::string targetOf(const LanguageTables& lang, const WorkingProfile& profile, std::size_t index) {
    const KeyEntry& entry = profile.entries[index];
    if (ownsText(entry)) return utf16ToUtf8(profile.slot(index).text());
    return assignmentTargetName(lang, entry, profile.macros);
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string describeEntry(const LanguageTables& lang, const WorkingProfile& profile,
                          std::size_t index) {
    const KeyEntry& entry = profile.entries[index];
    const std::string target = targetOf(lang, profile, index);
    switch (entry.kind) {
        case KIND_DISABLED:
            return "disabled";
        case KIND_STOP_MACRO:
            return "stop the playing macro";
        case KIND_KEY:
            return "key " + target;
        case KIND_MACRO:
            return "macro " + std::to_string(entry.value) + " " + quoted(target);
        case KIND_MEDIA:
            return "media " + target;
        case KIND_FUNCTION:
            return "keyboard function " + quoted(target);
        case KIND_PROGRAM:
            return "launch program " + quoted(target);
        case KIND_TEXT:
            return "type text " + quoted(target);
        default:
            return "unknown kind " + std::to_string(entry.kind) + " with value " +
                   std::to_string(entry.value);
    }
}

std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Slots 1..273 of block p whose entry is not the default.
template <typename Visit>
void forEachAssignedKey(const WorkingProfile& profile, int p, Visit visit) {
    for (KeySlot slot = 1; slot < kGKeySlotEnd; ++slot) {
        const std::size_t index = static_cast<std::size_t>(p * kKeyEntriesPerBlock + slot);
        if (profile.entries[index].kind != KIND_DEFAULT) visit(slot, index);
    }
}

}  // namespace

void printProfileText(std::ostream& out, const LanguageTables& lang,
                      const WorkingProfile& profile) {
    for (int p = 0; p < kOnboardProfiles; ++p) {
        out << "profile " << p << ":\n";
        bool any = false;
        forEachAssignedKey(profile, p, [&](KeySlot slot, std::size_t index) {
            out << "  " << slotName(lang, slot) << ": " << describeEntry(lang, profile, index)
                << '\n';
            any = true;
        });
        if (!any) out << "  (every key does its default)\n";
    }
    out << "macros:";
    if (profile.macros.empty()) out << " none";
    out << '\n';
    for (const MacroRecord& macro : profile.macros) {
        out << "  " << macro.number << ' ' << quoted(utf16ToUtf8(macro.name)) << ": repeat "
            << int{macro.cycles} << ", " << macro.actions.size() << " actions\n";
        for (const MacroAction& action : macro.actions) {
            out << "    " << keyName(lang, action.key) << ' '
                << (action.isRelease == 1 ? "release" : "press") << ", then wait " << action.delay
                << " ms\n";
        }
    }
}

void printProfileJson(std::ostream& out, const LanguageTables& lang, const WorkingProfile& profile,
                      const std::string& filePath) {
    out << "{\n  \"format\": \"tessera-profile\",\n  \"formatVersion\": " << kFormatVersion
        << ",\n  \"file\": " << json(filePath) << ",\n  \"profiles\": [";
    for (int p = 0; p < kOnboardProfiles; ++p) {
        out << (p ? "," : "") << "\n    {\n      \"profile\": " << p << ",\n      \"keys\": [";
        bool first = true;
        forEachAssignedKey(profile, p, [&](KeySlot slot, std::size_t index) {
            const KeyEntry& entry = profile.entries[index];
            out << (first ? "" : ",") << "\n        {\"slot\": " << slot
                << ", \"key\": " << json(slotName(lang, slot))
                << ", \"kind\": " << json(kindName(entry.kind)) << ", \"kindCode\": " << entry.kind
                << ", \"value\": " << entry.value << ", \"aux\": " << entry.aux
                << ", \"target\": " << json(targetOf(lang, profile, index)) << "}";
            first = false;
        });
        out << (first ? "]" : "\n      ]") << "\n    }";
    }
    out << "\n  ],\n  \"macros\": [";
    for (std::size_t m = 0; m < profile.macros.size(); ++m) {
        const MacroRecord& macro = profile.macros[m];
        out << (m ? "," : "") << "\n    {\n      \"number\": " << macro.number
            << ",\n      \"name\": " << json(utf16ToUtf8(macro.name))
            << ",\n      \"cycles\": " << int{macro.cycles}
            << ",\n      \"playMode\": " << macro.playMode << ",\n      \"actions\": [";
        for (std::size_t a = 0; a < macro.actions.size(); ++a) {
            const MacroAction& action = macro.actions[a];
            out << (a ? "," : "") << "\n        {\"keyCode\": " << action.key
                << ", \"key\": " << json(keyName(lang, action.key))
                << ", \"action\": " << (action.isRelease == 1 ? "\"release\"" : "\"press\"")
                << ", \"delayMs\": " << action.delay << "}";
        }
        out << (macro.actions.empty() ? "]" : "\n      ]") << "\n    }";
    }
    out << (profile.macros.empty() ? "]" : "\n  ]") << "\n}\n";
}

}  // namespace tessera::cli
