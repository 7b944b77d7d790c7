#include "CompositeLayout.h"

#include <QStringList>

namespace skingen {

namespace {

constexpr unsigned bit(CompositeSet set) {
    return 1u << static_cast<unsigned>(set);
}
constexpr unsigned kKeyPage = bit(CompositeSet::Key);
constexpr unsigned kMacroPages = bit(CompositeSet::Macro) | bit(CompositeSet::Macro2);
constexpr unsigned kMediaPage = bit(CompositeSet::Media);
constexpr unsigned kFunctionPage = bit(CompositeSet::Function);

}  // namespace

CompositeLayout::CompositeLayout() {
    // Title bar: the hint over a panel, the on-screen keyboard on the right.
    add("CONTROL_TITLE", Look::None, QRect(20, 14, 560, 30));
    add("KEY_SETTING", Look::None, QRect(32, 16, 540, 26));
    add("CONTROL_OSK", Look::TitleIcon, QRect(704, 14, 36, 30), 0, "osk");
    // Page buttons and clear.
    add("CONTROL_KEY", Look::Tab, QRect(20, 76, 150, 40));
    add("CONTROL_MACRO", Look::Tab, QRect(20, 122, 150, 40));
    add("CONTROL_MEDIA", Look::Tab, QRect(20, 168, 150, 40));
    add("CONTROL_FUNCTION", Look::Tab, QRect(20, 214, 150, 40));
    add("CONTROL_CLEAR", Look::Button, QRect(20, 276, 150, 36), 0, "default");
    add("CONTROL_MASK", Look::None, pagePanel().toRect());

    // Single key: keyboard or mouse.
    add("TISHI_SINGLE_STATIC", Look::None, QRect(204, 86, 500, 22), kKeyPage);
    add("FUNC_KEY_RADIO_KB", Look::None, QRect(204, 124, 20, 22), kKeyPage);
    add("FUNC_KEY_RADIO_KB_STATIC", Look::None, QRect(228, 124, 200, 22), kKeyPage);
    add("FUNC_KEY_INPUT", Look::Well, QRect(228, 154, 320, 34), kKeyPage);
    add("FUNC_KEY_RADIO_MOU", Look::None, QRect(204, 208, 20, 22), kKeyPage);
    add("FUNC_KEY_RADIO_MOU_STATIC", Look::None, QRect(228, 208, 200, 22), kKeyPage);
    add("FUNC_KEY_MOUSE_SELECT", Look::Well, QRect(228, 238, 320, 150), kKeyPage);

    // Macro: list, actions, recording.
    add("MARCO_NAME_SETTING", Look::None, QRect(204, 84, 124, 26), kMacroPages);
    add("FUNC_MACRO_LIST", Look::Well, QRect(332, 82, 222, 30), kMacroPages);
    add("FUNC_MACRO_ADD", Look::Button, QRect(562, 82, 80, 30), kMacroPages);
    add("FUNC_MACRO_DELETE", Look::Button, QRect(648, 82, 80, 30), kMacroPages);
    add("FUNC_MACRO_LIST2", Look::Well, QRect(204, 122, 400, 262), kMacroPages);
    add("FUNC_MACRO_RECORD", Look::Primary, QRect(614, 122, 114, 34), kMacroPages, "macro");
    add("FUNC_MACRO_UP_TOP", Look::Button, QRect(614, 166, 114, 30), kMacroPages);
    add("FUNC_MACRO_UP", Look::Button, QRect(614, 200, 114, 30), kMacroPages);
    add("FUNC_MACRO_DOWN", Look::Button, QRect(614, 234, 114, 30), kMacroPages);
    add("FUNC_MACRO_DOWN_BOTTOM", Look::Button, QRect(614, 268, 114, 30), kMacroPages);
    add("FUNC_MACRO_DELETE2", Look::Button, QRect(614, 312, 114, 30), kMacroPages);
    add("FUNC_MACRO_CLEAR", Look::Button, QRect(614, 346, 114, 30), kMacroPages);
    add("FUNC_MACRO_RECORD_STATUS", Look::None, QRect(204, 390, 400, 22), kMacroPages);
    add("FUNC_MACRO_RECORD_DELAY", Look::None, QRect(204, 420, 20, 26), kMacroPages);
    add("FUNC_MACRO_RECORD_DELAY2", Look::None, QRect(228, 420, 200, 26), kMacroPages);
    add("FUNC_MACRO_CYCLES_PROMPT", Look::None, QRect(470, 420, 130, 26), kMacroPages);
    add("FUNC_MACRO_CYCLES", Look::Well, QRect(614, 418, 114, 30), kMacroPages);

    // Multimedia and keyboard functions.
    add("MEDIA_SETTING_TISHI", Look::None, QRect(204, 86, 500, 22), kMediaPage);
    add("FUNC_MEDIA_SELECT", Look::Well, QRect(204, 118, 524, 330), kMediaPage);
    add("FUNCTION_KEY_SETTING_TISHI", Look::None, QRect(204, 86, 500, 22), kFunctionPage);
    add("FUNC_FUNCTION_SELECT", Look::Well, QRect(204, 118, 524, 330), kFunctionPage);

    // Foot.
    add("CONTROL2_APPLY", Look::Primary, QRect(424, 488, 100, 36), 0, "apply");
    add("CONTROL_OK", Look::Button, QRect(532, 488, 100, 36), 0, "ok");
    add("CONTROL_CANCEL", Look::Button, QRect(640, 488, 100, 36), 0, "cancel");
}

QRectF CompositeLayout::pagePanel() {
    return QRectF(188, 70, 552, 392);
}

void CompositeLayout::add(const QString& key, Look look, QRect rect, unsigned pages,
                          const QString& legend) {
    controls_.push_back(CompositeControl{ControlSpec{key, look, legend, {}, rect}, pages});
}

QString CompositeLayout::prefix(CompositeSet set) {
    switch (set) {
        case CompositeSet::Key:
            return QStringLiteral("key_");
        case CompositeSet::Macro:
            return QStringLiteral("macro_");
        case CompositeSet::Macro2:
            return QStringLiteral("macro2_");
        case CompositeSet::Media:
            return QStringLiteral("media_");
        case CompositeSet::Function:
            break;
    }
    return QStringLiteral("function_");
}

QString CompositeLayout::pageButtonKey(CompositeSet set) {
    switch (set) {
        case CompositeSet::Key:
            return QStringLiteral("CONTROL_KEY");
        case CompositeSet::Macro:
        case CompositeSet::Macro2:
            return QStringLiteral("CONTROL_MACRO");
        case CompositeSet::Media:
            return QStringLiteral("CONTROL_MEDIA");
        case CompositeSet::Function:
            break;
    }
    return QStringLiteral("CONTROL_FUNCTION");
}

bool CompositeLayout::shows(const CompositeControl& c, CompositeSet set) {
    return c.pages == 0 || (c.pages & bit(set)) != 0;
}

std::vector<ControlSpec> CompositeLayout::allPages(const std::vector<CompositeControl>& controls) {
    std::vector<ControlSpec> out;
    for (const CompositeControl& c : controls) out.push_back(c.control);
    return out;
}

QString CompositeLayout::iniText() const {
    QStringList out;
    out << "; Key editor skin: the background and shape, and every control's x,y,w,h in pixels."
        << "; The five image sets (key_, macro_, macro2_, media_, function_ with normal, over,"
        << "; down and disable) are drawn from these positions at build time."
        << "[SCREEN]"
        << "Main=key_normal.jpg"
        << "Mask=composite_mask.bmp"
        << ""
        << "[BUTTONINFO]";
    for (const CompositeControl& c : controls_)
        out << QStringLiteral("%1=%2,%3,%4,%5")
                   .arg(c.control.key)
                   .arg(c.control.rect.x())
                   .arg(c.control.rect.y())
                   .arg(c.control.rect.width())
                   .arg(c.control.rect.height());
    out << "" << captionInfoLines(allPages(controls_));
    return out.join('\n') + '\n';
}

}  // namespace skingen
