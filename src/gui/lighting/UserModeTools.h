#pragma once
// The tool bar of the user-defined effect: the list of the selected profile's ten user modes
// (choosing one loads it and sends its page; editing the text renames it) and the two tools
// (paint with the paint colour, or with the base colour).

#include <QObject>

class QString;

namespace tessera {

class KeyPainter;
class LightingPanelControls;
class LightingTransactionQueue;
struct MainWindowContext;

class UserModeTools : public QObject {
    Q_OBJECT
  public:
    UserModeTools(MainWindowContext& context, LightingPanelControls& controls,
                  LightingTransactionQueue& queue, KeyPainter& painter, QObject* parent);

    // Shows the loaded mode: the list, the paint and base colours, the tool.
    void refresh();

  private:
    void onUserModeChosen(int index);
    void onUserModeEdited(const QString& text);
    void onTool(int tool);
    void showTool(int tool);

    MainWindowContext& context_;
    LightingPanelControls& controls_;
    LightingTransactionQueue& queue_;
    KeyPainter& painter_;
};

}  // namespace tessera
