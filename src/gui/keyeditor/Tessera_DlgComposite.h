#pragma once
// The key editor window: what one key does (a key, a mouse function, a multimedia
// function, a keyboard function key or a macro) and the macros, with the macro recorder.
// A skinned dialog placed from "Composite.ini" with one set of state images per page. It
// opens over the main window and blocks it until closed; its Apply stores into the
// working profile and emits applied(), after which the main window's Apply writes the
// keyboard. Key events of the window go to the editor model: captured on the single-key
// page, recorded on the macro page. Every change back to the last Apply (or the opening)
// is a step to undo (Ctrl+Z) and redo (Ctrl+Shift+Z, Ctrl+Y); a recording is one step.

#include <QTimer>
#include <QUndoStack>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "core/editor/CompositeEditor.h"
#include "gui/keyeditor/KeyEditStep.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinStateImages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTableView;

namespace tessera {

class ActionListModel;
class CPngButton;

// Control ids of dialog 134.
namespace composite {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kApply = 1015;
inline constexpr int kAddMacro = 1017;
inline constexpr int kDeleteMacro = 1018;
inline constexpr int kActionList = 1019;
inline constexpr int kRecord = 1020;
inline constexpr int kDeleteAction = 1021;
inline constexpr int kClearActions = 1022;
inline constexpr int kMoveTop = 1023;
inline constexpr int kMoveUp = 1024;
inline constexpr int kMoveDown = 1025;
inline constexpr int kMoveBottom = 1026;
inline constexpr int kRecordDelay = 1027;
inline constexpr int kPageKey = 1028;
inline constexpr int kPageMacro = 1029;
inline constexpr int kPageMedia = 1030;
inline constexpr int kPageFunction = 1031;
inline constexpr int kClear = 1032;
inline constexpr int kPagePanel = 1033;
inline constexpr int kRepeatCount = 1125;
inline constexpr int kMacroList = 1126;
inline constexpr int kKeyField = 1127;
inline constexpr int kMediaList = 1128;
inline constexpr int kFunctionList = 1129;
inline constexpr int kTitlePanel = 1131;
inline constexpr int kOnScreenKeyboard = 1132;
inline constexpr int kKeyboardMode = 1185;
inline constexpr int kMouseMode = 1186;
inline constexpr int kMouseList = 1187;
inline constexpr int kHint = 1199;
}  // namespace composite

class Tessera_DlgComposite : public CBaseDialog {
    Q_OBJECT
  public:
    // The editor works on `working`; the record-delay choice lives in `settings`. All of
    // them outlive the dialog.
    Tessera_DlgComposite(QWidget* parent, const QString& iniPath, const QString& skinFolder,
                         WorkingProfileStore& working, const LanguageTables& lang,
                         AppSettings& settings);
    ~Tessera_DlgComposite() override;

    // The skin: background, shape, the five image sets and every control. A failure means
    // the program must end (a skin image is missing); the result names the file.
    SkinLoadResult initDialog();

    // Opens the editor for one key and shows it; returns at once.
    void openFor(const EditorTarget& target);
    bool isEditing() const { return model_.isOpen(); }
    int editedControl() const { return model_.target().controlId; }

    // The texts of language `index` (also on MSG_LANG while open).
    void applyLanguage(int index);

    CompositeEditor& model() { return model_; }
    QWidget* control(int controlId) const;
    CPngButton* button(int controlId) const;
    QTableView* actionView() const { return actions_; }
    QLabel* recordStatus() const { return recordStatus_; }
    // The image set shown: "key_", "macro_", "macro2_", "media_" or "function_".
    QString imageSet() const;
    // Milliseconds of a steady clock for the recorder (tests give their own).
    void setClock(std::function<std::uint64_t()> clock) { clock_ = std::move(clock); }

  signals:
    // Apply stored the key and the macros into the working profile.
    void applied(const EditorApplyResult& result);
    // The editor closed (OK, Cancel or the keyboard went away).
    void closedFor(int controlId);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

  private:
    enum ImageSet { KeySet, MacroSet, Macro2Set, MediaSet, FunctionSet, SetCount };

    CPngButton* addButton(int controlId, const QString& skinKey);
    template <class Widget>
    Widget* addControl(int controlId, const QString& skinKey);
    QLabel* addLabel(int controlId, const QString& skinKey);
    void placeControls();
    void onCommand(int controlId);
    void onApply();
    void onRecord();
    void startOnScreenKeyboard();
    void onMacroChosen(int index);
    void onMacroNameTyped(const QString& text);
    void onRepeatCountEdited(const QString& text);
    void onUndoShortcut(bool redo);

    // The history: after each change the editor's state is compared with the one the last
    // step left, and a difference in what Apply would store becomes a step.
    void startHistory();
    void settle(KeyEditStep::MergeId mergeId = KeyEditStep::NoMerge);
    void restoreState(const KeyEditStep::State& state);

    // Shows the model's state: the page and its controls, lists, fields, buttons.
    void refresh();
    void refreshPage();
    void refreshMacroList();
    void refreshActions();
    void refreshRecording();
    ImageSet currentSet() const;
    QString text(const char* key) const;

    const LanguageTables& lang_;
    MessageBoxPrompter prompter_;
    CompositeEditor model_;
    int languageIndex_ = 0;
    std::array<SkinStateImages, SetCount> sets_;
    ImageSet shownSet_ = KeySet;
    std::map<int, CPngButton*> buttons_;
    std::map<int, QWidget*> controls_;
    std::vector<QWidget*> keyPage_, macroPage_, mediaPage_, functionPage_;

    QLineEdit* keyField_ = nullptr;
    QRadioButton* keyboardMode_ = nullptr;
    QRadioButton* mouseMode_ = nullptr;
    QListWidget* mouseList_ = nullptr;
    QListWidget* mediaList_ = nullptr;
    QListWidget* functionList_ = nullptr;
    QComboBox* macroList_ = nullptr;
    QTableView* actions_ = nullptr;
    ActionListModel* actionModel_ = nullptr;
    QCheckBox* recordDelay_ = nullptr;
    QLineEdit* repeatCount_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* recordStatus_ = nullptr;
    std::vector<std::pair<QLabel*, const char*>> labelTexts_;

    std::function<std::uint64_t()> clock_;
    std::uint64_t recordStart_ = 0;
    QTimer recordTicker_;
    bool refreshing_ = false;

    QUndoStack steps_;
    KeyEditStep::State settled_;  // the state the last step (or the opening, the Apply) left
};

}  // namespace tessera
