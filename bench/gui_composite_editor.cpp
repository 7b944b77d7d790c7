// The key editor window, measured on the offscreen platform with the program folder's skin:
// opening it, applying 100 macros of 2000 actions from it, and how far the delays it
// records lie from the real time between key events that pass through the event loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include <unistd.h>

#include "core/profiles/WorkingProfileStore.h"
#include "gui/keyeditor/Tessera_DlgComposite.h"
#include "gui/mainwindow/AppServices.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/widgets/CPngButton.h"

namespace {

using namespace tessera;
using Clock = std::chrono::steady_clock;

std::string programFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

struct Editor {
    Editor() {
        app = std::make_unique<AppServices>(PathTable::forExecutable(programFolder() + "/tessera"));
        dialog = std::make_unique<Tessera_DlgComposite>(
            nullptr, QString::fromStdString(app->paths.compositeIni),
            QString::fromStdString(app->paths.skinFolder), app->working, app->lang, app->settings);
        ok = dialog->initDialog().ok;
    }
    // One thread: the profile is set up outside its lock.
    WorkingProfile& working() { return *app->working.lock(); }
    std::unique_ptr<AppServices> app;
    std::unique_ptr<Tessera_DlgComposite> dialog;
    bool ok = false;
};

// From the call that opens the editor to its first paint having run.
void BM_OpenEditorShown(benchmark::State& state) {
    Editor e;
    if (!e.ok) return state.SkipWithError("no skin");
    for (auto _ : state) {
        e.dialog->openFor(EditorTarget{0x01E, 1058, false, 0, {}});
        QCoreApplication::processEvents();
        state.PauseTiming();
        e.dialog->reject();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorShown)->Unit(benchmark::kMillisecond);

// Apply from the window with the largest macro list: store, then redraw the page.
void BM_ApplyFullMacroListFromWindow(benchmark::State& state) {
    Editor e;
    if (!e.ok) return state.SkipWithError("no skin");
    for (std::uint16_t n = 1; n <= kMaxMacros; ++n) {
        MacroRecord m;
        m.number = n;
        m.name = u"macro";
        m.actions.assign(kMaxMacroActions, MacroAction{10, 0x01E, 0});
        e.working().macros.push_back(std::move(m));
    }
    e.dialog->openFor(EditorTarget{264, 1143, true, 0, {}});
    auto* repeatCount = qobject_cast<QLineEdit*>(e.dialog->control(composite::kRepeatCount));
    int cycles = 1;
    for (auto _ : state) {
        // A change first: Apply is enabled only with one.
        cycles = cycles % 255 + 1;
        emit repeatCount->textEdited(QString::number(cycles));
        e.dialog->button(composite::kApply)->click();
        QCoreApplication::processEvents();
    }
    e.dialog->reject();
}
BENCHMARK(BM_ApplyFullMacroListFromWindow)->Unit(benchmark::kMillisecond);

// Key events posted at real, irregular intervals (20..400 ms) and delivered by the event
// loop; each recorded delay is compared with the real time between the two events. The
// counters give the mean and largest error per action in ms (delays are kept in whole
// 10 ms, so up to 10 ms of it is the rounding the keyboard's format asks for).
void BM_RecordedDelayError(benchmark::State& state) {
    Editor e;
    if (!e.ok) return state.SkipWithError("no skin");
    const std::string entry = e.app->lang.text("MACRO_ACTION_RECORD_DELAY");
    e.app->settings.setString("PROFILES", entry, "1");
    MacroRecord m;
    m.number = 1;
    e.working().macros = {m};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(20, 400);
    double errorSum = 0, errorMax = 0;
    int measured = 0;
    for (auto _ : state) {
        e.dialog->openFor(EditorTarget{264, 1143, true, 0, {}});
        e.dialog->button(composite::kRecord)->click();
        std::vector<Clock::time_point> sent;
        constexpr int kEvents = 40;
        for (int i = 0; i < kEvents; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const bool release = i % 2 == 1;
            sent.push_back(Clock::now());
            QCoreApplication::postEvent(
                e.dialog.get(), new QKeyEvent(release ? QEvent::KeyRelease : QEvent::KeyPress,
                                              Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0));
            QCoreApplication::processEvents();
        }
        e.dialog->button(composite::kRecord)->click();
        const auto& actions = e.dialog->model().actions();
        for (std::size_t i = 0; i + 1 < actions.size() && i + 1 < sent.size(); ++i) {
            const double real =
                std::chrono::duration<double, std::milli>(sent[i + 1] - sent[i]).count();
            const double error = std::abs(static_cast<double>(actions[i].delay) - real);
            errorSum += error;
            errorMax = std::max(errorMax, error);
            ++measured;
        }
        e.dialog->reject();
    }
    state.counters["mean_error_ms"] = measured ? errorSum / measured : 0;
    state.counters["max_error_ms"] = errorMax;
    state.counters["actions"] = measured;
}
BENCHMARK(BM_RecordedDelayError)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings the editor writes go to a folder of this run, not the user's.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tessera-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
    QApplication app(argc, argv);
    MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::No);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
