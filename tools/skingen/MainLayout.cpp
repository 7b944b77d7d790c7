#include "MainLayout.h"

#include <QStringList>

#include "core/keys/KeyCodes.h"
#include "core/skin/SkinLayout.h"

namespace skingen {

namespace {

constexpr int kUnit = 40;          // one key unit in pixels
constexpr int kMainLeft = 120;     // left edge of the alphanumeric block
constexpr int kNavLeft = 740;      // the navigation cluster
constexpr int kPadLeft = 880;      // the number pad
constexpr int kMacroLeft = 60;     // the G-key column
constexpr int kFunctionTop = 136;  // the function row
constexpr int kFirstRowTop = 196;  // the number row; one unit per row below

struct KeyDef {
    int code;  // key code; 0 for the Fn key
    double width;
    const char* legend;
    const char* sublegend;
};

// The name the program looks the key up by in "BUTTONINFO".
QString skinKeyOf(int code) {
    return QString::fromStdString(
        tessera::skinKeyOfSlot(tessera::slotOfCode(static_cast<tessera::KeyCode>(code))));
}

// A key cap sits inside its cell with a 2-pixel gap all round.
QRect cell(double xUnits, int left, int top, double wUnits, double hUnits = 1.0) {
    int x = left + static_cast<int>(xUnits * kUnit + 0.5);
    int w = static_cast<int>(wUnits * kUnit + 0.5);
    int h = static_cast<int>(hUnits * kUnit + 0.5);
    return QRect(x + 2, top + 2, w - 4, h - 4);
}

}  // namespace

MainLayout::MainLayout() {
    addChrome();
    addKeyboard();
    addLightingPanel();
}

void MainLayout::add(const QString& key, Look look, QRect rect, const QString& legend,
                     const QString& sublegend) {
    controls_.push_back(ControlSpec{key, look, legend, sublegend, rect});
}

void MainLayout::addKeyboard() {
    auto row = [this](int top, double start, std::initializer_list<KeyDef> keys) {
        double x = start;
        for (const KeyDef& k : keys) {
            if (k.code >= 0) {
                QString key = k.code == 0 ? QStringLiteral("KEY_FN") : skinKeyOf(k.code);
                add(key, Look::Key, cell(x, kMainLeft, top, k.width), QString::fromUtf8(k.legend),
                    QString::fromUtf8(k.sublegend));
            }
            x += k.width;
        }
    };
    const int r1 = kFirstRowTop, r2 = r1 + kUnit, r3 = r2 + kUnit, r4 = r3 + kUnit, r5 = r4 + kUnit;
    // Function row: Esc, a gap, then three groups of four with half-unit gaps.
    row(kFunctionTop, 0,
        {{0x001, 1, "Esc", ""},
         {-1, 1, "", ""},
         {0x03B, 1, "F1", ""},
         {0x03C, 1, "F2", ""},
         {0x03D, 1, "F3", ""},
         {0x03E, 1, "F4", ""},
         {-1, 0.5, "", ""},
         {0x03F, 1, "F5", ""},
         {0x040, 1, "F6", ""},
         {0x041, 1, "F7", ""},
         {0x042, 1, "F8", ""},
         {-1, 0.5, "", ""},
         {0x043, 1, "F9", ""},
         {0x044, 1, "F10", ""},
         {0x057, 1, "F11", ""},
         {0x058, 1, "F12", ""}});
    row(r1, 0,
        {{0x029, 1, "`", "~"},
         {0x002, 1, "1", "!"},
         {0x003, 1, "2", "@"},
         {0x004, 1, "3", "#"},
         {0x005, 1, "4", "$"},
         {0x006, 1, "5", "%"},
         {0x007, 1, "6", "^"},
         {0x008, 1, "7", "&"},
         {0x009, 1, "8", "*"},
         {0x00A, 1, "9", "("},
         {0x00B, 1, "0", ")"},
         {0x00C, 1, "-", "_"},
         {0x00D, 1, "=", "+"},
         {0x00E, 2, "Backspace", ""}});
    row(r2, 0,
        {{0x00F, 1.5, "Tab", ""},
         {0x010, 1, "Q", ""},
         {0x011, 1, "W", ""},
         {0x012, 1, "E", ""},
         {0x013, 1, "R", ""},
         {0x014, 1, "T", ""},
         {0x015, 1, "Y", ""},
         {0x016, 1, "U", ""},
         {0x017, 1, "I", ""},
         {0x018, 1, "O", ""},
         {0x019, 1, "P", ""},
         {0x01A, 1, "[", "{"},
         {0x01B, 1, "]", "}"},
         {0x02B, 1.5, "\\", "|"}});
    row(r3, 0,
        {{0x03A, 1.75, "Caps Lock", ""},
         {0x01E, 1, "A", ""},
         {0x01F, 1, "S", ""},
         {0x020, 1, "D", ""},
         {0x021, 1, "F", ""},
         {0x022, 1, "G", ""},
         {0x023, 1, "H", ""},
         {0x024, 1, "J", ""},
         {0x025, 1, "K", ""},
         {0x026, 1, "L", ""},
         {0x027, 1, ";", ":"},
         {0x028, 1, "'", "\""},
         {0x01C, 2.25, "Enter", ""}});
    row(r4, 0,
        {{0x02A, 1.25, "Shift", ""},
         {0x056, 1, "<", ">"},
         {0x02C, 1, "Z", ""},
         {0x02D, 1, "X", ""},
         {0x02E, 1, "C", ""},
         {0x02F, 1, "V", ""},
         {0x030, 1, "B", ""},
         {0x031, 1, "N", ""},
         {0x032, 1, "M", ""},
         {0x033, 1, ",", "<"},
         {0x034, 1, ".", ">"},
         {0x035, 1, "/", "?"},
         {0x036, 2.75, "Shift", ""}});
    row(r5, 0,
        {{0x01D, 1.25, "Ctrl", ""},
         {0x15B, 1.25, "Win", ""},
         {0x038, 1.25, "Alt", ""},
         {0x039, 6.25, "", ""},
         {0x138, 1, "Alt", ""},
         {0x15C, 1, "Win", ""},
         {0, 1, "Fn", ""},
         {0x15D, 1, "\u2630", ""},
         {0x11D, 1, "Ctrl", ""}});

    // Navigation cluster.
    auto at = [this](int code, int left, double x, int top, const char* legend,
                     const char* sub = "", double w = 1, double h = 1) {
        add(skinKeyOf(code), Look::Key, cell(x, left, top, w, h), QString::fromUtf8(legend),
            QString::fromUtf8(sub));
    };
    at(0x137, kNavLeft, 0, kFunctionTop, "PrtSc");
    at(0x046, kNavLeft, 1, kFunctionTop, "ScrLk");
    at(0x045, kNavLeft, 2, kFunctionTop, "Pause");
    at(0x152, kNavLeft, 0, r1, "Ins");
    at(0x147, kNavLeft, 1, r1, "Home");
    at(0x149, kNavLeft, 2, r1, "PgUp");
    at(0x153, kNavLeft, 0, r2, "Del");
    at(0x14F, kNavLeft, 1, r2, "End");
    at(0x151, kNavLeft, 2, r2, "PgDn");
    at(0x148, kNavLeft, 1, r4, "\u2191");
    at(0x14B, kNavLeft, 0, r5, "\u2190");
    at(0x150, kNavLeft, 1, r5, "\u2193");
    at(0x14D, kNavLeft, 2, r5, "\u2192");

    // Number pad.
    at(0x145, kPadLeft, 0, r1, "Num");
    at(0x135, kPadLeft, 1, r1, "/");
    at(0x037, kPadLeft, 2, r1, "*");
    at(0x04A, kPadLeft, 3, r1, "-");
    at(0x047, kPadLeft, 0, r2, "7");
    at(0x048, kPadLeft, 1, r2, "8");
    at(0x049, kPadLeft, 2, r2, "9");
    at(0x04E, kPadLeft, 3, r2, "+", "", 1, 2);
    at(0x04B, kPadLeft, 0, r3, "4");
    at(0x04C, kPadLeft, 1, r3, "5");
    at(0x04D, kPadLeft, 2, r3, "6");
    at(0x04F, kPadLeft, 0, r4, "1");
    at(0x050, kPadLeft, 1, r4, "2");
    at(0x051, kPadLeft, 2, r4, "3");
    at(0x11C, kPadLeft, 3, r4, "Enter", "", 1, 2);
    at(0x052, kPadLeft, 0, r5, "0", "", 2);
    at(0x053, kPadLeft, 2, r5, ".");

    // Macro keys: G1..G5 down the left edge, G6..G9 above the number pad. The program labels
    // G1..G5 with their bank ("A1".."B5"), so their faces carry no legend of their own.
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("FUNC_G%1").arg(i + 1), Look::MacroKey,
            cell(0, kMacroLeft, kFirstRowTop + i * kUnit, 1), QString());
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("FUNC_G%1").arg(i + 6), Look::MacroKey,
            cell(i, kPadLeft, kFunctionTop, 1), QStringLiteral("G%1").arg(i + 6));
}

