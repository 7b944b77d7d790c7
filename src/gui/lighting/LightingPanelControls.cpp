/*
 * Builds every control of the lighting panel on the main window, along with the table of skin
 * pictures they draw. The constructor registers the resource and loads the pictures, then creates
 * the controls group by group through add. add parents each widget to the window, names it
 * control<id>, places it from the skin ini, hides it and records it by id. Later lookups go
 * through control, picture and show; a missing picture comes back as an empty pixmap.
 */
#include "gui/lighting/LightingPanelControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "core/keys/ControlIds.h"
#include "core/lighting/UserModeFile.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/skin/SkinPalette.h"
#include "gui/skin/SkinPictures.h"
#include "gui/skin/SkinPlacement.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/PictureSlider.h"

// The panel's own small pictures live in a resource of this static library.
static void initLightingResources() {
    // Q_INIT_RESOURCE is called from a function outside any namespace, as Qt requires. A resource
    // built into a static library is not registered until this runs.
    Q_INIT_RESOURCE(LightingPanel);
}

namespace tessera {

namespace {

using namespace control;

// These ids have no named constant in control; 1211 to 1218 hold the eight colour pictures.
constexpr int kThirdColourLabel = 1157;
constexpr int kThirdColour = 1158;
constexpr int kRgbLabel = 1207;
constexpr int kFirstColourPicture = 1211;
constexpr int kColourPictures = 8;

// Fields drawn by Qt, in the colours of the window's skin.
const QString kFieldStyle = QStringLiteral(
    "QComboBox,QLineEdit{background:#0c0e12;color:#e9ecf2;border:1px solid #262a34;"
    "border-radius:5px;padding:2px 6px;selection-background-color:#178f82;}"
    "QComboBox:focus,QLineEdit:focus{border-color:#36d6c3;}"
    "QComboBox::drop-down{border:none;width:18px;}"
    "QComboBox::down-arrow{image:url(:/lighting/combo-arrow.png);}"
    "QComboBox QAbstractItemView{background:#181b22;color:#e9ecf2;"
    "selection-background-color:#178f82;}");

// Every picture the panel shows, loaded once.
QStringList panelPictureNames() {
    // The list holds twenty-eight named pictures, then n.bmp for n from 0 to 25 and Color1.bmp to
    // Color8.bmp: 62 names in all.
    QStringList names = {"dengup.bmp",  "dengdown.bmp",   "leftup.bmp",  "leftdown.bmp",
                         "rightup.bmp", "rightdown.bmp",  "upup.bmp",    "updown.bmp",
                         "downup.bmp",  "downdown.bmp",   "kuosan.bmp",  "kuosandown.bmp",
                         "julong.bmp",  "julongdown.bmp", "hong.bmp",    "hongok.bmp",
                         "huang.bmp",   "huangok.bmp",    "lv.bmp",      "lvok.bmp",
                         "lan.bmp",     "lanok.bmp",      "sjsup.bmp",   "sjsdown.bmp",
                         "user1up.bmp", "user1down.bmp",  "user2up.bmp", "user2down.bmp"};
    for (int n = 0; n <= 25; ++n) names << QStringLiteral("%1.bmp").arg(n);
    for (int n = 1; n <= kColourPictures; ++n) names << QStringLiteral("Color%1.bmp").arg(n);
    return names;
}

}  // namespace

LightingPanelControls::LightingPanelControls(MainWindowContext& context) : context_(context) {
    // The resource is registered first, so the :/lighting/ arrow image in kFieldStyle resolves.
    initLightingResources();
    // Pictures load before the controls, because the sliders and the colour pictures take theirs
    // while being created.
    loadPictures();
    createEffectControls();
    createUserModeControls();
    createRgbBoxes();
    createHiddenControls();
}

void LightingPanelControls::loadPictures() {
    for (const QString& name : panelPictureNames()) {
        // A pixmap that comes back null is left out of the table rather than stored.
        const QPixmap pixmap = loadSkinPixmap(context_.window.skinPath(name));
        if (!pixmap.isNull()) pictures_.insert(name, pixmap);
    }
}

QWidget* LightingPanelControls::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

const QPixmap& LightingPanelControls::picture(const std::string& name) const {
    // A miss returns a reference to one static empty pixmap, which outlives every caller.
    static const QPixmap none;
    const auto found = pictures_.constFind(QString::fromStdString(name));
    return found == pictures_.constEnd() ? none : *found;
}

void LightingPanelControls::show(PictureButton* target, const std::string& name) const {
    // The button receives both the name and the pixmap, which is empty when the name is unknown.
    target->setPicture(QString::fromStdString(name), picture(name));
}

template <class Widget>
Widget* LightingPanelControls::add(int controlId, const char* skinKey) {
    // The window parents, and so owns, every widget; the map keeps plain pointers.
    auto* widget = new Widget(&context_.window);
    widget->setObjectName(QStringLiteral("control%1").arg(controlId));
    // The id is kept as a dynamic property as well as in the object name; for example, control
    // 1158 is named control1158.
    widget->setProperty("controlId", controlId);
    placeControl(*widget, context_.window.ini(), QString::fromLatin1(skinKey));
    // Every control starts hidden. A second add with the same id replaces the map entry and leaves
    // the earlier widget on the window.
    widget->hide();
    controls_[controlId] = widget;
    return widget;
}

QLabel* LightingPanelControls::addLabel(int controlId, const char* skinKey,
                                        const QString& resourceText) {
    auto* label = add<QLabel>(controlId, skinKey);
    label->setStyleSheet(SkinPalette::labelStyle());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(resourceText);
    return label;
}

void LightingPanelControls::createEffectControls() {
    panelSwitch = add<PictureButton>(kPanelSwitch, "CONTROL_DengStaPic");
    // The switch and its label are the only controls made visible at creation, so the panel can be
    // opened while everything else stays hidden.
    panelSwitch->show();
    addLabel(kPanelSwitchLabel, "CONTROL_DengStatic", QStringLiteral("灯光"))->show();

    effects = add<QComboBox>(kEffectList, "CONTROL_XGcombox");
    effects->setStyleSheet(kFieldStyle);

    addLabel(kBrightnessLabel, "CONTROL_LightStatic", QStringLiteral("亮度"));
    brightness = add<PictureSlider>(kBrightnessSlider, "CONTROL_LightSlider");
    addLabel(kSpeedLabel, "CONTROL_SpeedStatic", QStringLiteral("速度"));
    speed = add<PictureSlider>(kSpeedSlider, "CONTROL_SpeedSlider");
    brightness->setPicture(QStringLiteral("0.bmp"), picture("0.bmp"));
    speed->setPicture(QStringLiteral("5.bmp"), picture("5.bmp"));

    directionLabel = addLabel(kDirectionLabel, "CONTROL_BLFXStatic", QStringLiteral("方向"));
    directionFirst = add<PictureButton>(kDirectionButtonFirst, "CONTROL_BLFXLStaPic");
    directionSecond = add<PictureButton>(kDirectionButtonSecond, "CONTROL_BLFXRStaPic");

    addLabel(kMainColourLabel, "CONTROL_HXysStatic", QStringLiteral("颜色"));
    mainColour = add<ColourPickerButton>(kMainColour, "CONTROL_HXysButton");
    addLabel(kMultiColourLabel, "CONTROL_HXsjsStatic", QStringLiteral("多彩"));
    multiColour = add<PictureButton>(kMultiColour, "CONTROL_HXsjsStaPic");

    addLabel(kReactiveColourLabel, "CONTROL_FYYSStatic", QStringLiteral("颜色"));
    reactiveColour = add<ColourPickerButton>(kReactiveColour, "CONTROL_FYYSButton");
    addLabel(kReactiveMultiColourLabel, "CONTROL_FYSJSStatic", QStringLiteral("多彩"));
    reactiveMultiColour = add<PictureButton>(kReactiveMultiColour, "CONTROL_FYSJSStaPic");

    const char* swatchKeys[4] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                 "CONTROL_LANPIC"};
    // The swatch ids run upward from kSwatchRed in the order of swatchKeys, so swatches[i] is
    // control kSwatchRed + i.
    for (int i = 0; i < 4; ++i)
        swatches[static_cast<std::size_t>(i)] = add<PictureButton>(kSwatchRed + i, swatchKeys[i]);
}

