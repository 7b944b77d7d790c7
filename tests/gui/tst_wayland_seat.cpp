// The windows on a Wayland compositor with a seat: a headless sway (run-under-sway.sh) with a
// keyboard and a pointer made by a client of its own (the wayland-input helper), so that keys
// and clicks take the compositor's real path to the focused window. A key typed there reaches
// the key editor, the editors open as dialogs of the main window over it, and dragging the
// main window's background moves it. Positions and focus are read from sway's tree.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <optional>

#include "core/keys/ControlIds.h"
#include "core/keys/KeyCodes.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/profiles/CTessera_DlgProfile.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/VkbdProcess.h"

using namespace tessera;
using namespace tessera::test;

namespace {

constexpr int kButtonA = 1058;
constexpr int kLinuxKeyB = 48;

// A window as sway shows it: where it is on the output, where its surface is, and whether
// it floats and has the keyboard focus.
struct SwayWindow {
    QRect frame;
    QRect surface;
    bool floating = false;
    bool focused = false;
};

void collectWindows(const QJsonObject& node, bool floating, const QString& title,
                    std::optional<SwayWindow>& found) {
    if (node.value(QStringLiteral("name")).toString() == title &&
        node.value(QStringLiteral("pid")).toInt() == QCoreApplication::applicationPid()) {
        const auto rect = [&](const char* key) {
            const QJsonObject r = node.value(QLatin1String(key)).toObject();
            return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                         r.value(QStringLiteral("width")).toInt(),
                         r.value(QStringLiteral("height")).toInt());
        };
        const QRect frame = rect("rect");
        found = SwayWindow{frame, rect("window_rect").translated(frame.topLeft()), floating,
                           node.value(QStringLiteral("focused")).toBool()};
    }
    for (const auto& child : node.value(QStringLiteral("nodes")).toArray())
        collectWindows(child.toObject(), floating, title, found);
    for (const auto& child : node.value(QStringLiteral("floating_nodes")).toArray())
        collectWindows(child.toObject(), true, title, found);
}

// The window of this process with this title in sway's tree, once it has a size.
std::optional<SwayWindow> swayWindow(const QString& title) {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(5000)) return std::nullopt;
    std::optional<SwayWindow> found;
    collectWindows(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), false, title,
                   found);
    if (found && found->surface.isEmpty()) return std::nullopt;
    return found;
}

// The seat's keyboard and pointer, through the helper; each command returns once sway has
// taken it.
class SeatInput {
  public:
    SeatInput() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TESSERA_WAYLAND_INPUT), {});
        ready_ = reply() == "ready";
    }
    ~SeatInput() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) process_.kill();
    }
    bool ready() const { return ready_; }
    bool send(const QString& command) {
        process_.write(command.toUtf8() + '\n');
        return reply() == "ok";
    }
    bool key(int linuxCode) {
        return send(QStringLiteral("key %1 1").arg(linuxCode)) &&
               send(QStringLiteral("key %1 0").arg(linuxCode));
    }

  private:
    QByteArray reply() {
        if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) return {};
        return process_.readLine().trimmed();
    }
    QProcess process_;
    bool ready_ = false;
};

// A point of the window's own background (inside its shape, on no control): where a press
// starts a move.
std::optional<QPoint> backgroundPoint(QWidget* window) {
    const QRegion shape = window->mask();
    for (int y = 4; y < window->height(); y += 4) {
        for (int x = 4; x < window->width(); x += 4) {
            if (shape.contains(QPoint(x, y)) && !window->childAt(x, y)) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The program's window of this kind, parented or not.
template <class Dialog>
Dialog* windowOfKind() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Dialog*>(widget)) return found;
    }
    return nullptr;
}

}  // namespace

class TestWaylandSeat : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("wayland") ||
            qEnvironmentVariableIsEmpty("SWAYSOCK"))
            QSKIP("runs under run-under-sway.sh only");
    }
    void init() {
        env_.emplace();
        vkbd_.emplace(env_->root());
        harness_.emplace();
        QVERIFY(harness_->start(true).ok);
        input_.emplace();
        QVERIFY2(input_->ready(), "the wayland-input helper did not start");
        harness_->window->showMainWindow();
        // The main window is mapped, floats (it has a fixed size) and has the keyboard.
        QTRY_VERIFY(mainOnSway().focused);
        QVERIFY(mainOnSway().floating);
        QTRY_COMPARE(QGuiApplication::focusWindow(), harness_->window->windowHandle());
    }
    void cleanup() {
        input_.reset();
        harness_.reset();
        vkbd_.reset();
        env_.reset();
    }

    void keyTypedOnTheSeatIsCaptured();
    void dialogsOpenOverTheMainWindow_data();
    void dialogsOpenOverTheMainWindow();
    void draggingTheBackgroundMovesTheWindow();

  private:
    // The main window in sway's tree; empty while it is not there.
    SwayWindow mainOnSway() const {
        return swayWindow(harness_->window->windowTitle()).value_or(SwayWindow{});
    }

    std::optional<IsolatedEnvironment> env_;
    std::optional<VkbdProcess> vkbd_;
    std::optional<MainWindowHarness> harness_;
    std::optional<SeatInput> input_;
};

