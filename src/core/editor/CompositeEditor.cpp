/*
 * Key-assignment editor for one profile slot. open copies the working profile's macros and the
 * slot's entry into editor-local state. The page and item setters and key events change that copy
 * and set dirty_, and apply writes it back under the working-profile lock. The page shown is
 * derived from pageKind_, which also becomes the stored entry kind. Macro editing works on macros_
 * through currentMacro_ and selectedAction_. The recorder adds actions only on the macro page
 * while recording. Nothing reaches the working profile until apply, and close discards the copy.
 */
#include "core/editor/CompositeEditor.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/editor/KeyAssignmentStore.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/TextFormat.h"
#include "core/lang/LanguageTables.h"
#include "core/macros/KeyCapture.h"
#include "core/macros/MacroDelay.h"
#include "core/macros/MacroList.h"
#include "core/platform/Registry.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/Prompter.h"
#include "core/profiles/WorkingProfileStore.h"

namespace tessera {

namespace {

// Returned by actions() when no macro is selected, so callers always get a valid, empty reference.
const std::vector<MacroAction> kNoActions;

// Entries lie in consecutive blocks of kKeyEntriesPerBlock per profile; for example, profile 2,
// slot 5 is index 2*kKeyEntriesPerBlock+5.
std::size_t entryIndex(int profile, KeySlot slot) {
    return static_cast<std::size_t>(profile * kKeyEntriesPerBlock + slot);
}

// The mouse-list item of a captured key, or -1 for a key that is no mouse function.
int mouseItemOfKey(KeyCode key) {
    for (int i = 0; i < kMouseFunctions; ++i) {
        if (MouseFunctionKeys[i] == key) return i;
    }
    return -1;
}

std::uint16_t kindOfPage(EditorPage page) {
    switch (page) {
        case EditorPage::Macro:
            return KIND_MACRO;
        case EditorPage::Media:
            return KIND_MEDIA;
        case EditorPage::Function:
            return KIND_FUNCTION;
        case EditorPage::SingleKey:
            break;
    }
    return KIND_KEY;
}

// Clamps into 0..count-1, so count must be at least 1.
int clampItem(int item, int count) {
    return std::clamp(item, 0, count - 1);
}

}  // namespace

CompositeEditor::CompositeEditor(EditorServices services) : services_(services) {}

std::string CompositeEditor::recordDelayEntry() const {
    return services_.lang.text("MACRO_ACTION_RECORD_DELAY");
}

void CompositeEditor::open(const EditorTarget& target) {
    // Every per-session field is reset before reading, so nothing from a previous target survives.
    target_ = target;
    open_ = true;
    mediaItem_ = 0;
    functionItem_ = 0;
    mouseItem_ = 0;
    pointerMode_ = false;
    capturedKey_ = kNoKey;
    selectedAction_.reset();
    recorder_.stop();

    // The record-delay choice, written back so that the settings hold 0 or 1.
    const std::string entry = recordDelayEntry();
    // Any stored value other than "1", including a missing entry, counts as 0.
    const int mode = services_.settings.getString(kRecordDelaySection, entry, "0") == "1" ? 1 : 0;
    recorder_.setRecordDelayMode(mode);
    services_.settings.setString(kRecordDelaySection, entry, mode == 1 ? "1" : "0");

    {
        // The working profile is copied under its lock, which is released at the end of this
        // block, before showPage runs.
        const auto working = services_.working.lock();
        macros_ = working->macros;
        const KeyEntry& edited = working->entries[entryIndex(target.profile, target.slot)];
        pageKind_ = edited.kind;
        initialValue_ = edited.value;
    }
    // isNew marks macros created in this session; the copies taken from the working profile start
    // cleared.
    for (MacroRecord& macro : macros_) macro.isNew = 0;
    nameCounter_ = 1;
    if (target.macroOnly) pageKind_ = KIND_MACRO;

    // The macro of a macro entry is selected; on any other page the first, should the user
    // go to the macro page.
    if (macros_.empty()) {
        currentMacro_ = -1;
    } else if (pageKind_ == KIND_MACRO && initialValue_ <= 0xFFFF) {
        currentMacro_ = static_cast<int>(
            macroIndexOfNumber(macros_, static_cast<std::uint16_t>(initialValue_)));
    } else {
        currentMacro_ = 0;
    }
    // showPage(true) seeds the item fields from initialValue_. dirty_ is cleared after it because
    // opening is not an edit.
    showPage(true);
    dirty_ = false;
}

void CompositeEditor::close() {
    recorder_.stop();
    macros_.clear();
    currentMacro_ = -1;
    selectedAction_.reset();
    open_ = false;
}

EditorPage CompositeEditor::page() const {
    switch (pageKind_) {
        case KIND_MACRO:
            return EditorPage::Macro;
        case KIND_MEDIA:
            return EditorPage::Media;
        case KIND_FUNCTION:
            return EditorPage::Function;
        default:
            return EditorPage::SingleKey;
    }
}

void CompositeEditor::showPage(bool opening) {
    switch (page()) {
        case EditorPage::Macro:
            enterMacroPage();
            break;
        case EditorPage::Media:
            // Only an in-range stored value selects the item. For example, a value equal to
            // kMediaFunctions keeps the reset item 0.
            if (opening && initialValue_ < static_cast<std::uint32_t>(kMediaFunctions)) {
                mediaItem_ = static_cast<int>(initialValue_);
            }
            break;
        case EditorPage::Function:
            if (opening && initialValue_ < static_cast<std::uint32_t>(kFunctionKeys)) {
                functionItem_ = static_cast<int>(initialValue_);
            }
            break;
        case EditorPage::SingleKey:
            recorder_.stop();
            if (!opening) break;
            // Values above 0xFFFF do not fit a KeyCode and are shown as no key.
            capturedKey_ = initialValue_ <= 0xFFFF ? static_cast<KeyCode>(initialValue_) : kNoKey;
            pointerMode_ = false;
            // A stored key that is one of the mouse functions opens in pointer mode with that
            // mouse item selected.
            if (pageKind_ == KIND_KEY) {
                const int item = mouseItemOfKey(capturedKey_);
                if (item >= 0) {
                    pointerMode_ = true;
                    mouseItem_ = item;
                }
            }
            // Only a key assignment shows its key; other kinds start with an empty field.
            if (pageKind_ != KIND_KEY || pointerMode_) capturedKey_ = kNoKey;
            break;
    }
}

void CompositeEditor::enterMacroPage() {
    if (currentMacro_ < 0 && !macros_.empty()) currentMacro_ = 0;
    selectedAction_.reset();
}

void CompositeEditor::choosePage(EditorPage page) {
    if (!open_) return;
    if (target_.macroOnly && page != EditorPage::Macro) return;
    // Choosing the single-key page from a default or key entry changes nothing, while from another
    // kind it becomes a key entry. Other pages are ignored when already shown.
    if (page == EditorPage::SingleKey) {
        if (pageKind_ == KIND_DEFAULT || pageKind_ == KIND_KEY) return;
    } else if (this->page() == page) {
        return;
    }
    pageKind_ = kindOfPage(page);
    showPage(false);
    dirty_ = true;
}

void CompositeEditor::clearKey() {
    if (!open_ || target_.macroOnly) return;
    recorder_.stop();
    // KIND_DEFAULT still maps to the single-key page, and apply then stores the slot's default
    // function.
    pageKind_ = KIND_DEFAULT;
    capturedKey_ = kNoKey;
    pointerMode_ = false;
    dirty_ = true;
}

void CompositeEditor::setPointerMode(bool mouse) {
    if (!open_ || page() != EditorPage::SingleKey) return;
    pointerMode_ = mouse;
    // Switching between key and mouse also turns a default entry into a key entry.
    pageKind_ = KIND_KEY;
    dirty_ = true;
}

void CompositeEditor::setMouseItem(int item) {
    mouseItem_ = clampItem(item, kMouseFunctions);
    // The mouse item matters to apply only in pointer mode, so only then does changing it count as
    // an edit.
    if (pointerMode_) dirty_ = true;
}

void CompositeEditor::setMediaItem(int item) {
    mediaItem_ = clampItem(item, kMediaFunctions);
    if (page() == EditorPage::Media) dirty_ = true;
}

void CompositeEditor::setFunctionItem(int item) {
    functionItem_ = clampItem(item, kFunctionKeys);
    if (page() == EditorPage::Function) dirty_ = true;
}

KeyEventDisposition CompositeEditor::onKeyEvent(const RecorderKeyEvent& event,
                                                std::uint64_t nowMs) {
    if (!open_) return KeyEventDisposition::PassOn;
    if (page() == EditorPage::SingleKey) {
        const CaptureOutcome outcome = captureKeyEvent(event, !pointerMode_);
        // A key the keyboard cannot send is refused with a message and leaves the field unchanged;
        // the capture's disposition is returned either way.
        if (outcome.captured && !keyCanBeSent(*outcome.captured)) {
            services_.prompter.showMessage("KEY_ERR_CANNOT_SEND");
        } else if (outcome.captured) {
            capturedKey_ = *outcome.captured;
            pointerMode_ = false;
            pageKind_ = KIND_KEY;
            dirty_ = true;
        }
        return outcome.disposition;
    }
    std::vector<MacroAction>* actions = currentActions();
    // Outside the single-key page, events reach the recorder only on the macro page, while
    // recording and with a macro selected; otherwise they pass on.
    if (page() != EditorPage::Macro || !recorder_.recording() || !actions) {
        return KeyEventDisposition::PassOn;
    }
    const std::size_t before = actions->size();
    const KeyEventDisposition disposition =
        recorder_.onKeyEvent(event, nowMs, *actions, selectedAction_);
    // Comparing sizes sets dirty_ only when the recorder actually changed the action list.
    if (actions->size() != before) dirty_ = true;
    // A full macro takes nothing more: recording ends and the user is told why.
    if (disposition == KeyEventDisposition::Swallow && before >= kMaxMacroActions &&
        !event.isAutoRepeat) {
        recorder_.stop();
        showFormatted("MACRO_ERR_ACTIONS_MAX", static_cast<std::uint32_t>(kMaxMacroActions));
    }
    return disposition;
}

const MacroRecord* CompositeEditor::current() const {
    if (currentMacro_ < 0 || currentMacro_ >= static_cast<int>(macros_.size())) return nullptr;
    return &macros_[static_cast<std::size_t>(currentMacro_)];
}

MacroRecord* CompositeEditor::currentRecord() {
    // The non-const lookup reuses the const one; casting away const is valid because *this is not
    // const here.
    return const_cast<MacroRecord*>(std::as_const(*this).current());
}

std::vector<MacroAction>* CompositeEditor::currentActions() {
    MacroRecord* macro = currentRecord();
    return macro ? &macro->actions : nullptr;
}

const std::vector<MacroAction>& CompositeEditor::actions() const {
    const MacroRecord* macro = current();
    return macro ? macro->actions : kNoActions;
}

void CompositeEditor::selectMacro(int index) {
    if (recorder_.recording()) return;  // the list is locked while recording
    if (index < 0 || index >= static_cast<int>(macros_.size()) || index == currentMacro_) return;
    currentMacro_ = index;
    selectedAction_.reset();
}

void CompositeEditor::typeMacroName(std::u16string_view text) {
    if (!open_ || recorder_.recording()) return;
    // Names are cut to kMaxMacroNameChars UTF-16 units before comparing, so text that only differs
    // past the limit is no edit.
    std::u16string name(text.substr(0, kMaxMacroNameChars));
    if (MacroRecord* macro = currentRecord()) {
        if (macro->name == name) return;
        macro->name = std::move(name);
    } else {
        MacroRecord created;
        created.name = std::move(name);
        created.cycles = 1;
        created.isNew = 1;
        created.number = newMacroNumber(macros_);
        macros_.push_back(std::move(created));
        currentMacro_ = static_cast<int>(macros_.size()) - 1;
        selectedAction_.reset();
    }
    dirty_ = true;
}

void CompositeEditor::showFormatted(std::string_view textKey, std::uint32_t value) {
    services_.prompter.showText(formatWithUnsigned(services_.lang.text(textKey), value));
}

bool CompositeEditor::addMacro() {
    if (!open_ || recorder_.recording()) return false;
    const std::u16string prefix = utf8ToUtf16(services_.lang.text("MACRO_NEW_PREFIX"));
    std::optional<MacroRecord> created = makeNewMacro(macros_, prefix, nameCounter_);
    // An empty result from makeNewMacro is reported to the user as the kMaxMacros limit.
    if (!created) {
        showFormatted("MACRO_ERR_MAX", static_cast<std::uint32_t>(kMaxMacros));
        return false;
    }
    macros_.push_back(std::move(*created));
    currentMacro_ = static_cast<int>(macros_.size()) - 1;
    selectedAction_.reset();
    dirty_ = true;
    return true;
}

bool CompositeEditor::macroUsedByKeys(std::uint16_t number) const {
    // Every block: an apply resets the keys of all profiles whose macro is gone.
    const auto working = services_.working.lock();
    return std::any_of(working->entries.begin(), working->entries.end(),
                       [number](const KeyEntry& entry) {
                           return entry.kind == KIND_MACRO && entry.value == number;
                       });
}

bool CompositeEditor::deleteMacro() {
    const MacroRecord* macro = current();
    if (!open_ || !macro || recorder_.recording()) return false;
    // Only macros already in the working profile can be used by stored keys, so new ones are
    // deleted without asking; a used one needs a yes.
    if (macro->isNew == 0 && macroUsedByKeys(macro->number) &&
        !services_.prompter.askYesNo("MACRO_DELETE_CONFIRM_OF_KEYS")) {
        return false;
    }
    macros_.erase(macros_.begin() + currentMacro_);
    // Selection moves to the previous macro, or stays at 0 when the first was deleted, so index 0
    // then names the former second macro.
    if (macros_.empty()) {
        currentMacro_ = -1;
    } else if (currentMacro_ > 0) {
        --currentMacro_;
    }
    selectedAction_.reset();
    dirty_ = true;
    return true;
}

int CompositeEditor::setRepeatCountText(std::string_view text) {
    MacroRecord* macro = currentRecord();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    long long value = 1;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        value = text.find('-') == std::string_view::npos ? kMaxMacroCycles : kMinMacroCycles;
    } else if (error != std::errc() || end == text.data() + start) {
        value = kMinMacroCycles;
    }
    const int cycles =
        static_cast<int>(std::clamp<long long>(value, kMinMacroCycles, kMaxMacroCycles));
    // The clamped count is returned even with no macro selected, in which case nothing is stored.
    if (macro) {
        macro->cycles = static_cast<std::uint8_t>(cycles);
        dirty_ = true;
    }
    return cycles;
}

