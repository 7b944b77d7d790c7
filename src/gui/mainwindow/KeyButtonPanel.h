#pragma once
// The keyboard picture of the main window: the 105 key buttons, the nine macro-key buttons
// G1..G9 and Fn, placed from the main skin. Each shows whether its key carries an
// assignment in the active on-board profile, with a tooltip that says what it does; in
// colour-selection mode a button shows its selection mark instead. From the keyboard, Tab
// takes the keys row by row, the arrow keys move to the nearest key in their direction as
// the keys lie, and each opening of the window puts the focus on the first key. A screen
// reader reads a key's name and what it is set to.

#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/keys/KeyTables.h"

class QWidget;

namespace tessera {

class CIniFile;
class CPngButton;
class KeyboardSurface;
class LanguageTables;
class SkinStateImages;
class WorkingProfile;

class KeyButtonPanel : public QObject {
    Q_OBJECT
  public:
    // Creates every button as a child of `window`, placed from `ini` with faces cut from
    // `images`.
    KeyButtonPanel(QWidget& window, const CIniFile& ini, const SkinStateImages& images);

    // Every button from block `profile` of `working` (the caller holds the working profile's
    // lock). A profile outside 0..2 shows every key as unassigned.
    void refresh(const WorkingProfile& working, const LanguageTables& lang, int profile, bool bankB,
                 bool colourSelection);
    // The G buttons only (the bank changed).
    void refreshGKeys(const WorkingProfile& working, const LanguageTables& lang, int profile,
                      bool bankB, bool colourSelection);
    // "A1".."A5" or "B1".."B5" on G1..G5; G6..G9 carry no label.
    void labelBank(bool bankB);

    CPngButton* button(int controlId) const;
    // The key at the top left, where the focus starts.
    CPngButton* firstKey() const;
    // Every key in Tab order: row by row from the top, each row left to right.
    const std::vector<CPngButton*>& readingOrder() const { return readingOrder_; }
    // The nearest shown key from `from` in the direction of an arrow key (Qt::Key_Left,
    // _Right, _Up, _Down), judged by the keys' places; nullptr when there is none that way.
    CPngButton* neighbour(const CPngButton& from, int arrowKey) const;

    // The lighting shown on a key, G or Fn button (nullopt: none); redrawn only on a change.
    void showKeyColour(int controlId, std::optional<QColor> colour);
    // Many at once, as showKeyColour each, in one repaint of the keys whose colour changed
    // (of the rectangle around them when many changed).
    struct KeyLight {
        int controlId = 0;
        std::optional<QColor> colour;
    };
    void showKeyColours(std::span<const KeyLight> lights);
    // Every button without colour and without selection mark.
    void clearKeyColours();

  signals:
    void keyClicked(int controlId);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CPngButton* add(QWidget& window, int controlId, const QString& skinKey, const CIniFile& ini,
                    const SkinStateImages& images);
    // The name a screen reader reads for the key and what it is set to.
    static void describe(CPngButton& key, const QString& name, const QString& description);
    void refreshButton(int controlId, const WorkingProfile& working, const LanguageTables& lang,
                       int profile, bool bankB, bool colourSelection);

    // Indexed by control id (null where no button has it): the preview looks up every key
    // twenty times a second.
    std::vector<CPngButton*> buttons_;
    // Every button from the top row down, left to right within a row.
    std::vector<CPngButton*> readingOrder_;
    QWidget& window_;
    KeyboardSurface* surface_ = nullptr;
};

}  // namespace tessera