void TestWaylandSeat::keyTypedOnTheSeatIsCaptured() {
    harness_->window->button(kButtonA)->click();
    auto* editor = windowOfKind<Tessera_DlgComposite>();
    QVERIFY(editor && editor->isVisible());
    QTRY_VERIFY(swayWindow(editor->windowTitle()) && swayWindow(editor->windowTitle())->focused);
    QTRY_COMPARE(QGuiApplication::focusWindow(), editor->windowHandle());
    QVERIFY(input_->key(kLinuxKeyB));
    QTRY_COMPARE(editor->model().capturedKey(), KeyCode{0x030});
    editor->reject();
    // Back in the main window, the keyboard goes there again.
    QTRY_COMPARE(QGuiApplication::focusWindow(), harness_->window->windowHandle());
}

void TestWaylandSeat::dialogsOpenOverTheMainWindow_data() {
    QTest::addColumn<bool>("profileManager");
    QTest::newRow("key editor") << false;
    QTest::newRow("profile manager") << true;
}

// Each dialog is a child window of the main window (the compositor learns it through the
// toplevel's parent), floats, and lies over the main window. Where exactly is the compositor's
// choice, as a Wayland client cannot place its windows: sway centres dialogs on the output,
// where it also put the main window.
void TestWaylandSeat::dialogsOpenOverTheMainWindow() {
    QFETCH(bool, profileManager);
    CTesseraDlg* window = harness_->window.get();
    const SwayWindow before = mainOnSway();

    QDialog* dialog =
        profileManager ? static_cast<QDialog*>(windowOfKind<CTessera_DlgProfile>()) : nullptr;
    std::optional<SwayWindow> shown;
    QWindow* parent = nullptr;
    // Polls sway's tree while the dialog is open (the profile manager is modal: its own
    // event loop runs this), then closes it.
    QTimer poll;
    QDeadlineTimer deadline(10000);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!dialog) dialog = windowOfKind<Tessera_DlgComposite>();
        if (!dialog || !dialog->isVisible()) return;
        shown = swayWindow(dialog->windowTitle());
        if (!shown && !deadline.hasExpired()) return;
        parent = dialog->windowHandle()->transientParent();
        poll.stop();
        dialog->reject();
    });
    poll.start(20);
    if (profileManager)
        window->onCommand(control::kProfiles);  // returns when the modal dialog has closed
    else
        window->button(kButtonA)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 15000);
    QVERIFY2(shown, "the dialog never appeared in sway's tree");
    QVERIFY(shown->focused);
    QCOMPARE(parent, window->windowHandle());
    QVERIFY(shown->floating);
    QVERIFY2(before.surface.contains(shown->surface),
             qPrintable(QStringLiteral("dialog at %1,%2 %3x%4, main window at %5,%6 %7x%8")
                            .arg(shown->surface.x())
                            .arg(shown->surface.y())
                            .arg(shown->surface.width())
                            .arg(shown->surface.height())
                            .arg(before.surface.x())
                            .arg(before.surface.y())
                            .arg(before.surface.width())
                            .arg(before.surface.height())));
}

// A press on the background starts the compositor's move: the window follows the pointer
// until the button is released, and stays put after.
void TestWaylandSeat::draggingTheBackgroundMovesTheWindow() {
    const std::optional<QPoint> grip = backgroundPoint(harness_->window.get());
    QVERIFY(grip);
    const SwayWindow start = mainOnSway();
    const QPoint at = start.surface.topLeft() + *grip;
    QVERIFY(input_->send(QStringLiteral("move %1 %2").arg(at.x()).arg(at.y())));
    QVERIFY(input_->send(QStringLiteral("button 1")));
    // The move starts once the window has asked for it; until then the motion is the
    // pointer's alone.
    QTRY_VERIFY(input_->send(QStringLiteral("motion 3 2")) &&
                mainOnSway().frame.topLeft() != start.frame.topLeft());
    const QPoint moving = mainOnSway().frame.topLeft();
    QVERIFY(input_->send(QStringLiteral("motion 40 30")));
    QTRY_COMPARE(mainOnSway().frame.topLeft(), moving + QPoint(40, 30));
    QVERIFY(input_->send(QStringLiteral("button 0")));
    QVERIFY(input_->send(QStringLiteral("motion 25 25")));
    QCOMPARE(mainOnSway().frame.topLeft(), moving + QPoint(40, 30));
}

QTEST_MAIN(TestWaylandSeat)
#include "tst_wayland_seat.moc"
