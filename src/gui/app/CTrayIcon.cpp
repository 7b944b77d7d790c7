#include "gui/app/CTrayIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"

namespace tessera {
namespace {

// A keyboard outline: grey without a keyboard, green with one, amber while busy.
QIcon drawnIcon(int iconId) {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = iconId == 141   ? QColor(60, 180, 90)
                          : iconId == 142 ? QColor(230, 160, 30)
                                          : QColor(140, 140, 140);
    painter.setPen(QPen(colour.darker(150), 2));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 8, 28, 16), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) painter.drawRect(5 + col * 5, 11 + row * 5, 3, 3);
    }
    return QIcon(picture);
}

}  // namespace

CTrayIcon::CTrayIcon(QString iconFolder, std::function<QString(const char*)> menuText,
                     QObject* parent)
    : QObject(parent), iconFolder_(std::move(iconFolder)), menuText_(std::move(menuText)) {}

CTrayIcon::~CTrayIcon() {
    remove();
}

QIcon CTrayIcon::iconFor(int iconId) {
    const auto found = icons_.find(iconId);
    if (found != icons_.end()) return found->second;
    const QString file = QDir(iconFolder_).filePath(QStringLiteral("icon%1.png").arg(iconId));
    QIcon icon;
    if (QFile::exists(file)) icon = QIcon(file);
    if (icon.isNull() || icon.availableSizes().isEmpty()) icon = drawnIcon(iconId);
    icons_[iconId] = icon;
    return icon;
}

QString CTrayIcon::cutTooltip(const QString& text) {
    return text.left(kTooltipLimit);
}

bool CTrayIcon::create(const QString& tooltip, int iconId) {
    if (tray_) return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;

    menu_ = new QMenu;
    open_ = menu_->addAction(QStringLiteral("Open"));
    about_ = menu_->addAction(QStringLiteral("About"));
    startAtLogin_ = menu_->addAction(QStringLiteral("Start at login"));
    startAtLogin_->setCheckable(true);
    exit_ = menu_->addAction(QStringLiteral("Exit"));
    open_->setObjectName(QStringLiteral("trayOpen"));
    about_->setObjectName(QStringLiteral("trayAbout"));
    startAtLogin_->setObjectName(QStringLiteral("trayStartAtLogin"));
    exit_->setObjectName(QStringLiteral("trayExit"));
    QFont bold = open_->font();
    bold.setBold(true);
    open_->setFont(bold);
    menu_->setDefaultAction(open_);
    connect(open_, &QAction::triggered, this, [this] { emit command(msg::kCmdOpen); });
    connect(about_, &QAction::triggered, this, [this] { emit command(msg::kCmdAbout); });
    connect(startAtLogin_, &QAction::triggered, this, &CTrayIcon::setStartAtLogin);
    connect(exit_, &QAction::triggered, this, [this] { emit command(msg::kCmdExit); });
    connect(menu_, &QMenu::aboutToShow, this, &CTrayIcon::relabelMenu);

    tray_ = new QSystemTrayIcon(this);
    tray_->setContextMenu(menu_);
    tray_->setToolTip(cutTooltip(tooltip));
    tray_->setIcon(iconFor(iconId));
    shownIcon_ = iconId;
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) emit command(msg::kCmdOpen);
            });
    relabelMenu();
    tray_->show();
    return true;
}

void CTrayIcon::setIcon(int iconId) {
    if (!tray_ || iconId == shownIcon_) return;
    tray_->setIcon(iconFor(iconId));
    shownIcon_ = iconId;
}

void CTrayIcon::remove() {
    if (!tray_) return;
    tray_->hide();
    delete tray_;
    tray_ = nullptr;
    delete menu_;
    menu_ = nullptr;
    shownIcon_ = 0;
}

QString CTrayIcon::tooltip() const {
    return tray_ ? tray_->toolTip() : QString();
}

void CTrayIcon::relabelMenu() {
    if (!menu_) return;
    open_->setText(menuText_("MENU_11"));
    about_->setText(menuText_("MENU_22"));
    startAtLogin_->setText(menuText_("MENU_AUTOSTART"));
    startAtLogin_->setChecked(autostart_.enabled());
    exit_->setText(menuText_("MENU_33"));
}

void CTrayIcon::setStartAtLogin(bool on) {
    const bool done = on ? autostart_.enable(QCoreApplication::applicationFilePath().toStdString())
                         : autostart_.disable();
    if (!done) {
        MessageBoxes::inform(
            nullptr, menuText_("MENU_AUTOSTART_FAILED")
                         .replace(QStringLiteral("%s"), QString::fromStdString(autostart_.path())));
    }
    if (startAtLogin_) startAtLogin_->setChecked(autostart_.enabled());
}

}  // namespace tessera
