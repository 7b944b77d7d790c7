/*
 * Every message box and file dialog is first offered to a shared script that tests fill: a queued
 * or default answer replaces the box, and a queued path replaces the dialog. A single mutex guards
 * the script, because notify and questions may come from threads other than the window's. The text
 * of every box is recorded, whether it is shown or answered. inform, askYesNo and askOkCancel
 * block in exec, while notify returns at once and opens its box later on the parent's thread.
 */
#include "gui/mainwindow/MessageBoxes.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <deque>

#include "core/platform/Registry.h"

namespace tessera {
namespace {

// MessageBoxes and FileDialogs share it: answers and paths are taken from the front, defaultAnswer
// applies only while the answer queue is empty, and shown keeps growing until clearShownTexts is
// called.
struct Script {
    QMutex mutex;
    std::deque<MessageBoxes::Answer> answers;
    std::optional<MessageBoxes::Answer> defaultAnswer;
    QStringList shown;
    std::deque<QString> paths;
};

// It is a function-local static, so it is built on first use.
Script& script() {
    static Script instance;
    return instance;
}

// Each filter shows its pattern once; the second takes every file, as "*.*" does elsewhere.
const QString kProfileFilter = QStringLiteral("(*.tpf);;(*)");
const QString kSnapshotFilter = QStringLiteral("(*.json);;(*)");

// A save or open dialog without owner; empty when the user cancelled.
QString askPath(QFileDialog::AcceptMode mode, const QString& startFolder, const QString& filter,
                const QString& suffix, const QString& initialName) {
    QFileDialog dialog(nullptr, QString(), startFolder, filter);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        // An open dialog accepts only a file that already exists.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // The suffix is added when the typed name has none, so "mine" becomes "mine.tpf" for a
    // profile.
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(initialName);
    // Cancelling, or accepting with no file selected, returns the empty string that callers read
    // as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

QString MessageBoxes::appTitle() {
    return QString::fromUtf8(kAppTitle.data(), kAppTitle.size());
}

// The text is recorded before any answer is looked up, so shownTexts also lists boxes that were
// answered. A queued answer wins over the default, and nullopt means the box is really shown.
std::optional<MessageBoxes::Answer> MessageBoxes::takeScriptedAnswer(const QString& text) {
    Script& s = script();
    QMutexLocker lock(&s.mutex);
    s.shown << text;
    if (!s.answers.empty()) {
        const Answer answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    return s.defaultAnswer;
}

void MessageBoxes::inform(QWidget* parent, const QString& text, const QString& caption,
                          bool topmost) {
    // Any scripted answer, whatever its value, stands for the user's OK.
    if (takeScriptedAnswer(text)) return;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    if (topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void MessageBoxes::notify(QWidget* parent, const QString& text) {
    // Counted as shown here and now, so that the caller's order is the order of the texts.
    if (takeScriptedAnswer(text)) return;
    // The call is queued, so the box is built on parent's thread and this returns at once; open()
    // does not block that thread, and WA_DeleteOnClose frees the box when it closes.
    QMetaObject::invokeMethod(
        parent,
        [parent, text] {
            auto* box =
                new QMessageBox(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, parent);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowFlag(Qt::WindowStaysOnTopHint);
            box->open();
        },
        Qt::QueuedConnection);
}

bool MessageBoxes::askYesNo(QWidget* parent, const QString& text) {
    // Only a scripted Yes gives true; Ok, Cancel or No give false.
    if (const auto answer = takeScriptedAnswer(text)) return *answer == Answer::Yes;
    QMessageBox box(QMessageBox::Question, appTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // No is preselected, so pressing Return alone answers false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool MessageBoxes::askOkCancel(const QString& caption, const QString& text) {
    // Only a scripted Ok gives true.
    if (const auto answer = takeScriptedAnswer(text)) return *answer == Answer::Ok;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void MessageBoxes::setNextAnswer(Answer answer) {
    QMutexLocker lock(&script().mutex);
    script().answers.push_back(answer);
}

// Passing nullopt clears the default, so boxes are shown again once the queue is empty.
void MessageBoxes::setDefaultAnswer(std::optional<Answer> answer) {
    QMutexLocker lock(&script().mutex);
    script().defaultAnswer = answer;
}

// Returns a copy taken under the lock.
QStringList MessageBoxes::shownTexts() {
    QMutexLocker lock(&script().mutex);
    return script().shown;
}

void MessageBoxes::clearShownTexts() {
    QMutexLocker lock(&script().mutex);
    script().shown.clear();
}

// Paths come out in the order setNextPath queued them; with none left, the real dialog is shown.
std::optional<QString> FileDialogs::takeScriptedPath() {
    Script& s = script();
    QMutexLocker lock(&s.mutex);
    if (s.paths.empty()) return std::nullopt;
    QString path = s.paths.front();
    s.paths.pop_front();
    return path;
}

void FileDialogs::setNextPath(const QString& path) {
    QMutexLocker lock(&script().mutex);
    script().paths.push_back(path);
}

QString FileDialogs::saveProfile(const QString& startFolder, const QString& initialName) {
    if (auto path = takeScriptedPath()) return *path;
    return askPath(QFileDialog::AcceptSave, startFolder, kProfileFilter, QStringLiteral("tpf"),
                   initialName);
}

QString FileDialogs::openProfile(const QString& startFolder) {
    if (auto path = takeScriptedPath()) return *path;
    return askPath(QFileDialog::AcceptOpen, startFolder, kProfileFilter, QStringLiteral("tpf"),
                   QStringLiteral("*.tpf"));
}

QString FileDialogs::saveSnapshot(const QString& startFolder) {
    if (auto path = takeScriptedPath()) return *path;
    return askPath(QFileDialog::AcceptSave, startFolder, kSnapshotFilter, QStringLiteral("json"),
                   QStringLiteral("*.json"));
}

QString FileDialogs::openSnapshot(const QString& startFolder) {
    if (auto path = takeScriptedPath()) return *path;
    return askPath(QFileDialog::AcceptOpen, startFolder, kSnapshotFilter, QStringLiteral("json"),
                   QStringLiteral("*.json"));
}

}  // namespace tessera
