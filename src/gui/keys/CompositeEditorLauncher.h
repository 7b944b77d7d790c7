#pragma once
// Opens the key editor from the main window: a key or G button edits that key of the
// active on-board profile, G9 and the macro button edit macros only (for G9). The button
// stays drawn pressed while the editor is open. The editor is built at its first opening,
// when its skin is loaded; a skin that cannot be loaded ends the program.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace tessera {

struct AppServices;
class CPngButton;
class Tessera_DlgComposite;
class WorkingProfile;

class CompositeEditorLauncher : public QObject {
    Q_OBJECT
  public:
    struct WindowHooks {
        std::function<CPngButton*(int controlId)> button;  // a key or G button of the window
        std::function<bool()> bankB;                       // G keys of bank B are active
        std::function<void()> applied;  // the editor stored a change into the profile
        std::function<void(const QString& reason)> skinFailed;  // the program must end
    };

    CompositeEditorLauncher(QWidget& window, AppServices& app, WorkingProfile& working,
                            WindowHooks hooks);

    // A key or G button was clicked (not in colour-selection mode). False when nothing
    // opened: another editor is open, the control is no key, or no profile is known.
    bool openForButton(int controlId);
    // The macro button: macros only, for G9.
    bool openForMacroButton();
    // Closes the editor without storing anything (the keyboard went away).
    void close();
    void applyLanguage(int index);

    // Read from any thread (a profile switch refuses while an editor is open).
    int openEditors() const { return open_.load(); }
    Tessera_DlgComposite* dialog() const;

  private:
    bool ensureDialog();

    QWidget& window_;
    AppServices& app_;
    WorkingProfile& working_;
    WindowHooks hooks_;
    QPointer<Tessera_DlgComposite> dialog_;
    QPointer<CPngButton> pressed_;
    std::atomic<int> open_{0};
};

}  // namespace tessera
