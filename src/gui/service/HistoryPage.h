#pragma once
// The keyboard's history as a page of the profile manager: the states kept before each change
// (newest first, each with what replaced it and when), going back to one, and the whole
// keyboard saved to or loaded from a snapshot file. The work is tessera-cli's `history` and
// `snapshot` commands run inside the program, one transaction of the window's runner each,
// so that the page, the tool and the bus check, write and keep the history alike.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace tessera {

class CTesseraDlg;
struct CommandOutcome;

class HistoryPage : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryPage(CTesseraDlg& window, QWidget* parent = nullptr);

    void applyLanguage();
    // Lists the kept states again.
    void refresh();

    // Goes back to the selected entry once the user agrees.
    void revertSelected();
    // Save and load through a file dialog.
    void saveSnapshot();
    void loadSnapshot();

    // For tests.
    QListWidget* entries() const { return entries_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* loadButton() const { return load_; }
    QLabel* message() const { return message_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    using Words = std::vector<std::string>;
    QString text(const char* key) const;
    // The text of `key` with its "%s" filled by `words`.
    QString withText(const char* key, const QString& words) const;
    // Runs `words` as one transaction once the runner is free, then `done` with the outcome
    // on the window's thread; the window reads the keyboard again after a change.
    void runCommand(Words words, std::function<void(const CommandOutcome&)> done);
    // The outcome's words, or `success` when the command said nothing worth showing; with the
    // page out of sight, a success is told in the tray's notification.
    void showOutcome(const CommandOutcome& outcome, const QString& success);
    void updateButtons();

    CTesseraDlg& window_;
    QListWidget* entries_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<std::string> files_;  // the entries' files as listed
    bool running_ = false;
};

// Adds the history page to the window's profile manager; the tray's snapshot items use it.
HistoryPage* addHistoryPage(CTesseraDlg& window);

}  // namespace tessera
