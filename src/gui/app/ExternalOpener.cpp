/*
 * Opens web addresses and the local help page through a replaceable launcher, with
 * QDesktopServices as the fallback. When a page is missing or cannot be opened, it tells the user
 * in a message box, using texts from the language tables with the address or path filled in.
 */
#include "gui/app/ExternalOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "core/lang/LanguageTables.h"
#include "gui/app/MessageBoxes.h"

namespace tessera {
namespace {

ExternalOpener::Launcher& launcherSlot() {
    static ExternalOpener::Launcher launcher;
    return launcher;
}

// The language text of `key` with its "%s" filled in.
QString textWith(const LanguageTables& lang, const char* key, const QString& argument) {
    QString text = QString::fromStdString(lang.text(key));
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // Only the first %s is replaced. A text without one gets the argument appended after a space,
    // so "Open failed" with x gives "Open failed x".
    if (at >= 0) return text.replace(at, 2, argument);
    return text + QLatin1Char(' ') + argument;
}

}  // namespace

void ExternalOpener::setLauncher(Launcher launcher) {
    launcherSlot() = std::move(launcher);
}

bool ExternalOpener::launch(const QUrl& url) {
    // A stored launcher that converts to false leaves the opening to QDesktopServices.
    if (const Launcher& launcher = launcherSlot()) return launcher(url);
    return QDesktopServices::openUrl(url);
}

bool ExternalOpener::isWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool ExternalOpener::openWebAddress(QWidget* parent, const QString& address,
                                    const LanguageTables& lang) {
    if (!isWebAddress(address)) return false;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (launch(url)) return true;
    MessageBoxes::inform(parent, textWith(lang, "LINK_OPEN_FAILED", url.toString()));
    return false;
}

QString ExternalOpener::helpPage(const std::string& helpFolder, std::uint32_t languageId) {
    const QDir folder(QString::fromStdString(helpFolder));
    const QString english = folder.filePath(QStringLiteral("index.html"));
    if (languageId == kSupportedLanguageIds[0]) return english;
    const QString hexId =
        QStringLiteral("%1").arg(static_cast<uint>(languageId), 4, 16, QLatin1Char('0')).toUpper();
    const QString own = folder.filePath(QStringLiteral("index-%1.html").arg(hexId));
    return QFileInfo::exists(own) ? own : english;
}

bool ExternalOpener::openHelp(QWidget* parent, const std::string& helpFolder,
                              const LanguageTables& lang) {
    const int index = lang.languageIndex();
    const QString page = helpPage(helpFolder, kSupportedLanguageIds[index]);
    // This check is needed because helpPage can return index.html even when that file does not
    // exist.
    if (!QFileInfo::exists(page)) {
        MessageBoxes::inform(parent, textWith(lang, "HELP_MISSING", page));
        return false;
    }
    if (launch(QUrl::fromLocalFile(page))) return true;
    MessageBoxes::inform(parent, textWith(lang, "HELP_OPEN_FAILED", page));
    return false;
}

}  // namespace tessera
