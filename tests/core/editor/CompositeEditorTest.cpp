// The composite editor's rules on a real working profile, settings file and language table;
// questions are answered by a script.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "core/editor/CompositeEditor.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/PathTable.h"
#include "core/platform/Registry.h"
#include "core/profiles/WorkingProfileStore.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProfileRecorders.h"

namespace tessera {
namespace {

using test::RecordingPrompter;

// Key A's slot and code share the value 0x01E, so capturing kCodeA while editing kSlotA names the
// key itself. Slot 256 is a G-key slot, and its apply case expects aux 0x0301 to survive.
constexpr KeySlot kSlotA = 0x01E;
constexpr KeyCode kCodeA = 0x01E;
constexpr KeyCode kCodeB = 0x030;
constexpr KeySlot kSlotG1 = 256;
// Every editor opened here edits profile 1. Entries planted in profiles 0 and 2 only test how
// macro deletion and apply treat other profiles.
constexpr int kProfile = 1;

// Gives the flat index of a slot in the profile-major entry table: profile 1, slot 0x01E gives
// kKeyEntriesPerBlock + 30. The same index addresses the slot's text in the working profile.
std::size_t indexOf(int profile, KeySlot slot) {
    return static_cast<std::size_t>(profile * kKeyEntriesPerBlock + slot);
}

// Builds the event the editor receives for a key code. The virtual key comes from KeyInfoTable at
// the code's slot and the data from keyDataOfCode. Repeat defaults to false, a first press.
RecorderKeyEvent keyEvent(KeyCode code, bool release, bool repeat = false) {
    return {KeyInfoTable[static_cast<std::size_t>(slotOfCode(code))].vk, keyDataOfCode(code),
            release, repeat};
}

// Makes a macro with the given number and a name of m plus its last digit, so 13 gives m3. Its
// actions alternate press and release of A with delays 10, 20, 30 and so on. These distinct delays
// let the action-list tests tell the actions apart.
MacroRecord macro(std::uint16_t number, std::size_t actions = 0) {
    MacroRecord m;
    m.number = number;
    m.name = u"m" + std::u16string(1, static_cast<char16_t>(u'0' + number % 10));
    for (std::size_t i = 0; i < actions; ++i) {
        m.actions.push_back(
            {static_cast<std::uint32_t>(10 * (i + 1)), kCodeA, static_cast<std::uint16_t>(i % 2)});
    }
    return m;
}

class CompositeEditorTest : public ::testing::Test {
  protected:
    // Writes a language file into the program folder and sets dwLanguageId to the number in its
    // name. Message keys such as MACRO_ERR_MAX then resolve to the texts the prompt checks expect.
    // The file must exist before LanguageTables reads it, and the editor is made last from the
    // store, tables, settings and prompter.
    CompositeEditorTest() {
        const std::string program = env.dir().folder("program") + "/";
        std::ofstream(program + "Lang0409.ini") << "[TEXT]\n"
                                                   "MACRO_NEW_PREFIX=Macro\n"
                                                   "MACRO_ERR_MAX=At most %d macros\n"
                                                   "MACRO_ERR_ACTIONS_MAX=At most %d actions\n"
                                                   "MACRO_ACTION_ERR_DELAY_MAX=At most %d ms\n"
                                                   "MACRO_ACTION_RECORD_DELAY=MacroRecordDelay\n";
        registry.writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
        lang = std::make_unique<LanguageTables>(program, registry);
        editor =
            std::make_unique<CompositeEditor>(EditorServices{store, *lang, settings, prompter});
    }

    // Returns the entry in the working profile that the editor reads and writes, so tests set up
    // and inspect through the same storage.
    KeyEntry& entry(KeySlot slot, int profile = kProfile) {
        return working.entries[indexOf(profile, slot)];
    }
    // Sets only kind and value of the profile-1 entry; aux, mark and the other fields keep what
    // they had.
    void setEntry(KeySlot slot, std::uint16_t kind, std::uint32_t value) {
        entry(slot).kind = kind;
        entry(slot).value = value;
    }
    // Opens the editor on profile 1 for the slot; macroOnly limits it to the macro page. Calling
    // it again reopens, rereading the entry and the record-delay setting.
    void open(KeySlot slot = kSlotA, bool macroOnly = false) {
        editor->open(EditorTarget{slot, 1058, macroOnly, kProfile, {}});
    }
    // Returns absent when the setting is missing, so a test can tell an unwritten setting from a
    // stored one.
    std::string storedDelayMode() const {
        return settings.getString("PROFILES", "MacroRecordDelay", "absent");
    }

