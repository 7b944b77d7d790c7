#pragma once
// A prompter that answers questions from a script and records every message, windows that
// record what they are told, the profile logic built on them, and macros of a chosen size:
// what the profile logic's tests use.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/macros/MacroRecord.h"
#include "core/profiles/KeyAssignments.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileWindows.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera::test {

class RecordingPrompter : public Prompter {
  public:
    // Answers for the next questions, in order; a question without an answer gets No.
    std::deque<bool> answers;
    // Every message key or text shown and every question asked, in order; questions as
    // "?KEY", formed texts as "=text" (formed questions "?=text").
    std::vector<std::string> shown;

    void showMessage(std::string_view textKey) override { shown.emplace_back(textKey); }
    void showText(std::string_view text) override { shown.push_back("=" + std::string(text)); }
    bool askYesNo(std::string_view textKey) override { return answer("?" + std::string(textKey)); }
    bool askYesNoText(std::string_view text) override { return answer("?=" + std::string(text)); }

  private:
    bool answer(std::string question) {
        shown.push_back(std::move(question));
        if (answers.empty()) return false;
        const bool given = answers.front();
        answers.pop_front();
        return given;
    }
};

class RecordingWindows : public ProfileWindows {
  public:
    int refreshes = 0;
    std::vector<bool> pendingStates;
    int resets = 0;
    std::vector<ProfileMenuModel> menus;
    int compositeEditors = 0;
    bool dialogOpen = false;
    bool dialogApplyEnabled = false;
    std::vector<int> dialogActiveRows;

    void refreshKeyButtons() override { ++refreshes; }
    void pendingChangesChanged(bool pending) override { pendingStates.push_back(pending); }
    void keysReset() override { ++resets; }
    void profileMenuChanged(const ProfileMenuModel& menu) override { menus.push_back(menu); }
    int openCompositeEditors() const override { return compositeEditors; }
    bool profileDialogOpen() const override { return dialogOpen; }
    bool profileDialogApplyEnabled() const override { return dialogApplyEnabled; }
    void profileDialogShowActive(int profile) override {
        dialogActiveRows.push_back(profile);
        dialogApplyEnabled = false;
    }
};

// The profile logic as the program builds it over a device link, telling the recorders above
// what it says and shows. A fixture derives from it and builds the logic once the link, the
// paths and the language tables exist.
class RecordedProfileLogic {
  protected:
    void buildProfileLogic(DeviceLink& link, const PathTable& paths, const LanguageTables& lang) {
        context = std::make_unique<ProfileContext>(
            ProfileContext{link, *working, paths, lang, prompter, windows});
        assignments = std::make_unique<KeyAssignments>(*context);
        manager = std::make_unique<ProfileManager>(*context, *assignments);
    }

    std::unique_ptr<WorkingProfileStore> working = std::make_unique<WorkingProfileStore>();
    RecordingPrompter prompter;
    RecordingWindows windows;
    std::unique_ptr<ProfileContext> context;
    std::unique_ptr<KeyAssignments> assignments;
    std::unique_ptr<ProfileManager> manager;
};

// Macro `number` with a name of nameChars characters and `actions` actions (A pressed and
// released in turn): 4 + 4 x actions stream bytes, 2 x nameChars more with names.
inline MacroRecord macroWith(std::uint16_t number, std::size_t nameChars, std::size_t actions) {
    MacroRecord macro;
    macro.number = number;
    macro.name = std::u16string(nameChars, u'm');
    for (std::size_t i = 0; i < actions; ++i) {
        macro.actions.push_back({10, 0x01E, static_cast<std::uint16_t>(i % 2)});
    }
    return macro;
}

}  // namespace tessera::test
