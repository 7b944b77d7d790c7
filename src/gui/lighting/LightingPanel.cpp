#include "gui/lighting/LightingPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "core/device/DeviceLink.h"
#include "core/keys/ControlIds.h"
#include "core/keys/KeyTables.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/EffectNames.h"
#include "core/lighting/FlipView.h"
#include "core/lighting/KeyColourModel.h"
#include "core/lighting/LightingArrival.h"
#include "core/lighting/LightingBlock.h"
#include "core/lighting/LightingPanelModel.h"
#include "core/lighting/LightingPanelView.h"
#include "core/lighting/LightingRestore.h"
#include "core/lighting/UserModeFile.h"
#include "core/platform/PathTable.h"
#include "core/profiles/ProfileContext.h"
#include "core/profiles/ProfileManager.h"
#include "core/profiles/ProfileWindows.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/KeyButtonPanel.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowControls.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/mainwindow/UiThread.h"
#include "gui/skin/CBaseDialog.h"
#include "gui/widgets/CPngButton.h"
#include "gui/widgets/ColourPickerButton.h"
#include "gui/widgets/ImageButtonPlacement.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/PictureSlider.h"

// The panel's own small pictures live in a resource of this static library.
static void initLightingResources() {
    Q_INIT_RESOURCE(LightingPanel);
}

