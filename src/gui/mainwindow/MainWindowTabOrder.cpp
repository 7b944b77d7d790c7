#include "gui/mainwindow/MainWindowTabOrder.h"

#include <QWidget>

#include "core/keys/ControlIds.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/TabOrder.h"

namespace tessera {
namespace {

using namespace control;

constexpr int kVersion = 0;   // the version picture has no id
constexpr int kKeyGrid = -1;  // the keys, in their own reading order

constexpr int kOrder[] = {
    // The title bar, then the profile row left to right.
    kLink, kVersion, kMenu, kHelp, kMinimize, kClose, kProfile1, kProfile1 + 1, kProfile1 + 2,
    kProfiles, kMacro, kSwitch, kFlip0, kFlip1, kFlip2, kKeyGrid,
    // Below the keys on the left, the lighting panel: its switch, then top to bottom, the
    // colour row left to right.
    kPanelSwitch, kEffectList, kBrightnessSlider, kSpeedSlider, kDirectionButtonFirst,
    kDirectionButtonSecond, kSwatchRed, kSwatchRed + 1, kSwatchRed + 2, kSwatchRed + 3, kMainColour,
    kMultiColour, kReactiveColour, kReactiveMultiColour, kPaintColour, kBaseColour, kToolPaint,
    kToolBase, kUserModeList, kRgbRed, kRgbRed + 1, kRgbRed + 2,
    // On the right the report rate, the defaults and the links; the buttons along the bottom.
    kReportRate1, kReportRate2, kReportRate3, kReportRate4, kDefault, kWebSite, kWebSite + 1,
    kWebSite + 2, kApply, kOk, kCancel};

}  // namespace

void applyMainWindowTabOrder(QWidget& window, const KeyButtonPanel& keys) {
    std::vector<QWidget*> order;
    for (const int id : kOrder) {
        if (id == kKeyGrid) {
            order.insert(order.end(), keys.readingOrder().begin(), keys.readingOrder().end());
        } else {
            // Only the window's own: the key editor, a child window, has controls of these names.
            const QString name =
                id == kVersion ? QStringLiteral("LUMERA_VER") : QStringLiteral("control%1").arg(id);
            order.push_back(window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly));
        }
    }
    chainTabOrder(order);
}

}  // namespace tessera