void MainLayout::addChrome() {
    // Title bar.
    add("LUMERA_LINK", Look::Logo, QRect(24, 14, 132, 30), "VANTOR");
    add("LUMERA_VER", Look::Badge, QRect(164, 19, 104, 20), "TZ740LUX-MK");
    add("CONTROL_MENU", Look::TitleIcon, QRect(948, 14, 32, 28), "menu");
    add("CONTROL_HELP", Look::TitleIcon, QRect(984, 14, 32, 28), "help");
    add("CONTROL_MINIMIZE", Look::TitleIcon, QRect(1020, 14, 32, 28), "minimize");
    add("CONTROL_CLOSE", Look::TitleIcon, QRect(1056, 14, 32, 28), "close");

    // Tool bar: on-board profiles, the profile manager, macros, indicators.
    add("FUNC_PROFILE1", Look::Tab, QRect(24, 66, 96, 32), "1");
    add("FUNC_PROFILE2", Look::Tab, QRect(126, 66, 96, 32), "2");
    add("FUNC_PROFILE3", Look::Tab, QRect(228, 66, 96, 32), "3");
    add("FUNC_PROFILES", Look::Button, QRect(340, 66, 180, 32), "profiles");
    add("FUNC_MACRO", Look::Button, QRect(530, 66, 120, 32), "macro");
    add("FUNC_SWITCH", Look::None, QRect(660, 66, 100, 32));
    add("LEFT_ARROW", Look::None, QRect(664, 70, 20, 24));
    add("FLIP_1", Look::Flip, QRect(688, 70, 28, 24), "F");
    add("FLIP_0", Look::Flip, QRect(718, 70, 28, 24), "flip");
    add("FLIP_2", Look::Flip, QRect(748, 70, 28, 24), "D");
    add("RIGHT_ARROW", Look::None, QRect(778, 70, 20, 24));
    add("LOCK_CAPS", Look::Indicator, QRect(820, 70, 58, 24), "A", "caps");
    add("LOCK_NUM", Look::Indicator, QRect(882, 70, 58, 24), "1", "num");
    add("LOCK_SCROLL", Look::Indicator, QRect(944, 70, 58, 24), "S", "scrl");
    add("LOCK_AB", Look::Indicator, QRect(1006, 70, 70, 24), "AB", "bank");

    // Report rate, defaults and links.
    add("CONTROL_UsbStatic", Look::None, QRect(772, 444, 200, 24));
    add("FUNC_REPORT1", Look::Rate, QRect(772, 476, 70, 34), "125", "Hz");
    add("FUNC_REPORT2", Look::Rate, QRect(848, 476, 70, 34), "250", "Hz");
    add("FUNC_REPORT3", Look::Rate, QRect(924, 476, 70, 34), "500", "Hz");
    add("FUNC_REPORT4", Look::Rate, QRect(1000, 476, 70, 34), "1000", "Hz");
    add("FUNC_DEFAULT", Look::Button, QRect(772, 540, 150, 34), "default");
    add("CONTROL_Network", Look::Well, QRect(966, 542, 30, 30), "web");
    add("CONTROL_Facebook", Look::Well, QRect(1002, 542, 30, 30), "chat");
    add("CONTROL_twitter", Look::Well, QRect(1038, 542, 30, 30), "share");

    // Foot: progress, Apply, OK, Cancel.
    add("CONTROL_JDTStatic", Look::None, QRect(32, 630, 180, 16));
    add("CONTROL2_APPLY", Look::Primary, QRect(764, 622, 100, 36), "apply");
    add("CONTROL_OK", Look::Button, QRect(872, 622, 100, 36), "ok");
    add("CONTROL_CANCEL", Look::Button, QRect(980, 622, 100, 36), "cancel");

    // Arrow.jpg: one row per arrow, columns UP1, DOWN1, UP2, DOWN2.
    const int w = 20, h = 24;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            bool right = r == 1, pressed = c % 2 == 1, flipped = c >= 2;
            QString key = QStringLiteral("%1_ARROW_%2%3")
                              .arg(pressed ? "DOWN" : "UP", right ? "RIGHT" : "LEFT")
                              .arg(flipped ? 2 : 1);
            arrows_.push_back(ArrowSpec{key, QRect(c * w, r * h, w, h), right, pressed, flipped});
        }
}

