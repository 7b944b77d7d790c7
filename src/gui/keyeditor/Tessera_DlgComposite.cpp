/*
 * Builds the composite key editor dialog from its skin and keeps its widgets in step with a
 * CompositeEditor model. Clicks, list choices and typed text go to the model. After that,
 * refresh() redraws every page from the model, and settle() records an undo step when the edits
 * differ from the last settled snapshot. While the editor is open, an application-wide event
 * filter sends each key press and release in this window to the model, which captures or records
 * the key. Undo and redo rebuild the model in place from stored snapshots, and openFor and done
 * begin and end one session, installing and removing the filter and resetting the history.
 */
#include "gui/keyeditor/Tessera_DlgComposite.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <chrono>
#include <memory>
#include <type_traits>

#include "core/keys/KeyNames.h"
#include "core/keys/LinuxKeyInput.h"
#include "core/keys/TextFormat.h"
#include "core/lang/LanguageTables.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "gui/keyeditor/ActionCellDelegate.h"
#include "gui/keyeditor/ActionListModel.h"
#include "gui/mainwindow/AccessibleNames.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/DialogShortcuts.h"
#include "gui/widgets/ImageButtonPlacement.h"
#include "gui/widgets/TabOrder.h"

namespace tessera {

namespace {

using namespace composite;

// The recording status is redrawn five times a second, often enough for its whole-second counter.
constexpr int kRecordTickMs = 200;
// ImageSet values index both this table and sets_, since initDialog loads set i from prefix i and
// imageSet() looks up shownSet_ here, so the order must match the enum.
const char* const kSetPrefixes[] = {"key_", "macro_", "macro2_", "media_", "function_"};
// The desktop's on-screen keyboards, in the order they are tried.
const char* const kOnScreenKeyboards[] = {"onboard", "florence"};
// One text key per row of the mouse list; the row number is what setMouseItem receives.
const char* const kMouseTextKeys[kMouseFunctions] = {
    "IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE",
    "IDS_KEYBOARD_ROLL_UP", "IDS_KEYBOARD_ROLL_DOWN"};

// Labels and check boxes are drawn over the background in the dialog's text colour; lists
// and fields sit on the wells the skin draws for them.
const char* const kStyle =
    "QLabel, QCheckBox, QRadioButton { color: rgb(228, 228, 228); background: transparent; }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px;"
    " border: 1px solid #5a606e; background: #101216; }"
    "QCheckBox::indicator { border-radius: 3px; } QRadioButton::indicator { border-radius: 8px; }"
    "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #36d6c3;"
    " border-color: #36d6c3; }"
    "QListWidget, QTableView, QLineEdit, QComboBox { background: #101216; color: #e9ecf2;"
    " border: 1px solid #23272f; border-radius: 6px; selection-background-color: #178f82;"
    " selection-color: white; }"
    "QListWidget::item { padding: 3px 6px; }"
    "QLineEdit:disabled, QListWidget:disabled { color: #4d525c; }";

struct ButtonEntry {
    int id;
    const char* skinKey;
};

// Every id used later as buttons_[id] in placeControls, refresh and applyLanguage must be added
// through this table or placeControls.
constexpr ButtonEntry kButtons[] = {
    {kPageKey, "CONTROL_KEY"},
    {kPageMacro, "CONTROL_MACRO"},
    {kPageMedia, "CONTROL_MEDIA"},
    {kPageFunction, "CONTROL_FUNCTION"},
    {kClear, "CONTROL_CLEAR"},
    {kOnScreenKeyboard, "CONTROL_OSK"},
    {kApply, "CONTROL2_APPLY"},
    {kOk, "CONTROL_OK"},
    {kCancel, "CONTROL_CANCEL"},
    {kAddMacro, "FUNC_MACRO_ADD"},
    {kDeleteMacro, "FUNC_MACRO_DELETE"},
    {kRecord, "FUNC_MACRO_RECORD"},
    {kMoveTop, "FUNC_MACRO_UP_TOP"},
    {kMoveUp, "FUNC_MACRO_UP"},
    {kMoveDown, "FUNC_MACRO_DOWN"},
    {kMoveBottom, "FUNC_MACRO_DOWN_BOTTOM"},
    {kDeleteAction, "FUNC_MACRO_DELETE2"},
    {kClearActions, "FUNC_MACRO_CLEAR"},
};

// Captions of the image buttons; add and delete carry signs.
constexpr std::pair<int, const char*> kCaptions[] = {
    {kPageKey, "SINGLE_KEY"},    {kPageMacro, "MACRO_SETTING"},
    {kPageMedia, "MULTI_MEDIA"}, {kPageFunction, "FUNCTION_KEY"},
    {kOk, "MACRO_OK"},           {kCancel, "MACRO_CANCLE"},
    {kApply, "PROFILE_APPLY"},   {kMoveTop, "A_TOP"},
    {kMoveUp, "A_UP"},           {kMoveDown, "A_DOWN"},
    {kMoveBottom, "A_BOTTOM"},   {kDeleteAction, "A_DELETE"},
    {kClearActions, "A_CLEAR"},  {kClear, "PROFILE_DEFAULT"},
};

// Used by the event filter to keep these keys from the dialog's own confirm and cancel handling.
bool isEnterOrEscape(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The dialog's clock: a monotonic millisecond count, so record timing does not jump when the wall
// clock is changed.
std::uint64_t steadyMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Called only from refreshPage with refreshing_ set, so the list's row handlers ignore any change
// this causes.
void setRow(QListWidget* list, int row) {
    if (list->currentRow() != row) list->setCurrentRow(row);
}

// What Apply would store differs: the key's function or the macros. Selections are no edit.
bool sameEdits(const CompositeEditor& a, const CompositeEditor& b) {
    // Snapshots that are equal here make no undo step in settle, and in onUndoShortcut they decide
    // whether a captured modifier must be taken back.
    return a.pageKind() == b.pageKind() && a.capturedKey() == b.capturedKey() &&
           a.pointerMode() == b.pointerMode() && a.mouseItem() == b.mouseItem() &&
           a.mediaItem() == b.mediaItem() && a.functionItem() == b.functionItem() &&
           a.macros() == b.macros();
}

// The keys held for the undo and redo shortcuts: left and right Ctrl, left and right Shift.
bool isShortcutModifier(KeyCode key) {
    return key == 0x01D || key == 0x11D || key == 0x02A || key == 0x036;
}

}  // namespace

// model_ receives prompter_ by reference, so prompter_ must be declared before model_ to be
// constructed first.
Tessera_DlgComposite::Tessera_DlgComposite(QWidget* parent, const QString& iniPath,
                                           const QString& skinFolder, WorkingProfileStore& working,
                                           const LanguageTables& lang, AppSettings& settings)
    : CBaseDialog(parent, iniPath, skinFolder),
      lang_(lang),
      prompter_(*this, lang),
      model_(EditorServices{working, lang, settings, prompter_}),
      clock_(steadyMilliseconds) {
    setObjectName(QStringLiteral("Tessera_DlgComposite"));
    // No other window of the application takes input while the editor is shown.
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QString::fromLatin1(kStyle));
    recordTicker_.setInterval(kRecordTickMs);
    connect(&recordTicker_, &QTimer::timeout, this, [this] { refreshRecording(); });
}

Tessera_DlgComposite::~Tessera_DlgComposite() {
    // Removes the filter that openFor installs, in case the dialog is destroyed without passing
    // through done.
    qApp->removeEventFilter(this);
}

// Loads the main skin, then four pictures for each image set, sized to the dialog. The first
// failure is returned at once and nothing is placed. Controls are placed only after every set has
// loaded, because addButton places each button against sets_[KeySet].
SkinLoadResult Tessera_DlgComposite::initDialog() {
    if (SkinLoadResult r = setupScreen(); !r) return r;
    const QDir folder(skinFolder());
    for (int set = 0; set < SetCount; ++set) {
        const QString prefix = QString::fromLatin1(kSetPrefixes[set]);
        SkinLoadResult r = sets_[static_cast<std::size_t>(set)].load(
            {folder.filePath(prefix + "normal.jpg"), folder.filePath(prefix + "over.jpg"),
             folder.filePath(prefix + "down.jpg"), folder.filePath(prefix + "disable.jpg")},
            size());
        if (!r) return r;
    }
    placeControls();
    applyLanguage(lang_.languageIndex());
    return SkinLoadResult::success();
}

// Registers the button in both buttons_ and controls_ and routes its click to onCommand with its
// id.
CPngButton* Tessera_DlgComposite::addButton(int controlId, const QString& skinKey) {
    auto* b = new CPngButton(this);
    b->setObjectName(QStringLiteral("control%1").arg(controlId));
    b->setProperty("controlId", controlId);
    placeImageButton(*b, ini(), skinKey, sets_[KeySet]);
    buttons_[controlId] = b;
    controls_[controlId] = b;
    connect(b, &CPngButton::clicked, this, [this, controlId] { onCommand(controlId); });
    return b;
}

template <class Widget>
Widget* Tessera_DlgComposite::addControl(int controlId, const QString& skinKey) {
    auto* w = new Widget(this);
    // A control with id 0 is named by its skin key and not registered, so control() cannot find
    // it.
    w->setObjectName(controlId ? QStringLiteral("control%1").arg(controlId) : skinKey);
    placeControl(*w, ini(), skinKey);
    if (controlId) controls_[controlId] = w;
    return w;
}

QLabel* Tessera_DlgComposite::addLabel(int controlId, const QString& skinKey) {
    auto* label = addControl<QLabel>(controlId, skinKey);
    // Labels lie over the skin as text only; clicks pass to whatever is under them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void Tessera_DlgComposite::placeControls() {
    // The decorative panels lie under everything else and take no clicks.
    for (const auto& [id, key] :
         {std::pair{kPagePanel, "CONTROL_MASK"}, std::pair{kTitlePanel, "CONTROL_TITLE"}}) {
        CPngButton* panel = addButton(id, QString::fromLatin1(key));
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    hint_ = addLabel(kHint, QStringLiteral("KEY_SETTING"));
    QFont hintFont = hint_->font();
    hintFont.setBold(true);
    hintFont.setPointSize(11);
    hint_->setFont(hintFont);
    for (const ButtonEntry& entry : kButtons)
        addButton(entry.id, QString::fromLatin1(entry.skinKey));
    // Only the ids are used here; the captions themselves are set in applyLanguage.
    for (const auto& [id, key] : kCaptions) {
        (void)key;
        buttons_[id]->setCaptionFont(CPngButton::defaultCaptionFamily(), 9, true);
    }
    for (const int id : {kAddMacro, kDeleteMacro, kRecord}) {
        buttons_[id]->setCaptionFont(CPngButton::defaultCaptionFamily(), 10, true);
    }
    installPageSwitching(*this, {buttons_[kPageKey], buttons_[kPageMacro], buttons_[kPageMedia],
                                 buttons_[kPageFunction]});
    installConfirmShortcut(*this, *buttons_[kOk]);
    // Shortcuts, as the two above, so that they hold while a macro is recorded.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    auto* redo = new QShortcut(this);
    redo->setKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undo, &QShortcut::activated, this, [this] { onUndoShortcut(false); });
    connect(redo, &QShortcut::activated, this, [this] { onUndoShortcut(true); });
    buttons_[kAddMacro]->setText(QStringLiteral("+"));
    buttons_[kDeleteMacro]->setText(QStringLiteral("\u2212"));

    // Single key.
    auto label = [this](int id, const char* skinKey, const char* textKey) {
        QLabel* l = addLabel(id, QString::fromLatin1(skinKey));
        labelTexts_.emplace_back(l, textKey);
        return l;
    };
    // The page lists name every widget that refreshPage shows or hides with its page. label() also
    // records each label's text key so that applyLanguage can set the text again.
    keyPage_ = {label(1130, "TISHI_SINGLE_STATIC", "SINGLE_STATIC"),
                label(1202, "FUNC_KEY_RADIO_KB_STATIC", "IDS_MACRO_KB_KEY"),
                label(1203, "FUNC_KEY_RADIO_MOU_STATIC", "IDS_MACRO_MOU_KEY")};
    keyboardMode_ = addControl<QRadioButton>(kKeyboardMode, QStringLiteral("FUNC_KEY_RADIO_KB"));
    mouseMode_ = addControl<QRadioButton>(kMouseMode, QStringLiteral("FUNC_KEY_RADIO_MOU"));
    keyField_ = addControl<QLineEdit>(kKeyField, QStringLiteral("FUNC_KEY_INPUT"));
    // Read-only: the key comes from key presses through the event filter and is not typed.
    keyField_->setReadOnly(true);
    keyField_->setAlignment(Qt::AlignCenter);
    mouseList_ = addControl<QListWidget>(kMouseList, QStringLiteral("FUNC_KEY_MOUSE_SELECT"));
    keyPage_.insert(keyPage_.end(), {keyboardMode_, mouseMode_, keyField_, mouseList_});
    connect(keyboardMode_, &QRadioButton::clicked, this, [this] {
        model_.setPointerMode(false);
        refresh();
    });
    connect(mouseMode_, &QRadioButton::clicked, this, [this] {
        model_.setPointerMode(true);
        refresh();
    });
    connect(mouseList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // refreshing_ blocks feedback, because rows set by refresh would otherwise call back into
        // the model; a row of -1 comes when the list is cleared.
        if (refreshing_ || row < 0) return;
        model_.setMouseItem(row);
        refresh();
    });

