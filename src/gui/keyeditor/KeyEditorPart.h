#pragma once
// The composite key editor in the main window: a key or G button edits that key of the
// active on-board profile; G9 and the macro button edit macros only, for G9. The button that
// opened it stays drawn pressed while it is open. The editor window is built at its first
// opening, when its skin is loaded; a skin that cannot be loaded ends the program.

#include <QPointer>
#include <atomic>
#include <memory>

#include "gui/mainwindow/MainWindowParts.h"

namespace tessera {

class CPngButton;
class Tessera_DlgComposite;

class KeyEditorPart : public MainWindowPart {
    Q_OBJECT
  public:
    explicit KeyEditorPart(MainWindowContext& context);

    // False when nothing opened: an editor is open already, the control is no key, or the
    // keyboard has not reported its active profile (which is said).
    bool open(int controlId);
    // Closes the editor without storing anything.
    void close();

    int openCompositeEditors() const override { return open_.load(); }

  private:
    void ensureDialog();

    MainWindowContext& context_;
    QPointer<Tessera_DlgComposite> dialog_;
    QPointer<CPngButton> pressed_;
    std::atomic<int> open_{0};
};

// Called once by the main window.
std::unique_ptr<MainWindowPart> createKeyEditorPart(MainWindowContext& context);

}  // namespace tessera
