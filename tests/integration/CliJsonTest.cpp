// tessera-cli show --json and import: what show prints, import turns back into the same
// profile file byte for byte; a bad JSON file is refused with the place named and no
// output file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/platform/FileIo.h"
#include "core/platform/Registry.h"
#include "core/profiles/ProfileFile.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

using Json = nlohmann::ordered_json;

// Every kind of entry in every profile (G keys and the unused block included), marks, texts
// and macro names in four scripts, and 100 macros with every kind of action.
std::unique_ptr<WorkingProfile> everyKindOfProfile() {
    // Starts from a default-constructed profile, so every entry not set below keeps what
    // WorkingProfile gives it, and the round trip must reproduce those untouched entries too.
    auto p = std::make_unique<WorkingProfile>();
    // Four scripts, indexed by block and by m % 4, so the program paths, the texts and the macro
    // names all cover each script somewhere in the file.
    const std::u16string texts[] = {u"Grüße, café", u"Привет, мир", u"你好，世界 😀",
                                    u"مرحبا بالعالم"};
    for (int block = 0; block < 3; ++block) {
        // Each profile takes 512 entries, so block 2 starts at 1024 and its slot 0x04 sits at
        // index 1028; the fourth 512-entry block, index 3, is the unused one written after the
        // loop.
        const std::size_t base = static_cast<std::size_t>(block * 512);
        p->entries[base + 0x01] = {KIND_DISABLED, 0, 0, 0, 0};
        p->entries[base + 0x02] = {KIND_KEY, 0, 0x01D, 7, 0};  // with a colour mark
        p->entries[base + 0x03] = {KIND_KEY, 0, 0x171, 0, 0};  // left button
        p->entries[base + 0x04] = {KIND_PROGRAM, 0, 0, 0, 0};
        // Block 2 gets "你好，世界 😀/bin", the exact string the test reads back at
        // profiles[2].keys[3].target.
        p->setSlotText(base + 0x04, texts[block] + u"/bin");
        // Profile 0 plays macro 1, profile 1 macro 2 and profile 2 macro 3; the refusal case that
        // erases macros[98], numbered 2, breaks profile 1's slot 0x05, which the JSON lists as
        // keys[4].
        p->entries[base + 0x05] = {KIND_MACRO, 4, static_cast<std::uint32_t>(block + 1), 0, 0};
        p->entries[base + 0x06] = {KIND_STOP_MACRO, 0, 0, 0, 0};
        p->entries[base + 0x07] = {KIND_TEXT, 0, 0, 0, 0};
        // (block + 1) % 4 shifts the text by one script, so block 2 uses the fourth script and all
        // four appear among the texts.
        p->setSlotText(base + 0x07, texts[(block + 1) % 4]);
        // 17 is the highest media value import accepts; the "media function 18" case goes one past
        // it at keys[7], which is slot 0x08.
        p->entries[base + 0x08] = {KIND_MEDIA, 0, 17, 0, 0};
        p->entries[base + 0x09] = {KIND_FUNCTION, 0, 10, 0, 0};
        // Macro 100 is the first one pushed below (m = 0), so G1 plays the macro at macros[0].
        p->entries[base + 256] = {KIND_MACRO, 255, 100, 0, 0};  // G1 plays macro 100
        // Only aux is set here, so the entry keeps its default kind and must still survive the
        // round trip.
        p->entries[base + 273].aux = 0x1309;                    // bank B G9's identity
        p->entries[base + 0x0A] = {KIND_DEFAULT, 0, 0, 3, 0};   // only a mark
    }
    // Index 3 * 512 + 5 = 1541; the JSON names it by its slot within the block, which is why
    // unusedKeys[0].slot is 5 and not 1541.
    p->entries[3 * 512 + 5] = {KIND_KEY, 0, 0x01E, 0, 9};  // the unused block
    for (int m = 0; m < 100; ++m) {
        MacroRecord macro;
        // Numbers run from 100 down to 1, so macros[i] has number 100 - i: macros[0] is 100 (the
        // duplicate-number message) and macros[98] is 2.
        macro.number = static_cast<std::uint16_t>(100 - m);
        // m = 3 gives texts[3] followed by " 3", the name checked at macros[3].
        macro.name = texts[m % 4] + u" " + std::u16string(1, static_cast<char16_t>(u'0' + m % 10));
        // Cycles run 1, 3, 5 … 199 and stay within a uint8_t.
        macro.cycles = static_cast<std::uint8_t>(1 + m * 2);
        macro.playMode = static_cast<std::uint16_t>(m % 3);
        // Only macro 7 is marked new, so both values of the flag are present.
        macro.isNew = m == 7 ? 1 : 0;
        // The second action's delay is 40000, the largest the import accepts; the refusal cases
        // overwrite this same action (actions[1].delayMs) with -10, 40001 and 1234.
        macro.actions = {{10, 0x01E, 0}, {40000, 0x01E, 1}, {0, 0x171, 0},
                         {20, 0x162, 1}, {30, 0x120, 0},    {0, 0, 1}};
        // Exactly 2000 actions, the limit; the "2001 actions" case pushes one more onto this
        // macro, at macros[99].
        if (m == 99) macro.actions.assign(2000, {50, 0x15B, 0});
        p->macros.push_back(macro);
    }
    return p;
}