    // Macros.
    macroPage_ = {label(1133, "MARCO_NAME_SETTING", "MACRO_NAME_SETTING"),
                  label(1201, "FUNC_MACRO_RECORD_DELAY2", "RECORD_DELAY"),
                  label(1200, "FUNC_MACRO_CYCLES_PROMPT", "MACRO_CYCLES")};
    macroList_ = addControl<QComboBox>(kMacroList, QStringLiteral("FUNC_MACRO_LIST"));
    // Editable so that the current macro's name is typed in place; NoInsert keeps Enter from
    // adding an item, since the items come from the model.
    macroList_->setEditable(true);
    macroList_->setInsertPolicy(QComboBox::NoInsert);
    macroList_->lineEdit()->setMaxLength(static_cast<int>(kMaxMacroNameChars));
    // activated is emitted only for a user's choice, not when refresh sets the index.
    connect(macroList_, &QComboBox::activated, this, &Tessera_DlgComposite::onMacroChosen);
    connect(macroList_->lineEdit(), &QLineEdit::textEdited, this,
            &Tessera_DlgComposite::onMacroNameTyped);
    actions_ = addControl<QTableView>(kActionList, QStringLiteral("FUNC_MACRO_LIST2"));
    actionModel_ = new ActionListModel(model_, lang_, this);
    actions_->setModel(actionModel_);
    // Before a cell editor opens, a running recording is stopped and settled as its own step, so
    // the cell edit then becomes a separate step.
    actions_->setItemDelegate(new ActionCellDelegate(
        lang_,
        [this] {
            model_.stopRecording();
            refreshRecording();
            settle();
        },
        this));
    actions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    actions_->setSelectionMode(QAbstractItemView::SingleSelection);
    actions_->setTabKeyNavigation(false);  // Tab leaves the list; the arrows move within it
    actions_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    actions_->horizontalHeader()->hide();
    actions_->verticalHeader()->hide();
    actions_->verticalHeader()->setDefaultSectionSize(24);
    actions_->setShowGrid(false);
    actions_->horizontalHeader()->setSectionResizeMode(ActionListModel::KeyColumn,
                                                       QHeaderView::Stretch);
    actions_->horizontalHeader()->setSectionResizeMode(ActionListModel::DirectionColumn,
                                                       QHeaderView::Fixed);
    actions_->horizontalHeader()->resizeSection(ActionListModel::DirectionColumn, 60);
    actions_->horizontalHeader()->resizeSection(ActionListModel::DelayColumn, 110);
    // The user's row choice goes to the model; rows set by refreshActions are ignored through
    // refreshing_.
    connect(actions_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (refreshing_) return;
                model_.selectAction(current.isValid() ? std::optional<std::size_t>(current.row())
                                                      : std::nullopt);
                settle();
            });
    // A cell edit may stop the recording and always makes the editor dirty.
    connect(actionModel_, &QAbstractItemModel::dataChanged, this, [this] {
        refreshRecording();
        settle();
    });
    recordDelay_ = addControl<QCheckBox>(kRecordDelay, QStringLiteral("FUNC_MACRO_RECORD_DELAY"));
    // clicked is not emitted by setChecked in refreshRecording, so redrawing never toggles the
    // setting. No step is settled here, since the choice is a setting kept out of undo.
    connect(recordDelay_, &QCheckBox::clicked, this, [this] {
        model_.toggleRecordDelay();
        refreshRecording();
    });
    repeatCount_ = addControl<QLineEdit>(kRepeatCount, QStringLiteral("FUNC_MACRO_CYCLES"));
    repeatCount_->setAlignment(Qt::AlignCenter);
    // textEdited comes only from typing, so refreshMacroList writing the count does not feed back
    // here.
    connect(repeatCount_, &QLineEdit::textEdited, this, &Tessera_DlgComposite::onRepeatCountEdited);
    // Id 0: the status label is shown and hidden with the macro page but cannot be found through
    // control().
    recordStatus_ = addLabel(0, QStringLiteral("FUNC_MACRO_RECORD_STATUS"));
    macroPage_.insert(macroPage_.end(),
                      {macroList_, actions_, recordDelay_, repeatCount_, recordStatus_});
    for (const int id : {kAddMacro, kDeleteMacro, kRecord, kMoveTop, kMoveUp, kMoveDown,
                         kMoveBottom, kDeleteAction, kClearActions}) {
        macroPage_.push_back(buttons_[id]);
    }

    // Multimedia and keyboard functions.
    mediaList_ = addControl<QListWidget>(kMediaList, QStringLiteral("FUNC_MEDIA_SELECT"));
    mediaPage_ = {label(1134, "MEDIA_SETTING_TISHI", "MEDIA_EDIT_TISHI"), mediaList_};
    functionList_ = addControl<QListWidget>(kFunctionList, QStringLiteral("FUNC_FUNCTION_SELECT"));
    functionPage_ = {label(1135, "FUNCTION_KEY_SETTING_TISHI", "FUNCTION_TISHI"), functionList_};
    connect(mediaList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        model_.setMediaItem(row);
        refresh();
    });
    connect(functionList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        model_.setFunctionItem(row);
        refresh();
    });

    // Tab as the eye reads: the pages and Reset on the left, each page's controls top to bottom
    // (the macro page's buttons right of its list), the buttons along the bottom, and round to
    // the on-screen keyboard at the top.
    std::vector<QWidget*> order;
    // Every id here must be registered in controls_, or at() throws.
    for (const int id :
         {kPageKey,      kPageMacro,    kPageMedia,   kPageFunction,    kClear,     kKeyboardMode,
          kKeyField,     kMouseMode,    kMouseList,   kMacroList,       kAddMacro,  kDeleteMacro,
          kActionList,   kRecord,       kMoveTop,     kMoveUp,          kMoveDown,  kMoveBottom,
          kDeleteAction, kClearActions, kRecordDelay, kRepeatCount,     kMediaList, kFunctionList,
          kApply,        kOk,           kCancel,      kOnScreenKeyboard}) {
        order.push_back(controls_.at(id));
    }
    chainTabOrder(order);
}