    test::IsolatedEnvironment env;
    // Fields are built in declaration order. The registry file sits under env's config home,
    // settings uses the registry, and working locks the store declared above it, so reordering
    // these fields breaks construction.
    Registry registry{env.configHome() + "/registry.ini"};
    AppSettings settings{registry};
    std::unique_ptr<LanguageTables> lang;
    WorkingProfileStore store;
    // One thread: the test reads and sets up the profile itself, outside its lock.
    WorkingProfile& working = *store.lock();
    RecordingPrompter prompter;
    std::unique_ptr<CompositeEditor> editor;
};

// ---- opening

struct OpeningCase {
    // The name becomes the generated test name. Kind, value and macroOnly set up the opening; the
    // rest is what the editor must show afterwards.
    const char* name;
    std::uint16_t kind;
    std::uint32_t value;
    bool macroOnly;
    EditorPage page;
    KeyCode captured;
    bool pointer;
    int mouseItem;
    int mediaItem;
    // This is a list position, not a macro number: with macros 1, 3 and 7, value 7 gives 2.
    int currentMacro;
};

class EditorOpening : public CompositeEditorTest,
                      public ::testing::WithParamInterface<OpeningCase> {};

// Opening never marks the editor dirty, whatever the entry holds.
TEST_P(EditorOpening, ShowsThePageOfTheEntry) {
    const OpeningCase& c = GetParam();
    working.macros = {macro(1), macro(3), macro(7)};
    setEntry(kSlotA, c.kind, c.value);
    open(kSlotA, c.macroOnly);
    EXPECT_EQ(editor->page(), c.page);
    EXPECT_EQ(editor->capturedKey(), c.captured);
    EXPECT_EQ(editor->pointerMode(), c.pointer);
    EXPECT_EQ(editor->mouseItem(), c.mouseItem);
    EXPECT_EQ(editor->mediaItem(), c.mediaItem);
    EXPECT_EQ(editor->currentMacro(), c.currentMacro);
    EXPECT_FALSE(editor->dirty());
}

// Value 9 names no macro, so index 0 is selected. Media 40 lies outside the items and shows item
// 0. A program entry shows the single-key page with nothing captured, and macroOnly beats a media
// entry. Mouse right and wheel down open in pointer mode with items 1 and 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorOpening,
    ::testing::Values(
        OpeningCase{"Default", KIND_DEFAULT, 0, false, EditorPage::SingleKey, 0, false, 0, 0, 0},
        OpeningCase{"KeyB", KIND_KEY, kCodeB, false, EditorPage::SingleKey, kCodeB, false, 0, 0, 0},
        OpeningCase{"MouseRight", KIND_KEY, kMouseRight, false, EditorPage::SingleKey, 0, true, 1,
                    0, 0},
        OpeningCase{"WheelDown", KIND_KEY, kWheelDown, false, EditorPage::SingleKey, 0, true, 4, 0,
                    0},
        OpeningCase{"Macro7", KIND_MACRO, 7, false, EditorPage::Macro, 0, false, 0, 0, 2},
        OpeningCase{"LostMacroSelectsFirst", KIND_MACRO, 9, false, EditorPage::Macro, 0, false, 0,
                    0, 0},
        OpeningCase{"Media", KIND_MEDIA, 5, false, EditorPage::Media, 0, false, 0, 5, 0},
        OpeningCase{"MediaOutOfRange", KIND_MEDIA, 40, false, EditorPage::Media, 0, false, 0, 0, 0},
        OpeningCase{"ProgramShowsSingleKey", KIND_PROGRAM, 12, false, EditorPage::SingleKey, 0,
                    false, 0, 0, 0},
        OpeningCase{"MacroOnlyOverMedia", KIND_MEDIA, 5, true, EditorPage::Macro, 0, false, 0, 0,
                    0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CompositeEditorTest, OpeningNormalisesAndStoresTheRecordDelayChoice) {
    const struct {
        const char* stored;
        int mode;
        const char* after;
    } cases[] = {{nullptr, 0, "0"}, {"1", 1, "1"}, {"0", 0, "0"}, {"7", 0, "0"}, {"yes", 0, "0"}};
    // The cases run in order on one settings file, so the first relies on nothing being stored
    // yet. A stored 1 gives mode 1, while anything else or nothing gives 0. Opening writes the
    // normalised value back, so 7 and yes become 0.
    for (const auto& c : cases) {
        if (c.stored) settings.setString("PROFILES", "MacroRecordDelay", c.stored);
        open();
        EXPECT_EQ(editor->recordDelayMode(), c.mode) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(storedDelayMode(), c.after);
    }
    // Each toggle flips the mode and stores it at once.
    editor->toggleRecordDelay();
    EXPECT_EQ(storedDelayMode(), "1");
    editor->toggleRecordDelay();
    EXPECT_EQ(storedDelayMode(), "0");
}

// ---- pages, capture and apply of the edited key

TEST_F(CompositeEditorTest, PageButtonsFollowTheirRules) {
    // A default entry opens on the single-key page, and choosing that page again changes nothing.
    // Choosing media sets kind media and marks dirty, and returning to the single-key page then
    // gives kind key, not default.
    open();
    editor->choosePage(EditorPage::SingleKey);  // kind 0: nothing happens
    EXPECT_FALSE(editor->dirty());
    editor->choosePage(EditorPage::Media);
    EXPECT_EQ(editor->pageKind(), KIND_MEDIA);
    EXPECT_TRUE(editor->dirty());
    editor->choosePage(EditorPage::SingleKey);
    EXPECT_EQ(editor->pageKind(), KIND_KEY);
    editor->choosePage(EditorPage::Function);
    // Clearing from the function page resets kind to default and switches back to the single-key
    // page.
    editor->clearKey();
    EXPECT_EQ(editor->pageKind(), KIND_DEFAULT);
    EXPECT_EQ(editor->page(), EditorPage::SingleKey);

    // Reopens the same editor in macro-only mode: every other page is refused and clearKey leaves
    // kind macro.
    open(kSlotA, true);  // macro only: no other page, no clear
    for (EditorPage p : {EditorPage::SingleKey, EditorPage::Media, EditorPage::Function}) {
        editor->choosePage(p);
        EXPECT_EQ(editor->page(), EditorPage::Macro);
    }
    editor->clearKey();
    EXPECT_EQ(editor->pageKind(), KIND_MACRO);
}

// The second argument of onKeyEvent is a timestamp; the recording test shows delays measured from
// it.
TEST_F(CompositeEditorTest, CaptureTakesKeysOnlyInKeyboardMode) {
    open();
    // A key press is captured and swallowed; its release and auto-repeat capture nothing.
    EXPECT_EQ(editor->onKeyEvent(keyEvent(kCodeB, false), 0), KeyEventDisposition::Swallow);
    EXPECT_EQ(editor->capturedKey(), kCodeB);
    EXPECT_EQ(editor->pageKind(), KIND_KEY);
    EXPECT_TRUE(editor->dirty());
    // 0x02E is a different key sent as auto-repeat, so B stays captured.
    EXPECT_EQ(editor->onKeyEvent(keyEvent(0x02E, false, true), 0), KeyEventDisposition::Swallow);
    EXPECT_EQ(editor->capturedKey(), kCodeB);
    // A volume key reaches the desktop.
    EXPECT_EQ(editor->onKeyEvent(keyEvent(0x130, false), 0), KeyEventDisposition::PassOn);
    // Mouse mode swallows ordinary keys and captures nothing.
    editor->setPointerMode(true);
    EXPECT_EQ(editor->onKeyEvent(keyEvent(0x02E, false), 0), KeyEventDisposition::Swallow);
    EXPECT_EQ(editor->capturedKey(), kCodeB);
    // On another page keys pass on.
    editor->choosePage(EditorPage::Media);
    // Pointer mode is still on here; the page alone makes the key pass on.
    EXPECT_EQ(editor->onKeyEvent(keyEvent(0x02E, false), 0), KeyEventDisposition::PassOn);
}

struct ApplyCase {
    const char* name;
    KeySlot slot;
    // Kind and value planted in the profile-1 entry before opening.
    std::uint16_t kindBefore;
    std::uint32_t valueBefore;
    // What the user does in the editor.
    std::function<void(CompositeEditor&)> edit;
    KeyEntry stored;  // kind, aux, value
};

class EditorApply : public CompositeEditorTest, public ::testing::WithParamInterface<ApplyCase> {};

// mark is set before opening and must survive, because apply writes only kind, aux and value;
// apply also clears dirty.
TEST_P(EditorApply, StoresTheEntry) {
    const ApplyCase& c = GetParam();
    working.macros = {macro(2), macro(5)};
    setEntry(c.slot, c.kindBefore, c.valueBefore);
    entry(c.slot).mark = 1;  // kept
    open(c.slot);
    c.edit(*editor);
    editor->apply();
    const KeyEntry& e = entry(c.slot);
    EXPECT_EQ(e.kind, c.stored.kind);
    EXPECT_EQ(e.aux, c.stored.aux);
    EXPECT_EQ(e.value, c.stored.value);
    EXPECT_EQ(e.mark, 1u);
    EXPECT_FALSE(editor->dirty());
}

// Returns an edit that presses one key at time 0, which the single-key page captures.
const auto capture = [](KeyCode code) {
    return [code](CompositeEditor& e) { e.onKeyEvent(keyEvent(code, false), 0); };
};

// Capturing the slot's own key A stores default, not a key. The G-key slot keeps its aux 0x0301
// and stores media item 0. A disabled entry keeps its kind but stores value 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorApply,
    ::testing::Values(
        ApplyCase{"DefaultStaysDefault",
                  kSlotA,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor&) {},
                  {KIND_DEFAULT, 0, 0}},
        ApplyCase{"CapturedKey", kSlotA, KIND_DEFAULT, 0, capture(kCodeB), {KIND_KEY, 0, kCodeB}},
        ApplyCase{"CapturedItselfIsDefault",
                  kSlotA,
                  KIND_KEY,
                  kCodeB,
                  capture(kCodeA),
                  {KIND_DEFAULT, 0, 0}},
        ApplyCase{"MouseMiddle",
                  kSlotA,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor& e) {
                      e.setPointerMode(true);
                      // Mouse item 2 is stored as kMouseMiddle under KIND_KEY, the same kind as a
                      // keyboard key.
                      e.setMouseItem(2);
                  },
                  {KIND_KEY, 0, kMouseMiddle}},
        ApplyCase{"Media",
                  kSlotA,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor& e) {
                      e.choosePage(EditorPage::Media);
                      // The chosen media item is stored as the value.
                      e.setMediaItem(17);
                  },
                  {KIND_MEDIA, 0, 17}},
        ApplyCase{"Function",
                  kSlotA,
                  KIND_KEY,
                  kCodeB,
                  [](CompositeEditor& e) {
                      e.choosePage(EditorPage::Function);
                      e.setFunctionItem(10);
                  },
                  {KIND_FUNCTION, 0, 10}},
        ApplyCase{"MacroWithRepeatCount",
                  kSlotA,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor& e) {
                      e.choosePage(EditorPage::Macro);
                      // Index 1 of macros {2, 5} is number 5, so the repeat count 7 goes to aux
                      // and 5 to value.
                      e.selectMacro(1);
                      e.setRepeatCountText("7");
                  },
                  {KIND_MACRO, 7, 5}},
        ApplyCase{"MacroPageWithoutMacrosIsDefault",
                  kSlotA,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor& e) {
                      e.choosePage(EditorPage::Macro);
                      // deleteMacro returns false once the list is empty. No key uses macro 2 or
                      // 5, so no question is asked.
                      while (e.deleteMacro()) {
                      }
                  },
                  {KIND_DEFAULT, 0, 0}},
        ApplyCase{"ClearedKey",
                  kSlotA,
                  KIND_MEDIA,
                  3,
                  [](CompositeEditor& e) { e.clearKey(); },
                  {KIND_DEFAULT, 0, 0}},
        ApplyCase{"GKeyKeepsItsIdentity",
                  kSlotG1,
                  KIND_DEFAULT,
                  0,
                  [](CompositeEditor& e) { e.choosePage(EditorPage::Media); },
                  {KIND_MEDIA, 0x0301, 0}},
        ApplyCase{"DisabledKeyKeepsKindWithValue0",
                  kSlotA,
                  KIND_DISABLED,
                  9,
                  [](CompositeEditor&) {},
                  {KIND_DISABLED, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// An unchanged text entry keeps its slot text and the held byte count. Capturing a key replaces
// it, and apply then frees the text, bringing stringBytes to 0 since it was the only string.
TEST_F(CompositeEditorTest, ApplyKeepsTheTextOfAnUnchangedTextEntryAndDropsAReplacedOne) {
    setEntry(kSlotA, KIND_TEXT, 0);
    working.setSlotText(indexOf(kProfile, kSlotA), u"hello");
    const std::uint32_t held = working.stringBytes();
    open();
    editor->apply();
    EXPECT_EQ(entry(kSlotA).kind, KIND_TEXT);
    EXPECT_EQ(working.slot(indexOf(kProfile, kSlotA)).text(), u"hello");
    EXPECT_EQ(working.stringBytes(), held);

    editor->onKeyEvent(keyEvent(kCodeB, false), 0);
    editor->apply();
    EXPECT_EQ(entry(kSlotA).kind, KIND_KEY);
    EXPECT_TRUE(working.slot(indexOf(kProfile, kSlotA)).empty());
    EXPECT_EQ(working.stringBytes(), 0u);
}

TEST_F(CompositeEditorTest, ApplyResetsKeysWhoseMacroVanishedOrWasReplaced) {
    working.macros = {macro(1), macro(2), macro(3)};
    setEntry(0x02C, KIND_MACRO, 3);  // macro 3, deleted and re-created
    working.entries[indexOf(0, 0x02D)] = {KIND_MACRO, 1, 0, 0, 0};   // value 0: the first macro
    working.entries[indexOf(2, 0x02E)] = {KIND_MACRO, 1, 1, 0, 0};   // kept
    working.entries[indexOf(2, 0x02F)] = {KIND_MACRO, 1, 42, 0, 0};  // never existed
    open(kSlotA, true);
    // Index 2 is macro 3, which slot 0x02C uses, so deleting it needs the queued Yes.
    editor->selectMacro(2);
    prompter.answers = {true};  // a key uses macro 3
    ASSERT_TRUE(editor->deleteMacro());
    // The replacement is new, so apply treats keys naming number 3 as pointing at a vanished
    // macro.
    ASSERT_TRUE(editor->addMacro());
    ASSERT_EQ(editor->current()->number, 3);  // the new macro took number 3
    ASSERT_TRUE(editor->current()->isNew);
    editor->selectMacro(0);
    // With index 0 selected, apply assigns macro 1 to slot A. Any entry in any profile whose macro
    // vanished or was replaced is reset, and value 0 is rewritten to the first macro's number.
    // Only reset entries are reported, profile 1's before profile 2's.
    const EditorApplyResult result = editor->apply();

    EXPECT_EQ(entry(0x02C).kind, KIND_DEFAULT);
    EXPECT_EQ(working.entries[indexOf(0, 0x02D)].value, 1u);
    EXPECT_EQ(working.entries[indexOf(0, 0x02D)].kind, KIND_MACRO);
    EXPECT_EQ(working.entries[indexOf(2, 0x02E)].kind, KIND_MACRO);
    EXPECT_EQ(working.entries[indexOf(2, 0x02F)].kind, KIND_DEFAULT);
    EXPECT_EQ(result.resetEntries, (std::vector<int>{static_cast<int>(indexOf(kProfile, 0x02C)),
                                                     static_cast<int>(indexOf(2, 0x02F))}));
    // Apply keeps the list order and clears isNew on the added macro.
    ASSERT_EQ(working.macros.size(), 3u);
    EXPECT_EQ(working.macros[2].number, 3);
    EXPECT_EQ(working.macros[2].isNew, 0);
    EXPECT_EQ(entry(kSlotA).kind, KIND_MACRO);
    EXPECT_EQ(entry(kSlotA).value, 1u);
}

// before is a full copy. Adding and renaming a macro, then closing without apply, must leave both
// macros and entries equal to it.
TEST_F(CompositeEditorTest, CancelLeavesTheProfileAlone) {
    working.macros = {macro(1, 4)};
    const WorkingProfile before = working;
    open(kSlotA, true);
    editor->addMacro();
    editor->typeMacroName(u"renamed");
    editor->close();
    EXPECT_EQ(working.macros, before.macros);
    EXPECT_EQ(working.entries, before.entries);
}

// ---- macro list

TEST_F(CompositeEditorTest, DeleteAsksOnlyForAMacroThatAKeyUses) {
    // List order is not number order, and opening on a default entry selects index 0, macro 3. Use
    // in any profile counts, so macros 1 and 2 each need a Yes.
    working.macros = {macro(3), macro(1), macro(2)};
    working.entries[indexOf(0, 0x011)] = {KIND_MACRO, 1, 1, 0, 0};
    working.entries[indexOf(2, 0x010)] = {KIND_MACRO, 1, 2, 0, 0};  // another profile uses 2
    open(kSlotA, true);
    ASSERT_TRUE(editor->deleteMacro());  // macro 3: nobody uses it
    EXPECT_TRUE(prompter.shown.empty());
    prompter.answers = {true, false};
    EXPECT_TRUE(editor->deleteMacro());   // macro 1: Yes
    EXPECT_FALSE(editor->deleteMacro());  // macro 2: No keeps it
    EXPECT_EQ(prompter.shown, (std::vector<std::string>{"?MACRO_DELETE_CONFIRM_OF_KEYS",
                                                        "?MACRO_DELETE_CONFIRM_OF_KEYS"}));
    // The No kept macro 2, the only one left.
    ASSERT_EQ(editor->macros().size(), 1u);
    prompter.answers = {true};
    EXPECT_TRUE(editor->deleteMacro());
    // -1 means no macro is selected once the list is empty.
    EXPECT_EQ(editor->currentMacro(), -1);
    // A new macro goes at once, though a key names its number.
    editor->addMacro();
    // A profile-0 entry still names 1 because nothing was applied, yet the new macro is deleted
    // without a question.
    ASSERT_EQ(editor->current()->number, 1);
    prompter.shown.clear();
    EXPECT_TRUE(editor->deleteMacro());
    EXPECT_TRUE(prompter.shown.empty());
}

// Deleting index 2 selects index 1. Deleting index 0 has no previous, so index 0 stays selected
// and now holds macro 2.
TEST_F(CompositeEditorTest, DeleteSelectsThePreviousMacro) {
    working.macros = {macro(1), macro(2), macro(3)};
    open(kSlotA, true);
    editor->selectMacro(2);
    editor->deleteMacro();
    EXPECT_EQ(editor->currentMacro(), 1);
    editor->selectMacro(0);
    editor->deleteMacro();
    EXPECT_EQ(editor->currentMacro(), 0);
    EXPECT_EQ(editor->current()->number, 2);
}

// The 99 macros plus one added reach the limit of 100. The added one takes its name from
// MACRO_NEW_PREFIX and number 100. A further add is refused with MACRO_ERR_MAX filled with 100,
// and existing macros and actions stay as they were.
TEST_F(CompositeEditorTest, TheHundredAndFirstMacroIsRefused) {
    for (std::uint16_t n = 1; n <= 99; ++n) working.macros.push_back(macro(n, 1));
    open(kSlotA, true);
    EXPECT_TRUE(editor->addMacro());
    EXPECT_EQ(editor->current()->name, u"Macro1");
    EXPECT_EQ(editor->current()->number, 100);
    EXPECT_FALSE(editor->addMacro());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"=At most 100 macros"});
    EXPECT_EQ(editor->macros().size(), 100u);
    EXPECT_EQ(editor->macros()[0].actions.size(), 1u);  // nothing lost
}