namespace tessera {

namespace {

using namespace control;

constexpr int kThirdColourLabel = 1157;
constexpr int kThirdColour = 1158;
constexpr int kRgbLabel = 1207;
constexpr int kRgbRed = 1208;
constexpr int kReportRateLabel = 1204;
constexpr int kFirstColourPicture = 1211;
constexpr int kColourPictures = 8;
constexpr std::array<int, 4> kReportRateButtons = {kReportRate1, kReportRate2, kReportRate3,
                                                   kReportRate4};

// Plain controls drawn by Qt, in the colours of the window's skin.
const QString kLabelStyle = QStringLiteral("color:#8a91a0;font-size:12px;");
const QString kFieldStyle = QStringLiteral(
    "QComboBox,QLineEdit{background:#0c0e12;color:#e9ecf2;border:1px solid #262a34;"
    "border-radius:5px;padding:2px 6px;selection-background-color:#178f82;}"
    "QComboBox:focus,QLineEdit:focus{border-color:#36d6c3;}"
    "QComboBox::drop-down{border:none;width:18px;}"
    "QComboBox::down-arrow{image:url(:/lighting/combo-arrow.png);}"
    "QComboBox QAbstractItemView{background:#181b22;color:#e9ecf2;"
    "selection-background-color:#178f82;}");

QColor toQColor(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
Colour fromQColor(const QColor& c) {
    return makeColour(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}

// The reactive effects show the reactive colour button instead of the main one.
bool showsReactiveColour(int effect) {
    return isPanelControlVisible(kReactiveColour, true, effect);
}

// Every picture the panel shows, loaded once.
QStringList panelPictureNames() {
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

LightingPanel::LightingPanel(MainWindowContext& context)
    : QObject(&context.window), context_(context), window_(&context.window) {
    initLightingResources();
    for (const QString& name : panelPictureNames()) {
        QPixmap pixmap(context_.window.skinPath(name));
        if (!pixmap.isNull()) pictures_.insert(name, pixmap);
    }
    arrowSheet_ = QPixmap(context_.window.skinPath(QStringLiteral("Arrow.jpg")));
    createControls();
    createReportRateAndFlip();

    previewTimer_.setSingleShot(true);
    connect(&previewTimer_, &QTimer::timeout, this, &LightingPanel::previewTick);
    context_.window.installEventFilter(this);
    refresh();
}

LightingPanel::~LightingPanel() = default;

const QPixmap& LightingPanel::picture(const std::string& name) const {
    static const QPixmap none;
    const auto found = pictures_.constFind(QString::fromStdString(name));
    return found == pictures_.constEnd() ? none : *found;
}

void LightingPanel::show(PictureButton* target, const std::string& name) const {
    target->setPicture(QString::fromStdString(name), picture(name));
}

template <class Widget>
Widget* LightingPanel::add(int controlId, const char* skinKey) {
    auto* widget = new Widget(&context_.window);
    widget->setObjectName(QStringLiteral("control%1").arg(controlId));
    widget->setProperty("controlId", controlId);
    placeControl(*widget, context_.window.ini(), QString::fromLatin1(skinKey));
    widget->hide();
    controls_[controlId] = widget;
    return widget;
}

QLabel* LightingPanel::addLabel(int controlId, const char* skinKey, const QString& resourceText) {
    auto* label = add<QLabel>(controlId, skinKey);
    label->setStyleSheet(kLabelStyle);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(resourceText);
    return label;
}

PictureButton* LightingPanel::addPicture(int controlId, const char* skinKey) {
    return add<PictureButton>(controlId, skinKey);
}

ColourPickerButton* LightingPanel::addColourButton(int controlId, const char* skinKey) {
    return add<ColourPickerButton>(controlId, skinKey);
}

void LightingPanel::createControls() {
    switch_ = addPicture(kPanelSwitch, "CONTROL_DengStaPic");
    switch_->show();
    connect(switch_, &PictureButton::clicked, this, &LightingPanel::togglePanel);
    addLabel(kPanelSwitchLabel, "CONTROL_DengStatic", QStringLiteral("灯光"))->show();

    effects_ = add<QComboBox>(kEffectList, "CONTROL_XGcombox");
    effects_->setStyleSheet(kFieldStyle);
    effects_->installEventFilter(this);
    connect(effects_, &QComboBox::currentIndexChanged, this, &LightingPanel::onEffectChosen);

    addLabel(kBrightnessLabel, "CONTROL_LightStatic", QStringLiteral("亮度"));
    brightness_ = add<PictureSlider>(kBrightnessSlider, "CONTROL_LightSlider");
    connect(brightness_, &PictureSlider::moved, this, &LightingPanel::onBrightnessMoved);
    addLabel(kSpeedLabel, "CONTROL_SpeedStatic", QStringLiteral("速度"));
    speed_ = add<PictureSlider>(kSpeedSlider, "CONTROL_SpeedSlider");
    connect(speed_, &PictureSlider::moved, this, &LightingPanel::onSpeedMoved);
    brightness_->setPicture(QStringLiteral("0.bmp"), picture("0.bmp"));
    speed_->setPicture(QStringLiteral("5.bmp"), picture("5.bmp"));

    directionLabel_ = addLabel(kDirectionLabel, "CONTROL_BLFXStatic", QStringLiteral("方向"));
    directionFirst_ = addPicture(kDirectionButtonFirst, "CONTROL_BLFXLStaPic");
    directionSecond_ = addPicture(kDirectionButtonSecond, "CONTROL_BLFXRStaPic");
    connect(directionFirst_, &PictureButton::clicked, this, [this] { onDirection(true); });
    connect(directionSecond_, &PictureButton::clicked, this, [this] { onDirection(false); });

    addLabel(kMainColourLabel, "CONTROL_HXysStatic", QStringLiteral("颜色"));
    mainColour_ = addColourButton(kMainColour, "CONTROL_HXysButton");
    connect(mainColour_, &ColourPickerButton::colourChosen, this,
            [this](const QColor& c) { onMainColour(fromQColor(c)); });
    addLabel(kMultiColourLabel, "CONTROL_HXsjsStatic", QStringLiteral("多彩"));
    multiColour_ = addPicture(kMultiColour, "CONTROL_HXsjsStaPic");
    connect(multiColour_, &PictureButton::clicked, this, [this] { onMultiColour(false); });

    addLabel(kReactiveColourLabel, "CONTROL_FYYSStatic", QStringLiteral("颜色"));
    reactiveColour_ = addColourButton(kReactiveColour, "CONTROL_FYYSButton");
    connect(reactiveColour_, &ColourPickerButton::colourChosen, this,
            [this](const QColor& c) { onReactiveColour(fromQColor(c)); });
    addLabel(kReactiveMultiColourLabel, "CONTROL_FYSJSStatic", QStringLiteral("多彩"));
    reactiveMultiColour_ = addPicture(kReactiveMultiColour, "CONTROL_FYSJSStaPic");
    connect(reactiveMultiColour_, &PictureButton::clicked, this, [this] { onMultiColour(true); });

    const char* swatchKeys[4] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                 "CONTROL_LANPIC"};
    for (int i = 0; i < 4; ++i) {
        swatches_[static_cast<std::size_t>(i)] = addPicture(kSwatchRed + i, swatchKeys[i]);
        connect(swatches_[static_cast<std::size_t>(i)], &PictureButton::clicked, this,
                [this, i] { onSwatch(i); });
    }

    addLabel(kPaintColourLabel, "CONTROL_USERysStatic", QStringLiteral("颜色"));
    paintColour_ = addColourButton(kPaintColour, "CONTROL_USERysButton");
    connect(paintColour_, &ColourPickerButton::colourChosen, this,
            [this](const QColor& c) { onPaintColour(fromQColor(c)); });
    addLabel(kBaseColourLabel, "CONTROL_USERjsStatic", QStringLiteral("基色"));
    baseColour_ = addColourButton(kBaseColour, "CONTROL_USERjsButton");
    connect(baseColour_, &ColourPickerButton::colourChosen, this,
            [this](const QColor& c) { onBaseColour(fromQColor(c)); });
    addLabel(kToolLabel, "CONTROL_USERgjStatic", QStringLiteral("工具"));
    toolPaint_ = addPicture(kToolPaint, "CONTROL_USERgjStaPic1");
    toolBase_ = addPicture(kToolBase, "CONTROL_USERgjStaPic2");
    connect(toolPaint_, &PictureButton::clicked, this, [this] { onTool(0); });
    connect(toolBase_, &PictureButton::clicked, this, [this] { onTool(1); });
    userModes_ = add<QComboBox>(kUserModeList, "CONTROL_umCombo");
    userModes_->setEditable(true);
    userModes_->setInsertPolicy(QComboBox::NoInsert);
    userModes_->setStyleSheet(kFieldStyle);
    userModes_->lineEdit()->setMaxLength(static_cast<int>(kMaxUserModeNameChars));
    connect(userModes_, &QComboBox::activated, this, &LightingPanel::onUserModeChosen);
    connect(userModes_->lineEdit(), &QLineEdit::textEdited, this, &LightingPanel::onUserModeEdited);

    addLabel(kRgbLabel, "CONTROL_RGBStatic", QStringLiteral("RGB"));
    const char* rgbKeys[3] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = add<QLineEdit>(kRgbRed + i, rgbKeys[i]);
        edit->setStyleSheet(kFieldStyle);
        edit->setMaxLength(6);
        edit->setPlaceholderText(QStringLiteral("RGB").mid(i, 1));
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit](const QString& text) { onRgbEdited(edit, text); });
        // Return or leaving the box sets the colour the effect shows. The window swallows
        // Return as a key press, so the box's filter takes it as it is announced.
        connect(edit, &QLineEdit::editingFinished, this, &LightingPanel::onRgbEntered);
        edit->installEventFilter(this);
        rgb_[static_cast<std::size_t>(i)] = edit;
    }