// Uses languageIndex_, so the language last given to applyLanguage holds for every text shown
// afterwards.
QString Tessera_DlgComposite::text(const char* key) const {
    return QString::fromStdString(lang_.text(key, languageIndex_));
}

void Tessera_DlgComposite::applyLanguage(int index) {
    languageIndex_ = index;
    for (const auto& [id, key] : kCaptions) buttons_[id]->setText(text(key));
    buttons_[kClear]->setToolTip(text("COMPOSITE_PROMPT_CLEAR"));
    buttons_[kOnScreenKeyboard]->setToolTip(text("COMPOSITE_PROMPT_OSK"));
    for (const auto& [label, key] : labelTexts_) label->setText(text(key));
    applyAccessibleNames(*this, lang_, index);

    // The lists are rebuilt under refreshing_, so clearing and refilling them call no model
    // setters; refresh then puts back each list's chosen row.
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    mouseList_->clear();
    for (const char* key : kMouseTextKeys) mouseList_->addItem(text(key));
    mediaList_->clear();
    for (const KeyCode key : MediaKeyTable) {
        mediaList_->addItem(QString::fromStdString(keyName(lang_, key)));
    }
    functionList_->clear();
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kFunctionKeys); ++i) {
        functionList_->addItem(text(functionKeyTextKey(i).c_str()));
    }
    refreshing_ = wasRefreshing;
    refresh();
}