void MainLayout::addLightingPanel() {
    // Header: the panel switch and its caption; the busy picture sits in the foot.
    add("CONTROL_DengStaPic", Look::None, QRect(32, 446, 44, 24));
    add("CONTROL_DengStatic", Look::None, QRect(84, 446, 160, 24));
    // Row 1: effect list, brightness, direction. The sliders' pictures draw their own track,
    // so nothing lies under them: a hidden slider leaves no empty well behind.
    const int y1 = 482, y2 = 518, y3 = 554, h = 28;
    add("CONTROL_XGcombox", Look::None, QRect(32, y1, 220, h));
    add("CONTROL_LightStatic", Look::None, QRect(272, y1, 70, h));
    add("CONTROL_LightSlider", Look::None, QRect(344, y1, 170, h));
    for (const char* suffix : {"", "2", "3"}) {
        add(QStringLiteral("CONTROL_BLFXStatic%1").arg(suffix), Look::None, QRect(536, y1, 60, h));
        add(QStringLiteral("CONTROL_BLFXLStaPic%1").arg(suffix), Look::None, QRect(600, y1, 40, h));
        add(QStringLiteral("CONTROL_BLFXRStaPic%1").arg(suffix), Look::None, QRect(646, y1, 40, h));
    }
    // Row 2: speed.
    add("CONTROL_SpeedStatic", Look::None, QRect(272, y2, 70, h));
    add("CONTROL_SpeedSlider", Look::None, QRect(344, y2, 170, h));
    // Row 3: the colour tools; only one group shows at a time.
    add("CONTROL_HXysStatic", Look::None, QRect(32, y3, 60, h));
    add("CONTROL_HXysButton", Look::None, QRect(96, y3, 56, h));
    add("CONTROL_HXsjsStatic", Look::None, QRect(168, y3, 80, h));
    add("CONTROL_HXsjsStaPic", Look::None, QRect(252, y3 + 2, 44, 24));
    add("CONTROL_FYYSStatic", Look::None, QRect(32, y3, 60, h));
    add("CONTROL_FYYSButton", Look::None, QRect(96, y3, 56, h));
    add("CONTROL_FYSJSStatic", Look::None, QRect(168, y3, 80, h));
    add("CONTROL_FYSJSStaPic", Look::None, QRect(252, y3 + 2, 44, 24));
    add("CONTROL_HONGPIC", Look::None, QRect(32, y3, 28, h));
    add("CONTROL_HUANGPIC", Look::None, QRect(66, y3, 28, h));
    add("CONTROL_LVPIC", Look::None, QRect(100, y3, 28, h));
    add("CONTROL_LANPIC", Look::None, QRect(134, y3, 28, h));
    add("CONTROL_USERysStatic", Look::None, QRect(32, y3, 60, h));
    add("CONTROL_USERysButton", Look::None, QRect(96, y3, 56, h));
    add("CONTROL_USERjsStatic", Look::None, QRect(164, y3, 84, h));
    add("CONTROL_USERjsButton", Look::None, QRect(252, y3, 56, h));
    add("CONTROL_USERgjStatic", Look::None, QRect(320, y3, 44, h));
    add("CONTROL_USERgjStaPic1", Look::None, QRect(366, y3, 32, h));
    add("CONTROL_USERgjStaPic2", Look::None, QRect(402, y3, 32, h));
    add("CONTROL_umCombo", Look::None, QRect(444, y3, 142, h));
    add("CONTROL_RGBStatic", Look::None, QRect(596, y2, 40, h));
    add("COLOR_R", Look::None, QRect(596, y3, 44, h));
    add("COLOR_G", Look::None, QRect(644, y3, 44, h));
    add("COLOR_B", Look::None, QRect(692, y3, 44, h));
    // Created and kept current, never shown.
    add("CONTROL_JTysStatic", Look::None, QRect(536, y2, 40, h));
    add("CONTROL_JTysButton", Look::None, QRect(540, y2, 40, h));
    add("CONTROL_FYCFStatic", Look::None, QRect(32, y2, 40, h));
    add("CONTROL_FYdjcfStatic", Look::None, QRect(76, y2, 40, h));
    add("CONTROL_FYdjcfStaPic", Look::None, QRect(120, y2, 40, h));
    add("CONTROL_FYggcfStatc", Look::None, QRect(164, y2, 40, h));
    add("CONTROL_FYggcfStaPic", Look::None, QRect(208, y2, 40, h));
    add("CONTROL_TSysStatic", Look::None, QRect(32, y2, 40, h));
    add("CONTROL_TSysButton", Look::None, QRect(76, y2, 40, h));
    add("CONTROL_TSsjsStatic", Look::None, QRect(120, y2, 40, h));
    add("CONTROL_TSsjsStaPic", Look::None, QRect(164, y2, 40, h));
    add("CONTROL_CDysStatic", Look::None, QRect(32, y2, 40, h));
    add("CONTROL_CDysButton", Look::None, QRect(76, y2, 40, h));
    add("CONTROL_CDsjsStatic", Look::None, QRect(120, y2, 40, h));
    add("CONTROL_CDsjsStaPic", Look::None, QRect(164, y2, 40, h));
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("CONTROL_Color%1").arg(i + 1), Look::None,
            QRect(536 + i * 26, 446, 24, 24));
}

