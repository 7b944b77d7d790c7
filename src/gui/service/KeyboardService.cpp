#include "gui/service/KeyboardService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "cli/CliContext.h"
#include "cli/bus/BusNames.h"
#include "core/device/DeviceLink.h"
#include "core/device/InfoBlock.h"
#include "core/snapshot/SnapshotHistory.h"
#include "gui/app/CTesseraDlg.h"
#include "gui/apprules/AppRulesPart.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MainWindowContext.h"
#include "gui/mainwindow/MainWindowEvents.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/mainwindow/TransactionRunner.h"
#include "gui/service/ProgramCommand.h"

namespace tessera {
namespace {

const QString kServiceName = QString::fromLatin1(bus::kName);
const QString kObjectPath = QString::fromLatin1(bus::kPath);
const QString kInterface = QString::fromLatin1(bus::kInterface);
const QString kErrorPrefix = QString::fromLatin1(bus::kErrorPrefix);
// Calls waiting beyond this are refused as Busy rather than queued without end.
constexpr std::size_t kMostWaiting = 64;

// The lighting settings SetLighting takes, in the order they are sent: the default record
// first (the others then change it), the effect next (the others belong to it).
const char* const kLightingSettings[] = {"default",   "effect", "brightness", "speed",
                                         "direction", "color",  "multicolor", "choice"};

std::string profileOption(int profile) {
    return "--profile=" + std::to_string(profile);
}

// The tool's messages without its name: the first line of a usage error (the usage lines
// that follow are the tool's), every line of a failure.
QString messageOf(const CommandOutcome& outcome) {
    QStringList lines;
    for (const QString& line :
         QString::fromStdString(outcome.err).split('\n', Qt::SkipEmptyParts)) {
        const std::optional<std::string> message = toolMessageOf(line.toStdString());
        if (!message) continue;
        lines << QString::fromStdString(*message);
        if (outcome.status == 2) break;
    }
    return lines.join('\n');
}

// What a snapshot load reported, area by area: the lines it printed that are not messages.
QStringList reportOf(const CommandOutcome& outcome) {
    QStringList lines = QString::fromStdString(outcome.out).split('\n', Qt::SkipEmptyParts);
    for (const QString& line :
         QString::fromStdString(outcome.err).split('\n', Qt::SkipEmptyParts)) {
        if (!toolMessageOf(line.toStdString())) lines << line;
    }
    return lines;
}

// The kept states, newest first, numbered as `history list` numbers them.
QList<HistoryEntry> keptStates() {
    QList<HistoryEntry> entries;
    const std::vector<std::string> files = SnapshotHistory::forCurrentUser().entries();
    for (std::size_t i = 0; i < files.size(); ++i) {
        entries.push_back(
            {static_cast<int>(i + 1), QString::fromStdString(SnapshotHistory::noteOf(files[i]))});
    }
    return entries;
}

// The tool's JSON of the lighting as a dictionary of D-Bus basic types.
QVariantMap lightingOf(const std::string& json) {
    QVariantMap map;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isBool()) {
            map.insert(it.key(), value.toBool());
        } else if (value.isDouble()) {
            map.insert(it.key(), value.toInt());
        } else {
            map.insert(it.key(), value.toString());
        }
    }
    return map;
}

// A SetLighting value as the word the tool takes: true/false as on/off, numbers and text as
// they are. Empty for anything else.
std::optional<std::string> lightingWord(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool() ? "on" : "off";
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString().toStdString();
        default:
            return std::nullopt;
    }
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const HistoryEntry& entry) {
    argument.beginStructure();
    argument << entry.number << entry.note;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, HistoryEntry& entry) {
    argument.beginStructure();
    argument >> entry.number >> entry.note;
    argument.endStructure();
    return argument;
}