    // Created and kept current, never shown.
    addLabel(kThirdColourLabel, "CONTROL_JTysStatic");
    thirdColour_ = addColourButton(kThirdColour, "CONTROL_JTysButton");
    addPicture(1180, "CONTROL_FYggcfStaPic");
    addLabel(1181, "CONTROL_FYdjcfStatic", QStringLiteral("单键触发"));
    addLabel(1182, "CONTROL_FYCFStatic", QStringLiteral("触发"));
    addPicture(1183, "CONTROL_FYdjcfStaPic");
    addLabel(1184, "CONTROL_FYggcfStatc", QStringLiteral("宫格触发"));
    addLabel(1186, "CONTROL_TSysStatic", QStringLiteral("七彩投石"));
    addColourButton(1187, "CONTROL_TSysButton");
    addPicture(1188, "CONTROL_TSsjsStaPic");
    addLabel(1189, "CONTROL_TSsjsStatic", QStringLiteral("多彩"));
    addLabel(1190, "CONTROL_CDysStatic", QStringLiteral("七彩彩带"));
    addColourButton(1191, "CONTROL_CDysButton");
    addPicture(1192, "CONTROL_CDsjsStaPic");
    addLabel(1193, "CONTROL_CDsjsStatic", QStringLiteral("多彩"));
    for (int i = 0; i < kColourPictures; ++i) {
        const std::string key = "CONTROL_Color" + std::to_string(i + 1);
        PictureButton* swatch = addPicture(kFirstColourPicture + i, key.c_str());
        show(swatch, "Color" + std::to_string(i + 1) + ".bmp");
    }
}

void LightingPanel::createReportRateAndFlip() {
    addLabel(kReportRateLabel, "CONTROL_UsbStatic", QStringLiteral("报告率"))->show();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const char* rateKeys[4] = {"FUNC_REPORT1", "FUNC_REPORT2", "FUNC_REPORT3", "FUNC_REPORT4"};
    for (int i = 0; i < 4; ++i) {
        auto* rate = new CPngButton(&context_.window);
        const int id = kReportRateButtons[static_cast<std::size_t>(i)];
        rate->setObjectName(QStringLiteral("control%1").arg(id));
        rate->setProperty("controlId", id);
        placeImageButton(*rate, context_.window.ini(), QString::fromLatin1(rateKeys[i]),
                         context_.images);
        rate->setCheckable(true);
        group->addButton(rate, i);
        connect(rate, &CPngButton::toggled, rate, &CPngButton::setSelected);
        connect(rate, &CPngButton::clicked, this, [this, i] { onReportRate(i); });
        reportRates_[static_cast<std::size_t>(i)] = rate;
        controls_[id] = rate;
    }

    const std::pair<int, const char*> flips[] = {
        {kFlip0, "FLIP_0"}, {kFlip1, "FLIP_1"}, {kFlip2, "FLIP_2"}};
    for (const auto& [id, key] : flips) {
        auto* flip = new CPngButton(&context_.window);
        flip->setObjectName(QStringLiteral("control%1").arg(id));
        flip->setProperty("controlId", id);
        placeImageButton(*flip, context_.window.ini(), QString::fromLatin1(key), context_.images);
        controls_[id] = flip;
        if (id == kFlip0) {
            flip->setAttribute(Qt::WA_TransparentForMouseEvents);  // an indicator only
        } else {
            connect(flip, &CPngButton::clicked, this, &LightingPanel::onFlip);
        }
    }
    leftArrow_ = new CPngButton(&context_.window);
    rightArrow_ = new CPngButton(&context_.window);
    leftArrow_->setObjectName(QStringLiteral("LEFT_ARROW"));
    rightArrow_->setObjectName(QStringLiteral("RIGHT_ARROW"));
    for (CPngButton* arrow : {leftArrow_, rightArrow_}) {
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);  // they show the flip view
    }
    applyFlipView(FlipView(context_.app.settings).stored());
}

