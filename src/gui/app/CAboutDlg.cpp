#include "gui/app/CAboutDlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TesseraVersion.h"
#include "core/lang/LanguageTables.h"
#include "gui/mainwindow/AccessibleNames.h"
#include "gui/mainwindow/ExternalOpener.h"

namespace tessera {

CAboutDlg::CAboutDlg(const LanguageTables& lang, const QString& link,
                     std::function<void()> openHelp, const QIcon& icon, QWidget* parent)
    : QDialog(parent), lang_(lang), openHelp_(std::move(openHelp)) {
    // The dialog frees itself once closed, so whoever holds it must notice that it has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowIcon(icon);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(32, 32));
    intro_ = new QLabel(this);
    intro_->setObjectName(QStringLiteral("control1206"));
    copyright_ = new QLabel(this);
    copyright_->setObjectName(QStringLiteral("control1205"));
    // The same words in every language: the program's name and the build's version.
    version_ = new QLabel(QStringLiteral("Tessera %1").arg(QLatin1String(kTesseraVersion)), this);
    version_->setObjectName(QStringLiteral("version"));
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("control1124"));
    // The address is HTML-escaped so that a character such as & or < cannot break the markup; it
    // serves as both the target and the shown text.
    link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(link.toHtmlEscaped()));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setAccessibleDescription(link);  // the name says what it is, this where it leads
    connect(link_, &QLabel::linkActivated, this,
            [this](const QString& target) { ExternalOpener::openWebAddress(this, target, lang_); });
    ok_ = new QPushButton(this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(intro_);
    texts->addWidget(copyright_);
    texts->addWidget(version_);
    texts->addWidget(link_);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok_, 0, Qt::AlignRight);
}

void CAboutDlg::applyLanguage(int index) {
    // lang_ is held by reference, so the tables must outlive this dialog.
    auto text = [&](const char* key) { return QString::fromStdString(lang_.text(key, index)); };
    setWindowTitle(text("LANG_ABOUT_TITLE"));
    intro_->setText(text("GUANYU_JIESHAO"));
    copyright_->setText(text("GUANYU_BANQUAN"));
    ok_->setText(text("LANG_ABOUT_OK"));
    applyAccessibleNames(*this, lang_, index);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // F1 is swallowed even without a help callback; other keys, Escape included, fall through to
    // QDialog's handling.
    if (event->key() == Qt::Key_F1) {
        if (openHelp_) openHelp_();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tessera
