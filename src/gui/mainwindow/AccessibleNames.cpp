/*
 * Gives a window's widgets accessible names and descriptions in the chosen language, and takes
 * display-only widgets out of the Tab order. applyAccessibleNames walks every descendant of the
 * window. It matches each one against kTexts by the window's object name and its own. A matching
 * entry takes its words from the light or the text section of the language tables. Widgets that
 * ignore the mouse, and the listed indicators of the main window, lose keyboard focus.
 */
#include "gui/mainwindow/AccessibleNames.h"

#include <QWidget>
#include <string_view>

#include "core/lang/LanguageTables.h"

namespace tessera {
namespace {

// Chooses the table a key is looked up in: Light uses lightText, Text uses text.
enum class Section { Text, Light };

// Object names of the two windows that many entries share; other windows are spelled out in their
// entries.
constexpr std::string_view kMain = "CTesseraDlg";
constexpr std::string_view kEditor = "Tessera_DlgComposite";

// One entry binds a control in one window to its name key. The same control name in two windows is
// kept apart by the window field, as with control1124 in the main window and in CAboutDlg.
struct AccessibleText {
    std::string_view window;   // the window's object name
    std::string_view control;  // the control's object name
    Section section;
    // Key into the table that section chooses.
    std::string_view key;
    std::string_view descriptionKey = {};  // from the text section, where a name is not enough
};

// The main window's own controls and the lighting panel's; the key buttons name themselves.
constexpr AccessibleText kTexts[] = {
    {kMain, "control1", Section::Text, "PROFILE_OK"},
    {kMain, "control2", Section::Text, "PROFILE_CANCLE"},
    {kMain, "control1121", Section::Text, "ACCESS_LINK"},
    {kMain, "LUMERA_VER", Section::Text, "ACCESS_VERSION"},
    {kMain, "control1122", Section::Text, "MAIN_HELP_PROMPT"},
    {kMain, "control1123", Section::Text, "MAIN_MINIMIZE_PROMPT"},
    {kMain, "control1124", Section::Text, "MAIN_CLOSE_PROMPT"},
    {kMain, "control1139", Section::Text, "MAIN_MENU_PROMPT"},
    {kMain, "control1128", Section::Text, "ACCESS_BANK"},
    {kMain, "control1219", Section::Text, "ACCESS_WEB_SITE"},
    {kMain, "control1220", Section::Text, "ACCESS_SOCIAL_1"},
    {kMain, "control1221", Section::Text, "ACCESS_SOCIAL_2"},
    {kMain, "control1167", Section::Light, "Deng"},
    {kMain, "control1146", Section::Text, "ACCESS_EFFECT"},
    {kMain, "control1178", Section::Light, "Light"},
    {kMain, "control1179", Section::Light, "Speed"},
    {kMain, "control1147", Section::Text, "ACCESS_REPORT_RATE_1"},
    {kMain, "control1168", Section::Text, "ACCESS_REPORT_RATE_2"},
    {kMain, "control1169", Section::Text, "ACCESS_REPORT_RATE_3"},
    {kMain, "control1170", Section::Text, "ACCESS_REPORT_RATE_4"},
    {kMain, "control1149", Section::Text, "ACCESS_DIRECTION_1"},
    {kMain, "control1150", Section::Text, "ACCESS_DIRECTION_2"},
    {kMain, "control1155", Section::Light, "Color"},
    {kMain, "control1156", Section::Light, "DC"},
    {kMain, "control1152", Section::Light, "Color"},
    {kMain, "control1175", Section::Light, "DC"},
    {kMain, "control1160", Section::Light, "Color"},
    {kMain, "control1162", Section::Light, "JColor"},
    {kMain, "control1164", Section::Light, "Tool", "ACCESS_TOOL_PAINT"},
    {kMain, "control1165", Section::Light, "Tool", "ACCESS_TOOL_BASE"},
    {kMain, "control1194", Section::Text, "ACCESS_SWATCH_RED"},
    {kMain, "control1195", Section::Text, "ACCESS_SWATCH_YELLOW"},
    {kMain, "control1196", Section::Text, "ACCESS_SWATCH_GREEN"},
    {kMain, "control1197", Section::Text, "ACCESS_SWATCH_BLUE"},
    {kMain, "control1198", Section::Text, "MENU_USER_MODES", "ACCESS_USER_MODE_HINT"},
    {kMain, "control1208", Section::Text, "ACCESS_RED"},
    {kMain, "control1209", Section::Text, "ACCESS_GREEN"},
    {kMain, "control1210", Section::Text, "ACCESS_BLUE"},
    {kMain, "control1130", Section::Text, "ACCESS_FLIP"},
    {kMain, "control1131", Section::Text, "ACCESS_FLIP"},
    {kEditor, "control1127", Section::Text, "SINGLE_STATIC"},
    {kEditor, "control1132", Section::Text, "COMPOSITE_PROMPT_OSK"},
    {kEditor, "control1185", Section::Text, "IDS_MACRO_KB_KEY"},
    {kEditor, "control1186", Section::Text, "IDS_MACRO_MOU_KEY"},
    {kEditor, "control1126", Section::Text, "MACRO_NAME_SETTING"},
    {kEditor, "control1019", Section::Text, "ACCESS_ACTIONS"},
    {kEditor, "control1027", Section::Text, "RECORD_DELAY"},
    {kEditor, "control1125", Section::Text, "MACRO_CYCLES"},
    {kEditor, "control1128", Section::Text, "MEDIA_EDIT_TISHI"},
    {kEditor, "control1129", Section::Text, "FUNCTION_TISHI"},
    {kEditor, "control1187", Section::Text, "IDS_MACRO_MOU_KEY"},
    {"CTessera_DlgProfile", "control1007", Section::Text, "PROFILE_DLG_TITLE"},
    {"CTessera_DlgProfile", "rulesTable", Section::Text, "RULES_TAB"},
    {"CTessera_DlgProfile", "rulesNewPattern", Section::Text, "RULES_NEW_HINT"},
    {"CTessera_DlgProfile", "historyEntries", Section::Text, "HISTORY_LIST"},
    {"CAboutDlg", "control1124", Section::Text, "ACCESS_LINK"},
};

// The main window's lights that only show a state and still take clicks (which do nothing).
constexpr std::string_view kIndicators[] = {"control1125", "control1126", "control1127",
                                            "control1128"};

}  // namespace

void applyAccessibleNames(QWidget& window, const LanguageTables& lang, int index) {
    // Object names are compared as Latin-1 bytes against the table's string views; the QByteArrays
    // must outlive the views that point into them.
    const QByteArray windowObject = window.objectName().toLatin1();
    const std::string_view windowName(windowObject.constData(),
                                      static_cast<std::size_t>(windowObject.size()));
    // findChildren searches recursively, so controls inside nested widgets are found too.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QByteArray object = control->objectName().toLatin1();
        const std::string_view name(object.constData(), static_cast<std::size_t>(object.size()));
        // A picture that takes no clicks only shows something: Tab passes it by.
        if (control->testAttribute(Qt::WA_TransparentForMouseEvents))
            control->setFocusPolicy(Qt::NoFocus);
        // An indicator name matches only in the main window.
        for (std::string_view indicator : kIndicators) {
            if (windowName == kMain && name == indicator) control->setFocusPolicy(Qt::NoFocus);
        }
        // Every entry is checked, and focus is handled separately, so a control may get a name and
        // also lose focus, as control1128 of the main window does.
        for (const AccessibleText& text : kTexts) {
            if (text.window != windowName || text.control != name) continue;
            // For example, control1164 in the main window takes the light-section text for Tool as
            // its name, and the text-section ACCESS_TOOL_PAINT as its description.
            const std::string words = text.section == Section::Light
                                          ? lang.lightText(text.key, index)
                                          : lang.text(text.key, index);
            control->setAccessibleName(QString::fromStdString(words));
            // Entries without a description key leave the control's description as it was.
            if (!text.descriptionKey.empty()) {
                control->setAccessibleDescription(
                    QString::fromStdString(lang.text(text.descriptionKey, index)));
            }
        }
    }
}

}  // namespace tessera