// With no macro, typing a name creates number 1, marked new, with one cycle. Typing again renames
// that macro instead of adding one, and a 300-character name keeps its first 249.
TEST_F(CompositeEditorTest, TypedNameRenamesOrCreatesAndIsCut) {
    open(kSlotA, true);
    editor->typeMacroName(u"first");
    ASSERT_EQ(editor->macros().size(), 1u);
    EXPECT_EQ(editor->current()->number, 1);
    EXPECT_EQ(editor->current()->isNew, 1);
    EXPECT_EQ(editor->current()->cycles, 1);
    const std::u16string longName(300, u'x');
    editor->typeMacroName(longName);
    ASSERT_EQ(editor->macros().size(), 1u);
    EXPECT_EQ(editor->current()->name, longName.substr(0, 249));
}

// Typed text is read as a leading integer and clamped to 1..255. Empty, letters and negatives give
// 1, and an overflowing number gives 255. A leading space is skipped and trailing letters ignored,
// so 12abc gives 12; the return value is what the field shows.
TEST_F(CompositeEditorTest, RepeatCountIsClamped) {
    working.macros = {macro(1)};
    open(kSlotA, true);
    const struct {
        const char* typed;
        int shown;
    } cases[] = {{"0", 1},    {"300", 255}, {"1", 1}, {"255", 255},
                 {"-5", 1},   {"", 1},      {"x", 1}, {"99999999999999999999", 255},
                 {" 12", 12}, {"12abc", 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(editor->setRepeatCountText(c.typed), c.shown) << c.typed;
        EXPECT_EQ(editor->repeatCount(), c.shown) << c.typed;
    }
}

// ---- action list

TEST_F(CompositeEditorTest, DeleteAndMoveKeepEachActionsDelay) {
    working.macros = {macro(1, 4)};  // delays 10, 20, 30, 40
    open(kSlotA, true);
    auto delays = [&] {
        std::vector<std::uint32_t> d;
        for (const MacroAction& a : editor->actions()) d.push_back(a.delay);
        return d;
    };
    const struct {
        std::size_t selected;
        ActionMove move;
        std::vector<std::uint32_t> after;
        std::size_t selectedAfter;
    } moves[] = {
        {2, ActionMove::Top, {30, 10, 20, 40}, 0},  {0, ActionMove::Up, {30, 10, 20, 40}, 0},
        {0, ActionMove::Down, {10, 30, 20, 40}, 1}, {1, ActionMove::Bottom, {10, 20, 40, 30}, 3},
        {3, ActionMove::Down, {10, 20, 40, 30}, 3}, {2, ActionMove::Up, {10, 40, 20, 30}, 1},
    };
    for (const auto& m : moves) {
        editor->selectAction(m.selected);
        editor->moveAction(m.move);
        EXPECT_EQ(delays(), m.after);
        EXPECT_EQ(editor->selectedAction(), m.selectedAfter);
    }
    // Deleting inside the list keeps the index, so the next action is selected; deleting the last
    // selects the new last.
    editor->selectAction(1);
    editor->deleteAction();
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{10, 20, 30}));
    EXPECT_EQ(editor->selectedAction(), 1u);  // the next one
    editor->selectAction(2);
    editor->deleteAction();
    EXPECT_EQ(editor->selectedAction(), 1u);  // the previous one at the end
}