// Lookups by control id; an unknown id gives null.
QWidget* Tessera_DlgComposite::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

CPngButton* Tessera_DlgComposite::button(int controlId) const {
    const auto found = buttons_.find(controlId);
    return found == buttons_.end() ? nullptr : found->second;
}

QString Tessera_DlgComposite::imageSet() const {
    return QString::fromLatin1(kSetPrefixes[shownSet_]);
}

void Tessera_DlgComposite::openFor(const EditorTarget& target) {
    // A second call while a session is open is ignored, and that session stays as it is.
    if (model_.isOpen()) return;
    model_.open(target);
    // The opened state becomes the base of a fresh history, so undo cannot go back past the
    // opening.
    startHistory();
    recordTicker_.stop();
    // The filter sees key events of every widget, and eventFilter keeps only those of this window.
    qApp->installEventFilter(this);
    refresh();
    show();
    raise();
    activateWindow();
    setFocus();
}

// OK, Cancel and any reject end here. The session is torn down before QDialog::done hides the
// dialog, and closedFor is emitted afterwards, when model_ is no longer open.
void Tessera_DlgComposite::done(int result) {
    if (model_.isOpen()) {
        // Read before close, so that closedFor can name the control.
        const int controlId = model_.target().controlId;
        model_.close();
        steps_.clear();
        settled_.reset();
        qApp->removeEventFilter(this);
        recordTicker_.stop();
        QDialog::done(result);
        emit closedFor(controlId);
        return;
    }
    QDialog::done(result);
}