int CompositeEditor::repeatCount() const {
    const MacroRecord* macro = current();
    return macro ? macro->cycles : kMinMacroCycles;
}

void CompositeEditor::selectAction(std::optional<std::size_t> row) {
    // An out-of-range row clears the selection instead of being kept.
    if (row && *row >= actions().size()) row.reset();
    selectedAction_ = row;
}

void CompositeEditor::deleteAction() {
    std::vector<MacroAction>* list = currentActions();
    if (!list || !selectedAction_ || *selectedAction_ >= list->size()) return;
    const std::size_t row = *selectedAction_;
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(row));
    if (list->empty()) {
        selectedAction_.reset();
    } else {
        // The selection stays on the same row, or on the new last row when the last one was
        // deleted: deleting row 4 of 5 selects row 3.
        selectedAction_ = std::min(row, list->size() - 1);
    }
    dirty_ = true;
}

bool CompositeEditor::clearActions() {
    std::vector<MacroAction>* list = currentActions();
    if (!list || list->empty()) return false;
    if (!services_.prompter.askYesNo("MACRO_ACTION_CLEAR_CONFIRM")) return false;
    list->clear();
    selectedAction_.reset();
    dirty_ = true;
    return true;
}

void CompositeEditor::moveAction(ActionMove move) {
    std::vector<MacroAction>* list = currentActions();
    if (!list || !selectedAction_ || *selectedAction_ >= list->size()) return;
    const std::size_t from = *selectedAction_;
    std::size_t to = from;
    switch (move) {
        case ActionMove::Top:
            to = 0;
            break;
        case ActionMove::Up:
            // Moves are clamped to the list's ends, and a move that lands where it started returns
            // without marking an edit.
            to = from == 0 ? 0 : from - 1;
            break;
        case ActionMove::Down:
            to = std::min(from + 1, list->size() - 1);
            break;
        case ActionMove::Bottom:
            to = list->size() - 1;
            break;
    }
    if (to == from) return;
    // Erasing and then inserting at the target shifts the rows between: moving row 3 to Top in
    // [a,b,c,d] gives [d,a,b,c].
    const MacroAction moved = (*list)[from];
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(to), moved);
    selectedAction_ = to;
    dirty_ = true;
}

