/*
 * Opens web addresses and help pages either through a launcher set by tests or through the
 * desktop. launch() consults the launcher held in launcherSlot() first. Otherwise, where xdg-open
 * exists and no browser variable is set, it runs xdg-open as a child process and reports a late
 * failure through a callback. openWebAddress and openHelp check their target and build one message
 * lambda, which runs at once when launch() fails or later when xdg-open exits badly.
 */
#include "gui/mainwindow/ExternalOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "core/lang/LanguageTables.h"
#include "gui/mainwindow/MessageBoxes.h"

namespace tessera {
namespace {

// Empty until setLauncher() fills it, so launch() falls through to the desktop by default.
ExternalOpener::Launcher& launcherSlot() {
    static ExternalOpener::Launcher launcher;
    return launcher;
}

// The language text of `key` with its "%s" filled in.
QString textWith(const LanguageTables& lang, const char* key, const QString& argument) {
    QString text = QString::fromStdString(lang.text(key));
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // Only the first "%s" is replaced: "Cannot open %s." with "x" gives "Cannot open x.". A text
    // without "%s" gets the argument after a space.
    if (at >= 0) return text.replace(at, 2, argument);
    return text + QLatin1Char(' ') + argument;
}

}  // namespace

void ExternalOpener::setLauncher(Launcher launcher) {
    launcherSlot() = std::move(launcher);
}

bool ExternalOpener::launch(const QUrl& url, const std::function<void()>& failedLater) {
    if (const Launcher& launcher = launcherSlot()) return launcher(url);
    // The toolkit prefers a browser named in the environment, then xdg-open; only the
    // latter can fail after it has started.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || qEnvironmentVariableIsSet("DEFAULT_BROWSER") ||
        qEnvironmentVariableIsSet("BROWSER")) {
        return QDesktopServices::openUrl(url);
    }
    // Parented to the application so it outlives this call; the finished handler deletes it.
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedLater](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // Only a normal exit with a non-zero code counts as a failure; a crash or
                         // exit code 0 reports nothing.
                         if (status == QProcess::NormalExit && exitCode != 0) failedLater();
                     });
    process->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted()) return true;
    // A process that never started sends no finished signal, so it is deleted here.
    delete process;
    return false;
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
    // The QPointer turns null if the window is gone before xdg-open ends. `lang` is captured by
    // reference, so it must outlive the process.
    const QPointer<QWidget> owner(parent);
    auto tell = [owner, &lang, url] {
        MessageBoxes::inform(owner, textWith(lang, "LINK_OPEN_FAILED", url.toString()));
    };
    if (launch(url, tell)) return true;
    tell();
    return false;
}

QString ExternalOpener::helpPage(const std::string& helpFolder, std::uint32_t languageId) {
    const QDir folder(QString::fromStdString(helpFolder));
    const QString english = folder.filePath(QStringLiteral("index.html"));
    // The first supported id takes index.html without checking that it exists.
    if (languageId == kSupportedLanguageIds[0]) return english;
    // Example: id 0x804 gives "0804", so the page is "index-0804.html".
    const QString hexId =
        QStringLiteral("%1").arg(static_cast<uint>(languageId), 4, 16, QLatin1Char('0')).toUpper();
    const QString own = folder.filePath(QStringLiteral("index-%1.html").arg(hexId));
    return QFileInfo::exists(own) ? own : english;
}

bool ExternalOpener::openHelp(QWidget* parent, const std::string& helpFolder,
                              const LanguageTables& lang) {
    const int index = lang.languageIndex();
    const QString page = helpPage(helpFolder, kSupportedLanguageIds[index]);
    // Reached only when even the English fallback is absent.
    if (!QFileInfo::exists(page)) {
        MessageBoxes::inform(parent, textWith(lang, "HELP_MISSING", page));
        return false;
    }
    const QPointer<QWidget> owner(parent);
    auto tell = [owner, &lang, page] {
        MessageBoxes::inform(owner, textWith(lang, "HELP_OPEN_FAILED", page));
    };
    if (launch(QUrl::fromLocalFile(page), tell)) return true;
    tell();
    return false;
}

}  // namespace tessera