// With no answer queued the clear is not done and returns false, while a Yes clears. Macro 2 has
// no actions, so nothing is asked.
TEST_F(CompositeEditorTest, ClearAsksFirst) {
    working.macros = {macro(1, 3), macro(2)};
    open(kSlotA, true);
    EXPECT_FALSE(editor->clearActions());
    EXPECT_EQ(editor->actions().size(), 3u);
    prompter.answers = {true};
    EXPECT_TRUE(editor->clearActions());
    EXPECT_TRUE(editor->actions().empty());
    editor->selectMacro(1);
    prompter.shown.clear();
    EXPECT_FALSE(editor->clearActions());  // empty: nothing to ask
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(CompositeEditorTest, InPlaceEditsKeepTheirLimits) {
    working.macros = {macro(1, 2)};
    open(kSlotA, true);
    EXPECT_TRUE(editor->setActionKey(0, 1));  // list code 1: B
    EXPECT_EQ(editor->actions()[0].key, kCodeB);
    // Codes 106 and 0x8012 are refused and leave the key as it was.
    EXPECT_FALSE(editor->setActionKey(0, 106));
    EXPECT_FALSE(editor->setActionKey(0, 0x8012));
    EXPECT_EQ(editor->actions()[0].key, kCodeB);
    EXPECT_TRUE(editor->setActionRelease(0, true));
    EXPECT_EQ(editor->actions()[0].isRelease, 1);

    // Typed delays: 125 is stored as 120 and 40000 is the largest kept. 40001 and -3 become 40000
    // with one message each, and letters give 0 silently. Every call on row 1 still returns true.
    const struct {
        const char* typed;
        std::uint32_t delay;
        bool message;
    } delays[] = {{"125", 120, false},
                  {"40000", 40000, false},
                  {"40001", 40000, true},
                  {"-3", 40000, true},
                  {"abc", 0, false}};
    for (const auto& d : delays) {
        prompter.shown.clear();
        EXPECT_TRUE(editor->setActionDelayText(1, d.typed));
        EXPECT_EQ(editor->actions()[1].delay, d.delay) << d.typed;
        EXPECT_EQ(prompter.shown.size(), d.message ? 1u : 0u) << d.typed;
    }
    // The last case cleared the record and added nothing, so it is empty before 50000 shows the
    // text from MACRO_ACTION_ERR_DELAY_MAX.
    EXPECT_EQ(prompter.shown, std::vector<std::string>{});
    editor->setActionDelayText(1, "50000");
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"=At most 40000 ms"});
    EXPECT_FALSE(editor->setActionDelayText(5, "10"));  // no such row
}

