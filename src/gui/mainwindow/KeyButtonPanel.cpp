#include "gui/mainwindow/KeyButtonPanel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/profiles/KeyButtonTooltip.h"
#include "core/profiles/WorkingProfile.h"
#include "gui/mainwindow/KeyboardSurface.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ImageButtonPlacement.h"

namespace tessera {

namespace {

// The keys whose colour changed in one frame, and what to repaint for them: only those keys
// while they are few, else the one rectangle around them. Qt paints and sends each rectangle
// of a repaint on its own, which past a few keys costs more than the pixels it spares: with
// every key a rectangle of its own the preview took a fifth more CPU at scale 1 and three
// quarters more at scale 2 than with one rectangle around them. (Eight is not a measured
// optimum: a frame of so few keys is cheap either way.)
class ChangedKeys {
  public:
    static constexpr int kRepaintedApart = 8;

    void add(const QRect& key) {
        if (count_ < kRepaintedApart) keys_[count_] = key;
        ++count_;
        around_ |= key;
    }
    // The region is built only for the few: a frame that changes every key needs none.
    QRegion area() const {
        if (count_ > kRepaintedApart) return around_;
        QRegion keys;
        for (int i = 0; i < count_; ++i) keys += keys_[i];
        return keys;
    }

  private:
    std::array<QRect, kRepaintedApart> keys_;
    QRect around_;
    int count_ = 0;
};

}  // namespace

KeyButtonPanel::KeyButtonPanel(QWidget& window, const CIniFile& ini, const SkinStateImages& images)
    : QObject(&window), window_(window) {
    for (const KeyButton& key : KeyButtonTable) {
        add(window, key.controlId, QString::fromStdString(skinKeyOfSlot(slotOfCode(key.key))), ini,
            images);
    }
    for (int j = 0; j < kGKeyButtons; ++j) {
        CPngButton* g =
            add(window, GKeyButtonTable[j], QStringLiteral("FUNC_G%1").arg(j + 1), ini, images);
        g->setCaptionFont(CPngButton::defaultCaptionFamily(), 8, true);
    }
    add(window, kFnControlId, QStringLiteral("KEY_FN"), ini, images)
        ->setAccessibleName(QStringLiteral("Fn"));
    std::vector<CPngButton*> keys;
    for (CPngButton* key : buttons_)
        if (key) keys.push_back(key);
    readingOrder_ = keys;
    // A row is the keys whose middles lie within half a key's height of each other.
    std::sort(readingOrder_.begin(), readingOrder_.end(), [](CPngButton* a, CPngButton* b) {
        const QPoint ca = a->geometry().center();
        const QPoint cb = b->geometry().center();
        const int halfRow = std::min(a->height(), b->height()) / 2;
        if (std::abs(ca.y() - cb.y()) > halfRow) return ca.y() < cb.y();
        return ca.x() < cb.x();
    });
    for (std::size_t i = 1; i < readingOrder_.size(); ++i)
        QWidget::setTabOrder(readingOrder_[i - 1], readingOrder_[i]);
    surface_ = new KeyboardSurface(window, std::move(keys));
    window.installEventFilter(this);
    labelBank(false);
}

CPngButton* KeyButtonPanel::firstKey() const {
    return readingOrder_.empty() ? nullptr : readingOrder_.front();
}

CPngButton* KeyButtonPanel::neighbour(const CPngButton& from, int arrowKey) const {
    const QRect origin = from.geometry();
    CPngButton* best = nullptr;
    long bestScore = std::numeric_limits<long>::max();
    for (CPngButton* candidate : readingOrder_) {
        if (candidate == &from || candidate->isHidden()) continue;
        const QRect r = candidate->geometry();
        // The gap to cross in the arrow's direction (the key must lie wholly past the
        // origin's middle that way) and how far the middles stand apart across it.
        int gap = 0;
        int across = 0;
        switch (arrowKey) {
            case Qt::Key_Up:
                if (r.center().y() >= origin.top()) continue;
                gap = origin.top() - r.bottom();
                across = r.center().x() - origin.center().x();
                break;
            case Qt::Key_Down:
                if (r.center().y() <= origin.bottom()) continue;
                gap = r.top() - origin.bottom();
                across = r.center().x() - origin.center().x();
                break;
            case Qt::Key_Left:
                if (r.center().x() >= origin.left()) continue;
                gap = origin.left() - r.right();
                across = r.center().y() - origin.center().y();
                break;
            case Qt::Key_Right:
                if (r.center().x() <= origin.right()) continue;
                gap = r.left() - origin.right();
                across = r.center().y() - origin.center().y();
                break;
            default:
                return nullptr;
        }
        // Straying sideways weighs more than distance: Up from A reaches Q above it rather
        // than a nearer key off to the side.
        const long score = static_cast<long>(std::max(gap, 0)) + 3L * std::abs(across);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

bool KeyButtonPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Show) {
            if (CPngButton* first = firstKey()) first->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = qobject_cast<CPngButton*>(watched);
    const auto* press = static_cast<QKeyEvent*>(event);
    if (!key || (press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (press->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (CPngButton* next = neighbour(*key, press->key()))
                next->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            return false;
    }
}

CPngButton* KeyButtonPanel::add(QWidget& window, int controlId, const QString& skinKey,
                                const CIniFile& ini, const SkinStateImages& images) {
    auto* button = new CPngButton(&window);
    button->setObjectName(QStringLiteral("control%1").arg(controlId));
    button->setProperty("controlId", controlId);
    placeImageButton(*button, ini, skinKey, images);
    // Its face covers it whole: the window's background need not be drawn under it first.
    button->setAttribute(Qt::WA_OpaquePaintEvent);
    button->installEventFilter(this);
    connect(button, &CPngButton::clicked, this, [this, controlId] { emit keyClicked(controlId); });
    const auto index = static_cast<std::size_t>(controlId);
    if (index >= buttons_.size()) buttons_.resize(index + 1);
    buttons_[index] = button;
    return button;
}

CPngButton* KeyButtonPanel::button(int controlId) const {
    const auto index = static_cast<std::size_t>(controlId);
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void KeyButtonPanel::showKeyColour(int controlId, std::optional<QColor> colour) {
    CPngButton* target = button(controlId);
    if (target && target->keyColour() != colour) target->setKeyColour(colour);
}

void KeyButtonPanel::showKeyColours(std::span<const KeyLight> lights) {
    ChangedKeys changed;
    for (const KeyLight& light : lights) {
        CPngButton* target = button(light.controlId);
        if (!target || target->keyColour() == light.colour) continue;
        target->setKeyColour(light.colour, false);
        changed.add(target->geometry());
    }
    surface_->repaintArea(changed.area());
}

void KeyButtonPanel::clearKeyColours() {
    ChangedKeys changed;
    for (CPngButton* target : readingOrder_) {
        if (target->keyColour()) {
            target->setKeyColour(std::nullopt, false);
            changed.add(target->geometry());
        }
        target->setSelected(false);
    }
    surface_->repaintArea(changed.area());
}

void KeyButtonPanel::refreshButton(int controlId, const WorkingProfile& working,
                                   const LanguageTables& lang, int profile, bool bankB,
                                   bool colourSelection) {
    CPngButton* target = button(controlId);
    const auto ref = keyButtonOfControl(controlId);
    if (!target || !ref) return;
    const QString name = QString::fromStdString(keyButtonName(lang, *ref));
    if (profile < 0 || profile > 2) {
        target->setMarked(false);
        target->setSelected(false);
        target->setToolTip({});
        describe(*target, name, {});
        return;
    }
    const KeyEntry& entry =
        working.entries[static_cast<std::size_t>(entryIndexOfButton(profile, *ref, bankB))];
    const std::span<const MacroRecord> macros(working.macros);
    target->setMarked(entry.kind != KIND_DEFAULT);
    const QString tooltip = QString::fromStdString(keyButtonTooltip(lang, *ref, entry, macros));
    target->setToolTip(tooltip);
    describe(*target, name,
             entry.kind == KIND_DEFAULT
                 ? name + QString::fromStdString(lang.text("ACCESS_KEY_UNCHANGED"))
                 : tooltip);
    // The selection mark lives in the entry numbered by the button's row.
    const int markRow = ref->isGKey ? ref->row + (bankB ? kGKeyButtons : 0) : ref->row;
    const KeyEntry& markEntry =
        working.entries[static_cast<std::size_t>(profile * kKeyEntriesPerBlock + markRow)];
    target->setSelected(colourSelection && markEntry.mark != 0);
}

void KeyButtonPanel::describe(CPngButton& key, const QString& name, const QString& description) {
    if (key.accessibleName() != name) key.setAccessibleName(name);
    if (key.accessibleDescription() == description) return;
    key.setAccessibleDescription(description);
    // A screen reader on the key hears its new assignment.
    QAccessibleEvent changed(&key, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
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
