#include "gui/mainwindow/AccessibleNames.h"

#include <QWidget>
#include <string_view>

#include "core/lang/LanguageTables.h"

namespace tessera {
namespace {

enum class Section { Text, Light };

struct AccessibleText {
    std::string_view control;  // the control's object name
    Section section;
    std::string_view key;
};

// The main window's own controls and the lighting panel's; the key buttons name themselves.
constexpr AccessibleText kTexts[] = {
    {"control1", Section::Text, "PROFILE_OK"},
    {"control2", Section::Text, "PROFILE_CANCLE"},
    {"control1121", Section::Text, "ACCESS_LINK"},
    {"LUMERA_VER", Section::Text, "ACCESS_VERSION"},
    {"control1122", Section::Text, "MAIN_HELP_PROMPT"},
    {"control1123", Section::Text, "MAIN_MINIMIZE_PROMPT"},
    {"control1124", Section::Text, "MAIN_CLOSE_PROMPT"},
    {"control1139", Section::Text, "MAIN_MENU_PROMPT"},
    {"control1128", Section::Text, "ACCESS_BANK"},
    {"control1219", Section::Text, "ACCESS_WEB_SITE"},
    {"control1220", Section::Text, "ACCESS_SOCIAL_1"},
    {"control1221", Section::Text, "ACCESS_SOCIAL_2"},
    {"control1167", Section::Light, "Deng"},
    {"control1146", Section::Text, "ACCESS_EFFECT"},
    {"control1178", Section::Light, "Light"},
    {"control1179", Section::Light, "Speed"},
    {"control1147", Section::Text, "ACCESS_REPORT_RATE_1"},
    {"control1168", Section::Text, "ACCESS_REPORT_RATE_2"},
    {"control1169", Section::Text, "ACCESS_REPORT_RATE_3"},
    {"control1170", Section::Text, "ACCESS_REPORT_RATE_4"},
    {"control1149", Section::Text, "ACCESS_DIRECTION_1"},
    {"control1150", Section::Text, "ACCESS_DIRECTION_2"},
    {"control1155", Section::Light, "Color"},
    {"control1156", Section::Light, "DC"},
    {"control1152", Section::Light, "Color"},
    {"control1175", Section::Light, "DC"},
    {"control1160", Section::Light, "Color"},
    {"control1162", Section::Light, "JColor"},
    {"control1164", Section::Light, "Tool"},
    {"control1165", Section::Light, "Tool"},
    {"control1208", Section::Text, "ACCESS_RED"},
    {"control1209", Section::Text, "ACCESS_GREEN"},
    {"control1210", Section::Text, "ACCESS_BLUE"},
    {"control1130", Section::Text, "ACCESS_FLIP"},
    {"control1131", Section::Text, "ACCESS_FLIP"},
};

// Controls that only show a state: the lock and bank lights, the flip indicator and arrows.
constexpr std::string_view kIndicators[] = {"control1125", "control1126", "control1127",
                                            "control1128", "control1129", "LEFT_ARROW",
                                            "RIGHT_ARROW"};

}  // namespace

void applyAccessibleNames(QWidget& window, const LanguageTables& lang, int index) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QByteArray object = control->objectName().toLatin1();
        const std::string_view name(object.constData(), static_cast<std::size_t>(object.size()));
        for (std::string_view indicator : kIndicators) {
            if (name == indicator) control->setFocusPolicy(Qt::NoFocus);
        }
        for (const AccessibleText& text : kTexts) {
            if (text.control != name) continue;
            const std::string words = text.section == Section::Light
                                          ? lang.lightText(text.key, index)
                                          : lang.text(text.key, index);
            control->setAccessibleName(QString::fromStdString(words));
        }
    }
}

}  // namespace tessera
