#pragma once
// Helpers for the GUI tests: the built `tessera` run as a real process, a copy of the program
// folder to break, and the main window built in-process against a running vkbd.
//
//   IsolatedEnvironment env;  VkbdProcess vkbd(env.root());
//   TesseraRun first;  first.start({"/Start"});  QVERIFY(first.waitForSocket());
//
//   MainWindowHarness harness;                  // after env, before or with vkbd
//   QVERIFY(harness.start().ok);  harness.window->dispatch(...)

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "gui/app/CTesseraDlg.h"
#include "gui/mainwindow/AppServices.h"

namespace tessera::test {

// The built program started from `folder` (default: the program folder) with the current
// environment, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
class TesseraRun {
  public:
    explicit TesseraRun(QString folder = {});
    ~TesseraRun();

    bool start(const QStringList& arguments = {});
    qint64 pid() const { return process_.processId(); }
    // The instance socket of this process.
    QString socketPath() const;
    bool waitForSocket(int timeoutMs = 10000) const;
    // True when the process ended within the deadline.
    bool waitForExit(int timeoutMs = 10000);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QString standardError();
    // The names of the process's threads, as the system lists them.
    QStringList threadNames() const;
    // Asks it to end (MSG_KILL through its socket), killed when it does not.
    void stop();

  private:
    QString folder_;
    QProcess process_;
    QString stderr_;
};

// Copies the program files (the program, the device library, the language tables, Skins,
// Help) into `target`; names listed in `leaveOut` (relative to the folder) are not copied.
bool copyProgramFolder(const QString& target, const QStringList& leaveOut = {});

// The text of a language key in the program's current language.
QString languageText(const AppServices& app, const char* key);
// True while the named event `n` (1..210) of the instance folder `folder` (ending with '/';
// default: the current runtime folder) exists.
bool namedEventExists(int n, const std::string& folder = {});

// The main window in this process, its files taken from `folder`. With DeviceLibrary::Offline
// it runs without libnexlink.so, as with no keyboard attached.
enum class DeviceLibrary { Real, Offline };

class MainWindowHarness {
  public:
    explicit MainWindowHarness(const std::string& folder = {},
                               DeviceLibrary library = DeviceLibrary::Real);
    ~MainWindowHarness();

    // initDialog(), then waits for MSG_INIT and for the keyboard count found at start to
    // have been handled.
    StartResult start(bool startHidden = false);
    // Waits until every presence change and input reaction queued so far was handled,
    // letting the window take its messages meanwhile.
    bool settle(int timeoutMs = 10000);

    std::unique_ptr<AppServices> app;
    std::unique_ptr<CTesseraDlg> window;
};

}  // namespace tessera::test