void Tessera_DlgComposite::onCommand(int controlId) {
    if (!model_.isOpen()) return;
    // Cases that end in return refresh by themselves, close the dialog or change nothing in the
    // model, and unknown ids do nothing. The others change the model and share the refresh, and
    // with it settle, at the end.
    switch (controlId) {
        case kPageKey:
            model_.choosePage(EditorPage::SingleKey);
            break;
        case kPageMacro:
            model_.choosePage(EditorPage::Macro);
            break;
        case kPageMedia:
            model_.choosePage(EditorPage::Media);
            break;
        case kPageFunction:
            model_.choosePage(EditorPage::Function);
            break;
        case kClear:
            model_.clearKey();
            break;
        case kOnScreenKeyboard:
            startOnScreenKeyboard();
            return;
        case kAddMacro:
            model_.addMacro();
            break;
        case kDeleteMacro:
            model_.deleteMacro();
            break;
        case kRecord:
            onRecord();
            return;
        case kDeleteAction:
            model_.deleteAction();
            break;
        case kClearActions:
            model_.clearActions();
            break;
        case kMoveTop:
            model_.moveAction(ActionMove::Top);
            break;
        case kMoveUp:
            model_.moveAction(ActionMove::Up);
            break;
        case kMoveDown:
            model_.moveAction(ActionMove::Down);
            break;
        case kMoveBottom:
            model_.moveAction(ActionMove::Bottom);
            break;
        case kApply:
            onApply();
            return;
        case kOk:
            onApply();
            // Apply runs first, while the model is still open; accept then ends the session
            // through done.
            accept();
            return;
        case kCancel:
            reject();
            return;
        default:
            return;
    }
    refresh();
}