KeyboardService::KeyboardService(CTesseraDlg& window)
    : QObject(&window), window_(window), connection_(QStringLiteral("none")) {
    qDBusRegisterMetaType<HistoryEntry>();
    qDBusRegisterMetaType<QList<HistoryEntry>>();
    MainWindowEvents& events = window.events();
    // A keyboard came (or was read again) and went: the properties follow.
    connect(&events, &MainWindowEvents::keyboardArrived, this, [this] {
        keyboardPresent_ = true;
        refresh();
        if (std::exchange(awaitingKeyboard_, false)) publish();
    });
    connect(&events, &MainWindowEvents::deviceLost, this, [this] {
        keyboardPresent_ = false;
        refresh();
        if (std::exchange(awaitingKeyboard_, false)) publish();
    });
    connect(&events, &MainWindowEvents::profileChanged, this, &KeyboardService::refresh);
    // The keyboard reports a change of its lighting (its own profile keys report so too).
    connect(&events, &MainWindowEvents::lightingChangedOnKeyboard, this, [this] {
        refresh();
        // A change of a call's own is announced for the profile it was made on.
        if (state_.connected && !showingOwnChange_) {
            emit LightingChanged(std::max(0, state_.activeProfile));
        }
    });
    connect(&events, &MainWindowEvents::exiting, this, [this] {
        exiting_ = true;
        // Clients go to the keyboard themselves from now on.
        if (connection_.isConnected()) connection_.unregisterService(kServiceName);
    });
}

KeyboardService::~KeyboardService() {
    if (connection_.isConnected()) {
        connection_.unregisterObject(kObjectPath);
        connection_.unregisterService(kServiceName);
    }
}

void KeyboardService::publishWhenReady() {
    // A keyboard found at the start is read by the window first: a call (also the one that
    // started the program) must not find it unknown. Until then tessera-cli opens it itself.
    if (window_.context().link.queryDeviceCount() > 0) {
        awaitingKeyboard_ = true;
        return;
    }
    publish();
}

void KeyboardService::publish() {
    connection_ = QDBusConnection::sessionBus();
    if (!connection_.isConnected()) return;  // no session bus: nothing to say
    // The object first, so that a call that started this program finds it with the name.
    QString reason;
    if (!connection_.registerObject(kObjectPath, this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals |
                                        QDBusConnection::ExportAllProperties)) {
        reason = QStringLiteral("cannot register %1: %2")
                     .arg(kObjectPath, connection_.lastError().message());
    } else if (!connection_.registerService(kServiceName)) {
        connection_.unregisterObject(kObjectPath);
        reason = QStringLiteral("another process holds %1").arg(kServiceName);
    }
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "tessera: not on the session bus: %s\n", qPrintable(reason));
    }
}

KeyboardService::Snapshot KeyboardService::current() const {
    Snapshot now;
    now.connected = keyboardPresent_;
    if (!now.connected) return now;
    const KeyboardState& keyboard = window_.context().app.keyboard;
    const InfoBlock info{keyboard.connectionInfo()};
    now.firmware = info.firmwareVersion();
    now.activeProfile = keyboard.activeProfileIndex.load();
    now.macroCapacity = keyboard.macroCapacity.load();
    for (int effect : info.effects()) now.effects << effect;
    return now;
}

void KeyboardService::refresh() {
    const Snapshot now = current();
    const Snapshot before = state_;
    state_ = now;
    QVariantMap changed;
    if (now.connected != before.connected)
        changed.insert(QStringLiteral("Connected"), now.connected);
    if (now.firmware != before.firmware) changed.insert(QStringLiteral("Firmware"), now.firmware);
    if (now.activeProfile != before.activeProfile) {
        changed.insert(QStringLiteral("ActiveProfile"), now.activeProfile);
    }
    if (now.macroCapacity != before.macroCapacity) {
        changed.insert(QStringLiteral("MacroCapacity"), now.macroCapacity);
    }
    if (now.effects != before.effects) {
        changed.insert(QStringLiteral("Effects"), QVariant::fromValue(now.effects));
    }
    if (changed.isEmpty()) return;
    if (connection_.isConnected()) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << kInterface << changed << QStringList();
        connection_.send(signal);
    }
    if (now.connected && !before.connected) emit KeyboardAdded();
    if (!now.connected && before.connected) emit KeyboardRemoved();
    if (now.activeProfile != before.activeProfile && now.activeProfile >= 0) {
        emit ActiveProfileChanged(now.activeProfile);
    }
}

