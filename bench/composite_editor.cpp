// The key editor's model at the limits: opening and applying with 100 macros of 2000
// actions, and recording into a nearly full macro.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/editor/CompositeEditor.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/Registry.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace {

using namespace tessera;

class SilentPrompter : public Prompter {
  public:
    void showMessage(std::string_view) override {}
    void showText(std::string_view) override {}
    bool askYesNo(std::string_view) override { return true; }
    bool askYesNoText(std::string_view) override { return true; }
};

// A working profile with 100 macros of 2000 actions and a macro key in every profile.
struct FullProfile {
    FullProfile() : folder(std::filesystem::temp_directory_path() / "tessera-bench-editor") {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Lang0409.ini")
            << "[TEXT]\nMACRO_NEW_PREFIX=Macro\nMACRO_ACTION_RECORD_DELAY=MacroRecordDelay\n";
        registry = std::make_unique<Registry>((folder / "registry.ini").string());
        registry->writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        settings = std::make_unique<AppSettings>(*registry);
        lang = std::make_unique<LanguageTables>(folder.string() + "/", *registry);
        for (std::uint16_t n = 1; n <= kMaxMacros; ++n) {
            MacroRecord m;
            m.number = n;
            m.name = u"macro";
            for (std::size_t k = 0; k < kMaxMacroActions; ++k) {
                m.actions.push_back({10, 0x01E, static_cast<std::uint16_t>(k % 2)});
            }
            working.macros.push_back(std::move(m));
        }
        for (int p = 0; p < 3; ++p) {
            working.entries[static_cast<std::size_t>(p * kKeyEntriesPerBlock + 0x10)] = {
                KIND_MACRO, 1, static_cast<std::uint32_t>(p + 1), 0, 0};
        }
        editor =
            std::make_unique<CompositeEditor>(EditorServices{store, *lang, *settings, prompter});
    }
    ~FullProfile() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<LanguageTables> lang;
    WorkingProfileStore store;
    WorkingProfile& working = *store.lock();  // one thread: set up outside the lock
    SilentPrompter prompter;
    std::unique_ptr<CompositeEditor> editor;
};

// Opening copies the macros; Apply checks every key entry and stores the list.
void BM_OpenAndApplyFullMacroList(benchmark::State& state) {
    FullProfile f;
    for (auto _ : state) {
        f.editor->open(EditorTarget{0x01E, 1058, false, 0, {}});
        f.editor->choosePage(EditorPage::Macro);
        f.editor->setRepeatCountText("3");
        benchmark::DoNotOptimize(f.editor->apply());
        f.editor->close();
    }
}
BENCHMARK(BM_OpenAndApplyFullMacroList)->Unit(benchmark::kMillisecond);

// One recorded key event inserted at the top of a 1999-action macro (the worst place).
void BM_RecordIntoLongMacro(benchmark::State& state) {
    FullProfile f;
    f.working.macros.resize(1);
    f.working.macros[0].actions.resize(kMaxMacroActions - 1);
    f.editor->open(EditorTarget{264, 1143, true, 0, {}});
    const RecorderKeyEvent press{0x41, keyDataOfCode(0x01E), false, false};
    std::uint64_t now = 0;
    for (auto _ : state) {
        f.editor->selectAction(std::nullopt);
        f.editor->toggleRecording(now);
        f.editor->selectAction(0);
        benchmark::DoNotOptimize(f.editor->onKeyEvent(press, now += 10));
        f.editor->toggleRecording(now);
        f.editor->selectAction(1);
        f.editor->deleteAction();
    }
}
BENCHMARK(BM_RecordIntoLongMacro)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
