// The four shipped language tables: the same keys everywhere, every key the program asks
// for, and format texts that take exactly the arguments the program passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "../platform/ScratchFolder.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/FileIo.h"
#include "core/platform/Ini.h"
#include "core/platform/PathTable.h"

namespace tessera {
namespace {

using testing::ScratchFolder;

// English comes first: index 0 is the reference the other three are compared with.
const char* const kTableNames[] = {"Lang0409.ini", "Lang0804.ini", "Lang0404.ini", "Lang040C.ini"};

// The copies next to the executable, as the program finds them; the source folder when
// the test runs from elsewhere.
std::string tableFolder() {
    // Table names are appended to this folder directly, so both the program folder and the
    // fallback must end with a separator.
    const std::string programFolder = PathTable::forThisProcess().exeFolder;
    // Only the first table is probed; its presence decides the folder for all four.
    if (fileExists(programFolder + kTableNames[0])) return programFolder;
    // Three levels up from this source file, then data/. lexically_normal resolves the .. parts.
    return (std::filesystem::path(__FILE__).parent_path() / "../../../data/").lexically_normal();
}

// Keys per section, in file order, with the reader's own rules for comments and sections.
using KeySets = std::map<std::string, std::set<std::string>>;

// Empty lines and lines starting with ; are skipped. A line starting with [ opens a section. Any
// other line containing = adds the text before its first = as a key. Keys before any header go
// under the empty section name, and a repeated key counts once.
KeySets keysOf(const std::string& file) {
    KeySets keys;
    std::string section;
    std::istringstream in(ScratchFolder::read(file));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The name runs up to the first ]. Without one, the length is npos minus one, so the
            // rest of the line is taken.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos) keys[section].insert(line.substr(0, equals));
    }
    return keys;
}

// The printf conversions of a text in order ("%%" is not one).
std::string conversionsOf(const std::string& text) {
    // Each % not part of %% contributes itself and the next character, so "%d of %s" gives "%d%s".
    // A % in the last position is ignored. A flag or width would give "%-" or "%5", which no
    // expected string here contains.
    std::string conversions;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        conversions += text.substr(i, 2);
        ++i;
    }
    return conversions;
}

