/*
 * Builds the main window's controls from the skin and keeps each button that has a control id in a
 * map, so that later calls (captions, profile marks, the bank, Apply, the busy state) reach it by
 * id. The constructor has to run first, since those methods index the map directly. It places the
 * table's buttons, sets their fonts and states, then creates the key panel, the busy picture with
 * its frames and timer, and the two menus. Window buttons report clicks as command(id), and key
 * clicks are passed on from the panel as keyClicked.
 */
#include "gui/mainwindow/MainWindowControls.h"

#include <QLabel>
#include <QMenu>

#include "core/keys/ControlIds.h"
#include "core/lang/LanguageTables.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPictures.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"

namespace tessera {
namespace {

// Each timer tick shows the next frame, so ten frames at 50 ms make one full turn every 500 ms.
constexpr int kProgressPeriodMs = 50;
constexpr int kProgressFrames = 10;  // "jdt1.bmp" .. "jdt10.bmp"

// Id 0 marks a picture without a control id: it is placed but neither kept in buttons_ nor
// connected.
struct ButtonEntry {
    int id;
    const char* skinKey;
};

// The window's own image buttons; the keyboard picture places its keys itself.
constexpr ButtonEntry kButtons[] = {
    {control::kOk, "CONTROL_OK"},
    {control::kCancel, "CONTROL_CANCEL"},
    {control::kApply, "CONTROL2_APPLY"},
    {control::kDefault, "FUNC_DEFAULT"},
    {control::kLink, "LUMERA_LINK"},
    {0, "LUMERA_VER"},
    {control::kHelp, "CONTROL_HELP"},
    {control::kMinimize, "CONTROL_MINIMIZE"},
    {control::kClose, "CONTROL_CLOSE"},
    {control::kMenu, "CONTROL_MENU"},
    {control::kProfiles, "FUNC_PROFILES"},
    {control::kMacro, "FUNC_MACRO"},
    {control::kProfile1, "FUNC_PROFILE1"},
    {control::kProfile1 + 1, "FUNC_PROFILE2"},
    {control::kProfile1 + 2, "FUNC_PROFILE3"},
    {control::kSwitch, "FUNC_SWITCH"},
    {control::kLockCaps, "LOCK_CAPS"},
    {control::kLockNum, "LOCK_NUM"},
    {control::kLockScroll, "LOCK_SCROLL"},
    {control::kBankIndicator, "LOCK_AB"},
    {control::kWebSite, "CONTROL_Network"},
    {control::kWebSite + 1, "CONTROL_Facebook"},
    {control::kWebSite + 2, "CONTROL_twitter"},
};

}  // namespace

MainWindowControls::MainWindowControls(CBaseDialog& window, const SkinStateImages& images)
    : QObject(&window) {
    for (const ButtonEntry& entry : kButtons)
        addButton(window, images, entry.id, QString::fromLatin1(entry.skinKey));
    for (const int id : {control::kOk, control::kCancel, control::kDefault, control::kProfile1,
                         control::kProfile1 + 1, control::kProfile1 + 2, control::kProfiles}) {
        buttons_[id]->setCaptionFont(CPngButton::defaultCaptionFamily(), 9, true);
    }
    for (const int id : {control::kMacro, control::kApply}) {
        buttons_[id]->setCaptionFont(QStringLiteral("Arial Unicode MS"), 10, true);
    }
    buttons_[control::kSwitch]->hide();  // hidden in the window's layout
    for (const int id : {control::kLockCaps, control::kLockNum, control::kLockScroll}) {
        buttons_[id]->setEnabled(false);  // the PC's lock state is not followed
    }
    // The bank indicator shows two states and lets mouse clicks pass through it, so only showBank
    // changes it.
    CPngButton* bank = buttons_[control::kBankIndicator];
    bank->setTwoState(true);
    bank->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttons_[control::kApply]->setEnabled(false);

    // The key panel is another child of the window; its clicks leave as this object's keyClicked,
    // and button() asks it for ids not in buttons_.
    keys_ = new KeyButtonPanel(window, window.ini(), images);
    connect(keys_, &KeyButtonPanel::keyClicked, this, &MainWindowControls::keyClicked);

    progress_ = new QLabel(&window);
    progress_->setObjectName(QStringLiteral("control%1").arg(control::kProgress));
    placeControl(*progress_, window.ini(), QStringLiteral("CONTROL_JDTStatic"));
    progress_->setScaledContents(true);
    // A frame file that is missing or unreadable is skipped, so progressFrames_ may hold fewer
    // than ten frames or none.
    for (int i = 1; i <= kProgressFrames; ++i) {
        const QPixmap frame = loadSkinPixmap(window.skinPath(QStringLiteral("jdt%1.bmp").arg(i)));
        if (!frame.isNull()) progressFrames_.push_back(frame);
    }
    if (!progressFrames_.empty()) progress_->setPixmap(progressFrames_.front());
    progress_->hide();
    progressTimer_.setInterval(kProgressPeriodMs);
    // The frame advances modulo the number loaded: with 7 frames, frame 6 is followed by frame 0.
    // With none, the label keeps what it shows.
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        if (progressFrames_.empty()) return;
        progressFrame_ = (progressFrame_ + 1) % static_cast<int>(progressFrames_.size());
        progress_->setPixmap(progressFrames_[static_cast<std::size_t>(progressFrame_)]);
    });

    profileMenu_ = new QMenu(&window);
    buttonMenu_ = new QMenu(&window);
}

