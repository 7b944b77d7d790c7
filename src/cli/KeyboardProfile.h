#pragma once
// The keyboard's key assignments and macros as the window works on them: read from the
// keyboard into a working profile, changed by a command, written back in one transaction
// as the window's Apply writes them. Messages of the profile logic go to stderr; its
// questions are answered by --force (Yes) or No, and say so.

#include <memory>

#include "core/lang/LanguageTables.h"
#include "core/profiles/KeyAssignments.h"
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

  private:
    const LanguageTables& lang_;
    std::ostream& err_;
    bool answer_;
};

// No windows to refresh.
class NoWindows : public ProfileWindows {
  public:
    void refreshKeyButtons() override {}
    void pendingChangesChanged(bool) override {}
    void keysReset() override {}
    void profileMenuChanged(const ProfileMenuModel&) override {}
    int openCompositeEditors() const override { return 0; }
    bool profileDialogOpen() const override { return false; }
    bool profileDialogApplyEnabled() const override { return false; }
    void profileDialogShowActive(int) override {}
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

    // Reads the keyboard's three key maps and its macros into the working profile. False,
    // with the reason printed, when they cannot be read whole.
    bool read();
    // Writes the selected profile's key map (all three when it is not the active one, or
    // with allLayers) and the macros in one transaction. False, with the reason printed, when
    // nothing or not everything was sent.
    bool write(bool allLayers = false);

  private:
    CliContext& context_;
    StderrPrompter prompter_;
    NoWindows windows_;
    std::unique_ptr<WorkingProfileStore> working_;
    ProfileContext profiles_;
    KeyAssignments assignments_;
};

}  // namespace tessera::cli