// Each test gets its own IsolatedEnvironment and runs the built tessera-cli as a separate process,
// then checks its exit code, its output and the files it leaves behind.
class CliJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Writes a fixed language id under the application's key for the current user before each
        // test, because every expected message below is fixed English text.
        Registry::forCurrentUser().writeDword(kAppKeyPath, "dwLanguageId", 0x0409);
    }
    CtlResult cli(std::vector<std::string> args) const {
        // The program path goes in front, so callers pass only the command and its arguments.
        args.insert(args.begin(), programFolder() + "/tessera-cli");
        return runProgram(args);
    }
    // Builds paths inside the environment's own directory, so files never leak from one test into
    // another.
    std::string file(const std::string& name) const { return env.dir().file(name); }
    void writeText(const std::string& path, const std::string& text) const {
        // An ASSERT inside a void helper returns only from the helper; the calling test runs on
        // after a failed write.
        ASSERT_TRUE(writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    // A new member for each test, so each test starts in a fresh directory.
    IsolatedEnvironment env;
};

TEST_F(CliJsonTest, ImportOfShowJsonGivesTheSameFile) {
    const std::string original = file("original.tpf"), json = file("original.json"),
                      back = file("back.tpf");
    auto sample = everyKindOfProfile();
    ASSERT_TRUE(SaveWorkingProfile(*sample, original));

    const CtlResult shown = cli({"show", "--json", original});
    // The output of a 100-macro profile is long, so a failure shows only its first 2000
    // characters.
    ASSERT_EQ(shown.exitCode, 0) << shown.output.substr(0, 2000);
    // The exact text show printed becomes the import input; nothing is reformatted in between.
    writeText(json, shown.output);
    const CtlResult imported = cli({"import", json, back});
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    // A byte-for-byte comparison of the two files, so any field the JSON loses or changes shows up
    // here.
    EXPECT_EQ(readWholeFile(original), readWholeFile(back));

    // The texts came through as text, readable in the JSON.
    const Json document = Json::parse(shown.output);
    // keys lists only the slots that are set, in slot order, so keys[3] is slot 0x04, the program
    // entry.
    EXPECT_EQ(document["profiles"][2]["keys"][3]["target"], "你好，世界 😀/bin");
    EXPECT_EQ(document["macros"][3]["name"], "مرحبا بالعالم 3");
    EXPECT_EQ(document["unusedKeys"][0]["slot"], 5);

    // An empty profile round-trips too, and lists no keys.
    const std::string empty = file("empty.tpf"), emptyBack = file("empty-back.tpf");
    // new writes a blank profile file for the empty round trip.
    ASSERT_EQ(cli({"new", empty}).exitCode, 0);
    const CtlResult emptyShown = cli({"show", "--json", empty});
    EXPECT_TRUE(Json::parse(emptyShown.output)["profiles"][0]["keys"].empty());
    // Overwrites the earlier JSON file at the same path.
    writeText(json, emptyShown.output);
    ASSERT_EQ(cli({"import", json, emptyBack}).exitCode, 0);
    EXPECT_EQ(readWholeFile(empty), readWholeFile(emptyBack));
}

TEST_F(CliJsonTest, BadJsonIsRefusedWithThePlaceAndNoFile) {
    const std::string source = file("source.tpf");
    auto sample = everyKindOfProfile();
    ASSERT_TRUE(SaveWorkingProfile(*sample, source));
    const CtlResult shown = cli({"show", "--json", source});
    ASSERT_EQ(shown.exitCode, 0);
    // Parsed once; each case gets its own copy, because make takes its Json by value.
    const Json good = Json::parse(shown.output);

    struct Case {
        const char* what;
        std::function<std::string(Json)> make;
        std::string message;
    };
    // Turns an in-place edit into a maker: it edits a copy of the good document and serialises it.
    const auto edited = [](std::function<void(Json&)> edit) {
        // Captures edit by value, because the returned lambda is used after edited has returned.
        return [edit](Json doc) {
            edit(doc);
            return doc.dump();
        };
    };
    // Each message names the place by a slash path from the document's root down to the bad value,
    // as the expected strings show.
    const Case cases[] = {
        {"unknown field", edited([](Json& d) { d["profiles"][1]["colour"] = 1; }),
         "/profiles/1: unknown field \"colour\""},
        {"wrong type", edited([](Json& d) { d["macros"][4]["cycles"] = "3"; }),
         "/macros/4/cycles: must be a whole number"},
        {"negative number", edited([](Json& d) { d["macros"][0]["actions"][1]["delayMs"] = -10; }),
         "/macros/0/actions/1/delayMs: is -10"},
        {"delay over 40000",
         edited([](Json& d) { d["macros"][0]["actions"][1]["delayMs"] = 40001; }),
         "/macros/0/actions/1/delayMs: is 40001; it must be 0..40000"},
        {"delay not a whole number of tens",
         edited([](Json& d) { d["macros"][0]["actions"][1]["delayMs"] = 1234; }),
         "/macros/0/actions/1/delayMs: is 1234; delays are whole tens of milliseconds (1234 "
         "would play as 1230)"},
        {"a key plays a macro the file does not hold",
         edited([](Json& d) { d["macros"].erase(98); }),  // the one numbered 2
         "/profiles/1/keys/4/value: plays macro 2, which the file does not hold"},
        {"key code outside the table",
         edited([](Json& d) { d["profiles"][0]["keys"][1]["value"] = 0x7FF; }),
         "/profiles/0/keys/1/value: 2047 is not the code of a key"},
        {"action key code outside the table",
         edited([](Json& d) { d["macros"][2]["actions"][0]["keyCode"] = 0x300; }),
         "/macros/2/actions/0/keyCode: 768 is not the code of a key"},
        {"media function 18", edited([](Json& d) { d["profiles"][2]["keys"][7]["value"] = 18; }),
         "/profiles/2/keys/7/value: is 18; it must be 0..17"},
        {"kind and kindCode disagree",
         edited([](Json& d) { d["profiles"][0]["keys"][0]["kindCode"] = 2; }),
         "/profiles/0/keys/0/kindCode: is 2 but kind \"disabled\" is 1"},
        {"2001 actions", edited([](Json& d) {
             // Copies the first action onto the end, making 2001 actions.
             d["macros"][99]["actions"].push_back(d["macros"][99]["actions"][0]);
         }),
         "/macros/99/actions: holds 2001 items; at most 2000 are allowed"},
        {"101 macros", edited([](Json& d) { d["macros"].push_back(d["macros"][0]); }),
         "/macros: holds 101 items; at most 100 are allowed"},
        {"two macros with one number",
         edited([](Json& d) { d["macros"][1]["number"] = d["macros"][0]["number"]; }),
         "/macros/1/number: another macro has number 100"},
        {"name of 250 characters",
         edited([](Json& d) { d["macros"][0]["name"] = std::string(250, 'x'); }),
         "/macros/0/name: is 250 characters long; at most 249 are allowed"},
        {"a slot twice", edited([](Json& d) { d["profiles"][0]["keys"][1]["slot"] = 1; }),
         "/profiles/0/keys/1/slot: slot listed twice"},
        {"two profiles", edited([](Json& d) { d["profiles"].erase(2); }),
         "/profiles: must hold the three on-board profiles"},
        {"invalid UTF-8",
         [](Json d) {
             // nlohmann's dump throws on a string that is not valid UTF-8, so a plain marker goes
             // in first and the raw bytes replace it in the serialised text.
             d["macros"][0]["name"] = "@@";
             std::string text = d.dump();
             text.replace(text.find("@@"), 2, "\xC3\x28");
             return text;
         },
         "ill-formed UTF-8"},
        {"not JSON", [](Json d) { return d.dump().substr(0, 100); }, "parse error at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same two paths serve every case; since no case may create bad.tpf, it is never left
        // over from an earlier case.
        const std::string json = file("bad.json"), out = file("bad.tpf");
        writeText(json, c.make(good));
        const CtlResult result = cli({"import", json, out});
        // Refused input exits with 1.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // A refusal must leave no output file at all, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace tessera::test
