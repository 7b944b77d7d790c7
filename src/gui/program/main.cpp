// The program: finds its files, keeps to one running instance per user, and runs the main
// window until the exit command.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QThreadPool>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "TesseraVersion.h"

#include "core/platform/ProcessLookup.h"
#include "gui/app/CTesseraDlg.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/QtTranslations.h"
#include "gui/app/StartupSwitches.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/service/HistoryPage.h"
#include "gui/service/KeyboardService.h"
#include "gui/skin/SkinPalette.h"

namespace {

// Asks the instance holding this user's lock to take a message. True when there is one,
// even when it takes nothing (its window is not tagged yet).
bool notifyRunningInstance(const tessera::AppServices& app, std::uint32_t message,
                           std::uint32_t tag) {
    const auto instance = tessera::findRunningInstance(app.paths.exeName, app.instanceLock.path());
    if (!instance) return false;
    tessera::sendInstanceMessage(instance->socketPath, {message, tag, 0});
    return true;
}

// SIGTERM, SIGINT and SIGHUP (logout, a service manager, Ctrl+C) end the program like the exit
// command, so that its socket and named events go with it. The handler only writes a byte
// into a pipe; the window's thread reads it in its event loop.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    if (::write(signalPipe[1], &byte, 1) < 0) {
        // The pipe is full: an end is pending already.
    }
    errno = savedErrno;
}

bool watchTerminationSignals(QObject* context, std::function<void()> onSignal) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessera;
    AppServices app(PathTable::forThisProcess());

    // "--version" answers before anything else, also while another instance runs.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tessera %s\n", kTesseraVersion);
            return 0;
        }
    }

    // The command line, in order: "/Kill" ends this process whatever follows.
    for (int i = 1; i < argc; ++i) {
        switch (startupSwitchOf(argv[i])) {
            case StartupSwitch::Kill:
                // Never starts the program, whether or not an instance was found.
                notifyRunningInstance(app, msg::kKill, msg::kKillTag);
                return 0;
            case StartupSwitch::Start:
                app.keyboard.startHidden = 1;
                break;
            case StartupSwitch::None:
                break;
        }
    }

    // One running instance: a second start asks the first to open its window.
    const bool alone = app.instanceLock.tryAcquire();
    if (!alone && !app.instanceLock.lockFileUsable()) {
        // Without the lock nothing keeps a second instance off the same keyboard.
        std::fprintf(stderr, "tessera: cannot open the instance lock file %s (%s); not starting\n",
                     app.instanceLock.path().c_str(), std::strerror(app.instanceLock.openError()));
        return 1;
    }
    if (!alone && notifyRunningInstance(app, msg::kOpen, msg::kOpenTag)) {
        std::fprintf(stderr, "tessera: already running; asked it to open its window\n");
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The toolkit draws and converts large images (the skin) on its shared thread pool, whose
    // threads otherwise wait 30 s for more work. One still waiting at the exit is woken then,
    // but nothing waits for the thread itself to end: a slow one ends after the toolkit has
    // torn down its per-thread storage and leaves its thread data behind. Ended as soon as
    // their work is, none is left at the exit.
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    QApplication::setApplicationName(QStringLiteral("tessera"));
    // The toolkit's own dialogs speak the program's language and wear the skin's colours.
    SkinPalette::apply(application);
    QtTranslations translations;
    translations.install(app.lang.languageIndex());

    // The companion program, started hidden and never watched.
    const QString companion = QString::fromStdString(app.paths.companionExe);
    if (QFile::exists(companion)) QProcess::startDetached(companion, {});

    CTesseraDlg window(app);
    // A signal that comes before the event loop runs is taken as soon as it does.
    if (!watchTerminationSignals(&window,
                                 [&window] { window.dispatch(msg::kKill, msg::kKillTag, 0); })) {
        std::fprintf(stderr, "tessera: cannot watch for termination signals\n");
    }
    const StartResult started = window.initDialog();
    if (!started.ok) {
        std::fprintf(stderr, "tessera: %s\n", qPrintable(started.reason));
        return 0;
    }
    QObject::connect(&window, &CTesseraDlg::exitRequested, &application, &QApplication::quit);
    // Other programs and tessera-cli reach the keyboard through this one.
    auto* service = new KeyboardService(window);  // the window owns it
    service->publishWhenReady();
    // The keyboard's history in the profile manager runs the tool's commands as the bus does.
    addHistoryPage(window);
    QApplication::exec();
    return 0;
}