void KeyboardService::submit(std::vector<Words> steps, Answer answer) {
    if (exiting_ || calls_.size() >= kMostWaiting) {
        sendErrorReply(kErrorPrefix + QStringLiteral("Busy"),
                       exiting_ ? QStringLiteral("the program is ending")
                                : QStringLiteral("the program has too many requests waiting; "
                                                 "try again"));
        return;
    }
    setDelayedReply(true);
    calls_.push_back({message(), std::move(steps), answer});
    // From the event loop, never from inside the bus's delivery of this call.
    QMetaObject::invokeMethod(this, &KeyboardService::pump, Qt::QueuedConnection);
}

void KeyboardService::pump() {
    if (running_ || calls_.empty()) return;
    running_ = true;
    window_.runner().whenIdle([this] {
        const Call call = std::move(calls_.front());
        calls_.pop_front();
        execute(call);
        running_ = false;
        QMetaObject::invokeMethod(this, &KeyboardService::pump, Qt::QueuedConnection);
    });
}

void KeyboardService::execute(const Call& call) {
    if (call.answer == Answer::History) {
        // From the history's store, off the window's thread, after the changes queued before.
        QList<HistoryEntry> entries;
        window_.runner().run([&entries] { entries = keptStates(); });
        connection_.send(call.message.createReply(QVariant::fromValue(entries)));
        return;
    }
    DeviceLink& link = window_.context().link;
    const bool attached = keyboardPresent_;
    CommandOutcome last;
    bool changed = false;
    int profile = 0;
    const bool ran = window_.runner().run([&] {
        // Every step is checked before the first one sends anything.
        for (const Words& step : call.steps) {
            last = runProgramCommand(link, attached, step, true);
            if (last.status != 0) return;
        }
        for (const Words& step : call.steps) {
            // One call, one history entry: the state before its first step.
            last = runProgramCommand(link, attached, step, false, &step == &call.steps.front());
            if (last.changed) {
                changed = true;
                profile = last.profile;
            }
            if (last.status != 0) return;
        }
    });
    if (!ran) {
        connection_.send(call.message.createErrorReply(kErrorPrefix + QStringLiteral("Busy"),
                                                       QStringLiteral("the program is busy")));
        return;
    }
    if (!changed) {
        answer(call, last);
        return;
    }
    const std::string command = commandWordOf(call.steps.front());
    // After a switch or a lighting change (a user mode or a painted key included) the window
    // reads no key map nor macro: it follows right after the answer (its lighting panel reads
    // the lighting, or turns to the new profile as its button does), and a next call queues
    // behind that. Other changes are read again before the answer: the caller's next step, on
    // the bus or not, never meets that reading. The properties follow before the answer
    // either way.
    const bool followsAfterAnswer = command == "profile" || command == "lighting" ||
                                    command == "report-rate" || command == "user-mode" ||
                                    command == "paint";
    if (!followsAfterAnswer) window_.dispatch(msg::kProfile, msg::kProfileTag, 0);
    refresh();
    announceChange(command, profile);
    answer(call, last);
    if (followsAfterAnswer) followInWindow(command);
}

void KeyboardService::answer(const Call& call, const CommandOutcome& last) {
    if (call.answer == Answer::Command) {
        connection_.send(call.message.createReply(
            {last.status, QString::fromStdString(last.out), QString::fromStdString(last.err)}));
        return;
    }
    if (last.status != 0) {
        answerFailure(call.message, last, call.answer);
        return;
    }
    if (call.answer == Answer::Lighting) {
        connection_.send(call.message.createReply(QVariant(lightingOf(last.out))));
        return;
    }
    if (call.answer == Answer::Report) {
        connection_.send(call.message.createReply(QVariant(reportOf(last))));
        return;
    }
    connection_.send(call.message.createReply());
}

