/*
 * Builds the keyboard snapshot from what was read off the device and from each profile's user-mode
 * file, and writes the lighting part back to those files. snapshotOfKeyboard assembles it: the
 * information block gives firmware and active profile, the key maps and macros become JSON, the
 * records from readLightingRecords are stored, and readUserModes fills in each profile's modes and
 * colour page. snapshotDocument turns the result into saved text, naming slots with
 * snapshotSlotNames. writeUserModes goes the other way and touches only values that differ from
 * the files.
 */
#include "core/snapshot/SnapshotCapture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/ColourButtons.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/UserModeFile.h"
#include "core/snapshot/ProfileJson.h"

namespace tessera {

namespace {

// Language index handed to lang.text, so slot names are the English ones whatever language the
// user runs.
constexpr int kEnglish = 0;

}  // namespace

const SlotNames& snapshotSlotNames(const LanguageTables& lang) {
    // Static local: built on the first call with that call's `lang`, and every later call returns
    // the same names even if given other tables.
    static const SlotNames names = [&lang] {
        SlotNames built;
        std::set<std::string> taken;
        // Every slot starts with its placeholder, so a slot no key names still has one, e.g. "slot
        // 7".
        for (int slot = 0; slot < kColourSlots; ++slot)
            built[slot] = "slot " + std::to_string(slot);
        auto name = [&](int slot, const std::string& text) {
            // A name is kept only if it is non-empty, not already given to another slot, and the
            // slot still has its placeholder. So the first button naming a slot wins, and no two
            // slots share a name; a duplicate leaves the slot as "slot N".
            if (text.empty() || taken.count(text) || built[slot].rfind("slot ", 0) != 0) return;
            built[slot] = text;
            taken.insert(text);
        };
        for (const KeyButton& button : KeyButtonTable) {
            name(button.position, lang.text(keyInfoOf(button.key).nameKey, kEnglish));
        }
        // Applied after every key button, so "G" is used only if no button already named that
        // position or took the text "G".
        name(kGKeyMatrixPosition, "G");
        return built;
    }();
    return names;
}

// The three lighting records. Read outside a frame, as the information block, the key maps
// and the macro area are: the keyboard answers reads anyway, and a frame would look like a
// write to anyone counting transactions.
int readLightingRecords(DeviceLink& link, LightingRecords& records) {
    // Held until the function returns, across the reads of every profile.
    const auto sequence = link.lockSequence();
    for (int p = 0; p < kProfileCount; ++p) {
        std::array<std::uint8_t, kReportPayloadBytes> buffer{};
        // Reads one record's bytes from the start of profile p's parameter area. The first failing
        // read's result is returned at once, and the records of that and later profiles are left
        // as they were.
        const int result =
            cmdReadParam(link, buffer, static_cast<std::uint8_t>(kLightingRecordBytes),
                         static_cast<std::uint16_t>(parameterOffset(p, 0)));
        if (result != kDeviceOk) return result;
        // Only the record's length is kept from the full payload buffer.
        std::copy_n(buffer.begin(), kLightingRecordBytes, records[p].begin());
    }
    return kDeviceOk;
}

namespace {

// The slots the user-mode file holds keys for, ascending.
std::vector<int> userModeFileSlots() {
    // The set drops slots several buttons share and gives ascending order.
    std::set<int> slots;
    for (const ColourButton& button : colourButtons()) {
        if (button.inUserModeFile) slots.insert(button.slot);
    }
    return {slots.begin(), slots.end()};
}

}  // namespace

void readUserModes(const PathTable& paths, KeyboardSnapshot& snapshot) {
    KeyColourModel colours(paths);
    const std::vector<int> slots = userModeFileSlots();
    for (int p = 0; p < kProfileCount; ++p) {
        ProfileLightingSnapshot& lighting = snapshot.profiles[static_cast<std::size_t>(p)];
        // The page the program sends for the profile: its current mode's colours.
        colours.loadUserMode(p);
        // Taken after loadUserMode(p), so it is profile p's page for its current mode.
        const auto page = colours.pages().page(p);
        std::copy(page.begin(), page.end(), lighting.colourPage.begin());

        // The file is read once per profile; every mode below comes from this one document.
        const IniDocument file = UserModeFile::ofProfile(paths, p).read();
        lighting.presentMode = UserModeFile::presentMode(file);
        const auto names = UserModeFile::names(file);
        for (int m = 0; m < kUserModeCount; ++m) {
            UserModeSnapshot& mode = lighting.modes[static_cast<std::size_t>(m)];
            mode.name = names[static_cast<std::size_t>(m)];
            mode.settings = UserModeFile::settings(file, m);
            // Only the file's slots are filled; other slots stay absent from mode.keys.
            for (int slot : slots) mode.keys[slot] = UserModeFile::keyColour(file, m, slot);
        }
    }
}

int writeUserModes(const PathTable& paths, const KeyboardSnapshot& snapshot) {
    int written = 0;
    bool ok = true;
    // Each attempted write counts, failed ones too; after the first failure `ok` stays false, but
    // the remaining writes still run.
    auto count = [&](bool result) {
        ok = ok && result;
        ++written;
    };
    for (int p = 0; p < kProfileCount; ++p) {
        const ProfileLightingSnapshot& lighting = snapshot.profiles[static_cast<std::size_t>(p)];
        UserModeFile file = UserModeFile::ofProfile(paths, p);
        // Nothing is written when the values match, so a snapshot equal to the files returns 0.
        if (file.presentMode() != lighting.presentMode) {
            count(file.setPresentMode(lighting.presentMode));
        }
        const auto names = file.names();
        for (int m = 0; m < kUserModeCount; ++m) {
            const UserModeSnapshot& mode = lighting.modes[static_cast<std::size_t>(m)];
            if (names[static_cast<std::size_t>(m)] != mode.name) count(file.setName(m, mode.name));
            const UserModeSettings settings = file.settings(m);
            // Only these three fields are compared; a difference in any one saves mode m's
            // settings as a whole.
            if (settings.tool != mode.settings.tool ||
                settings.baseColour != mode.settings.baseColour ||
                settings.paintColour != mode.settings.paintColour) {
                count(file.saveSettings(m, mode.settings));
            }
            // Walks the snapshot's keys, so slots it does not hold keep what the file has.
            for (const auto& [slot, entry] : mode.keys) {
                const KeyColourEntry now = file.keyColour(m, slot);
                if (now.colour != entry.colour || now.followsBase != entry.followsBase) {
                    count(file.saveKeyColour(m, slot, entry.colour, entry.followsBase));
                }
            }
        }
    }
    // -1 when any write failed, even if the others succeeded.
    return ok ? written : -1;
}

KeyboardSnapshot snapshotOfKeyboard(const LanguageTables& lang, const InfoBlock& info,
                                    const WorkingProfile& keys, const LightingRecords& records,
                                    const PathTable& paths) {
    KeyboardSnapshot snapshot;
    snapshot.firmware = info.firmwareVersion();
    // Kept within 0 to kProfileCount - 1 whatever the information block reports.
    snapshot.activeProfile = std::clamp(info.activeProfile(), 0, kProfileCount - 1);
    snapshot.profile = profileToJson(lang, keys, "");
    // profileToJson was given an empty path; the "file" member it writes is dropped, so the
    // snapshot holds no file name.
    snapshot.profile.erase("file");
    for (int p = 0; p < kProfileCount; ++p) snapshot.profiles[p].record = records[p];
    // Seeds the user-mode files before readUserModes reads them.
    seedUserModeFiles(paths);
    readUserModes(paths, snapshot);
    return snapshot;
}

// Taken by value so the note can be set without changing the caller's snapshot.
std::string snapshotDocument(const LanguageTables& lang, KeyboardSnapshot snapshot,
                             const std::string& note) {
    snapshot.note = note;
    // Indented by two spaces, non-ASCII left as is, and invalid UTF-8 replaced instead of
    // throwing; the text ends with a newline.
    return snapshotToJson(snapshot, snapshotSlotNames(lang))
               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
           "\n";
}

}  // namespace tessera
