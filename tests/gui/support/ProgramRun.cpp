/*
 * Helps the GUI tests in two ways. TesseraRun drives the built program as a child process, reaches
 * it through its per-process instance socket, and ends it with a kill message before killing it
 * outright. MainWindowHarness builds AppServices and CTesseraDlg in this process and waits on the
 * device link until queued work is handled. copyProgramFolder copies the program's files to a
 * folder a test may change. The small helpers read a language text or probe for a named event's
 * semaphore.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <semaphore.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

#include "core/device/DeviceLink.h"
#include "core/platform/ProcessLookup.h"
#include "gui/app/InstanceChannel.h"
#include "gui/app/NamedEvents.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "support/FakeNexlinkTable.h"
#include "support/TempDir.h"

namespace tessera::test {

// An empty folder means the program's own folder, as programFolder() reports it.
TesseraRun::TesseraRun(QString folder)
    : folder_(folder.isEmpty() ? QString::fromStdString(programFolder()) : std::move(folder)) {}

TesseraRun::~TesseraRun() {
    stop();
}

bool TesseraRun::start(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A QT_QPA_PLATFORM already set is kept, so the program can be run on a real display.
    // Otherwise offscreen lets it start without one.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process_.setProcessEnvironment(environment);
    process_.start(QDir(folder_).filePath(QStringLiteral("tessera")), arguments);
    return process_.waitForStarted(5000);
}

QString TesseraRun::socketPath() const {
    // The path is built from the child's process id, so it names the right socket only once the
    // process has started.
    return QString::fromStdString(instanceSocketPath(static_cast<int>(pid())));
}

bool TesseraRun::waitForSocket(int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    const QString path = socketPath();
    // Polls every 10 ms. It gives up when the deadline passes or the process has ended, since an
    // ended process will never create the socket.
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return false;
        QThread::msleep(10);
    }
    return true;
}

bool TesseraRun::waitForExit(int timeoutMs) {
    if (process_.state() == QProcess::NotRunning) return true;
    return process_.waitForFinished(timeoutMs);
}

QString TesseraRun::standardError() {
    // Each call drains the pipe into stderr_, so output read by earlier calls stays in the
    // returned text.
    stderr_ += QString::fromLocal8Bit(process_.readAllStandardError());
    return stderr_;
}

QStringList TesseraRun::threadNames() const {
    QStringList names;
    // Each entry of /proc/<pid>/task is one thread. Its comm file holds the thread's name and a
    // trailing newline, hence trimmed().
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid()));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

void TesseraRun::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // The kill message goes through the instance socket with a 2 s limit. Only if the process has
    // not ended within 5 s is it killed, then waited for up to 2 s more.
    sendInstanceMessage(socketPath().toStdString(), {msg::kKill, msg::kKillTag, 0}, 2000);
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

namespace {

bool copyTree(const QString& from, const QString& to, const QString& relative,
              const QStringList& leaveOut) {
    const QFileInfo info(from);
    // A leaveOut entry such as "Help" skips that entry with everything under it, and still counts
    // as success.
    if (leaveOut.contains(relative)) return true;
    if (info.isDir()) {
        QDir().mkpath(to);
        for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
            if (!copyTree(QDir(from).filePath(name), QDir(to).filePath(name), rel, leaveOut)) {
                return false;
            }
        }
        return true;
    }
    // QFile::copy will not overwrite, so an existing target file is removed first. Copying into a
    // folder used before still succeeds.
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

bool copyProgramFolder(const QString& target, const QStringList& leaveOut) {
    const QDir source(QString::fromStdString(programFolder()));
    QDir().mkpath(target);
    // Only these top-level names are copied. A missing one is not a folder, so its QFile::copy
    // fails and the whole copy returns false.
    const QStringList names = {QStringLiteral("tessera"),      QStringLiteral("libnexlink.so"),
                               QStringLiteral("Lang0409.ini"), QStringLiteral("Lang0804.ini"),
                               QStringLiteral("Lang0404.ini"), QStringLiteral("Lang040C.ini"),
                               QStringLiteral("Skins"),        QStringLiteral("Help")};
    for (const QString& name : names) {
        if (!copyTree(source.filePath(name), QDir(target).filePath(name), name, leaveOut)) {
            return false;
        }
    }
    return true;
}

QString languageText(const AppServices& app, const char* key) {
    return QString::fromStdString(app.lang.text(key));
}

bool namedEventExists(int n, const std::string& folder) {
    const std::string name =
        folder.empty() ? NamedEvents::nameOf(n) : NamedEvents::nameOf(n, folder);
    // With no flags, sem_open only looks up an existing semaphore and never creates one, so
    // failure means it is absent. The handle is closed straight away.
    sem_t* handle = sem_open(name.c_str(), 0);
    if (handle == SEM_FAILED) return false;
    sem_close(handle);
    return true;
}

MainWindowHarness::MainWindowHarness(const std::string& folder, DeviceLibrary library) {
    const std::string base = folder.empty() ? programFolder() : folder;
    app = std::make_unique<AppServices>(PathTable::forExecutable(base + "/tessera"));
    if (library == DeviceLibrary::Offline) {
        // Offline puts a fake table that refuses every request in place of the loaded library, so
        // the window finds no keyboard.
        app->nexlink.emplace();
        app->nexlink->api = fakeNexlinkTable<FakeRequests::Refused>();
    }
    window = std::make_unique<CTesseraDlg>(*app);
}

MainWindowHarness::~MainWindowHarness() {
    window.reset();
    // The program never ends the library; a test does, so that the next one starts it afresh
    // with its own environment.
    if (app->nexlink && app->nexlink->ok()) app->nexlink->api.end();
}

StartResult MainWindowHarness::start(bool startHidden) {
    app->keyboard.startHidden = startHidden ? 1 : 0;
    StartResult result = window->initDialog();
    if (!result.ok) return result;
    // initDialog only begins the start. The window counts as started once initDone() holds within
    // 5 s and settle() then sees the device link go idle.
    if (!QTest::qWaitFor([&] { return window->initDone(); }, 5000) || !settle()) {
        return {false, QStringLiteral("the window did not finish starting")};
    }
    return result;
}

bool MainWindowHarness::settle(int timeoutMs) {
    DeviceLink* link = &window->context().link;
    // waitIdle blocks, so it runs on its own thread while qWaitFor keeps this thread's events
    // moving. The flag is held by a shared_ptr so it outlives this call if the thread is left
    // running.
    auto idle = std::make_shared<std::atomic<bool>>(false);
    std::thread waiter([link, idle] {
        link->waitIdle();
        *idle = true;
    });
    const bool done = QTest::qWaitFor([&] { return idle->load(); }, timeoutMs);
    if (!done) {
        // Joining here would block until the link became idle, so on timeout the waiter is
        // detached instead. It keeps its own copy of the flag.
        waiter.detach();
        return false;
    }
    waiter.join();
    // Handles events posted while the waiter was finishing, before the caller looks at the window.
    QCoreApplication::processEvents();
    return true;
}

}  // namespace tessera::test