void Tessera_DlgComposite::onApply() {
    // A typed name or delay still in its field counts.
    if (QWidget* focus = QApplication::focusWidget(); focus && actions_->isAncestorOf(focus)) {
        actions_->setFocus();
    }
    const EditorApplyResult result = model_.apply();
    // The applied state becomes the new base of the history, so undo cannot take back what was
    // stored.
    startHistory();
    recordTicker_.stop();
    refresh();
    emit applied(result);
}

void Tessera_DlgComposite::onRecord() {
    // true means a recording has started; recordStart_ feeds the seconds shown in the status line.
    if (model_.toggleRecording(clock_())) {
        recordStart_ = clock_();
        recordTicker_.start();
    } else {
        recordTicker_.stop();
    }
    refresh();
}

void Tessera_DlgComposite::startOnScreenKeyboard() {
    // The first program that is found and starts wins; a program that is found but fails to start
    // lets the next one be tried.
    for (const char* name : kOnScreenKeyboards) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) continue;
        if (QProcess::startDetached(program, {})) return;
    }
    // Reached only when no program could be started.
    MessageBoxes::inform(this, text("COMPOSITE_NO_OSK"));
}

void Tessera_DlgComposite::onMacroChosen(int index) {
    model_.selectMacro(index);
    refresh();
}

void Tessera_DlgComposite::onMacroNameTyped(const QString& typed) {
    // With no macro selected, typing may add one, so the whole dialog is refreshed to list it.
    const bool created = model_.currentMacro() < 0;
    model_.typeMacroName(typed.toStdU16String());
    if (created) {
        refresh();
        return;
    }
    // Only the item's text changes; the field keeps what the user is typing.
    QLineEdit* field = macroList_->lineEdit();
    // A full refresh would rebuild the combo, because a name has changed, and reset its edit text.
    // Instead only the item's text is updated, with signals blocked. The field is then written
    // back cut to the name limit, and the cursor is put back where it was.
    const int cursor = field->cursorPosition();
    {
        const QSignalBlocker block(macroList_);
        macroList_->setItemText(model_.currentMacro(),
                                QString::fromStdU16String(model_.current()->name));
    }
    field->setText(typed.left(static_cast<int>(kMaxMacroNameChars)));
    field->setCursorPosition(cursor);
    buttons_[kApply]->setEnabled(model_.dirty());
    // Merged under MacroName: each keystroke on the same macro joins one undo step.
    settle(KeyEditStep::MacroName);
}

void Tessera_DlgComposite::onRepeatCountEdited(const QString& typed) {
    // The model parses the text and returns the count it keeps; a typed text that differs from
    // that number written out is replaced by it.
    const int value = model_.setRepeatCountText(typed.toStdString());
    // An empty field is left for the user to type into; it counts as 1 meanwhile.
    if (!typed.isEmpty() && typed != QString::number(value)) {
        repeatCount_->setText(QString::number(value));
    }
    buttons_[kApply]->setEnabled(model_.dirty());
    settle(KeyEditStep::RepeatCount);
}

void Tessera_DlgComposite::onUndoShortcut(bool redo) {
    // settled_ is null outside a session, because done resets it, so the shortcut then does
    // nothing.
    if (!model_.isOpen() || !settled_) return;
    if (model_.recording()) {
        // The recording ends and becomes a step of its own, without the modifiers held for
        // the shortcut.
        model_.toggleRecording(clock_());
        // Trailing presses of Ctrl or Shift are removed from the end, newest first, until a
        // release or another key is last.
        bool trimmed = false;
        while (!model_.actions().empty() && !model_.actions().back().isRelease &&
               isShortcutModifier(model_.actions().back().key)) {
            model_.selectAction(model_.actions().size() - 1);
            model_.deleteAction();
            trimmed = true;
        }
        if (trimmed && !model_.actions().empty()) {
            model_.setActionDelayText(model_.actions().size() - 1, "0");
        }
        // refresh ends in settle, which now that recording has stopped pushes the recording as a
        // step if it changed anything; the undo or redo below then acts on the history.
        refresh();
    } else if (!sameEdits(*settled_, model_)) {
        // A modifier pressed for the shortcut was captured as the key's function.
        restoreState(settled_);
    }
    if (redo) {
        // The stack calls the step's restore callback, which rebuilds the model and refreshes the
        // dialog.
        steps_.redo();
    } else {
        steps_.undo();
    }
}

void Tessera_DlgComposite::startHistory() {
    steps_.clear();
    // A copy of the model as it stands; steps hold such copies, never the live model.
    settled_ = std::make_shared<const CompositeEditor>(model_);
}