// Lists every TEXT key the program reads. The loops below add the names A to Z, the ten digit and
// ten IDS_KEYBOARD_S_ digit names, F1 to F12, and FUNC_KEY_DESC1 to FUNC_KEY_DESC11.
std::vector<std::string> requiredTextKeys() {
    std::vector<std::string> keys = {
        // main window, tray, apply
        "MAIN_CAPTION", "MAIN_HELP_PROMPT", "MAIN_CLOSE_PROMPT", "MAIN_MINIMIZE_PROMPT",
        "MAIN_MENU_PROMPT", "MAIN_NO_DEVICE_PROMPT", "MAIN_SWITCH_FUNCTION_TEXT",
        "MAIN_SWITCH_COLOR_TEXT", "MAIN_APPLY_PROMPT", "PROFILE_1", "PROFILE_2", "PROFILE_3",
        "PROFILE_MACRO", "PROFILE_DEFAULT", "PROFILE_OK", "PROFILE_CANCLE", "PROFILE_APPLY",
        "KEYBOARD_TRAY_DESC", "MENU_11", "MENU_22", "MENU_33", "KEY_PROMPT_SET",
        "KEY_PROMPT_SINGLE", "KEY_PROMPT_MACRO", "KEY_PROMPT_MEDIA", "KEY_PROMPT_FUNCTION",
        "EXTRA_MACRO_TOO_LONG", "EXTRA_PROFILE_SPACE_TIGHT",
        // the tray's own items and notices
        "MENU_NOTIFY_SWITCH", "TRAY_NOTICE", "TRAY_NOTICE_SWITCHED", "MENU_USER_MODES",
        "MENU_NEXT_PROFILE",
        // the application rules page
        "PROFILE_TAB_LIST", "RULES_TAB", "RULES_COL_APP", "RULES_COL_TITLE", "RULES_COL_PROFILE",
        "RULES_COL_MODE", "RULES_MODE_NONE", "RULES_PROCESS", "RULES_NEW_HINT", "RULES_ADD",
        "RULES_PICK", "RULES_PICK_NONE", "RULES_UP", "RULES_DOWN", "RULES_REMOVE", "RULES_FALLBACK",
        "RULES_FALLBACK_LEAVE", "RULES_PAUSE", "RULES_HELPER", "RULES_HELPER_DONE",
        "RULES_HELPER_FAILED", "RULES_FILE_BAD", "RULES_SAVE_FAILED",
        // the history page
        "HISTORY_TAB", "HISTORY_LIST", "HISTORY_EMPTY", "HISTORY_REVERT", "HISTORY_REVERT_ASK",
        "HISTORY_REVERT_DONE", "HISTORY_SAVE", "HISTORY_SAVE_DONE", "HISTORY_LOAD",
        "HISTORY_LOAD_DONE", "HISTORY_LOAD_FORCE_ASK", "HISTORY_BUSY", "HISTORY_NOT_KEPT",
        // links and help that nothing could open
        "LINK_OPEN_FAILED", "HELP_OPEN_FAILED", "HELP_MISSING",
        // profiles, backup, restore
        "PROFILE_FORMAT_ERROR", "PROFILE_NEW", "PROFILE_TIP", "DEFAULT_PROFILE_NAME",
        "PROFILE_SELECT_PROMPT", "PROFILE_SEELCT_PROMPT2", "MAIN_PROMPT_DEFAULT",
        "MAIN_PROMPT_INPORT", "MAIN_DEFAULT_MATRIX_PROMPT", "MENU_1", "MENU_2", "MENU_3", "MENU_4",
        // the keyboard as read and the user's edits
        "PROFILE_KEYBOARD_CHANGED_EDITS_KEPT", "PROFILE_KEYS_UNREADABLE",
        "PROFILE_KEYS_OVERWRITE_PROMPT", "MAIN_CACHE_WRITE_FAILED", "MAIN_BACKUP_INCOMPLETE_PROMPT",
        // about
        "LANG_ABOUT_TITLE", "GUANYU_JIESHAO", "GUANYU_BANQUAN", "LANG_ABOUT_OK",
        // key editor and macros
        "MACRO_CYCLES", "RECORD_DELAY", "IDS_MACRO_KB_KEY", "IDS_MACRO_MOU_KEY", "SINGLE_STATIC",
        "MACRO_NAME_SETTING", "MEDIA_EDIT_TISHI", "FUNCTION_TISHI", "MACRO_EDIT_TISHI",
        "KEY_SETTING_TISHI", "SINGLE_KEY", "MULTI_MEDIA", "FUNCTION_KEY", "MACRO_SETTING",
        "A_RECORD", "MACRO_OK", "MACRO_CANCLE", "A_TOP", "A_UP", "A_DOWN", "A_BOTTOM", "A_CLEAR",
        "A_DELETE", "COMPOSITE_PROMPT_CLEAR", "COMPOSITE_PROMPT_OSK",
        "MACRO_DELETE_CONFIRM_OF_KEYS", "MACRO_ERR_MAX", "MACRO_NEW_PREFIX", "MACRO_ACTION_RECORD",
        "MACRO_ACTION_STOP_RECORD", "MACRO_ACTION_CLEAR_CONFIRM", "MACRO_ACTION_ERR_DELAY_MAX",
        "MACRO_ACTION_ERR_MODIFY", "MACRO_ACTION_RECORD_DELAY", "UNKNOWN_KEY",
        // names of the key table's rows
        "IDS_KEYBOARD_ESC", "IDS_KEYBOARD_MINUS", "IDS_KEYBOARD_EQU", "IDS_KEYBOARD_BS",
        "IDS_KEYBOARD_TAB", "IDS_KEYBOARD_SB1", "IDS_KEYBOARD_SB2", "IDS_KEYBOARD_ENTER",
        "IDS_KEYBOARD_LCTRL", "IDS_KEYBOARD_SEM", "IDS_KEYBOARD_QUOT", "IDS_KEYBOARD_AID1",
        "IDS_KEYBOARD_LSHIFT", "IDS_KEYBOARD_AV", "IDS_KEYBOARD_COMMA", "IDS_KEYBOARD_PER",
        "IDS_KEYBOARD_VIR", "IDS_KEYBOARD_RSHIFT", "IDS_KEYBOARD_S_AST", "IDS_KEYBOARD_LALT",
        "IDS_KEYBOARD_SPACE", "IDS_KEYBOARD_CAPS", "IDS_KEYBOARD_PAUSE", "IDS_KEYBOARD_SCROLL",
        "IDS_KEYBOARD_S_MINUS", "IDS_KEYBOARD_S_PLUS", "IDS_KEYBOARD_S_DEL", "IDS_KEYBOARD_SYSREQ",
        "IDS_KEYBOARD_K45", "IDS_KEYBOARD_ROMA", "IDS_KEYBOARD_KL", "IDS_KEYBOARD_KR",
        "IDS_KEYBOARD_K56", "IDS_KEYBOARD_CHG", "IDS_KEYBOARD_N_CHG", "IDS_KEYBOARD_K14",
        "IDS_KEYBOARD_K107", "IDS_KEYBOARD_S_ENTER", "IDS_KEYBOARD_RCTRL", "IDS_KEYBOARD_S_VIR",
        "IDS_KEYBOARD_PRINT", "IDS_KEYBOARD_RALT", "IDS_KEYBOARD_NUM", "IDS_KEYBOARD_BREAK",
        "IDS_KEYBOARD_HOME", "IDS_KEYBOARD_UP", "IDS_KEYBOARD_PAGE_UP", "IDS_KEYBOARD_LEFT",
        "IDS_KEYBOARD_RIGHT", "IDS_KEYBOARD_END", "IDS_KEYBOARD_DOWN", "IDS_KEYBOARD_PAGE_DOWN",
        "IDS_KEYBOARD_INSERT", "IDS_KEYBOARD_DELETE", "IDS_KEYBOARD_LWIN", "IDS_KEYBOARD_RWIN",
        "IDS_KEYBOARD_APP", "IDS_KEYBOARD_POWER", "IDS_KEYBOARD_SLEEP", "IDS_KEYBOARD_ROLL_UP",
        "IDS_KEYBOARD_ROLL_DOWN", "IDS_KEYBOARD_WAKE", "IDS_KEYBOARD_MOU_PANLEFT",
        "IDS_KEYBOARD_MOU_PANRIGHT", "IDS_KEYBOARD_MOU_DBCLICK", "IDS_KEYBOARD_MOU_LEFT",
        "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE", "IDS_KEYBOARD_FUNC_ZOOMOUT",
        "IDS_KEYBOARD_FUNC_ZOOMIN", "IDS_KEYBOARD_FUNC_COPY", "IDS_KEYBOARD_FUNC_CUT",
        "IDS_KEYBOARD_FUNC_PASTE", "IDS_KEYBOARD_FUNC_MINI", "IDS_KEYBOARD_FUNC_MAXI",
        "IDS_KEYBOARD_FUNC_WORD", "IDS_KEYBOARD_FUNC_EXCEL", "IDS_KEYBOARD_FUNC_POWERPOINT",
        "IDS_KEYBOARD_FUNC_CALENDAR",
        // multimedia functions
        "MEDIA_PALYER_1", "MEDIA_PALY_PAUSE_2", "MEDIA_STOP_PALY_3", "MEDIA_PREV_TRACK_4",
        "MEDIA_Next_TRACK_5", "MEDIA_V_LOW_6", "MEDIA_V_ADD_7", "MEDIA_MUTE_8", "MEDIA_WWW_HOME_9",
        "MEDIA_WWW_REFRESH_10", "MEDIA_WWW_STOP_11", "MEDIA_WWW_BACK_12", "MEDIA_WWW_FORWARD_13",
        "MEDIA_WWW_FAVORITE_14", "MEDIA_WWW_SEARCH_15", "MEDIA_MY_PC_16", "MEDIA_CALC_17",
        "MEDIA_MAIL_18"};
    for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(std::string("IDS_KEYBOARD_") + c);
    for (char c = '0'; c <= '9'; ++c) {
        keys.push_back(std::string("IDS_KEYBOARD_") + c);
        keys.push_back(std::string("IDS_KEYBOARD_S_") + c);
    }
    for (int n = 1; n <= 12; ++n) keys.push_back("IDS_KEYBOARD_F" + std::to_string(n));
    for (int n = 1; n <= 11; ++n) keys.push_back("FUNC_KEY_DESC" + std::to_string(n));
    return keys;
}