// ---- recording

TEST_F(CompositeEditorTest, RecordingInsertsAtTheSelectionWithMeasuredDelays) {
    // Mode 1 measures delays. The press at 1100 gets 320, the time until the release at 1420, and
    // the last action keeps 0. The 100 ms from the start at 1000 to the first press is not stored.
    settings.setString("PROFILES", "MacroRecordDelay", "1");
    working.macros = {macro(1)};
    open(kSlotA, true);
    ASSERT_TRUE(editor->toggleRecording(1000));
    editor->onKeyEvent(keyEvent(kCodeA, false), 1100);
    editor->onKeyEvent(keyEvent(kCodeA, false, true), 1300);  // auto-repeat: nothing
    editor->onKeyEvent(keyEvent(kCodeA, true), 1420);
    // The macro list is locked while recording.
    EXPECT_FALSE(editor->addMacro());
    EXPECT_EQ(editor->actions(), (std::vector<MacroAction>{{320, kCodeA, 0}, {0, kCodeA, 1}}));
    // Editing a delay stops the recording.
    editor->setActionDelayText(1, "70");
    EXPECT_FALSE(editor->recording());
    // Once recording stops, a key on the macro page passes on and is not recorded.
    EXPECT_EQ(editor->onKeyEvent(keyEvent(kCodeB, false), 1500), KeyEventDisposition::PassOn);
    EXPECT_TRUE(editor->dirty());
}