bool CompositeEditor::setActionKey(std::size_t row, std::uint16_t listCode) {
    std::vector<MacroAction>* list = currentActions();
    if (!list || row >= list->size()) return false;
    // Codes past kLastActionListCode are rejected without a table lookup. A code mapping to no key
    // shows an error and leaves the action unchanged.
    const KeyCode key = listCode <= kLastActionListCode ? keyOfListCode(listCode) : kNoKey;
    if (key == kNoKey) {
        services_.prompter.showMessage("MACRO_ACTION_ERR_KEY");
        return false;
    }
    (*list)[row].key = key;
    dirty_ = true;
    return true;
}

bool CompositeEditor::setActionRelease(std::size_t row, bool isRelease) {
    std::vector<MacroAction>* list = currentActions();
    if (!list || row >= list->size()) return false;
    (*list)[row].isRelease = isRelease ? 1 : 0;
    dirty_ = true;
    return true;
}

bool CompositeEditor::setActionDelayText(std::size_t row, std::string_view text) {
    // Recording stops first, even when the row turns out to be invalid.
    recorder_.stop();
    std::vector<MacroAction>* list = currentActions();
    if (!list || row >= list->size()) return false;
    const TypedDelay typed = parseTypedDelay(text);
    // An over-maximum delay is reported, but typed.delay is still stored.
    if (typed.exceededMaximum) showFormatted("MACRO_ACTION_ERR_DELAY_MAX", kMaxMacroDelayMs);
    (*list)[row].delay = typed.delay;
    dirty_ = true;
    return true;
}