class ShippedLanguageTables : public ::testing::Test {
  protected:
    // Each test gets a new fixture, so the folder is looked up again for every test.
    std::string folder_ = tableFolder();
    std::string path(int index) const { return folder_ + kTableNames[index]; }
};

// Whole maps are compared, so a missing, extra or misspelt key or section in any translation
// fails. Only the values may differ.
TEST_F(ShippedLanguageTables, AllFourHaveTheSameKeys) {
    const KeySets english = keysOf(path(0));
    ASSERT_FALSE(english.empty()) << path(0);
    EXPECT_EQ(english.size(), 3u);
    for (int index = 1; index < 4; ++index) {
        EXPECT_EQ(keysOf(path(index)), english) << kTableNames[index];
    }
}

TEST_F(ShippedLanguageTables, HoldEveryKeyTheProgramAsksFor) {
    // Each entry pairs a section with a key: the TEXT list above, nine LIGHT entries and the
    // effect numbers 1 to 20 under MODE.
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const std::string& key : requiredTextKeys()) wanted.emplace_back("TEXT", key);
    for (const char* key :
         {"Usb", "Deng", "Light", "FX", "Speed", "Color", "JColor", "DC", "Tool"}) {
        wanted.emplace_back("LIGHT", key);
    }
    for (int effect = 1; effect <= 20; ++effect)
        wanted.emplace_back("MODE", std::to_string(effect));

    for (int index = 0; index < 4; ++index) {
        for (const auto& [section, key] : wanted) {
            const auto value = iniLookup(path(index), section, key);
            // A missing entry ends this test at once, while an entry that is present but empty is
            // only reported.
            ASSERT_TRUE(value.has_value()) << kTableNames[index] << " [" << section << "] " << key;
            EXPECT_FALSE(value->empty()) << kTableNames[index] << " " << key;
        }
    }
}

