#pragma once
// The profile logic's questions and messages as message boxes over the main window, shown on
// the window's thread whichever thread asks. A question waits for its answer; a message does
// not wait for the user.

#include "core/profiles/Prompter.h"

class QWidget;

namespace tessera {

class LanguageTables;

class MessageBoxPrompter : public Prompter {
  public:
    MessageBoxPrompter(QWidget& window, const LanguageTables& lang)
        : window_(window), lang_(lang) {}

    void showMessage(std::string_view textKey) override;
    void showText(std::string_view text) override;
    bool askYesNo(std::string_view textKey) override;
    bool askYesNoText(std::string_view text) override;

  private:
    QWidget& window_;
    const LanguageTables& lang_;
};

}  // namespace tessera
