#include "gui/mainwindow/KeyButtonPanel.h"

#include <span>

#include "core/keys/KeyCodes.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/WorkingProfile.h"
#include "gui/mainwindow/KeyboardSurface.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"

namespace tessera {

KeyButtonPanel::KeyButtonPanel(QWidget& window, const CIniFile& ini, const SkinStateImages& images)
    : QObject(&window) {
    for (const KeyButton& key : KeyButtonTable) {
        add(window, key.controlId, QString::fromStdString(skinKeyOfSlot(slotOfCode(key.key))), ini,
            images);
    }
    for (int j = 0; j < kGKeyButtons; ++j) {
        CPngButton* g =
            add(window, GKeyButtonTable[j], QStringLiteral("FUNC_G%1").arg(j + 1), ini, images);
        g->setCaptionFont(CPngButton::defaultCaptionFamily(), 8, true);
    }
    add(window, kFnControlId, QStringLiteral("KEY_FN"), ini, images);
    std::vector<CPngButton*> keys;
    keys.reserve(buttons_.size());
    for (const auto& [id, key] : buttons_) keys.push_back(key);
    surface_ = new KeyboardSurface(window, std::move(keys));
    labelBank(false);
}

CPngButton* KeyButtonPanel::add(QWidget& window, int controlId, const QString& skinKey,
                                const CIniFile& ini, const SkinStateImages& images) {
    auto* button = new CPngButton(&window);
    button->setObjectName(QStringLiteral("control%1").arg(controlId));
    button->setProperty("controlId", controlId);
    placeImageButton(*button, ini, skinKey, images);
    // Its face covers it whole: the window's background need not be drawn under it first.
    button->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(button, &CPngButton::clicked, this, [this, controlId] { emit keyClicked(controlId); });
    buttons_[controlId] = button;
    return button;
}

CPngButton* KeyButtonPanel::button(int controlId) const {
    const auto found = buttons_.find(controlId);
    return found == buttons_.end() ? nullptr : found->second;
}

void KeyButtonPanel::showKeyColour(int controlId, std::optional<QColor> colour) {
    CPngButton* target = button(controlId);
    if (target && target->keyColour() != colour) target->setKeyColour(colour);
}

void KeyButtonPanel::showKeyColours(std::span<const KeyLight> lights) {
    QRect changed;
    for (const KeyLight& light : lights) {
        CPngButton* target = button(light.controlId);
        if (!target || target->keyColour() == light.colour) continue;
        target->setKeyColour(light.colour, false);
        changed |= target->geometry();
    }
    surface_->repaintArea(changed);
}

void KeyButtonPanel::clearKeyColours() {
    QRect changed;
    for (const auto& [id, target] : buttons_) {
        if (target->keyColour()) {
            target->setKeyColour(std::nullopt, false);
            changed |= target->geometry();
        }
        target->setSelected(false);
    }
    surface_->repaintArea(changed);
}

void KeyButtonPanel::refreshButton(int controlId, const WorkingProfile& working,
                                   const LanguageTables& lang, int profile, bool bankB,
                                   bool colourSelection) {
    CPngButton* target = button(controlId);
    const auto ref = keyButtonOfControl(controlId);
    if (!target || !ref) return;
    if (profile < 0 || profile > 2) {
        target->setMarked(false);
        target->setSelected(false);
        target->setToolTip({});
        return;
    }
    const KeyEntry& entry =
        working.entries[static_cast<std::size_t>(entryIndexOfButton(profile, *ref, bankB))];
    const std::span<const MacroRecord> macros(working.macros);
    target->setMarked(entry.kind != KIND_DEFAULT);
    target->setToolTip(QString::fromStdString(keyButtonTooltip(lang, *ref, entry, macros)));
    // The selection mark lives in the entry numbered by the button's row.
    const int markRow = ref->isGKey ? ref->row + (bankB ? kGKeyButtons : 0) : ref->row;
    const KeyEntry& markEntry =
        working.entries[static_cast<std::size_t>(profile * kKeyEntriesPerBlock + markRow)];
    target->setSelected(colourSelection && markEntry.mark != 0);
}

void KeyButtonPanel::refresh(const WorkingProfile& working, const LanguageTables& lang, int profile,
                             bool bankB, bool colourSelection) {
    for (const KeyButton& key : KeyButtonTable) {
        refreshButton(key.controlId, working, lang, profile, bankB, colourSelection);
    }
    refreshGKeys(working, lang, profile, bankB, colourSelection);
}

void KeyButtonPanel::refreshGKeys(const WorkingProfile& working, const LanguageTables& lang,
                                  int profile, bool bankB, bool colourSelection) {
    for (const int id : GKeyButtonTable) {
        refreshButton(id, working, lang, profile, bankB, colourSelection);
    }
}

void KeyButtonPanel::labelBank(bool bankB) {
    for (int j = 0; j < kGKeyButtons; ++j) {
        CPngButton* target = button(GKeyButtonTable[j]);
        if (!target) continue;
        target->setText(j < 5 ? QStringLiteral("%1%2").arg(bankB ? 'B' : 'A').arg(j + 1)
                              : QString());
    }
}

}  // namespace tessera
