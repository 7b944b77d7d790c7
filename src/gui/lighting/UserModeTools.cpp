/*
 * Keeps the user-mode list and the two tool buttons in step with the key colour model for the
 * selected profile. refresh draws the list, the colours and the tool from the model. Choosing a
 * mode asks the model for an upload, redraws the panel and repaints the keys before queuing it.
 * Editing the text renames the current mode in place.
 */
#include "gui/lighting/UserModeTools.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingPanelView.h"
#include "gui/lighting/KeyPainter.h"
#include "gui/lighting/LightingPanelCommon.h"
#include "gui/lighting/LightingPanelControls.h"
#include "gui/lighting/LightingTransactionQueue.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"

namespace tessera {

UserModeTools::UserModeTools(MainWindowContext& context, LightingPanelControls& controls,
                             LightingTransactionQueue& queue, KeyPainter& painter, QObject* parent)
    : QObject(parent), context_(context), controls_(controls), queue_(queue), painter_(painter) {
    // Tool 0 is paint and tool 1 is base; showTool maps the number to both buttons' pictures.
    connect(controls_.toolPaint, &PictureButton::clicked, this, [this] { onTool(0); });
    connect(controls_.toolBase, &PictureButton::clicked, this, [this] { onTool(1); });
    // activated fires only on the user's choice, not on the index that refresh sets.
    connect(controls_.userModes, &QComboBox::activated, this, &UserModeTools::onUserModeChosen);
    connect(controls_.userModes->lineEdit(), &QLineEdit::textEdited, this,
            &UserModeTools::onUserModeEdited);
}

void UserModeTools::refresh() {
    const KeyColourModel& colours = context_.colours;
    {
        const QSignalBlocker quiet(controls_.userModes);
        controls_.userModes->clear();
        for (const std::string& name : colours.modeNames()) {
            controls_.userModes->addItem(QString::fromStdString(name));
        }
        controls_.userModes->setCurrentIndex(colours.currentMode());
    }
    controls_.paintColour->setColour(toQColor(colours.settings().paintColour));
    controls_.baseColour->setColour(toQColor(colours.settings().baseColour));
    showTool(colours.settings().tool);
}

void UserModeTools::showTool(int tool) {
    const std::array<std::string, 2> tools = toolPictures(tool);
    controls_.show(controls_.toolPaint, tools[0]);
    controls_.show(controls_.toolBase, tools[1]);
}

void UserModeTools::onTool(int tool) {
    context_.colours.setTool(selectedProfile(context_), tool);
    showTool(tool);
}

void UserModeTools::onUserModeChosen(int index) {
    LightingTransaction upload = context_.colours.selectUserMode(selectedProfile(context_), index);
    if (!upload.empty()) painter_.forgetSteps();  // a page loaded anew
    refresh();
    if (lightingPanelOpen(context_) && painter_.userEffectListed()) painter_.paintKeyButtons();
    // Queued last, after the panel shows the new mode; an empty upload sends nothing.
    queue_.send(std::move(upload));
}

void UserModeTools::onUserModeEdited(const QString& text) {
    QComboBox* list = controls_.userModes;
    const int mode = context_.colours.currentMode();
    context_.colours.renameUserMode(selectedProfile(context_), text.toStdString());
    const QSignalBlocker quiet(list);
    // setText moves the cursor to the end, so the position is saved and put back. setText raises
    // no textEdited, so this handler does not run again.
    const int cursor = list->lineEdit()->cursorPosition();
    list->setItemText(mode, text);
    list->lineEdit()->setText(text);
    list->lineEdit()->setCursorPosition(cursor);
}

}  // namespace tessera
