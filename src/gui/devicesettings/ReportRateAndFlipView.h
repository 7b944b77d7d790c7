#pragma once
// The device settings beside the lighting panel, visible whether it is open or not: the four
// report-rate buttons of the selected profile (radio buttons, the choice written at once)
// with their caption, and the flip view (Flip1 and Flip2 toggle which of F1..F4 and D1..D6
// the on-screen keyboard enables, Flip0 and the two arrows show it; kept in the settings).

#include <QObject>
#include <QPixmap>
#include <array>
#include <functional>
#include <map>

#include "core/lighting/LightingTransaction.h"

class QLabel;
class QWidget;

namespace tessera {

class CPngButton;
struct MainWindowContext;

class ReportRateAndFlipView : public QObject {
    Q_OBJECT
  public:
    // Creates the controls on context.window; a chosen report rate goes to `send`.
    ReportRateAndFlipView(MainWindowContext& context, std::function<void(LightingTransaction)> send,
                          QObject* parent);

    // The control with that id (report-rate buttons and caption, Flip0..Flip2), or nullptr.
    QWidget* control(int controlId) const;
    // Exactly the buttons marked are selected.
    void showReportRates(const std::array<bool, 4>& selected);
    // The caption in language `index`.
    void applyLanguage(int index);

  private:
    void createReportRates();
    void createFlipView();
    void onReportRate(int index);
    void onFlip();
    void applyFlipView(int flip);

    MainWindowContext& context_;
    std::function<void(LightingTransaction)> send_;
    std::map<int, QWidget*> controls_;
    QLabel* caption_ = nullptr;
    std::array<CPngButton*, 4> reportRates_{};
    CPngButton* leftArrow_ = nullptr;
    CPngButton* rightArrow_ = nullptr;
    QPixmap arrowSheet_;
};

}  // namespace tessera
