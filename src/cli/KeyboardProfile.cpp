/*
 * Connects the profile logic to the command line. StderrPrompter prints that logic's messages with
 * a "tessera-cli: " prefix and answers every question with the one answer it was built with.
 * KeyboardProfile owns the working profile store and builds the profile context and the key
 * assignments on top of it. read fills the working profile under its lock from a given or freshly
 * read keyboard image, and write hands the edits to the key assignments, which send them.
 */
#include "cli/KeyboardProfile.h"

#include <algorithm>
#include <ostream>

#include "cli/CliContext.h"
#include "core/device/DeviceLink.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileBackup.h"
#include "core/profiles/ProfileMessages.h"

namespace tessera::cli {

void StderrPrompter::showMessage(std::string_view textKey) {
    showText(lang_.text(textKey));
}

void StderrPrompter::showText(std::string_view text) {
    err_ << "tessera-cli: " << text << '\n';
}

bool StderrPrompter::askYesNo(std::string_view textKey) {
    return askYesNoText(lang_.text(textKey));
}

bool StderrPrompter::askYesNoText(std::string_view text) {
    // The fixed answer is printed under the question, so a script's log shows which way each
    // question went and how to get the other answer.
    err_ << "tessera-cli: " << text << '\n'
         << (answer_ ? "tessera-cli: answered Yes (--force)\n"
                     : "tessera-cli: answered No; run the command again with --force to answer "
                       "Yes\n");
    return answer_;
}

// profiles_ takes references to prompter_, windows_ and *working_, and assignments_ takes
// profiles_. This only works because those members are declared, and so built, before the ones
// that use them.
KeyboardProfile::KeyboardProfile(CliContext& context, DeviceLink& link, bool force)
    : context_(context),
      prompter_(context.lang(), context.err, force),
      working_(std::make_unique<WorkingProfileStore>()),
      profiles_{link, *working_, context.paths, context.lang(), prompter_, windows_},
      assignments_(profiles_) {}

bool KeyboardProfile::read(std::optional<KeyboardImage> given) {
    KeyboardImage image =
        given ? std::move(*given)
              : readKeyboardImage(profiles_.link,
                                  utf8ToUtf16(profiles_.lang.text("MACRO_NEW_PREFIX")));
    // What could not be read is named here; a write over it is asked about, and only --force
    // answers Yes.
    if (const std::string layers = image.unreadableLayerNames(); !layers.empty()) {
        prompter_.showText(
            formatWithText(profiles_.lang.text(profile_text::kKeysUnreadable), layers));
    }
    if (image.macros != AreaRead::Whole) prompter_.showMessage(profile_text::kMacrosUnreadable);
    // Only one whole area is needed: a keyboard with one readable key map still goes on, and the
    // areas that could not be read are named above.
    const bool anything = image.macros == AreaRead::Whole ||
                          std::any_of(image.layers.begin(), image.layers.end(),
                                      [](AreaRead read) { return read == AreaRead::Whole; });
    if (!anything) {
        context_.failure(
            "the keyboard's key maps and macros could not be read; nothing was changed");
        return false;
    }
    // The content is copied out before the image is moved in, because image must not be used after
    // the move. The lock is held for both assignments.
    const auto working = working_->lock();
    *working = image.content;
    working.image() = std::move(image);
    return true;
}

bool KeyboardProfile::write(bool allLayers) {
    // The edits made on the selected profile's block decide which layers go.
    if (!assignments_.writeAssignments(allLayers)) {
        context_.failure("writing the key assignments and macros to the keyboard failed");
        return false;
    }
    return true;
}

}  // namespace tessera::cli