QSize MainLayout::arrowSheetSize() const {
    QRect all;
    for (const ArrowSpec& a : arrows_) all = all.united(a.rect);
    return all.size();
}

QString MainLayout::iniText() const {
    QStringList out;
    out << "; Main window skin: the background and shape, and every control's x,y,w,h in pixels."
        << "; The images in this folder are drawn from these positions at build time."
        << "[SCREEN]"
        << "Main=main_bg.jpg"
        << "Mask=main_mask.bmp"
        << "Link=https://www.vantor.example/tz740lux-mk"
        << ""
        << "[BUTTONINFO]";
    for (const ControlSpec& c : controls_)
        out << QStringLiteral("%1=%2,%3,%4,%5")
                   .arg(c.key)
                   .arg(c.rect.x())
                   .arg(c.rect.y())
                   .arg(c.rect.width())
                   .arg(c.rect.height());
    out << ""
        << "[BUTTONINFO2]";
    // The face origin is one pixel right and down of the cell: faces are cut at (x-1, y-1).
    for (const ArrowSpec& a : arrows_)
        out << QStringLiteral("%1=%2,%3,%4,%5")
                   .arg(a.key)
                   .arg(a.rect.x() + 1)
                   .arg(a.rect.y() + 1)
                   .arg(a.rect.width())
                   .arg(a.rect.height());
    out << "" << captionInfoLines(controls_);
    return out.join('\n') + '\n';
}