void LightingPanelControls::createUserModeControls() {
    addLabel(kPaintColourLabel, "CONTROL_USERysStatic", QStringLiteral("颜色"));
    paintColour = add<ColourPickerButton>(kPaintColour, "CONTROL_USERysButton");
    addLabel(kBaseColourLabel, "CONTROL_USERjsStatic", QStringLiteral("基色"));
    baseColour = add<ColourPickerButton>(kBaseColour, "CONTROL_USERjsButton");
    addLabel(kToolLabel, "CONTROL_USERgjStatic", QStringLiteral("工具"));
    toolPaint = add<PictureButton>(kToolPaint, "CONTROL_USERgjStaPic1");
    toolBase = add<PictureButton>(kToolBase, "CONTROL_USERgjStaPic2");
    userModes = add<QComboBox>(kUserModeList, "CONTROL_umCombo");
    // The user-mode list can be edited in place. NoInsert keeps typed text from adding a row, and
    // the editor stops at kMaxUserModeNameChars characters.
    userModes->setEditable(true);
    userModes->setInsertPolicy(QComboBox::NoInsert);
    userModes->setStyleSheet(kFieldStyle);
    userModes->lineEdit()->setMaxLength(static_cast<int>(kMaxUserModeNameChars));
}

void LightingPanelControls::createRgbBoxes() {
    addLabel(kRgbLabel, "CONTROL_RGBStatic", QStringLiteral("RGB"));
    const char* rgbKeys[3] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = add<QLineEdit>(kRgbRed + i, rgbKeys[i]);
        edit->setStyleSheet(kFieldStyle);
        // Each box takes at most six characters. The placeholder is one letter of "RGB"; for
        // example, i = 1 gives G.
        edit->setMaxLength(6);
        edit->setPlaceholderText(QStringLiteral("RGB").mid(i, 1));
        rgb[static_cast<std::size_t>(i)] = edit;
    }
}