// Recording needs the macro page and a selected macro; leaving for the single-key page ends it.
TEST_F(CompositeEditorTest, RecordingIsRefusedWithoutAMacroAndStopsOnTheSingleKeyPage) {
    open(kSlotA);
    EXPECT_FALSE(editor->toggleRecording(0));  // single-key page
    editor->choosePage(EditorPage::Macro);
    EXPECT_FALSE(editor->toggleRecording(0));  // no macro
    editor->addMacro();
    EXPECT_TRUE(editor->toggleRecording(0));
    editor->choosePage(EditorPage::SingleKey);
    EXPECT_FALSE(editor->recording());
}

// The macro starts one short of kMaxMacroActions with its last action selected, so the press fills
// the last place silently. The release finds no room, so recording stops with
// MACRO_ERR_ACTIONS_MAX and the release is dropped, leaving B at the end.
TEST_F(CompositeEditorTest, AFullMacroStopsRecordingWithAMessageAndKeepsItsActions) {
    working.macros = {macro(1, kMaxMacroActions - 1)};
    open(kSlotA, true);
    editor->selectAction(kMaxMacroActions - 2);  // the last one
    editor->toggleRecording(0);
    editor->onKeyEvent(keyEvent(kCodeB, false), 10);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(editor->actions().size(), kMaxMacroActions);
    editor->onKeyEvent(keyEvent(kCodeB, true), 20);
    EXPECT_FALSE(editor->recording());
    EXPECT_EQ(prompter.shown, std::vector<std::string>{"=At most 2000 actions"});
    EXPECT_EQ(editor->actions().size(), kMaxMacroActions);
    EXPECT_EQ(editor->actions().back().key, kCodeB);
}

}  // namespace
}  // namespace tessera