TEST_F(ShippedLanguageTables, FormatsTakeTheProgramsArgumentsAndNothingElse) {
    // Gives the conversions each format text must contain, in order. A key listed here but absent
    // from a file goes unchecked, because the loop below visits only keys the file has.
    const std::map<std::string, std::string> formats = {
        {"PROFILE_FORMAT_ERROR", "%s"},
        {"PROFILE_CREATE_FAILED", "%s"},
        {"PROFILE_FILE_MISSING", "%s"},
        {"MENU_AUTOSTART_FAILED", "%s"},
        {"MACRO_ERR_MAX", "%d"},
        {"MACRO_ACTION_ERR_DELAY_MAX", "%d"},
        {"UNKNOWN_KEY", "%d"},
        {"MACRO_ERR_ACTIONS_MAX", "%d"},
        {"MACRO_RECORD_COUNT", "%d"},
        {"MACRO_RECORD_SECONDS", "%d"},
        {"LINK_OPEN_FAILED", "%s"},
        {"HELP_OPEN_FAILED", "%s"},
        {"HELP_MISSING", "%s"},
        {"PROFILE_KEYBOARD_CHANGED_EDITS_KEPT", "%s"},
        {"PROFILE_KEYS_UNREADABLE", "%s"},
        {"PROFILE_KEYS_OVERWRITE_PROMPT", "%s"},
        {"MAIN_CACHE_WRITE_FAILED", "%s"},
        {"TRAY_NOTICE_SWITCHED", "%s"},
        {"RULES_HELPER_DONE", "%s"},
        {"RULES_HELPER_FAILED", "%s"},
        {"RULES_FILE_BAD", "%s"},
        {"RULES_SAVE_FAILED", "%s"},
        {"HISTORY_REVERT_ASK", "%s"},
        {"HISTORY_LOAD_FORCE_ASK", "%s"},
        {"HISTORY_NOT_KEPT", "%s%s"},
    };
    for (int index = 0; index < 4; ++index) {
        // Keys come from keysOf and values from iniLookup. A key the second reader cannot find is
        // treated as an empty text.
        for (const auto& [section, keys] : keysOf(path(index))) {
            for (const std::string& key : keys) {
                const std::string value = iniLookup(path(index), section, key).value_or("");
                const auto format = formats.find(key);
                // TEXT entries outside the map, and every entry of other sections, must have no
                // conversion at all. %% is allowed anywhere because conversionsOf skips it.
                const std::string expected =
                    section == "TEXT" && format != formats.end() ? format->second : "";
                EXPECT_EQ(conversionsOf(value), expected) << kTableNames[index] << " " << key;
                // Every text must come through cutToCharacters at 259 unchanged, so none is longer
                // than that cut keeps.
                EXPECT_EQ(cutToCharacters(value, 259), value) << kTableNames[index] << " " << key;
            }
        }
    }
}

// The record-delay choice is stored under the text of this key: a name that changed with
// the language would lose the choice.
TEST_F(ShippedLanguageTables, SettingsEntryNameIsTheSameInEveryLanguage) {
    const auto english = iniLookup(path(0), "TEXT", "MACRO_ACTION_RECORD_DELAY");
    ASSERT_TRUE(english.has_value());
    for (int index = 1; index < 4; ++index) {
        // Optionals are compared, so a translation lacking the entry fails just as one with
        // different text does.
        EXPECT_EQ(iniLookup(path(index), "TEXT", "MACRO_ACTION_RECORD_DELAY"), english);
    }
}

}  // namespace
}  // namespace tessera
