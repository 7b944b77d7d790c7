#include "core/profiles/ProfileBackup.h"

#include <memory>
#include <mutex>

#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

std::string formatWithText(std::string_view format, std::string_view text) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && !filled) {
                out += text;
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

bool backupWorkingProfile(ProfileContext& context, const std::string& path) {
    bool saved = false;
    {
        const auto working = context.working.lock();
        saved = SaveWorkingProfile(*working, path);
    }
    if (!saved) context.prompter.showMessage(profile_text::kBackupFailed);
    return saved;
}

bool restoreProfileFile(ProfileContext& context, KeyAssignments& assignments,
                        const std::string& path) {
    // One read: what is loaded is exactly what was checked.
    std::vector<std::uint8_t> content;
    const ProfileFileCheck check = CheckProfileFile(path, content);
    if (check.showsFormatMessage()) {
        context.prompter.showText(
            formatWithText(context.lang.text(profile_text::kFormatError), path));
    }
    // Decoded aside first: the working profile changes only with a whole file.
    auto restored = std::make_unique<WorkingProfile>();
    if (!check.valid() || !decodeProfileFile(content, *restored)) {
        context.prompter.showMessage(profile_text::kRestoreRefused);
        return false;
    }
    bool written = false;
    {
        const auto working = context.working.lock();
        *working = std::move(*restored);
        const int active = GetActiveProfileIndex(context.link);
        if (active >= 0) {
            const std::string cache = ProfileCachePath(context.paths, active);
            if (fileExists(cache)) SaveWorkingProfile(*working, cache);
        }
        written = assignments.writeAssignments(true);
        context.windows.refreshKeyButtons();
    }
    assignments.setPendingChanges(!written);
    return written;
}

}  // namespace tessera