void Tessera_DlgComposite::settle(KeyEditStep::MergeId mergeId) {
    // A recording becomes one step when it ends.
    if (!settled_ || !model_.isOpen() || model_.recording()) return;
    auto now = std::make_shared<const CompositeEditor>(model_);
    // Unchanged edits move the base without making a step, so a selection change folds into the
    // before state of the next real step.
    if (!sameEdits(*settled_, model_)) {
        // The step is pushed with its change already made, and its made_ flag turns the stack's
        // immediate redo into nothing. A step with a merge id may join the previous step.
        steps_.push(new KeyEditStep(settled_, now, mergeId,
                                    [this](const KeyEditStep::State& s) { restoreState(s); }));
    }
    settled_ = std::move(now);
}

void Tessera_DlgComposite::restoreState(const KeyEditStep::State& state) {
    // The record-delay choice is a setting, stored when it is clicked: no step takes it back.
    const int recordDelay = model_.recordDelayMode();
    // The model holds references to its services and so cannot be assigned: it is built
    // anew in place, where the action list's model finds it.
    static_assert(std::is_nothrow_move_constructible_v<CompositeEditor>);
    // The shared snapshot is copied rather than moved, because undo steps keep it for later.
    CompositeEditor copy(*state);
    std::destroy_at(&model_);
    std::construct_at(&model_, std::move(copy));
    if (model_.recordDelayMode() != recordDelay) model_.toggleRecordDelay();
    // The restored state becomes the base, so the settle in refresh below finds no difference and
    // pushes nothing.
    settled_ = state;
    recordTicker_.stop();
    refresh();
}

Tessera_DlgComposite::ImageSet Tessera_DlgComposite::currentSet() const {
    switch (model_.page()) {
        case EditorPage::Macro:
            // Macro editing for G9 alone uses its own picture set.
            return model_.target().macroOnly ? Macro2Set : MacroSet;
        case EditorPage::Media:
            return MediaSet;
        case EditorPage::Function:
            return FunctionSet;
        case EditorPage::SingleKey:
            break;
    }
    return KeySet;
}

void Tessera_DlgComposite::refresh() {
    // wasRefreshing puts back the outer value, so a refresh nested inside another keeps the guard
    // until the outer one ends.
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    refreshPage();
    refreshMacroList();
    refreshActions();
    refreshRecording();
    refreshing_ = wasRefreshing;
    // settle runs after the guard is lifted and after every part is redrawn, so each model change
    // made before a refresh can become a step.
    settle();
}

void Tessera_DlgComposite::refreshPage() {
    const ImageSet set = currentSet();
    // Button faces are cut from the set's pictures at each button's position, and only when the
    // set changes.
    if (set != shownSet_) {
        shownSet_ = set;
        const SkinStateImages& images = sets_[set];
        for (auto& [id, b] : buttons_) b->setFaces(images.faces(b->geometry().topLeft()));
        update();
    }
    const EditorPage page = model_.page();
    for (QWidget* w : keyPage_) w->setVisible(page == EditorPage::SingleKey);
    for (QWidget* w : macroPage_) w->setVisible(page == EditorPage::Macro);
    for (QWidget* w : mediaPage_) w->setVisible(page == EditorPage::Media);
    for (QWidget* w : functionPage_) w->setVisible(page == EditorPage::Function);
    const bool macroOnly = model_.target().macroOnly;
    // For G9 only the macro page can be chosen.
    for (const int id : {kPageKey, kPageMedia, kPageFunction, kClear}) {
        buttons_[id]->setEnabled(!macroOnly);
    }
    const std::pair<int, EditorPage> pages[] = {{kPageKey, EditorPage::SingleKey},
                                                {kPageMacro, EditorPage::Macro},
                                                {kPageMedia, EditorPage::Media},
                                                {kPageFunction, EditorPage::Function}};
    for (const auto& [id, p] : pages) buttons_[id]->setSelected(p == page);
    const QString hint = text(macroOnly ? "MACRO_EDIT_TISHI" : "KEY_SETTING_TISHI");
    hint_->setText(hint);
    setWindowTitle(hint);

    const bool pointer = model_.pointerMode();
    keyboardMode_->setChecked(!pointer);
    mouseMode_->setChecked(pointer);
    keyField_->setEnabled(!pointer);
    mouseList_->setEnabled(pointer);
    const KeyCode captured = model_.capturedKey();
    keyField_->setText(captured == kNoKey ? QString()
                                          : QString::fromStdString(keyName(lang_, captured)));
    setRow(mouseList_, model_.mouseItem());
    setRow(mediaList_, model_.mediaItem());
    setRow(functionList_, model_.functionItem());
}

