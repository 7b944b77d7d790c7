/*
 * Applies list-wide rules to a span of MacroRecord: lookup by number, choice of a free number, and
 * a name that no existing name begins with. makeNewMacro ties these together. It checks the macro
 * limit first, then takes a name from newMacroName, which advances the caller's counter, and a
 * number from newMacroNumber.
 */
#include "core/macros/MacroList.h"

#include <algorithm>
#include <array>

namespace tessera {

namespace {

// Only A to Z are folded; every other character, including non-ASCII letters, must match exactly.
char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// std::equal reads start.size() units of text, so the size check keeps it inside text.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view start) {
    if (text.size() < start.size()) return false;
    return std::equal(start.begin(), start.end(), text.begin(),
                      [](char16_t a, char16_t b) { return foldAscii(a) == foldAscii(b); });
}

}  // namespace

std::size_t macroIndexOfNumber(std::span<const MacroRecord> macros, std::uint16_t number) {
    const auto it = std::find_if(macros.begin(), macros.end(),
                                 [number](const MacroRecord& m) { return m.number == number; });
    // A missing number returns the same 0 as a match at the first position.
    return it == macros.end() ? 0 : static_cast<std::size_t>(it - macros.begin());
}

std::u16string macroNameOfNumber(std::span<const MacroRecord> macros, std::uint16_t number) {
    for (const MacroRecord& macro : macros) {
        if (macro.number == number) return macro.name;
    }
    return {};
}

std::uint16_t newMacroNumber(std::span<const MacroRecord> macros) {
    // Indexed directly by number; numbers outside 1..100 are ignored, so 0 or 500 never mark a
    // slot.
    std::array<bool, kLastMacroNumber + 1> used{};
    for (const MacroRecord& macro : macros) {
        if (macro.number >= kFirstMacroNumber && macro.number <= kLastMacroNumber) {
            used[macro.number] = true;
        }
    }
    for (std::uint16_t n = kFirstMacroNumber; n <= kLastMacroNumber; ++n) {
        if (!used[n]) return n;
    }
    return 0;
}

std::u16string numberedMacroName(std::u16string_view prefix, int n) {
    std::u16string name(prefix);
    // to_string yields ASCII digits and a possible '-', widened one by one: prefix "M" with 12
    // gives "M12".
    for (const char c : std::to_string(n)) name.push_back(static_cast<char16_t>(c));
    return name;
}

std::u16string newMacroName(std::span<const MacroRecord> macros, std::u16string_view prefix,
                            int& counter) {
    if (macros.empty() || counter < 1) counter = 1;
    // A name can match only candidates that are its own beginnings, so few are skipped.
    for (;;) {
        std::u16string candidate = numberedMacroName(prefix, counter++);
        // Example: with names "Macro1" and "Macro10" and counter 1, "Macro1" is taken, "Macro2" is
        // returned, and counter is left at 3.
        const bool taken = std::any_of(macros.begin(), macros.end(), [&](const MacroRecord& m) {
            return startsWithIgnoringCase(m.name, candidate);
        });
        if (!taken) {
            // The name is cut only after the check, so a long prefix can return a name shorter
            // than the candidate tested.
            if (candidate.size() > kMaxMacroNameChars) candidate.resize(kMaxMacroNameChars);
            return candidate;
        }
    }
}

std::optional<MacroRecord> makeNewMacro(std::span<const MacroRecord> macros,
                                        std::u16string_view prefix, int& counter) {
    // Checked before naming, so a full list neither advances the counter nor gets number 0.
    if (macros.size() >= kMaxMacros) return std::nullopt;
    MacroRecord macro;
    macro.name = newMacroName(macros, prefix, counter);
    macro.number = newMacroNumber(macros);
    macro.cycles = 1;
    macro.isNew = 1;
    return macro;
}

}  // namespace tessera
