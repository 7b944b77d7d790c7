#include "core/snapshot/KeyboardStateKeeper.h"

#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/device/InfoBlock.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/WorkingProfileStore.h"
#include "core/snapshot/SnapshotCapture.h"

namespace tessera {

KeepOutcome KeyboardStateKeeper::keep(const std::string& what, std::string& problem) {
    // The working profile's lock before the keyboard's, as everywhere: Apply holds it while it
    // writes, so taking it with the keyboard's held could wait for a writer waiting for us.
    WorkingProfile keys;
    bool held = false;
    {
        const auto working = working_.lock();
        if (working.image().whole()) {
            keys = working.image().content;
            held = true;
        }
    }
    InfoBlock info;
    LightingRecords records{};
    {
        const auto sequence = link_.lockSequence();
        if (const int result = cmdReadInfo(link_, info.bytes); result != kDeviceOk) {
            problem = "the keyboard did not answer (" + std::to_string(result) + ")";
            return KeepOutcome::Unread;
        }
        if (const int result = readLightingRecords(link_, records); result != kDeviceOk) {
            problem = "the keyboard's lighting could not be read (" + std::to_string(result) + ")";
            return KeepOutcome::Unread;
        }
        if (!held) {
            KeyboardImage image =
                readKeyboardImage(link_, utf8ToUtf16(lang_.text("MACRO_NEW_PREFIX")));
            if (!image.whole()) {
                problem = "the key maps and macros could not be read whole";
                return KeepOutcome::Unread;
            }
            keys = std::move(image.content);
        }
    }
    // Saved with the keyboard free for others: only the files are touched from here on.
    const KeyboardSnapshot snapshot = snapshotOfKeyboard(lang_, info, keys, records, paths_);
    SnapshotHistory history = history_;
    const std::lock_guard newestLock(newestMutex_);
    return history.keep(lang_, snapshot, what, newest_, problem) ? KeepOutcome::Kept
                                                                 : KeepOutcome::Unsaved;
}

}  // namespace tessera
