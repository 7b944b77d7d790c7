/*
 * Takes a snapshot of the keyboard, reads and checks snapshot files, and loads a snapshot back. A
 * load first reads the keyboard once; that read serves both the history entry and the present
 * lighting records. planLoad then checks firmware, effects, macro capacity and colour-page support
 * against this keyboard and, as Misfits says, refuses or leaves parts out. After the history entry
 * is kept, writeLoad sends everything in one frame through sendFrame and reads every area back.
 * The user-mode files are written only when all of those areas hold the new values.
 */
#include "cli/KeyboardSnapshotIo.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "cli/AreaReadBack.h"
#include "cli/CliContext.h"
#include "core/device/Commands.h"
#include "core/device/DeviceLink.h"
#include "core/device/DeviceResult.h"
#include "core/keys/KeyCodes.h"
#include "core/lang/LanguageTables.h"
#include "core/lighting/ColourButtons.h"
#include "core/lighting/EffectTable.h"
#include "core/lighting/KeyColourModel.h"
#include "core/platform/FileIo.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/AssignmentWrite.h"
#include "core/profiles/KeyboardImage.h"
#include "core/snapshot/ProfileJson.h"
#include "core/snapshot/SnapshotCapture.h"

namespace tessera::cli {

namespace {

// Reads back every area the frame wrote and says what each holds.
std::vector<AreaCheck> readBack(DeviceLink& link, const AssignmentWritePlan* keys,
                                const LightingRecords& records) {
    // The key maps and macros are read back only when the frame carried them, so a load that left
    // them out does not report on them.
    std::vector<AreaCheck> areas;
    if (keys) areas = readBackAssignments(link, *keys);
    LightingRecords now{};
    // A single read serves all three records. Its result goes to compareRead with each comparison,
    // so a failed read is reported for every profile rather than as a mismatch.
    const int result = readLightingRecords(link, now);
    for (int p = 0; p < kProfileCount; ++p) {
        areas.push_back(
            {"the lighting record of profile " + std::to_string(p) + " (its report rate included)",
             compareRead(result, now[p] == records[p])});
    }
    return areas;
}

// One frame: the macros and key maps, the three records, the colour pages. A transfer that
// fails leaves the frame unended, so that the keyboard commits none of it.
int sendFrame(DeviceLink& link, const AssignmentWritePlan* keys, const LightingRecords& records,
              const KeyboardSnapshot* pages) {
    // The guard lives until return, so the whole frame goes out under one sequence lock.
    const auto sequence = link.lockSequence();
    // The departure count is compared at the end: if the keyboard left and came back during the
    // frame, the result becomes kDeviceNone even when the end command replied OK.
    const std::uint32_t departures = link.departures();
    cmdBeginConfig(link);
    int result = kDeviceOk;
    if (keys) {
        result = cmdWriteMacro(link, keys->stream.data(),
                               static_cast<std::uint32_t>(keys->stream.size()));
        for (const auto& [profile, layer] : keys->layers) {
            // Checked before each key map, so a failed macro write or key map write stops the rest
            // of the key maps.
            if (result != kDeviceOk) return result;
            std::uint8_t raw[kLayerBytes];
            std::copy(layer.begin(), layer.end(), std::begin(raw));
            result = cmdWriteKeymap(link, raw, profile);
        }
    }
    // The lighting records go to parameter offset 0 of each profile's block, and they are skipped
    // entirely once any earlier write failed.
    for (int p = 0; p < kProfileCount && result == kDeviceOk; ++p) {
        result =
            cmdWriteParam(link, records[p].data(), static_cast<std::uint8_t>(kLightingRecordBytes),
                          static_cast<std::uint16_t>(parameterOffset(p, 0)));
    }
    if (pages) {
        // A colour write goes to the selected profile's page: select each in turn.
        std::atomic<int>& selected = link.keyboard().selectedProfile;
        const int before = selected.load();
        ColourPageImage image;
        for (int p = 0; p < kProfileCount && result == kDeviceOk; ++p) {
            const auto& page = pages->profiles[static_cast<std::size_t>(p)].colourPage;
            for (int slot = 0; slot < kColourSlots; ++slot) {
                // Each slot takes three consecutive bytes of the page: slot 2, for example, reads
                // bytes 6, 7 and 8 as red, green and blue.
                const std::uint8_t* rgb = &page[static_cast<std::size_t>(3 * slot)];
                image.setColour(p, slot, makeColour(rgb[0], rgb[1], rgb[2]));
            }
            selected = p;
            const LightingTransaction upload = image.uploadTransaction(p);
            for (const AreaWrite& write : upload.writes()) {
                if (result != kDeviceOk) break;
                result =
                    cmdWriteColors(link, write.bytes.data(),
                                   static_cast<std::uint8_t>(write.bytes.size()), write.position);
            }
        }
        // The selection is put back even when a colour write failed part way.
        selected = before;
    }
    if (result != kDeviceOk) return result;
    result = cmdEndConfig(link);
    if (result == kDeviceOk && link.departures() != departures) result = kDeviceNone;
    return result;
}

// A blank page is all zero bytes. planLoad does not count such a page as a misfit on a keyboard
// without user modes, since nothing would be lost by dropping it.
bool pageIsBlank(const ProfileLightingSnapshot& lighting) {
    return std::all_of(lighting.colourPage.begin(), lighting.colourPage.end(),
                       [](std::uint8_t byte) { return byte == 0; });
}

// What a load writes, once the snapshot was checked against this keyboard.
struct LoadPlan {
    // The snapshot's records, except that an effect this keyboard lacks is replaced by the
    // profile's present effect.
    LightingRecords records{};
    AssignmentWritePlan keys;
    // True only for AssignmentWriteOutcome::Ready. When it is false, the key maps and macros stay
    // out of the frame.
    bool keysFit = false;
    // Whether the keyboard supports user modes. The colour pages are sent only then.
    bool pagesFit = false;
    std::vector<std::string> leftOut;  // the misfits, when what fits is written anyway
};

// Checks `snapshot` against this keyboard, whose lighting records are `current`. Nothing,
// with the refusal printed, when it is not to be written.
std::optional<LoadPlan> planLoad(CliContext& context, DeviceLink& link,
                                 const CheckedSnapshot& checked, Misfits handling,
                                 const LightingRecords& current) {
    const KeyboardSnapshot& snapshot = checked.snapshot;
    const InfoBlock& info = context.info();
    LoadPlan plan;
    std::vector<std::string>& misfits = plan.leftOut;
    // A firmware difference is listed as a misfit but changes nothing in the plan, so with --force
    // it is only reported.
    if (snapshot.firmware != info.firmwareVersion()) {
        misfits.push_back("/firmware: the snapshot was taken from firmware " +
                          firmwareText(snapshot.firmware) + "; this keyboard has " +
                          firmwareText(info.firmwareVersion()) + " (nothing is left out for it)");
    }
    const EffectTable effects(info.bytes);
    for (int p = 0; p < kProfileCount; ++p) {
        plan.records[p] = snapshot.profiles[p].record;
        const int effect = plan.records[p][field::kEffect];
        // For example, a snapshot record with an effect the table does not list keeps the
        // profile's present effect byte taken from current.
        if (effects.effectListIndex(effect) < 0) {
            misfits.push_back("/lighting/" + std::to_string(p) +
                              "/effect: the keyboard does not "
                              "offer effect " +
                              std::to_string(effect) + "; left out, the profile keeps effect " +
                              std::to_string(current[p][field::kEffect]));
            plan.records[p][field::kEffect] = current[p][field::kEffect];
        }
    }
    plan.keys = planAssignmentWrite(*checked.keys, info.macroCapacity(), {true, true, true},
                                    link.keyboard().defaultLayer());
    plan.keysFit = plan.keys.outcome == AssignmentWriteOutcome::Ready;
    // Too-long macros are a misfit that can be left out, but a stream that cannot be built refuses
    // the load under every Misfits handling.
    if (plan.keys.outcome == AssignmentWriteOutcome::MacrosTooLong) {
        misfits.push_back("/profile/macros: the macros do not fit the keyboard's macro area of " +
                          std::to_string(info.macroCapacity()) +
                          " bytes; left out, with the key maps that play them");
    } else if (plan.keys.outcome == AssignmentWriteOutcome::NoStreamBuffer) {
        context.failure("the macro stream could not be built; nothing was written");
        return std::nullopt;
    }
    plan.pagesFit = supportsUserModes(info.bytes);
    // This loop runs only when user modes are not supported; then each page that is not blank is a
    // misfit.
    for (int p = 0; p < kProfileCount && !plan.pagesFit; ++p) {
        if (!pageIsBlank(snapshot.profiles[p])) {
            misfits.push_back("/userModes/" + std::to_string(p) +
                              "/colourPage: the keyboard offers no user-defined lighting (effect "
                              "20); left out");
        }
    }
    // With Misfits::LeaveOut the plan goes ahead, and writeLoad later prints plan.leftOut. Refuse
    // prints each misfit to stderr, and RefuseListing prints it to stdout as well.
    if (!misfits.empty() && handling != Misfits::LeaveOut) {
        for (const std::string& misfit : misfits) {
            context.failure(misfit);
            if (handling == Misfits::RefuseListing) context.out << "misfit: " << misfit << '\n';
        }
        context.failure("nothing was written; --force writes what fits this keyboard");
        return std::nullopt;
    }
    return plan;
}

int writeLoad(CliContext& context, DeviceLink& link, const KeyboardSnapshot& snapshot,
              const LoadPlan& plan) {
    for (const std::string& misfit : plan.leftOut) context.out << "left out: " << misfit << '\n';
    if (plan.keysFit && plan.keys.namesDropped) {
        context.out << "left out: the macros' names (they do not fit the keyboard's macro area)\n";
    }

    // A null plan pointer keeps the key maps and macros out of both the frame and the read-back.
    const AssignmentWritePlan* keys = plan.keysFit ? &plan.keys : nullptr;
    const int sent = sendFrame(link, keys, plan.records, plan.pagesFit ? &snapshot : nullptr);
    const std::vector<AreaCheck> areas = readBack(link, keys, plan.records);
    const bool whole = allWritten(areas);
    for (const AreaCheck& area : areas) {
        (whole ? context.out : context.err) << area.name << ": " << stateWords(area.state) << '\n';
    }
    // What was read back decides: an end whose reply was lost may still have been committed.
    if (!whole) {
        // The colour pages cannot be read back, so after a partial load their state is unknown.
        if (plan.pagesFit) {
            context.err << "the colour pages: not known (the keyboard cannot be asked for them)\n";
        }
        // The user-mode files are left alone when the keyboard did not take the whole frame, so
        // they do not describe lighting the keyboard lacks.
        context.err << "the user-mode files: not changed\n";
        context.notifyRunningProgram();
        // The send result is reported when it failed. Otherwise the read-back alone found the
        // difference.
        if (sent != kDeviceOk) return context.deviceFailure("writing the snapshot", sent);
        return context.failure("the keyboard did not take the whole snapshot");
    }
    if (plan.pagesFit) {
        context.out << "the colour pages: sent (the keyboard cannot be asked for them)\n";
    }
    // A negative count means some of the files could not be written. The running program has been
    // told either way, since the keyboard has already changed.
    const int changed = writeUserModes(context.paths, snapshot);
    context.notifyRunningProgram();
    if (changed < 0) return context.failure("the user-mode files could not all be written");
    context.out << "the user-mode files: " << changed << " values changed\n";
    return kExitOk;
}

}  // namespace

KeyboardRead readKeyboard(CliContext& context, DeviceLink& link) {
    KeyboardRead read;
    read.image = readKeyboardImage(link, utf8ToUtf16(context.lang().text("MACRO_NEW_PREFIX")));
    // When the key maps or macros were not read whole, the records are not asked for, and
    // recordsResult stays kDeviceNone.
    if (read.image.whole()) read.recordsResult = readLightingRecords(link, read.records);
    return read;
}

std::optional<KeyboardSnapshot> snapshotOf(CliContext& context, const KeyboardRead& read,
                                           std::string& problem, bool& noAnswer) {
    const KeyboardImage& image = read.image;
    // A key map not read whole always counts as no answer. Macros not read whole count only
    // without a MacroStreamError; a stream error means the keyboard answered with a damaged area.
    noAnswer = !image.layersWhole() ||
               (image.macros != AreaRead::Whole && image.macroError == MacroStreamError::None);
    if (!image.whole()) {
        problem = "the keyboard's key maps and macros could not be read whole";
        return std::nullopt;
    }
    // Records that failed are taken as no answer, because the image was whole and only the device
    // read failed.
    if (read.recordsResult != kDeviceOk) {
        noAnswer = true;
        problem = "the keyboard's lighting records could not be read: " +
                  describeDeviceResult(read.recordsResult);
        return std::nullopt;
    }
    return snapshotOfKeyboard(context.lang(), context.info(), image.content, read.records,
                              context.paths);
}

std::optional<KeyboardSnapshot> takeSnapshot(CliContext& context, DeviceLink& link,
                                             std::string& problem, bool& noAnswer) {
    return snapshotOf(context, readKeyboard(context, link), problem, noAnswer);
}

std::string snapshotDocument(CliContext& context, KeyboardSnapshot snapshot,
                             const std::string& note) {
    return snapshotDocument(context.lang(), std::move(snapshot), note);
}

std::optional<CheckedSnapshot> readSnapshotFile(CliContext& context, const std::string& path) {
    std::error_code error;
    // The size is checked before reading so that an oversized file is refused without being
    // loaded. If the size cannot be found, readWholeFile reports the failure below.
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxSnapshotBytes) {
        context.failure(path + ": /: the document is " + std::to_string(size) +
                        " bytes long; at most " + std::to_string(kMaxSnapshotBytes) +
                        " are read; nothing was written");
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path);
    if (!bytes) {
        context.failure("cannot read " + path);
        return std::nullopt;
    }
    CheckedSnapshot checked;
    std::string problem;
    // The key maps and macros are checked with the rest, before anything is written.
    auto keys = std::make_shared<WorkingProfile>();
    if (!snapshotFromText(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
            snapshotSlotNames(context.lang()), checked.snapshot, *keys, problem)) {
        context.failure(path + ": " + problem + "; nothing was written");
        return std::nullopt;
    }
    checked.keys = std::move(keys);
    return checked;
}

int loadSnapshot(CliContext& context, DeviceLink& link, const CheckedSnapshot& checked,
                 Misfits misfits) {
    // One read serves the history entry and the check of the lighting records.
    KeyboardRead read;
    // Without a history entry, read stays empty with recordsResult kDeviceNone, so the records are
    // read separately below. The same happens when the history read could not reach the records.
    if (context.historyWanted()) read = readKeyboard(context, link);
    LightingRecords current = read.records;
    if (read.recordsResult != kDeviceOk) {
        if (const int result = readLightingRecords(link, current); result != kDeviceOk) {
            return context.deviceFailure(
                "reading the lighting records before the load (nothing was written)", result);
        }
    }
    // planLoad prints its own refusal, so only the exit status is returned here.
    const std::optional<LoadPlan> plan = planLoad(context, link, checked, misfits, current);
    if (!plan) return kExitFailed;
    // Kept only for a load that goes ahead: a refused one changes nothing, the history
    // included.
    if (!context.keepHistory(read)) return kExitFailed;
    return writeLoad(context, link, checked.snapshot, *plan);
}

}  // namespace tessera::cli