QWidget* LightingPanel::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

bool LightingPanel::isOpen() const {
    return context_.lighting.state().panelOpen;
}

int LightingPanel::profile() const {
    return context_.link.keyboard().selectedProfile.load();
}

int LightingPanel::selectedEffect() const {
    return context_.lighting.effectTable().effectAt(effects_->currentIndex());
}

bool LightingPanel::userEffectSelected() const {
    const int index = effects_->currentIndex();
    return index >= 0 &&
           index == context_.lighting.effectTable().effectListIndex(kUserDefinedEffect);
}

// ---- Sending and reading ----

void LightingPanel::run(std::function<void()> work, std::function<void()> done) {
    TransactionRunner& runner = context_.runner;
    runner.whenIdle([&runner, work = std::move(work), done = std::move(done)] {
        if (runner.run(work) && done) done();
    });
}

void LightingPanel::send(LightingTransaction transaction) {
    if (transaction.empty()) return;
    ++writesSent_;
    DeviceLink& link = context_.link;
    auto shared = std::make_shared<LightingTransaction>(std::move(transaction));
    run([&link, shared] { shared->send(link); }, {});
}

void LightingPanel::readAndRefresh(std::function<void(LightingBlock&, KeyColourModel&)> read,
                                   bool readsUserModes) {
    // The read fills copies on the worker; the window's state changes only on its own thread.
    auto block = std::make_shared<LightingBlock>(context_.lighting);
    auto colours = std::make_shared<KeyColourModel>(context_.colours);
    const std::uint64_t writesBefore = writesSent_;
    run([block, colours, read] { read(*block, *colours); },
        [this, block, colours, readsUserModes, writesBefore] {
            const bool wasOpen = isOpen();
            context_.lighting = *block;
            if (readsUserModes) {
                context_.colours = *colours;
                userModesProfile_ = profile();
            }
            preview_.restartPreview();
            refresh();
            if (isOpen() != wasOpen) setOpen(isOpen());
            emit refreshed();
            // A control was used while the read was under way: its write went out after the
            // read, so what was read is stale. Read again behind that write.
            if (writesSent_ != writesBefore) reread();
        });
}

void LightingPanel::readOnArrival() {
    DeviceLink& link = context_.link;
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file](LightingBlock& block, KeyColourModel& colours) {
            readLightingOnArrival(link, block, colours, file);
        },
        true);
}

void LightingPanel::reread() {
    // The keyboard's own profile key switched profiles: the panel turns to the new profile
    // as a profile button does, user modes included.
    if (userModesProfile_ >= 0 && profile() != userModesProfile_) {
        turnToProfile(profile());
        return;
    }
    DeviceLink& link = context_.link;
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file](LightingBlock& block, KeyColourModel&) { rereadLighting(link, block, file); },
        false);
}

void LightingPanel::turnToProfile(int profile) {
    if (profile < 0 || profile >= kProfileCount) return;
    DeviceLink& link = context_.link;
    if (isOpen()) setOpen(false);
    const std::string file = context_.app.paths.userIni;
    readAndRefresh(
        [&link, file, profile](LightingBlock& block, KeyColourModel& colours) {
            // Writes queued before this one still go to the profile they were made on.
            link.keyboard().selectedProfile = profile;
            if (rereadLighting(link, block, file) != 0 || !block.supportsUserModes()) return;
            colours.loadUserModeNames(profile);
            colours.loadUserMode(profile).send(link);
        },
        true);
}

