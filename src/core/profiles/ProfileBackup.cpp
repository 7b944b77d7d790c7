#include "core/profiles/ProfileBackup.h"

#include <memory>
#include <mutex>
#include <optional>

#include "core/device/DeviceLink.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ActiveProfile.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileFile.h"
#include "core/profiles/ProfileMessages.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/RestoreBackups.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

std::string formatWithText(std::string_view format, std::string_view text) {
    return formatWithTexts(format, {text});
}

std::string formatWithTexts(std::string_view format,
                            std::initializer_list<std::string_view> texts) {
    std::string out;
    auto text = texts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 's' && text != texts.end()) {
                out += *text++;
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
        // Areas of the keyboard that could not be read are not in the working profile: a
        // backup without them is made only when the user agrees.
        const KeyboardImage& image = working.image();
        const bool partial =
            image.macros == AreaRead::Unreadable || !image.unreadableLayerNames().empty();
        if (partial && !context.prompter.askYesNo(profile_text::kBackupIncomplete)) return false;
        saved = SaveWorkingProfile(*working, path);
    }
    if (!saved) context.prompter.showMessage(profile_text::kBackupFailed);
    return saved;
}

bool restoreProfileFile(ProfileContext& context, KeyAssignments& assignments,
                        const std::string& path, std::optional<KeyboardImage> read) {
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
    // The keyboard is read afresh: what it holds now goes to a dated file first, so that the
    // restore can be undone, and the write asks about what could not be read. Without a
    // keyboard nothing is written to it, so nothing needs keeping.
    const int active = GetActiveProfileIndex(context.link);
    std::optional<KeyboardImage> image;
    if (active >= 0) {
        image = std::move(read);
        if (!image) {
            image =
                readKeyboardImage(context.link, utf8ToUtf16(context.lang.text("MACRO_NEW_PREFIX")));
        }
        const bool kept = image->whole() && !saveRestoreBackup(context.paths, image->content,
                                                               std::chrono::system_clock::now())
                                                 .empty();
        if (!kept && !context.prompter.askYesNo(profile_text::kRestoreWithoutBackup)) {
            return false;
        }
    }
    bool written = false;
    {
        const auto working = context.working.lock();
        // Kept to be put back when the write is refused before anything was sent.
        auto before = std::make_unique<WorkingProfile>(*working);
        auto imageBefore = std::make_unique<KeyboardImage>(working.image());
        const bool pendingBefore = assignments.pendingChanges();
        if (image) working.image() = std::move(*image);
        *working = std::move(*restored);
        assignments.setPendingChanges(true);
        written = assignments.writeAssignments(true);
        if (!written && !assignments.lastWriteSent()) {
            *working = std::move(*before);
            working.image() = std::move(*imageBefore);
            assignments.setPendingChanges(pendingBefore);
        }
        context.windows.refreshKeyButtons();
    }
    return written;
}

}  // namespace tessera