void LightingPanelControls::createHiddenControls() {
    // This class never makes these controls visible, and most have no member; control() and all()
    // still reach them by id.
    addLabel(kThirdColourLabel, "CONTROL_JTysStatic");
    thirdColour = add<ColourPickerButton>(kThirdColour, "CONTROL_JTysButton");
    add<PictureButton>(1180, "CONTROL_FYggcfStaPic");
    addLabel(1181, "CONTROL_FYdjcfStatic", QStringLiteral("单键触发"));
    addLabel(1182, "CONTROL_FYCFStatic", QStringLiteral("触发"));
    add<PictureButton>(1183, "CONTROL_FYdjcfStaPic");
    addLabel(1184, "CONTROL_FYggcfStatc", QStringLiteral("宫格触发"));
    addLabel(1186, "CONTROL_TSysStatic", QStringLiteral("七彩投石"));
    add<ColourPickerButton>(1187, "CONTROL_TSysButton");
    add<PictureButton>(1188, "CONTROL_TSsjsStaPic");
    addLabel(1189, "CONTROL_TSsjsStatic", QStringLiteral("多彩"));
    addLabel(1190, "CONTROL_CDysStatic", QStringLiteral("七彩彩带"));
    add<ColourPickerButton>(1191, "CONTROL_CDysButton");
    add<PictureButton>(1192, "CONTROL_CDsjsStaPic");
    addLabel(1193, "CONTROL_CDsjsStatic", QStringLiteral("多彩"));
    for (int i = 0; i < kColourPictures; ++i) {
        const std::string key = "CONTROL_Color" + std::to_string(i + 1);
        // For i from 0 to 7, the picture Color<i+1>.bmp goes on control kFirstColourPicture + i;
        // for example, i = 0 puts Color1.bmp on 1211.
        PictureButton* swatch = add<PictureButton>(kFirstColourPicture + i, key.c_str());
        show(swatch, "Color" + std::to_string(i + 1) + ".bmp");
    }
}

}  // namespace tessera
