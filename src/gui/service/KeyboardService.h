#pragma once
// The running program on the session bus: the name org.tessera.Tessera1, the object
// /org/tessera/Tessera1 and its interface org.tessera.Tessera1.Keyboard (docs/dbus.md; the
// introspection is packaging/dbus/org.tessera.Tessera1.Keyboard.xml).
//
// Every method runs as one transaction of the main window's runner, queued behind the
// window's own and answered when it has ended; a method that changed the keyboard has the
// window show the change (reading again only what the change may have touched), so that a
// client that asks next sees it. The work itself is tessera-cli's command
// code on the keyboard the program holds (ProgramCommand.h): the same checks, messages and traffic.
// Its words are checked first, so bad input sends nothing.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <string>
#include <vector>

namespace tessera {

class CTesseraDlg;
struct CommandOutcome;

// One kept state of the keyboard, as ListHistory gives it: entry 1 is the newest.
struct HistoryEntry {
    int number = 0;
    QString note;  // when and before which change it was kept
};
QDBusArgument& operator<<(QDBusArgument& argument, const HistoryEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, HistoryEntry& entry);

class KeyboardService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessera.Tessera1.Keyboard")
    Q_PROPERTY(bool Connected READ connected)
    Q_PROPERTY(ushort Firmware READ firmware)
    Q_PROPERTY(int ActiveProfile READ activeProfile)
    Q_PROPERTY(uint MacroCapacity READ macroCapacity)
    Q_PROPERTY(QList<int> Effects READ effects)

  public:
    explicit KeyboardService(CTesseraDlg& window);
    ~KeyboardService() override;

    // Registers the object and takes the name on the session bus, at once or, when a
    // keyboard is attached, once the window has read it. Without a session bus nothing
    // happens; another reason it cannot is said on stderr.
    void publishWhenReady();

    bool connected() const { return state_.connected; }
    ushort firmware() const { return state_.firmware; }
    int activeProfile() const { return state_.activeProfile; }
    uint macroCapacity() const { return state_.macroCapacity; }
    QList<int> effects() const { return state_.effects; }

  public slots:
    void SetActiveProfile(int profile);
    QVariantMap GetLighting(int profile);
    void SetLighting(int profile, const QVariantMap& changes);
    void SetReportRate(int profile, int rate);
    void LoadUserMode(int profile, int mode);
    void PaintKey(int profile, const QString& key, const QString& rrggbb);
    void AssignKey(int profile, const QString& key, const QStringList& action);
    void RemoveMacro(const QString& name);
    void Capture(const QString& path);
    void Restore(const QString& path, bool force);
    void ShowWindow();
    // The whole keyboard and its user lighting modes into a snapshot file (a whole path), and
    // back; loading answers with the report of what was written. The kept states: the list,
    // and going back to entry n (its report).
    void SaveSnapshot(const QString& path);
    QStringList LoadSnapshot(const QString& path, bool force);
    QList<HistoryEntry> ListHistory();
    QStringList RevertHistory(int n);
    // The application in front, from a desktop's helper script: the rules decide, once focus
    // has settled, as with the focus the program finds itself. Answers at once.
    void SetFocusedApplication(const QString& appId, const QString& title);
    // tessera-cli's way in: the words of a command line (without the program name), run as
    // the tool runs them; its exit status and what it printed.
    int RunCommand(const QStringList& words, QString& out, QString& err);

  signals:
    void KeyboardAdded();
    void KeyboardRemoved();
    void ActiveProfileChanged(int profile);
    void LightingChanged(int profile);
    void AssignmentsChanged(int profile);

  private:
    using Words = std::vector<std::string>;
    // History: the kept states, read from the history's store (a call without steps).
    enum class Answer { Nothing, Lighting, Command, Report, History };

    struct Snapshot {
        bool connected = false;
        ushort firmware = 0;
        int activeProfile = -1;
        uint macroCapacity = 0;
        QList<int> effects;
    };

    struct Call {
        QDBusMessage message;
        std::vector<Words> steps;
        Answer answer;
    };

    // Queues `steps` (one command each) as one transaction and answers the current call
    // once it has ended; the first failing step ends it.
    void submit(std::vector<Words> steps, Answer answer);
    // Starts the next queued call unless one runs; one at a time, each from the event loop,
    // so that a long queue never nests.
    void pump();
    void execute(const Call& call);
    void answer(const Call& call, const CommandOutcome& last);
    void answerFailure(const QDBusMessage& call, const CommandOutcome& outcome, Answer answer);
    // Refuses a path that is not whole (the program has its own working folder); true then.
    bool refusedAsNotWhole(const QString& path);
    // The window follows a switch ("profile") or a lighting change of a call of ours.
    void followInWindow(const std::string& command);
    void announceChange(const std::string& command, int profile);
    // Compares what the properties say with the program's state and sends the signals.
    void refresh();
    Snapshot current() const;
    void publish();

    CTesseraDlg& window_;
    QDBusConnection connection_;
    Snapshot state_;
    bool keyboardPresent_ = false;
    bool awaitingKeyboard_ = false;
    bool exiting_ = false;
    bool running_ = false;
    bool showingOwnChange_ = false;  // the window follows a change of a call of ours
    std::deque<Call> calls_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::HistoryEntry)