bool CompositeEditor::toggleRecording(std::uint64_t nowMs) {
    // Starting needs a selected macro on the macro page; stopping is always allowed.
    if (!recorder_.recording() && (!current() || page() != EditorPage::Macro)) return false;
    return recorder_.toggleRecording(nowMs);
}

void CompositeEditor::toggleRecordDelay() {
    // Flips between 0 and 1 and saves the choice to the settings at once, independent of apply.
    const int mode = recorder_.recordDelayMode() == 1 ? 0 : 1;
    recorder_.setRecordDelayMode(mode);
    services_.settings.setString(kRecordDelaySection, recordDelayEntry(), mode == 1 ? "1" : "0");
}

EditorApplyResult CompositeEditor::apply() {
    EditorApplyResult result;
    if (!open_) return result;
    // Recording stops before writing, so no action is added while apply runs.
    recorder_.stop();

    // The working profile stays locked until apply returns.
    const auto locked = services_.working.lock();
    WorkingProfile& working = *locked;
    // Keys of every profile that play a macro which is gone, or whose number a new macro
    // took over, go back to their default function.
    for (std::size_t i = 0; i < working.entries.size(); ++i) {
        KeyEntry& entry = working.entries[i];
        if (entry.kind != KIND_MACRO) continue;
        // A macro entry with value 0 is pointed at the first macro instead of being reset; with no
        // macros it falls through and is reset.
        if (entry.value == 0 && !macros_.empty()) {
            entry.value = macros_.front().number;
            continue;
        }
        const auto match = std::find_if(macros_.begin(), macros_.end(), [&](const MacroRecord& m) {
            return m.number == entry.value;
        });
        // Entries whose number is missing, or belongs to a macro still marked new, become default,
        // and their indices go back in result.resetEntries.
        if (match == macros_.end() || match->isNew == 1) {
            entry.kind = KIND_DEFAULT;
            result.resetEntries.push_back(static_cast<int>(i));
        }
    }
    working.macros = macros_;
    // The new flags are cleared in both copies, so a later delete in this session treats these
    // macros as stored.
    for (MacroRecord& macro : working.macros) macro.isNew = 0;
    for (MacroRecord& macro : macros_) macro.isNew = 0;

    std::uint16_t kind = pageKind_;
    // For non-macro kinds aux holds the slot's G-key identity; a macro entry stores its cycle
    // count there instead.
    std::uint16_t aux = gKeyIdentityCode(target_.slot);
    std::uint32_t value = 0;
    switch (kind) {
        case KIND_KEY:
            if (pointerMode_) {
                value = MouseFunctionKeys[clampItem(mouseItem_, kMouseFunctions)];
            } else if (capturedKey_ == kNoKey || capturedKey_ == codeOfSlot(target_.slot)) {
                kind = KIND_DEFAULT;
            } else {
                value = capturedKey_;
            }
            break;
        case KIND_MACRO:
            if (const MacroRecord* macro = current()) {
                value = macro->number;
                aux = macro->cycles;
            } else {
                // The macro page with no macro selected stores the default function.
                kind = KIND_DEFAULT;
            }
            break;
        case KIND_MEDIA:
            value = static_cast<std::uint32_t>(mediaItem_);
            break;
        case KIND_FUNCTION:
            value = static_cast<std::uint32_t>(functionItem_);
            break;
        default:
            break;
    }
    const std::size_t index = entryIndex(target_.profile, target_.slot);
    const KeyEntry& entry = working.entries[index];
    // Only a real change is checked against the default layer; an unchanged entry is rewritten
    // even when the slot has no layer position.
    const bool changed = entry.kind != kind || entry.aux != aux || entry.value != value;
    // dirty_ is cleared before the layer check, so a refused change is no longer marked as edited.
    dirty_ = false;
    if (changed && target_.defaultLayer &&
        !slotHasLayerPosition(target_.slot, *target_.defaultLayer)) {
        // The keyboard has nowhere to put it: storing it would report an assignment that
        // never reaches the keyboard.
        services_.prompter.showMessage("KEY_ERR_NO_PLACE");
        return result;
    }
    storeKeyAssignment(working, index, kind, aux, value);
    // pageKind_ follows the stored kind; for example, a key page with no key now reads as
    // KIND_DEFAULT.
    pageKind_ = kind;
    return result;
}

}  // namespace tessera
