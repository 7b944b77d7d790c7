#pragma once
// Every message box and file dialog of the program goes through here. Message boxes carry
// the application title unless a caption is given; questions are Yes/No with No as the
// default button.
//
// Tests answer instead of a user: setNextAnswer() queues the answer of the next box (it is
// then not shown), setDefaultAnswer() answers every box while the queue is empty, and
// shownTexts() lists the text of every box asked for, shown or answered.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tessera {

class MessageBoxes {
  public:
    enum class Answer { Ok, Cancel, Yes, No };

    static QString appTitle();

    // OK only. `topmost` keeps it above every other window.
    static void inform(QWidget* parent, const QString& text, const QString& caption = appTitle(),
                       bool topmost = false);
    // OK only, kept above every other window, returning at once from any thread: the box
    // is opened on `parent`'s thread and closes itself. For what is only said, never asked,
    // from work that must not wait for the user (a transaction, and the calls behind it).
    static void notify(QWidget* parent, const QString& text);
    // Yes/No, No preselected; true for Yes.
    static bool askYesNo(QWidget* parent, const QString& text);
    // OK/Cancel without owner; true for OK.
    static bool askOkCancel(const QString& caption, const QString& text);

    static void setNextAnswer(Answer answer);
    static void setDefaultAnswer(std::optional<Answer> answer);
    static QStringList shownTexts();
    static void clearShownTexts();

  private:
    static std::optional<Answer> takeScriptedAnswer(const QString& text);
};

// The save and open dialogs for profile and snapshot files (filters "(*.tpf)" and "(*)" for every
// file, extension "tpf", initial name "*.tpf", no owner). An empty path means the user cancelled.
// setNextPath() answers the next dialog for a test.
class FileDialogs {
  public:
    // `initialName` is the file name the save dialog proposes ("*.tpf" unless given).
    static QString saveProfile(const QString& startFolder,
                               const QString& initialName = QStringLiteral("*.tpf"));
    static QString openProfile(const QString& startFolder);
    // The same for snapshot files (filters "(*.json)" and "(*)", extension "json").
    static QString saveSnapshot(const QString& startFolder);
    static QString openSnapshot(const QString& startFolder);

    static void setNextPath(const QString& path);

  private:
    static std::optional<QString> takeScriptedPath();
};

}  // namespace tessera