void LightingPanel::restoreDefaults() {
    std::vector<LightingTransaction> sequence;
    runOnUiThread(this, [&] {
        if (!isOpen()) return;
        {
            // The list shows effect 1 before its write goes out.
            const QSignalBlocker quiet(effects_);
            effects_->setCurrentIndex(context_.lighting.effectTable().effectListIndex(1));
        }
        clearKeyButtons();
        sequence = restoreLightingDefaults(context_.lighting, context_.colours, profile());
        preview_.restartPreview();
        refresh();
    });
    for (const LightingTransaction& transaction : sequence) transaction.send(context_.link);
}

// ---- Refresh ----

void LightingPanel::refresh() {
    const LightingState& state = context_.lighting.state();
    const EffectTable table = context_.lighting.effectTable();
    const LightingPanelPresentation view = presentPanel(state, table);
    {
        const QSignalBlocker quiet(effects_);
        const std::vector<std::string> names =
            effectNames(table, context_.app.lang, context_.app.lang.languageIndex());
        effects_->clear();
        for (const std::string& name : names) effects_->addItem(QString::fromStdString(name));
        if (view.effectSelection)
            effects_->setCurrentIndex(*view.effectSelection);
        else
            effects_->setCurrentIndex(-1);
    }
    for (std::size_t i = 0; i < reportRates_.size(); ++i) {
        reportRates_[i]->setChecked(view.reportRates[i]);
        reportRates_[i]->setSelected(view.reportRates[i]);
    }
    brightness_->setPosition(view.brightnessPosition);
    if (view.brightnessPicture) {
        brightness_->setPicture(QString::fromStdString(*view.brightnessPicture),
                                picture(*view.brightnessPicture));
    }
    speed_->setPosition(view.speedPosition);
    if (view.speedPicture) {
        speed_->setPicture(QString::fromStdString(*view.speedPicture), picture(*view.speedPicture));
    }
    mainColour_->setColour(toQColor(state.mainColour));
    reactiveColour_->setColour(toQColor(state.reactiveColour));
    thirdColour_->setColour(toQColor(state.thirdColour));
    static_cast<ColourPickerButton*>(control(1187))->setColour(toQColor(state.stoneColour));
    static_cast<ColourPickerButton*>(control(1191))->setColour(toQColor(state.ribbonColour));
    show(multiColour_, view.multiColourPicture);
    show(reactiveMultiColour_, view.multiColourPicture);
    show(static_cast<PictureButton*>(control(1188)), multiColourPicture(state.stoneMultiColour));
    show(static_cast<PictureButton*>(control(1192)), multiColourPicture(state.ribbonMultiColour));
    show(static_cast<PictureButton*>(control(1183)), multiColourPicture(state.singleKeyTrigger));
    show(static_cast<PictureButton*>(control(1180)), multiColourPicture(state.gridTrigger));
    refreshToolBar();
    for (std::size_t i = 0; i < swatches_.size(); ++i) show(swatches_[i], view.swatches[i]);
    if (state.colourChoice < 0 || state.colourChoice > 3) {
        context_.lighting.state().colourChoice = 0;
    }
    show(switch_, view.panelSwitchPicture);
    showRgb(rgbColour());
    applyVisibility();
    if (view.paintKeysFromPage) paintKeyButtons();
}

void LightingPanel::refreshToolBar() {
    const KeyColourModel& colours = context_.colours;
    {
        const QSignalBlocker quiet(userModes_);
        userModes_->clear();
        for (const std::string& name : colours.modeNames()) {
            userModes_->addItem(QString::fromStdString(name));
        }
        userModes_->setCurrentIndex(colours.currentMode());
    }
    paintColour_->setColour(toQColor(colours.settings().paintColour));
    baseColour_->setColour(toQColor(colours.settings().baseColour));
    const std::array<std::string, 2> tools = toolPictures(colours.settings().tool);
    show(toolPaint_, tools[0]);
    show(toolBase_, tools[1]);
}

void LightingPanel::applyLanguage(int index) {
    const std::pair<int, const char*> captions[] = {
        {kPanelSwitchLabel, "Deng"},
        {kBrightnessLabel, "Light"},
        {kSpeedLabel, "Speed"},
        {kDirectionLabel, "FX"},
        {kMainColourLabel, "Color"},
        {kMultiColourLabel, "DC"},
        {kReactiveColourLabel, "Color"},
        {kReactiveMultiColourLabel, "DC"},
        {kPaintColourLabel, "Color"},
        {kBaseColourLabel, "JColor"},
        {kToolLabel, "Tool"},
        {kReportRateLabel, "Usb"},
    };
    for (const auto& [id, key] : captions) {
        static_cast<QLabel*>(control(id))
            ->setText(QString::fromStdString(context_.app.lang.lightText(key, index)));
    }
    const QSignalBlocker quiet(effects_);
    const std::vector<std::string> names =
        effectNames(context_.lighting.effectTable(), context_.app.lang, index);
    for (int i = 0; i < effects_->count() && i < static_cast<int>(names.size()); ++i) {
        effects_->setItemText(i, QString::fromStdString(names[static_cast<std::size_t>(i)]));
    }
}

