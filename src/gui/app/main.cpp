// The program: finds its files, keeps to one running instance per user, and runs the main
// window until the exit command.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

#include "core/platform/ProcessLookup.h"
#include "gui/app/AppServices.h"
#include "gui/app/CTesseraDlg.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/PrivateMessages.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/StartupSwitches.h"
#include "gui/skin/SkinPalette.h"

namespace {

// Asks the instance found by the executable's name to take a message. True when the name
// finds a process, even one that takes nothing (this process itself, or an instance whose
// window is not tagged yet).
bool notifyRunningInstance(const tessera::PathTable& paths, std::uint32_t message,
                           std::uint32_t tag) {
    const int pid = tessera::findProcessByExeName(paths.exeName);
    if (pid == 0) return false;
    tessera::sendInstanceMessage(tessera::instanceSocketPath(pid), {message, tag, 0});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessera;
    AppServices app(PathTable::forThisProcess());

    // The command line, in order: "/Kill" ends this process whatever follows.
    for (int i = 1; i < argc; ++i) {
        switch (startupSwitchOf(argv[i])) {
            case StartupSwitch::Kill:
                if (notifyRunningInstance(app.paths, msg::kKill, msg::kKillTag)) return 0;
                break;
            case StartupSwitch::Start:
                app.state.startHidden = 1;
                break;
            case StartupSwitch::None:
                break;
        }
    }

    // One running instance: a second start asks the first to open its window.
    if (!app.instanceLock.tryAcquire() && app.instanceLock.lockFileUsable() &&
        notifyRunningInstance(app.paths, msg::kOpen, msg::kOpenTag)) {
        std::fprintf(stderr, "tessera: already running; asked it to open its window\n");
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("tessera"));
    // The toolkit's own dialogs speak the program's language and wear the skin's colours.
    SkinPalette::apply(application);
    QtTranslations translations;
    translations.install(app.lang.languageIndex());

    // The companion program, started hidden and never watched.
    const QString companion = QString::fromStdString(app.paths.companionExe);
    if (QFile::exists(companion)) QProcess::startDetached(companion, {});

    CTesseraDlg window(app);
    const StartResult started = window.initDialog();
    if (!started.ok) {
        std::fprintf(stderr, "tessera: %s\n", qPrintable(started.reason));
        return 0;
    }
    QObject::connect(&window, &CTesseraDlg::exitRequested, &application, &QApplication::quit);
    QApplication::exec();
    return 0;
}
