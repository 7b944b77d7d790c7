#pragma once
// The keyboard's key assignments and macros as the window works on them: read from the
// keyboard into a working profile, changed by a command, written back in one transaction
// as the window's Apply writes them. Messages of the profile logic go to stderr; its
// questions are answered by --force (Yes) or No, and say so.

#include <memory>
#include <optional>

#include "core/lang/LanguageTables.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera::cli {

class CliContext;

// The program's messages, in the user's language, on stderr. Questions are never put to a
// script: they are answered with `answer` (--force), and the answer is printed with them.
class StderrPrompter : public Prompter {
  public:
    StderrPrompter(const LanguageTables& lang, std::ostream& err, bool answer)
        : lang_(lang), err_(err), answer_(answer) {}
    void showMessage(std::string_view textKey) override;
    void showText(std::string_view text) override;
    bool askYesNo(std::string_view textKey) override;
    bool askYesNoText(std::string_view text) override;

  private:
    const LanguageTables& lang_;
    std::ostream& err_;
    bool answer_;
};

class KeyboardProfile {
  public:
    // `link` must come from context.openKeyboard(). `force` answers the profile logic's
    // questions with Yes.
    KeyboardProfile(CliContext& context, DeviceLink& link, bool force);

    // The working profile under its lock, for as long as the handle lives.
    WorkingProfileStore::Locked working() { return working_->lock(); }
    ProfileContext& profileContext() { return profiles_; }
    KeyAssignments& assignments() { return assignments_; }

    // Takes the keyboard's image (three key maps, the macros) into the working profile, as
    // just read by the caller or else read here, naming on stderr what could not be read.
    // False, with the reason printed, when none of it could be read.
    bool read(std::optional<KeyboardImage> given = std::nullopt);
    // Writes the macros and the active profile's key map, or all three when a change touches
    // another profile or with allLayers, in one transaction; key maps and macros that could
    // not be read are written over only with --force. False, with the reason printed, when
    // nothing or not everything was sent.
    bool write(bool allLayers = false);

  private:
    CliContext& context_;
    StderrPrompter prompter_;
    NoProfileWindows windows_;
    std::unique_ptr<WorkingProfileStore> working_;
    ProfileContext profiles_;
    KeyAssignments assignments_;
};

}  // namespace tessera::cli
