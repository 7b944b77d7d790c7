#pragma once
// The main window's own controls, placed from its skin: the image buttons, the keyboard
// picture of key buttons, the busy animation and the two pop-up menus. It knows how each
// control looks (captions, marks, the bank, the busy state) and reports clicks as commands;
// what a command does is the window's business.

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <map>
#include <vector>

class QLabel;
class QMenu;

namespace tessera {

class CBaseDialog;
class CPngButton;
class KeyButtonPanel;
class LanguageTables;
class SkinStateImages;

class MainWindowControls : public QObject {
    Q_OBJECT
  public:
    // Creates every control as a child of `window`, placed from its skin.
    MainWindowControls(CBaseDialog& window, const SkinStateImages& images);

    // A button of the window or of the keyboard picture; nullptr for an unknown id.
    CPngButton* button(int controlId) const;
    KeyButtonPanel& keys() const { return *keys_; }
    QLabel* progressPicture() const { return progress_; }
    QMenu* profileMenu() const { return profileMenu_; }
    QMenu* buttonMenu() const { return buttonMenu_; }

    // Captions and tooltips in language `index`.
    void applyLanguage(const LanguageTables& lang, int index, bool colourSelection);
    // Profile1..Profile3: the active one is shown selected (none for -1).
    void markProfileButtons(int active);
    // The "AB" indicator and the G-key labels.
    void showBank(bool bankB);
    void setApplyEnabled(bool enabled);
    // The busy animation turns (every 50 ms) while a transaction runs.
    void showBusy(bool busy);

  signals:
    // A click on one of the window's own buttons.
    void command(int controlId);
    // A click on a key button or G button.
    void keyClicked(int controlId);

  private:
    CPngButton* addButton(CBaseDialog& window, const SkinStateImages& images, int controlId,
                          const QString& skinKey);

    std::map<int, CPngButton*> buttons_;
    KeyButtonPanel* keys_ = nullptr;
    QLabel* progress_ = nullptr;
    std::vector<QPixmap> progressFrames_;
    int progressFrame_ = 0;
    QTimer progressTimer_;
    QMenu* profileMenu_ = nullptr;
    QMenu* buttonMenu_ = nullptr;
};

}  // namespace tessera