void Tessera_DlgComposite::refreshMacroList() {
    const auto& macros = model_.macros();
    // The combo is rebuilt only when its names differ from the model's, so an unchanged list keeps
    // its items untouched.
    bool same = macroList_->count() == static_cast<int>(macros.size());
    for (int i = 0; same && i < macroList_->count(); ++i) {
        same = macroList_->itemText(i).toStdU16String() == macros[static_cast<std::size_t>(i)].name;
    }
    // Signals stay blocked while the items and the index are set, so nothing reaches the model
    // from here.
    const QSignalBlocker block(macroList_);
    if (!same) {
        macroList_->clear();
        for (const MacroRecord& m : macros) macroList_->addItem(QString::fromStdU16String(m.name));
    }
    if (macroList_->currentIndex() != model_.currentMacro() || !same) {
        macroList_->setCurrentIndex(model_.currentMacro());
        // With no macro selected the edit text is emptied, so a typed name starts from blank.
        if (model_.currentMacro() < 0) macroList_->setEditText(QString());
    }
    // The field is left alone while it has focus, so text being typed, even an empty field, is not
    // overwritten.
    if (!repeatCount_->hasFocus()) repeatCount_->setText(QString::number(model_.repeatCount()));
}

void Tessera_DlgComposite::refreshActions() {
    // The view rereads all rows; the model's selected action is then made current and scrolled
    // into view.
    actionModel_->reload();
    if (const auto row = model_.selectedAction()) {
        const QModelIndex index = actionModel_->index(static_cast<int>(*row), 0);
        actions_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        actions_->scrollTo(index);
    }
}

void Tessera_DlgComposite::refreshRecording() {
    const bool recording = model_.recording();
    // This also stops the ticker when the recording ended inside the model, e.g. when a cell edit
    // stopped it.
    if (!recording) recordTicker_.stop();
    CPngButton* record = buttons_[kRecord];
    record->setText(recording ? text("MACRO_ACTION_STOP_RECORD") : text("A_RECORD"));
    record->setSelected(recording);
    const bool hasMacro = model_.current() != nullptr;
    for (const int id :
         {kRecord, kMoveTop, kMoveUp, kMoveDown, kMoveBottom, kDeleteAction, kClearActions}) {
        // Record and the action buttons need a macro; adding or deleting a macro and the macro
        // list are also locked while recording.
        buttons_[id]->setEnabled(hasMacro);
    }
    buttons_[kAddMacro]->setEnabled(!recording);
    buttons_[kDeleteMacro]->setEnabled(!recording && hasMacro);
    macroList_->setEnabled(!recording);
    recordDelay_->setChecked(model_.recordDelayMode() == 1);

    // The live counter: actions in the macro and, while recording, the time since its start.
    QString status;
    if (hasMacro) {
        status = QString::fromStdString(
            formatWithUnsigned(lang_.text("MACRO_RECORD_COUNT", languageIndex_),
                               static_cast<std::uint32_t>(model_.actions().size())));
        if (recording) {
            // E.g. 2500 ms since the start shows 2 seconds.
            const std::uint64_t elapsed = clock_() - recordStart_;
            status += QStringLiteral("  \u00b7  ") +
                      QString::fromStdString(
                          formatWithUnsigned(lang_.text("MACRO_RECORD_SECONDS", languageIndex_),
                                             static_cast<std::uint32_t>(elapsed / 1000)));
        }
    }
    recordStatus_->setText(status);
    buttons_[kApply]->setEnabled(model_.dirty());
}

bool Tessera_DlgComposite::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys typed in other windows, or arriving when no session is open, pass through untouched.
    if (!widget || widget->window() != this || !model_.isOpen()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool release = event->type() == QEvent::KeyRelease;
    // The model gets the key from its native scan code; Qt's own key code is used only for the
    // Return and Escape test below.
    const KeyEvent native =
        keyEventOfNativeKeycode(key->nativeScanCode(), release, key->isAutoRepeat());
    const RecorderKeyEvent recorded{native.virtualKey, native.keyData, release,
                                    key->isAutoRepeat()};
    // A swallowed event goes no further; one passed on may come back here from the parent
    // widgets, and passing it on again changes nothing.
    const KeyEventDisposition disposition = model_.onKeyEvent(recorded, clock_());
    // A captured key becomes a step when it is released: a modifier pressed for the undo
    // shortcut is taken back by the shortcut itself.
    if (release) settle();
    // A swallowed key redraws the page, the actions and the recording status, but not the macro
    // list, under the refresh guard.
    if (disposition == KeyEventDisposition::Swallow) {
        const bool wasRefreshing = refreshing_;
        refreshing_ = true;
        refreshPage();
        refreshActions();
        refreshRecording();
        refreshing_ = wasRefreshing;
        return true;
    }
    // Return and Escape neither confirm nor cancel the editor; a cell editor still takes
    // them.
    return isEnterOrEscape(key->key()) && !actions_->isAncestorOf(widget);
}

void Tessera_DlgComposite::paintEvent(QPaintEvent*) {
    // The background is the Normal picture of the set on screen; refreshPage calls update when the
    // set changes.
    const QPixmap& background = sets_[shownSet_].surface(ButtonFace::Normal);
    if (background.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // a dense picture at 150 %
    p.drawPixmap(0, 0, background);
}

}  // namespace tessera
