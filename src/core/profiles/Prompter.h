#pragma once
// How the profile logic talks to the user in the middle of an operation. The program shows
// message boxes with the application title; the command-line tool prints; tests answer
// directly. Texts are language keys looked up when shown, or texts already formed.

#include <string_view>

namespace tessera {

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A message box (topmost, OK button) with the language text of `textKey`.
    virtual void showMessage(std::string_view textKey) = 0;
    // The same with a text already formed (a format filled in by the caller).
    virtual void showText(std::string_view text) = 0;
    // A Yes/No question with the language text of `textKey`, No preselected; true for Yes.
    virtual bool askYesNo(std::string_view textKey) = 0;
    // The same with a question already formed.
    virtual bool askYesNoText(std::string_view text) = 0;
};

}  // namespace tessera