void KeyboardService::answerFailure(const QDBusMessage& call, const CommandOutcome& outcome,
                                    Answer answer) {
    QString message = messageOf(outcome);
    // A load that stopped midway says what was written and what was not.
    if (answer == Answer::Report && outcome.status == 1) {
        const QStringList report = reportOf(outcome);
        if (!report.isEmpty()) message += '\n' + report.join('\n');
    }
    QString name = QStringLiteral("Failed");
    if (outcome.status == 2) {
        name = QStringLiteral("InvalidArgument");
    } else if (message == QString::fromUtf8(cli::kNoKeyboardMessage.data(),
                                            static_cast<int>(cli::kNoKeyboardMessage.size()))) {
        name = QStringLiteral("NoKeyboard");
    }
    connection_.send(call.createErrorReply(kErrorPrefix + name, message));
}

void KeyboardService::followInWindow(const std::string& command) {
    if (command == "profile") {
        window_.showProfileSwitchedHere();
        return;
    }
    const QScopedValueRollback<bool> own(showingOwnChange_, true);
    window_.showLightingChangedHere(command == "user-mode" || command == "paint");
}

void KeyboardService::announceChange(const std::string& command, int profile) {
    if (command == "lighting" || command == "report-rate" || command == "user-mode" ||
        command == "paint") {
        emit LightingChanged(profile);
    } else if (command == "key") {
        emit AssignmentsChanged(profile);
    } else if (command == "macros" || command == "restore") {
        // Macros are shared by the three profiles; a restore writes all three.
        for (int p = 0; p < 3; ++p) emit AssignmentsChanged(p);
    } else if (command == "snapshot" || command == "history") {
        // A snapshot (or a kept state) holds every profile's keys and lighting.
        for (int p = 0; p < 3; ++p) {
            emit AssignmentsChanged(p);
            emit LightingChanged(p);
        }
    }
    // A profile switch is announced by refresh(), once the window has read the keyboard.
}

void KeyboardService::SetActiveProfile(int profile) {
    submit({{"profile", "--", std::to_string(profile)}}, Answer::Nothing);
}

QVariantMap KeyboardService::GetLighting(int profile) {
    submit({{profileOption(profile), "lighting", "--json"}}, Answer::Lighting);
    return {};
}

void KeyboardService::SetLighting(int profile, const QVariantMap& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (std::none_of(std::begin(kLightingSettings), std::end(kLightingSettings),
                         [&](const char* name) { return key == name; })) {
            sendErrorReply(kErrorPrefix + QStringLiteral("InvalidArgument"),
                           QStringLiteral("\"%1\" is not a lighting setting (effect, brightness, "
                                          "speed, direction, color, multicolor, choice, default)")
                               .arg(it.key()));
            return;
        }
    }
    std::vector<Words> steps;
    for (const char* name : kLightingSettings) {
        const auto it = changes.find(QString::fromLatin1(name));
        if (it == changes.end()) continue;
        const std::optional<std::string> word = lightingWord(it.value());
        const bool isDefault = std::string(name) == "default";
        if (!word || (isDefault && it.value().metaType().id() != QMetaType::Bool)) {
            sendErrorReply(kErrorPrefix + QStringLiteral("InvalidArgument"),
                           QStringLiteral("%1: %2, not %3")
                               .arg(QString::fromLatin1(name),
                                    isDefault ? QStringLiteral("true or false")
                                              : QStringLiteral("a number, text or true/false"),
                                    QString::fromLatin1(it.value().typeName())));
            return;
        }
        if (isDefault) {
            if (*word == "on") steps.push_back({profileOption(profile), "lighting", "default"});
            continue;
        }
        steps.push_back({profileOption(profile), "lighting", name, "--", *word});
    }
    // Nothing asked: the profile is still checked.
    if (steps.empty()) steps.push_back({profileOption(profile), "lighting", "--json"});
    submit(std::move(steps), Answer::Nothing);
}

