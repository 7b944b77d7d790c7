/*
 * Adds a user-mode submenu and, when a rules part is given, a pause item to the tray menu ahead of
 * a given action, followed by a separator. The items are created once. refresh rewrites their
 * texts, checks and visibility from the rules, the active profile's effect and its user-mode file.
 * It runs on construction, each time the menu opens and on every rules change. Choosing a mode
 * queues the lighting upload on the transaction runner.
 */
#include "gui/app/TrayRulesMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <memory>

#include "core/device/DeviceLink.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingTransaction.h"
#include "gui/apprules/AppRulesPart.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/TransactionRunner.h"

namespace tessera {

namespace {

// The effect the keyboard shows on `profile`: the panel's decoded record when it is that
// profile's, else the record as read.
int effectOf(const LightingBlock& lighting, DeviceLink& link, int profile) {
    // The selected profile is read from the panel's decoded state. For any other profile the
    // effect field comes from that profile's record in the image.
    if (link.keyboard().selectedProfile.load() == profile) return lighting.state().effect;
    return recordOfProfile(lighting.image(), profile)[field::kEffect];
}

}  // namespace

TrayRulesMenu::TrayRulesMenu(QMenu& menu, QAction* before, MainWindowContext& context,
                             AppRulesPart* rules, std::function<QString(const char*)> text)
    : QObject(&menu), context_(context), rules_(rules), text_(std::move(text)) {
    modes_ = new QMenu(&menu);
    modes_->setObjectName(QStringLiteral("trayUserModes"));
    auto* group = new QActionGroup(modes_);
    for (int n = 0; n < kUserModeCount; ++n) {
        // The number is only a placeholder; refresh replaces it with the mode's name.
        QAction* item = modes_->addAction(QString::number(n));
        item->setObjectName(QStringLiteral("trayUserMode%1").arg(n));
        item->setCheckable(true);
        // The action group makes the mode items exclusive, so checking one unchecks the others.
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, n] { loadUserMode(n); });
        modeItems_[static_cast<std::size_t>(n)] = item;
    }
    menu.insertMenu(before, modes_);
    if (rules_) {
        pause_ = new QAction(&menu);
        pause_->setObjectName(QStringLiteral("trayPauseRules"));
        pause_->setCheckable(true);
        menu.insertAction(before, pause_);
        connect(pause_, &QAction::triggered, this, [this](bool on) {
            rules_->setPaused(on);
            refresh();
        });
        // Rule changes made elsewhere keep the pause mark in step.
        connect(rules_, &AppRulesPart::rulesChanged, this, &TrayRulesMenu::refresh);
    }
    menu.insertSeparator(before);
    connect(&menu, &QMenu::aboutToShow, this, &TrayRulesMenu::refresh);
    refresh();
}

void TrayRulesMenu::refresh() {
    if (pause_) {
        pause_->setText(text_("RULES_PAUSE"));
        pause_->setChecked(rules_->rules().paused);
    }
    const int active = context_.app.keyboard.activeProfileIndex.load();
    // The submenu shows only when there is a valid active profile, the keyboard supports user
    // modes and the profile's effect is the user-defined one; an active index of -1 hides it.
    const bool shown = active >= 0 && context_.lighting.supportsUserModes() &&
                       effectOf(context_.lighting, context_.link, active) == kUserDefinedEffect;
    modes_->setTitle(text_("MENU_USER_MODES"));
    modes_->menuAction()->setVisible(shown);
    // While hidden, the items keep their old texts, and the mode file is read only when the
    // submenu is shown.
    if (!shown) return;
    const UserModeFile file = UserModeFile::ofProfile(context_.app.paths, active);
    const auto names = file.names();
    const int present = file.presentMode();
    for (int n = 0; n < kUserModeCount; ++n) {
        QAction* item = modeItems_[static_cast<std::size_t>(n)];
        item->setText(QString::fromStdString(names[static_cast<std::size_t>(n)]));
        // A present mode outside 0..kUserModeCount-1 leaves every item unchecked.
        item->setChecked(n == present);
    }
}

void TrayRulesMenu::loadUserMode(int mode) {
    const int active = context_.app.keyboard.activeProfileIndex.load();
    if (active < 0) return;
    // As the lighting panel's user-mode list: the mode becomes current and its page is sent
    // once the keyboard is free.
    auto upload =
        std::make_shared<LightingTransaction>(context_.colours.selectUserMode(active, mode));
    TransactionRunner& runner = context_.runner;
    DeviceLink& link = context_.link;
    runner.whenIdle(
        [&runner, &link, upload] { runner.run([&link, upload] { upload->send(link); }); });
    refresh();
}

}  // namespace tessera