void LightingPanel::applyVisibility() {
    const bool open = isOpen();
    const int effect = context_.lighting.state().effect;
    placeDirection();
    showDirectionPictures();
    for (const int id : panelRuleControls()) {
        if (QWidget* widget = control(id))
            widget->setVisible(isPanelControlVisible(id, open, effect));
    }
    for (QLineEdit* edit : rgb_) edit->setVisible(open);
}

void LightingPanel::placeDirection() {
    const DirectionLayoutKeys keys = directionLayoutKeys(context_.lighting.state().effect);
    moveKeepSize(*directionLabel_, context_.window.ini(),
                 QString::fromLatin1(keys.caption.data(), keys.caption.size()));
    moveKeepSize(*directionFirst_, context_.window.ini(),
                 QString::fromLatin1(keys.first.data(), keys.first.size()));
    moveKeepSize(*directionSecond_, context_.window.ini(),
                 QString::fromLatin1(keys.second.data(), keys.second.size()));
}

void LightingPanel::showDirectionPictures() {
    const LightingState& state = context_.lighting.state();
    const PicturePair pictures = directionPictures(state.effect, state.direction);
    show(directionFirst_, pictures.first);
    show(directionSecond_, pictures.second);
}

// ---- Opening, closing and the key buttons ----

void LightingPanel::togglePanel() {
    if (isOpen()) {
        setOpen(false);
        return;
    }
    // The keyboard's active profile is selected again first; that may ask about unsaved
    // key assignments, or refuse while a dialog is open.
    auto accepted = std::make_shared<bool>(false);
    ProfileManager& profiles = context_.profileManager;
    const int active = context_.link.keyboard().activeProfileIndex;
    run([accepted, &profiles, active] { *accepted = profiles.onProfileButton(active); },
        [this, accepted] {
            if (*accepted && !isOpen()) setOpen(true);
        });
}

void LightingPanel::setOpen(bool open) {
    LightingPanelModel(context_.lighting.state()).setPanelOpen(open, context_.app.paths.userIni);
    show(switch_, panelSwitchPicture(open));
    clearKeyButtons();
    if (open) {
        // The list's selection decides, as the user sees it.
        const int listed = selectedEffect();
        if (listed != 0) context_.lighting.state().effect = listed;
        if (userEffectSelected()) paintKeyButtons();
        baseColour_->setColour(toQColor(context_.colours.settings().baseColour));
        preview_.restartPreview();
    } else {
        context_.profiles.windows.refreshKeyButtons();
    }
    applyVisibility();
    updatePreviewTimer();
    emit context_.events.lightingPanelSwitched(open);
}

void LightingPanel::clearKeyButtons() {
    context_.controls.keys().clearKeyColours();
    keysCleared_ = true;
}

void LightingPanel::paintKeyButtons() {
    const int p = profile();
    for (const ColourButton& button : colourButtons()) {
        context_.controls.keys().showKeyColour(
            button.controlId, toQColor(context_.colours.buttonColour(p, button.controlId)));
    }
    keysCleared_ = false;
}

void LightingPanel::paintKey(int controlId) {
    if (!isOpen()) return;
    const int p = profile();
    LightingTransaction transaction = context_.colours.paintKey(p, controlId, userEffectSelected());
    if (transaction.empty()) return;
    const QColor colour = toQColor(context_.colours.buttonColour(p, controlId));
    context_.controls.keys().showKeyColour(controlId, colour);
    // The right Win key shares the Fn key's slot: both show it.
    for (const ColourButton& button : colourButtons()) {
        if (button.slot ==
            colourButtons()[static_cast<std::size_t>(colourButtonIndex(controlId))].slot) {
            context_.controls.keys().showKeyColour(button.controlId, colour);
        }
    }
    send(std::move(transaction));
}

// ---- Preview ----

