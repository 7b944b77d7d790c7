/*
 * Builds the list of desktop helpers to offer and copies a chosen helper's shipped folder into the
 * user's data folder. helpersFor walks the kHelpers table, keeps the rows whose desktop appears in
 * the colon-separated desktop string, and resolves each row's shipped and target folders. install
 * then copies the files of one such result and stops at the first failure.
 */
#include "gui/apprules/DesktopHelperInstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tessera {

namespace {

// One row of kHelpers. shareFolder and folder are joined as shareFolder/folder, both under the
// shipped share folder and under the user's data folder.
struct HelperKind {
    const char* name;
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it
    const char* shareFolder;
    const char* folder;
    const char* enableCommand;
};

constexpr HelperKind kHelpers[] = {
    {"KWin script", "KDE", "kwin/scripts", "tessera-focus",
     "kwriteconfig6 --file kwinrc --group Plugins --key tessera-focusEnabled true && "
     "qdbus6 org.kde.KWin /KWin reconfigure"},
    {"GNOME Shell extension", "GNOME", "gnome-shell/extensions", "tessera-focus@tessera.org",
     "gnome-extensions enable tessera-focus@tessera.org"},
};

// Prefers the installed layout. For example, with programFolder "/usr/lib/tessera/" it checks
// "/usr/lib/tessera/../../share/kwin/scripts/tessera-focus", which is cleaned to
// "/usr/share/kwin/scripts/tessera-focus". If that is not a folder, it returns the path under
// DesktopHelpers without checking it.
QString shippedFolder(const QString& programFolder, const HelperKind& kind) {
    const QString relative = QString::fromLatin1(kind.shareFolder) + '/' + kind.folder;
    const QString installed =
        QDir(programFolder + QStringLiteral("../../share")).filePath(relative);
    if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    return QDir(programFolder + QStringLiteral("DesktopHelpers")).filePath(relative);
}

}  // namespace

std::vector<DesktopHelper> DesktopHelperInstaller::helpersFor(const QString& desktop,
                                                              const QString& programFolder,
                                                              const QString& dataHome) {
    // For "ubuntu:GNOME", names is ["ubuntu", "GNOME"]. Matching ignores case, so "gnome" also
    // selects the GNOME row.
    const QStringList names = desktop.split(':', Qt::SkipEmptyParts);
    const bool known = std::any_of(std::begin(kHelpers), std::end(kHelpers), [&](const auto& k) {
        return names.contains(QLatin1String(k.desktop), Qt::CaseInsensitive);
    });
    std::vector<DesktopHelper> helpers;
    for (const HelperKind& kind : kHelpers) {
        // When no row matched (for instance "XFCE" or an empty string), known is false and every
        // row is kept.
        if (known && !names.contains(QLatin1String(kind.desktop), Qt::CaseInsensitive)) continue;
        helpers.push_back(
            {QString::fromLatin1(kind.name), shippedFolder(programFolder, kind),
             QDir(dataHome).filePath(QString::fromLatin1(kind.shareFolder) + '/' + kind.folder),
             QString::fromLatin1(kind.enableCommand)});
    }
    return helpers;
}

QString DesktopHelperInstaller::install(const DesktopHelper& helper) {
    const QDir source(helper.source);
    // A missing source folder fails before any target folder is made. An empty result means every
    // file was copied.
    if (!source.exists()) return helper.source + QStringLiteral(" is missing");
    QDirIterator files(helper.source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(helper.target).filePath(source.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            return QFileInfo(target).absolutePath() + QStringLiteral(" cannot be created");
        }
        // The old file is removed first because QFile::copy does not overwrite an existing target.
        QFile::remove(target);
        if (!QFile::copy(file, target)) return target + QStringLiteral(" cannot be written");
        QFile::setPermissions(
            target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return {};
}

}  // namespace tessera