CPngButton* MainWindowControls::addButton(CBaseDialog& window, const SkinStateImages& images,
                                          int controlId, const QString& skinKey) {
    auto* b = new CPngButton(&window);
    // A button without an id is named by its skin key (the tab order finds "LUMERA_VER" this way);
    // any other is "control" plus its id.
    b->setObjectName(controlId ? QStringLiteral("control%1").arg(controlId) : skinKey);
    b->setProperty("controlId", controlId);
    placeImageButton(*b, window.ini(), skinKey, images);
    // The id is captured by value, so each button emits command with its own id.
    if (controlId) {
        buttons_[controlId] = b;
        connect(b, &CPngButton::clicked, this, [this, controlId] { emit command(controlId); });
    }
    return b;
}

// The window's own buttons are looked up first, then the key panel answers for key and G buttons.
CPngButton* MainWindowControls::button(int controlId) const {
    const auto found = buttons_.find(controlId);
    if (found != buttons_.end()) return found->second;
    return keys_->button(controlId);
}

void MainWindowControls::applyLanguage(const LanguageTables& lang, int index,
                                       bool colourSelection) {
    auto text = [&](const char* key) { return QString::fromStdString(lang.text(key, index)); };
    buttons_[control::kHelp]->setToolTip(text("MAIN_HELP_PROMPT"));
    buttons_[control::kMinimize]->setToolTip(text("MAIN_MINIMIZE_PROMPT"));
    buttons_[control::kMenu]->setToolTip(text("MAIN_MENU_PROMPT"));
    buttons_[control::kClose]->setToolTip(text("MAIN_CLOSE_PROMPT"));
    const std::pair<int, const char*> captions[] = {
        {control::kProfile1, "PROFILE_1"},      {control::kProfile1 + 1, "PROFILE_2"},
        {control::kProfile1 + 2, "PROFILE_3"},  {control::kMacro, "PROFILE_MACRO"},
        {control::kDefault, "PROFILE_DEFAULT"}, {control::kOk, "PROFILE_OK"},
        {control::kCancel, "PROFILE_CANCLE"},   {control::kApply, "PROFILE_APPLY"},
    };
    for (const auto& [id, key] : captions) buttons_[id]->setText(text(key));
    buttons_[control::kSwitch]->setText(
        text(colourSelection ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT"));
}

void MainWindowControls::markProfileButtons(int active) {
    // For example, active 1 selects the second button and clears the other two; -1, or any value
    // outside 0..2, clears all three.
    for (int p = 0; p < 3; ++p) buttons_[control::kProfile1 + p]->setSelected(p == active);
}

void MainWindowControls::showBank(bool bankB) {
    buttons_[control::kBankIndicator]->setIndicatorOn(bankB);
    keys_->labelBank(bankB);
}

void MainWindowControls::setApplyEnabled(bool enabled) {
    buttons_[control::kApply]->setEnabled(enabled);
}

void MainWindowControls::showBusy(bool busy) {
    // Stopping leaves progressFrame_ where it was; the next start resets it to the first frame.
    if (!busy) {
        progressTimer_.stop();
        progress_->hide();
        return;
    }
    progressFrame_ = 0;
    if (!progressFrames_.empty()) progress_->setPixmap(progressFrames_.front());
    progress_->show();
    progressTimer_.start();
}

}  // namespace tessera