bool LightingPanel::eventFilter(QObject* watched, QEvent* event) {
    // The window hides once more while it is being deleted, after its context has gone:
    // a hide only stops the preview and reads nothing else.
    if (watched == window_ && event->type() == QEvent::Hide) previewTimer_.stop();
    if (watched == window_ && event->type() == QEvent::Show) updatePreviewTimer();
    // As the arrow keys, the wheel does not step through the effects: each notch would write.
    if (watched == effects_ && event->type() == QEvent::Wheel) return true;
    if (event->type() == QEvent::ShortcutOverride &&
        std::find(rgb_.begin(), rgb_.end(), watched) != rgb_.end()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) onRgbEntered();
    }
    return QObject::eventFilter(watched, event);
}

void LightingPanel::updatePreviewTimer() {
    const bool wanted = isOpen() && context_.window.isVisible();
    if (!wanted) {
        previewTimer_.stop();
    } else if (!previewTimer_.isActive()) {
        previewTimer_.start(kPreviewFirstMs);
    }
}

void LightingPanel::previewTick() {
    if (!isOpen() || !context_.window.isVisible()) return;  // stays asleep until opened or shown
    const LightingState& state = context_.lighting.state();
    PreviewInput input;
    input.effect = state.effect;
    input.brightness = state.brightness;
    input.speed = state.speed;
    input.direction = state.direction;
    input.colour = state.mainColour;
    input.multiColour = state.multiColour;
    switch (preview_.previewTick(input)) {
        case PreviewPaint::Colours:
            for (std::size_t i = 0; i < previewLights_.size(); ++i) {
                const PreviewKeyColour& key = preview_.keyColours()[i];
                previewLights_[i] = {key.controlId, toQColor(key.colour)};
            }
            context_.controls.keys().showKeyColours(previewLights_);
            keysCleared_ = false;
            break;
        case PreviewPaint::Clear:
            if (!keysCleared_) clearKeyButtons();
            break;
        case PreviewPaint::Keep:
            break;
    }
    previewTimer_.start(kPreviewPeriodMs);
}

// ---- Handlers ----

void LightingPanel::onEffectChosen(int listIndex) {
    clearKeyButtons();
    LightingPanelModel model(context_.lighting.state());
    LightingTransaction transaction =
        model.onEffectSelected(context_.lighting.effectTable(), listIndex);
    if (context_.lighting.state().effect == kUserDefinedEffect) paintKeyButtons();
    preview_.restartPreview();
    send(std::move(transaction));
    showRgb(rgbColour());
    applyVisibility();
}

void LightingPanel::onBrightnessMoved(int position) {
    const std::string name = std::to_string(position) + ".bmp";
    brightness_->setPicture(QString::fromStdString(name), picture(name));
    send(LightingPanelModel(context_.lighting.state()).onBrightnessSlider(position));
}

void LightingPanel::onSpeedMoved(int position) {
    const std::string name = std::to_string(5 + position) + ".bmp";
    speed_->setPicture(QString::fromStdString(name), picture(name));
    send(LightingPanelModel(context_.lighting.state()).onSpeedSlider(position));
}

void LightingPanel::onDirection(bool first) {
    LightingTransaction transaction =
        LightingPanelModel(context_.lighting.state()).onDirection(first);
    showDirectionPictures();
    preview_.restartPreview();
    send(std::move(transaction));
}

void LightingPanel::onMainColour(Colour colour) {
    send(LightingPanelModel(context_.lighting.state()).onMainColourChosen(colour));
    reactiveColour_->setColour(toQColor(colour));
    show(multiColour_, multiColourPicture(false));
    showRgb(rgbColour());
    preview_.restartPreview();
}

void LightingPanel::onReactiveColour(Colour colour) {
    send(LightingPanelModel(context_.lighting.state()).onReactiveColourChosen(colour));
    mainColour_->setColour(toQColor(colour));
    show(multiColour_, multiColourPicture(false));
    show(reactiveMultiColour_, multiColourPicture(false));
    showRgb(rgbColour());
    preview_.restartPreview();
}

void LightingPanel::onMultiColour(bool reactive) {
    LightingPanelModel model(context_.lighting.state());
    send(reactive ? model.onReactiveMultiColourClicked() : model.onMultiColourClicked());
    const std::string name = multiColourPicture(context_.lighting.state().multiColour);
    show(multiColour_, name);
    show(reactiveMultiColour_, name);
    preview_.restartPreview();
}

void LightingPanel::onSwatch(int choice) {
    send(LightingPanelModel(context_.lighting.state()).onColourChoice(choice));
    const std::array<std::string, 4> pictures = swatchPictures(choice);
    for (std::size_t i = 0; i < swatches_.size(); ++i) show(swatches_[i], pictures[i]);
}

void LightingPanel::onReportRate(int index) {
    send(LightingPanelModel(context_.lighting.state()).onReportRate(index));
}

void LightingPanel::onFlip() {
    applyFlipView(FlipView(context_.app.settings).toggle());
}