std::optional<QRect> iconCaptionRect(const ControlSpec& c) {
    if ((c.look != Look::Button && c.look != Look::Primary) || c.legend.isEmpty()) return {};
    return c.rect.adjusted(MainLayout::kCaptionLeft, 0, -MainLayout::kCaptionRight, 0);
}

QString iconButtonWithoutCaption(const QString& iniPath, const tessera::SkinLayout& ini,
                                 const std::vector<ControlSpec>& placed) {
    for (const ControlSpec& c : placed) {
        if (!iconCaptionRect(c)) continue;
        const tessera::SkinRect r = ini.rect(c.key.toStdString(), "CAPTIONINFO");
        if (tessera::SkinLayout::isPlaceholder(r))
            return iniPath + ": " + c.key +
                   " has an icon but no place for its caption in CAPTIONINFO";
    }
    return {};
}

QStringList captionInfoLines(const std::vector<ControlSpec>& controls) {
    QStringList out{QStringLiteral("[CAPTIONINFO]")};
    for (const ControlSpec& c : controls) {
        const std::optional<QRect> r = iconCaptionRect(c);
        if (!r) continue;
        out << QStringLiteral("%1=%2,%3,%4,%5")
                   .arg(c.key)
                   .arg(r->x())
                   .arg(r->y())
                   .arg(r->width())
                   .arg(r->height());
    }
    return out;
}

}  // namespace skingen
