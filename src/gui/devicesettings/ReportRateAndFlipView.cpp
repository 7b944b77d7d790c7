/*
 * Creates and runs two groups of controls, placed on the main window from its skin settings: four
 * exclusive report-rate buttons with a caption, and three flip buttons with two arrow pictures.
 * Each widget is stored in controls_ under its control id, so control() can return it by id. A
 * click on a rate button builds a transaction from the current lighting state and passes it to
 * send_. showReportRates sets the check marks from outside. A flip click toggles the stored flip
 * value, and applyFlipView then enables the matching function or digit keys and swaps the arrow
 * pictures.
 */
#include "gui/devicesettings/ReportRateAndFlipView.h"

#include <QButtonGroup>
#include <QLabel>

#include "core/keys/ControlIds.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/FlipView.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPalette.h"
#include "gui/skin/SkinPictures.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"

namespace tessera {

namespace {

using namespace control;

constexpr int kReportRateLabel = 1204;
constexpr std::array<int, 4> kReportRateButtons = {kReportRate1, kReportRate2, kReportRate3,
                                                   kReportRate4};

}  // namespace

ReportRateAndFlipView::ReportRateAndFlipView(MainWindowContext& context,
                                             std::function<void(LightingTransaction)> send,
                                             QObject* parent)
    : QObject(parent), context_(context), send_(std::move(send)) {
    // The arrow sheet is loaded once here and reused by every applyFlipView call.
    arrowSheet_ = loadSkinPixmap(context_.window.skinPath(QStringLiteral("Arrow.jpg")));
    createReportRates();
    createFlipView();
}

void ReportRateAndFlipView::createReportRates() {
    caption_ = new QLabel(&context_.window);
    // The caption uses the same control<id> object name and controlId property as the buttons
    // below.
    caption_->setObjectName(QStringLiteral("control%1").arg(kReportRateLabel));
    caption_->setProperty("controlId", kReportRateLabel);
    placeControl(*caption_, context_.window.ini(), QStringLiteral("CONTROL_UsbStatic"));
    caption_->setStyleSheet(SkinPalette::labelStyle());
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This text shows only until applyLanguage replaces it with the language table's "Usb" entry.
    caption_->setText(QStringLiteral("报告率"));
    caption_->show();
    controls_[kReportRateLabel] = caption_;

    // The group is owned by this object, not by the window. Because it is exclusive, checking one
    // rate button unchecks the others.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const char* rateKeys[4] = {"FUNC_REPORT1", "FUNC_REPORT2", "FUNC_REPORT3", "FUNC_REPORT4"};
    for (int i = 0; i < 4; ++i) {
        auto* rate = new CPngButton(&context_.window);
        const int id = kReportRateButtons[static_cast<std::size_t>(i)];
        rate->setObjectName(QStringLiteral("control%1").arg(id));
        rate->setProperty("controlId", id);
        placeImageButton(*rate, context_.window.ini(), QString::fromLatin1(rateKeys[i]),
                         context_.images);
        rate->setCheckable(true);
        // Group id i is the button's position 0..3. The same index goes to onReportRate and is
        // used by showReportRates.
        group->addButton(rate, i);
        // Keeps the selected picture in step with the checked state, including when the group
        // unchecks a button.
        connect(rate, &CPngButton::toggled, rate, &CPngButton::setSelected);
        // A click sends at once. The check marks change from outside only when showReportRates is
        // called again.
        connect(rate, &CPngButton::clicked, this, [this, i] { onReportRate(i); });
        reportRates_[static_cast<std::size_t>(i)] = rate;
        controls_[id] = rate;
    }
}

void ReportRateAndFlipView::createFlipView() {
    const std::pair<int, const char*> flips[] = {
        {kFlip0, "FLIP_0"}, {kFlip1, "FLIP_1"}, {kFlip2, "FLIP_2"}};
    for (const auto& [id, key] : flips) {
        auto* flip = new CPngButton(&context_.window);
        flip->setObjectName(QStringLiteral("control%1").arg(id));
        flip->setProperty("controlId", id);
        placeImageButton(*flip, context_.window.ini(), QString::fromLatin1(key), context_.images);
        controls_[id] = flip;
        if (id == kFlip0) {
            flip->setAttribute(Qt::WA_TransparentForMouseEvents);  // an indicator only
        } else {
            connect(flip, &CPngButton::clicked, this, &ReportRateAndFlipView::onFlip);
        }
    }
    // The arrows are named but not placed here. applyFlipView positions them and picks their
    // pictures.
    leftArrow_ = new CPngButton(&context_.window);
    rightArrow_ = new CPngButton(&context_.window);
    leftArrow_->setObjectName(QStringLiteral("LEFT_ARROW"));
    rightArrow_->setObjectName(QStringLiteral("RIGHT_ARROW"));
    for (CPngButton* arrow : {leftArrow_, rightArrow_}) {
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);  // they show the flip view
    }
    // Starts from the flip value kept in the settings, so the key panel matches it before any
    // click.
    applyFlipView(FlipView(context_.app.settings).stored());
}

QWidget* ReportRateAndFlipView::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

void ReportRateAndFlipView::showReportRates(const std::array<bool, 4>& selected) {
    // selected is also set directly, because toggled, and so setSelected, is not emitted when the
    // checked state does not change.
    for (std::size_t i = 0; i < reportRates_.size(); ++i) {
        reportRates_[i]->setChecked(selected[i]);
        reportRates_[i]->setSelected(selected[i]);
    }
}

void ReportRateAndFlipView::applyLanguage(int index) {
    caption_->setText(QString::fromStdString(context_.app.lang.lightText("Usb", index)));
}

void ReportRateAndFlipView::onReportRate(int index) {
    // The model is built from the lighting state at the moment of the click. The transaction it
    // returns for the rate index goes out through send_.
    send_(LightingPanelModel(context_.lighting.state()).onReportRate(index));
}

void ReportRateAndFlipView::onFlip() {
    // toggle returns the new flip value, which is applied at once.
    applyFlipView(FlipView(context_.app.settings).toggle());
}

void ReportRateAndFlipView::applyFlipView(int flip) {
    const FlipButtons enabled = FlipView::buttonsFor(flip);
    for (const int id : kFlipFunctionButtons) {
        // Ids the key panel has no button for are skipped.
        if (CPngButton* key = context_.controls.keys().button(id))
            key->setEnabled(enabled.functionKeysEnabled);
    }
    for (const int id : kFlipDigitButtons) {
        if (CPngButton* key = context_.controls.keys().button(id))
            key->setEnabled(enabled.digitKeysEnabled);
    }
    // Example: flip 0 uses the UP_ARROW_LEFT1 and UP_ARROW_RIGHT1 pictures; any other value uses
    // the ...2 pictures.
    const int face = flip == 0 ? 1 : 2;
    placeArrowButton(*leftArrow_, context_.window.ini(), QStringLiteral("LEFT_ARROW"),
                     QStringLiteral("UP_ARROW_LEFT%1").arg(face), arrowSheet_);
    placeArrowButton(*rightArrow_, context_.window.ini(), QStringLiteral("RIGHT_ARROW"),
                     QStringLiteral("UP_ARROW_RIGHT%1").arg(face), arrowSheet_);
    // Flip0 takes no clicks, so it is repainted here after each change.
    if (QWidget* flip0 = control(kFlip0)) flip0->update();
}

}  // namespace tessera