void LightingPanel::applyFlipView(int flip) {
    const FlipButtons enabled = FlipView::buttonsFor(flip);
    for (const int id : kFlipFunctionButtons) {
        if (CPngButton* key = context_.controls.keys().button(id))
            key->setEnabled(enabled.functionKeysEnabled);
    }
    for (const int id : kFlipDigitButtons) {
        if (CPngButton* key = context_.controls.keys().button(id))
            key->setEnabled(enabled.digitKeysEnabled);
    }
    const int face = flip == 0 ? 1 : 2;
    placeArrowButton(*leftArrow_, context_.window.ini(), QStringLiteral("LEFT_ARROW"),
                     QStringLiteral("UP_ARROW_LEFT%1").arg(face), arrowSheet_);
    placeArrowButton(*rightArrow_, context_.window.ini(), QStringLiteral("RIGHT_ARROW"),
                     QStringLiteral("UP_ARROW_RIGHT%1").arg(face), arrowSheet_);
    if (QWidget* flip0 = control(kFlip0)) flip0->update();
}

void LightingPanel::onPaintColour(Colour colour) {
    context_.colours.setPaintColour(profile(), colour);
    showRgb(rgbColour());
}

void LightingPanel::onBaseColour(Colour colour) {
    LightingTransaction upload = context_.colours.recolourBaseKeys(profile(), colour);
    if (upload.empty()) return;
    if (isOpen() && userEffectSelected()) paintKeyButtons();
    send(std::move(upload));
}

void LightingPanel::onTool(int tool) {
    context_.colours.setTool(profile(), tool);
    const std::array<std::string, 2> tools = toolPictures(tool);
    show(toolPaint_, tools[0]);
    show(toolBase_, tools[1]);
}

void LightingPanel::onUserModeChosen(int index) {
    LightingTransaction upload = context_.colours.selectUserMode(profile(), index);
    refreshToolBar();
    if (isOpen() && userEffectSelected()) paintKeyButtons();
    send(std::move(upload));
}

void LightingPanel::onUserModeEdited(const QString& text) {
    const int mode = context_.colours.currentMode();
    context_.colours.renameUserMode(profile(), text.toStdString());
    const QSignalBlocker quiet(userModes_);
    const int cursor = userModes_->lineEdit()->cursorPosition();
    userModes_->setItemText(mode, text);
    userModes_->lineEdit()->setText(text);
    userModes_->lineEdit()->setCursorPosition(cursor);
}

void LightingPanel::onRgbEdited(QLineEdit* edit, const QString& text) {
    const std::optional<int> value = clampRgbEntry(text.toStdString());
    if (!value) return;
    const QString shown = QString::number(*value);
    if (shown != text) {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
}

Colour LightingPanel::rgbColour() const {
    const LightingState& state = context_.lighting.state();
    if (state.effect == kUserDefinedEffect) return context_.colours.settings().paintColour;
    return showsReactiveColour(state.effect) ? state.reactiveColour : state.mainColour;
}

void LightingPanel::showRgb(Colour colour) {
    const std::array<std::uint8_t, 3> parts = {redOf(colour), greenOf(colour), blueOf(colour)};
    for (std::size_t i = 0; i < rgb_.size(); ++i) {
        if (rgb_[i]->hasFocus()) continue;  // the user is typing there
        const QSignalBlocker quiet(rgb_[i]);
        rgb_[i]->setText(QString::number(parts[i]));
    }
}

void LightingPanel::onRgbEntered() {
    // Only what the user typed counts, and only numbers: a box left with other text, or a
    // box hidden with the panel, sends nothing.
    if (std::none_of(rgb_.begin(), rgb_.end(), [](QLineEdit* e) { return e->isModified(); })) {
        return;
    }
    std::array<std::uint8_t, 3> parts{};
    for (std::size_t i = 0; i < rgb_.size(); ++i) {
        const std::optional<int> value = clampRgbEntry(rgb_[i]->text().toStdString());
        if (!value) return;
        parts[i] = static_cast<std::uint8_t>(*value);
    }
    for (QLineEdit* edit : rgb_) edit->setModified(false);
    const Colour colour = makeColour(parts[0], parts[1], parts[2]);
    if (colour == rgbColour()) return;
    // As a colour chosen on the button the effect shows.
    const int effect = context_.lighting.state().effect;
    if (effect == kUserDefinedEffect) {
        paintColour_->setColour(toQColor(colour));
        onPaintColour(colour);
    } else if (showsReactiveColour(effect)) {
        reactiveColour_->setColour(toQColor(colour));
        onReactiveColour(colour);
    } else {
        mainColour_->setColour(toQColor(colour));
        onMainColour(colour);
    }
}

}  // namespace tessera