void KeyboardService::SetReportRate(int profile, int rate) {
    submit({{profileOption(profile), "report-rate", "--", std::to_string(rate)}}, Answer::Nothing);
}

void KeyboardService::LoadUserMode(int profile, int mode) {
    submit({{profileOption(profile), "user-mode", "--", std::to_string(mode)}}, Answer::Nothing);
}

void KeyboardService::PaintKey(int profile, const QString& key, const QString& rrggbb) {
    submit({{profileOption(profile), "paint", "--", key.toStdString(), rrggbb.toStdString()}},
           Answer::Nothing);
}

void KeyboardService::AssignKey(int profile, const QString& key, const QStringList& action) {
    Words words{profileOption(profile), "key", "--", key.toStdString()};
    for (const QString& word : action) words.push_back(word.toStdString());
    submit({std::move(words)}, Answer::Nothing);
}

void KeyboardService::RemoveMacro(const QString& name) {
    submit({{"macros", "remove", "--", name.toStdString()}}, Answer::Nothing);
}

bool KeyboardService::refusedAsNotWhole(const QString& path) {
    if (path.startsWith('/')) return false;
    sendErrorReply(kErrorPrefix + QStringLiteral("InvalidArgument"),
                   QStringLiteral("FILE: give the whole path, starting with /"));
    return true;
}

void KeyboardService::Capture(const QString& path) {
    if (refusedAsNotWhole(path)) return;
    submit({{"capture", "--", path.toStdString()}}, Answer::Nothing);
}

void KeyboardService::Restore(const QString& path, bool force) {
    if (refusedAsNotWhole(path)) return;
    Words words{"restore"};
    if (force) words.push_back("--force");
    words.insert(words.end(), {"--", path.toStdString()});
    submit({std::move(words)}, Answer::Nothing);
}

void KeyboardService::SaveSnapshot(const QString& path) {
    if (refusedAsNotWhole(path)) return;
    submit({{"snapshot", "save", "--", path.toStdString()}}, Answer::Nothing);
}

QStringList KeyboardService::LoadSnapshot(const QString& path, bool force) {
    if (refusedAsNotWhole(path)) return {};
    Words words{"snapshot", "load"};
    if (force) words.push_back("--force");
    words.insert(words.end(), {"--", path.toStdString()});
    submit({std::move(words)}, Answer::Report);
    return {};
}

QList<HistoryEntry> KeyboardService::ListHistory() {
    submit({}, Answer::History);
    return {};
}

QStringList KeyboardService::RevertHistory(int n) {
    submit({{"history", "revert", "--", std::to_string(n)}}, Answer::Report);
    return {};
}

void KeyboardService::ShowWindow() {
    // Opening may wait for the user (a message, the firmware question): the caller does not.
    QMetaObject::invokeMethod(
        &window_, [w = &window_] { w->dispatch(msg::kOpen, msg::kOpenTag, 0); },
        Qt::QueuedConnection);
}

void KeyboardService::SetFocusedApplication(const QString& appId, const QString& title) {
    if (appId.isEmpty()) {
        sendErrorReply(kErrorPrefix + QStringLiteral("InvalidArgument"),
                       QStringLiteral("APP-ID is required"));
        return;
    }
    if (AppRulesPart* rules = window_.appRules()) rules->setFocusedApplication(appId, title);
}

int KeyboardService::RunCommand(const QStringList& words, QString& /*out*/, QString& /*err*/) {
    Words step;
    for (const QString& word : words) step.push_back(word.toStdString());
    submit({std::move(step)}, Answer::Command);
    return 0;
}

}  // namespace tessera
